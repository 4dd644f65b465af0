// Commercial criteria (area GES): returns, salespeople and purchasing
// departments, orders, invoices and delivery notes.
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "reports/criteria/criteria.h"
#include "reports/criteria/criteria_tools.h"
#include "reports/criteria/report_vars.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

// Trims a typed criterion in place; true when something was typed.
bool trimmed_value(const std::string& var) {
  const std::string t = xb::alltrim_text(text(var));
  set_text(var, t);
  return !t.empty();
}

// The returns listing: sort, then account, type and item filters.
bool returns_criteria(const char* account_label, const char* type_label, const char* item_label, int width) {
  const int sort = ZQFECDOC();
  if (sort == 0) return false;
  for (const char* v : {"MPROVCLI"}) ensure_public(v, Value::str(std::string(5, ' ')));
  ensure_public("MTIPO", Value::str(std::string(2, ' ')));
  ensure_public("MNO_PARTE", Value::str(std::string(15, ' ')));
  std::vector<PromptRow> rows{{account_label, {"MPROVCLI"}, "G3"}};
  if (sort != 2) rows.push_back({type_label, {"MTIPO,@K !!"}, ""});
  if (sort != 3) rows.push_back({item_label, {"MNO_PARTE"}, "G2"});
  if (!prompt("Criterio", rows, width)) return false;
  std::string c = text("CRITERIO");
  if (trimmed_value("MPROVCLI")) c += " .AND. PROV_CLI=MPROVCLI ";
  if (sort != 2 && trimmed_value("MTIPO")) c += " .AND. TIPO=MTIPO ";
  if (sort != 3 && trimmed_value("MNO_PARTE")) c += " .AND. NO_PARTE=MNO_PARTE ";
  set_text("CRITERIO", c + ".AND." + user_criterion());
  return true;
}

bool salespeople() {
  if (option_flag("lNoCrit")) return true;
  Value dept = Value::num(1), sort = Value::num(1), level = Value::num(1);
  CriteriaForm f("Vendedores\\Dptos.Compra");
  f.radio("Departamento:", {"Vendedores", "Dptos.Compra"}, &dept);
  f.radio("Clasificado por:", {"Dirección", "Comisiones"}, &sort, 1, 1);
  f.radio("Nivel Detalle:", {"Resumido", "Detallado"}, &level);
  if (!f.run()) return false;
  const bool sales = dept.n() == 1;
  const std::string kind = sales ? "V" : "D";
  set_flag("VENTAS", sales);
  append_text("TITULO", sales ? "VENTAS" : "COMPRAS");
  set_text("M_APLICA", kind);
  set_text("PREFIJO", kind);
  set_text("KIND_CRI_", kind);
  if (xb::eval("SELECT(\"MAESTRO\")").n() > 0) {
    xb::eval("DBSELECTAREA(\"MAESTRO\")");
    xb::eval("DBSEEK(KIND_CRI_, .T.)");
  }
  const bool commissions = sales && sort.n() == 2;
  set_flag("COMISION", commissions);
  if (commissions) {
    set_text("TITULO", " Listado de Comisiones por Departamento");
    set_flag("POR_IMP", false);
    set_flag("RESUMEN", false);
    return true;
  }
  const bool summary = level.n() == 1;
  set_flag("RESUMEN", summary);
  set_flag("POR_IMP", summary);
  set_number("ANCHO", summary ? 78 : 130);
  return true;
}

bool delivery_notes() {
  Value level = Value::num(1), sort = Value::num(1), which = Value::num(1);
  CriteriaForm f("Remis. de Mercanc. ");
  f.radio("Nivel:", {"Detallado", "Sumarizado"}, &level);
  f.radio("Clasificado por:", {"Número", "Cliente", "Orden Producc."}, &sort);
  f.radio("Criterio:", {"Todos", "Facturados", "No Facturados"}, &which);
  if (!f.run()) return false;
  set_flag("SUMAR", level.n() == 2);
  if (which.n() == 1) set_flag("RESUMEN", true);
  if (which.n() == 2) set_flag("RESUMEN", false);
  set_flag("POR_CLIENTE", sort.n() == 2);
  switch (static_cast<int>(sort.n())) {
    case 2:
      use_index("", "ZQTRALX2");
      set_text("OBJETOS", "clientes");
      set_text("CONDICION", " CLIENTE<=FINAL ");
      set_number("BLANCOS", 5);
      break;
    case 3:
      use_index("", "ZQTRALX3");
      set_text("OBJETOS", "órdenes de producción");
      set_text("CONDICION", " ORDEN_PROD<=FINAL ");
      set_number("BLANCOS", 8);
      break;
    default:
      use_index("", "ZQTRALX1");
      set_text("OBJETOS", "números");
      set_text("CONDICION", " NUMERO<=FINAL ");
      set_number("BLANCOS", 8);
  }
  append_text("CONDICION", ".AND." + user_criterion());
  if (which.n() == 2) set_text("CRITERIO", text("CRITERIO") + " .AND. !EMPTY(FACTURA)");
  if (which.n() == 3) set_text("CRITERIO", text("CRITERIO") + " .AND. EMPTY(FACTURA)");
  return true;
}

}  // namespace

bool CRITGES1() {
  const int opt = option();
  const bool sales = opt == 5;
  Value level = Value::num(1), sort = Value::num(1);
  ensure_public("MPROVCLI", Value::str(std::string(5, ' ')));
  ensure_public("MDPTO", Value::str(std::string(5, ' ')));
  ensure_public("F1", Value::date(0));
  ensure_public("F2", Value::date(0));
  ensure_public("N1", Value::str(std::string(8, ' ')));
  ensure_public("N2", Value::str(std::string(8, ' ')));
  CriteriaForm f(sales ? "Facturas de Venta" : "Facturas de Compra");
  f.radio("Nivel:", {"Detallada", "Sumarizada"}, &level);
  f.radio("Clasificado por:", {"Fecha", "Número"}, &sort);
  f.field(sales ? "Cliente:" : "Proveedor:", "MPROVCLI");
  f.field("Depto:", "MDPTO");
  f.field("Fecha   [Desde/Hasta]:", "F1");
  f.field("", "F2");
  f.field("Número [Desde/Hasta]:", "N1");
  f.field("", "N2");
  f.lookup("MPROVCLI", "G3");
  f.lookup("MDPTO", "G3");
  if (!f.run()) return false;
  set_flag("SUMAR", level.n() == 2);
  const bool by_date = sort.n() == 1;
  if (xb::get_var("AREA").is_str() && xb::eval("SELECT(AREA)").n() > 0) xb::eval("DBSELECTAREA(AREA)");
  use_index("", by_date ? "ALLTRIM(G_CAMINO) + ALLTRIM(INDICE) + \"2.\" + G_PERIODO"
                        : "ALLTRIM(G_CAMINO) + ALLTRIM(INDICE) + \"1.\" + G_PERIODO");
  if (by_date) {
    set_text("OBJETOS", "fechas");
    set_text("CONDICION", " SUBSTR(DTOS(EMISION),3,6) <= FINAL ");
    set_flag("RGO_FECHA", true);
  } else {
    set_text("OBJETOS", "números");
    set_text("CONDICION", " NUMERO<=FINAL ");
    set_number("BLANCOS", 8);
  }
  set("XAPL", xb::get_var("AREA"));
  set_text("M_APLICA", " ");
  const bool purchases = opt == 2 || opt == 4;
  std::string c = text("CRITERIO");
  if (!xb::alltrim_text(text("MPROVCLI")).empty())
    c += bound_clause(purchases ? "PROVEEDOR" : "CLIENTE", "=", "MPROVCLI", Value::str(xb::alltrim_text(text("MPROVCLI"))));
  if (!xb::alltrim_text(text("MDPTO")).empty())
    c += bound_clause(purchases ? "DP_COMPRA" : "DP_VENTA", "=", "MDPTO", Value::str(xb::alltrim_text(text("MDPTO"))));
  c += ".AND." + user_criterion();
  if (const int32_t d = xb::get_var("F1").d(); d != 0) c += bound_clause("DTOS(EMISION)", ">=", "CRI_FEC1", Value::str(xb::day_to_dtos(d)));
  if (const int32_t d = xb::get_var("F2").d(); d != 0) c += bound_clause("DTOS(EMISION)", "<=", "CRI_FEC2", Value::str(xb::day_to_dtos(d)));
  if (const std::string n = xb::alltrim_text(text("N1")); !n.empty()) c += bound_clause("NUMERO", ">=", "CRI_NUM1", Value::str(n));
  if (const std::string n = xb::alltrim_text(text("N2")); !n.empty()) c += bound_clause("NUMERO", "<=", "CRI_NUM2", Value::str(n));
  set_text("CRITERIO", c);
  return true;
}

bool CRITGES2() {
  if (option_flag("lNoCrit")) return true;
  const bool sales = option() == 2;
  Value which = Value::num(3), kind = Value::num(2);
  CriteriaForm f(sales ? "Pedidos de Venta" : "Pedidos de Compra");
  f.radio("Pedidos:", {"&Satisfechos", "&No Satisfechos", "&Todos"}, &which);
  f.radio("Tipo:", {"&Original", "&Remanente"}, &kind);
  if (!f.run()) return false;
  if (which.n() != 3) {
    // The orders that still have open quantities, as "|TIPO+NUMERO|".
    std::string open = "|";
    if (xb::eval("SELECT(\"TRAINV\")").n() > 0) {
      dbf::AreaSelect keep(dbf::workareas(), static_cast<int>(xb::eval("SELECT(\"TRAINV\")").n()));
      dbf::WorkArea* lines = dbf::workareas().current();
      const std::string kind_letter = xb::alltrim_text(text("CTIPO")).substr(0, 1);
      for (lines->go_top(); !lines->eof(); lines->skip(1)) {
        if (xb::eval("CANTIDAD <> SUPLIDO").l() && xb::eval("LEFT(TIPO,1)").s() == kind_letter)
          open += xb::eval("TIPO+NUMERO").s() + "|";
      }
    }
    set_text("PED_ABIERTOS", open);
    const std::string filter = which.n() == 1 ? "!(\"|\"+TIPO+NUMERO+\"|\" $ PED_ABIERTOS)"
                                              : "(\"|\"+TIPO+NUMERO+\"|\" $ PED_ABIERTOS)";
    if (dbf::WorkArea* wa = dbf::workareas().current()) wa->set_filter(xb::compile_block(filter), filter);
  }
  if (kind.n() == 1) {
    set_number("OPCION", option() + 2);
    set_flag("SUMAR", false);
  }
  return true;
}

bool LAG_APL_GES() {
  const int opt = option();
  if (number("N_MENU") == 4 && flag("DEVO")) return returns_criteria("Prov/Cliente", "Tipo", "Artículo", 26);
  switch (opt) {
    case 1: return salespeople();
    case 2: case 3: return CRITGES2();
    case 4: case 5: return CRITGES1();
    case 6: return delivery_notes();
    case 8: return ZQFECDOC() != 0;
    default: return true;
  }
}

// The stock movements listing shares the returns' filters.
bool inventory_movement_criteria() { return returns_criteria("Cuenta    ", "Tipo      ", "Artículo  ", 0); }

}  // namespace reports
