// Criteria of the directory, banks and inventory, and the shared choices (movement sort, inventory classification, level of
// detail).
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "reports/criteria/criteria.h"
#include "reports/criteria/criteria_tools.h"
#include "reports/criteria/report_vars.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

void go_top() {
  if (dbf::WorkArea* wa = dbf::workareas().current()) wa->go_top();
}

bool directory_criteria() {
  const int sort = choose("Clasificado por:", {" Nombre ", " Cuenta "});
  if (sort == 0) {
    set_flag("SALIR", true);
    return false;
  }
  if (sort == 2) {
    set_text("OBJETOS", "claves");
    set_text("CONDICION", " CLAVE<=FINAL ");
    set_number("BLANCOS", 5);
  } else {
    set_text("OBJETOS", "nombres");
    set_text("CONDICION", " NOMBRE<=FINAL ");
    set_number("BLANCOS", 15);
    xb::eval("DBSETORDER(2)");
    go_top();
  }
  set_text("CONDIC1", xb::alltrim_text(text("CONDIC1").empty() ? std::string(".T.") : text("CONDIC1")) + ".AND." +
                          user_criterion());
  return ZQRESDET();
}

bool bank_criteria() {
  switch (option()) {
    case 4:
      set_flag("ZQ_RANGO", false);
      set_text("SUBTIT2", "");
      break;
    case 1: {
      set_flag("RGO_FECHA", true);
      ensure_public("XTIPO", Value::str(std::string(2, ' ')));
      ensure_public("XNUMERO", Value::str(std::string(10, ' ')));
      ensure_public("XCODIGO", Value::str(std::string(20, ' ')));
      if (!prompt("Informe Movim. de Tesorería",
                  {{"Tipo    ", {"XTIPO"}, ""}, {"Número    ", {"XNUMERO"}, ""}, {"Código    ", {"XCODIGO"}, "G1"}}))
        return false;
      std::string c = text("CRITERIO");
      for (auto [var, field] : {std::pair{"XTIPO", "MTIPO"}, {"XNUMERO", "NUMERO"}, {"XCODIGO", "CODIGO"}})
        if (const std::string v = xb::alltrim_text(text(var)); !v.empty())
          c += bound_clause(field, "=", var, Value::str(v));
      set_text("CRITERIO", c + ".AND." + user_criterion());
      break;
    }
    case 6: {
      ensure_public("XCONCEPTO", Value::str(std::string(30, ' ')));
      if (!prompt("Digite concepto - Informe de Tesorería por conceptos", {{"Concepto    ", {"XCONCEPTO"}, ""}}))
        return false;
      std::string c = text("CRITERIO");
      const std::string words = xb::upper_text(xb::alltrim_text(text("XCONCEPTO")));
      set_text("XCONCEPTO", words);
      if (!words.empty()) {
        c += " .AND. XCONCEPTO$UPPER(DETALLE) ";
        set_text("SUBTIT3", "COMENZADO POR : " + words);
      } else {
        set_text("SUBTIT3", "COMENZADO POR : (TODOS) ");
      }
      set_text("CRITERIO", c + ".AND." + user_criterion());
      break;
    }
    default:
      break;
  }
  return true;
}

bool price_list() {
  if (option_flag("lNoCrit2")) {
    set_option("lNoCrit2", Value::logical(false));
  } else {
    ensure_public("MODALIDAD", Value::str(" "));
    CriteriaForm f("Lista de Precios");
    f.field("Modalidad del precio (A,B,C o D) :", "MODALIDAD", "@K! A");
    for (;;) {
      if (!f.run()) return false;
      if (std::string(" ABCD").find(text("MODALIDAD")) != std::string::npos) break;
    }
  }
  return ZQCLANUM();
}

}  // namespace

int ZQFECDOC() {
  const int sort = choose("Clasificado por:", {" Fecha         ", " Tipo y número ", " Cod. Artículo "});
  if (sort == 0) {
    set_flag("SALIR", true);
    return 0;
  }
  switch (sort) {
    case 1:
      use_index("TRAINV", "ZQTRINX3");
      set_text("OBJETOS", "fechas");
      set_text("CONDICION", " SUBSTR(DTOS(FECHA_TRA),3,6) <= FINAL ");
      set_flag("RGO_FECHA", true);
      break;
    case 2:
      use_index("TRAINV", "ZQTRINX1");
      set_text("OBJETOS", "tipo y número");
      set_text("CONDICION", " TIPO+NUMERO<=FINAL ");
      set_number("BLANCOS", 10);
      break;
    default:
      use_index("TRAINV", "ZQTRINX2");
      set_text("OBJETOS", "Código de artículo");
      set_text("CONDICION", " NO_PARTE<=FINAL ");
      set_number("BLANCOS", 15);
  }
  go_top();
  return sort;
}

bool ZQCLANUM() {
  const int opt = option();
  Value sort = Value::num(1), detail = Value::num(1), stock = Value::num(1), kind = Value::num(1);
  if (option_flag("lNoClaNum")) {
    set_option("lNoClaNum", Value::logical(false));
    const int preset = static_cast<int>(option_number("nNNClaNum"));
    sort = Value::num(preset == 999 || preset < 1 || preset > 2 ? 1 : preset);
  } else {
    CriteriaForm f("Inventarios");
    f.radio("Clasificado por:", {"Código Contable", "Código Artículo"}, &sort);
    f.radio("Detalle:", {"Resumido", "Detallado"}, &detail);
    if (opt == 5) {
      f.radio("Existencia:", {"Con Existencia", "Sin Existencia"}, &stock);
      if (!flag("MINIMAS")) f.radio("Tipo:", {"Exist. mínimas", "Caducidad"}, &kind);
    }
    if (!f.run()) return false;
  }
  set_flag("WRESDFA", detail.n() == 2);
  if (sort.n() == 1) {
    use_index("DFAINV", "ZQDFINX2");
    set_text("OBJETOS", "Códigos Contables - [Inf. Inventarios]");
    set_text("CONDICION", " CODIGO<=FINAL ");
    set_flag("CLACOD", true);
  } else {
    use_index("DFAINV", "ZQDFINX1");
    set_text("OBJETOS", "Códigos de Artículo - [Inf. Inventarios]");
    set_text("CONDICION", " NO_PARTE<=FINAL ");
    set_flag("CLACOD", false);
    set_flag("SI_TOTALD", false);
  }
  set_flag("CON_EXIS", stock.n() == 1);
  if (opt != 5 || flag("MINIMAS")) return true;
  if (kind.n() == 1) {
    set_flag("MINIMAS", true);
    set_text("TITULO", "RESUMEN DE EXISTENCIAS MINIMAS");
    return true;
  }
  ensure_public("FECHA_INI", working_date());
  ensure_public("FECHA_FIN", working_date());
  if (!prompt("Rango Fechas Caducidad - Inventarios", {{"Desde:  ", {"FECHA_INI"}, ""}, {"Hasta:  ", {"FECHA_FIN"}, ""}}))
    return false;
  const std::string filter = "CADUCA >= FECHA_INI .AND. CADUCA <= FECHA_FIN";
  if (dbf::WorkArea* wa = dbf::workareas().current()) wa->set_filter(xb::compile_block(filter), filter);
  go_top();
  return true;
}

bool ZQRESDET() {
  std::vector<std::string> items{" Resumen   ", " Detallado "};
  if (area() == "DIR") items.push_back(" Etiquetas ");
  const int level = choose("Nivel detalle", items);
  if (level == 0) {
    set_flag("SALIR", true);
    return false;
  }
  set_flag("RESUMEN", level == 1);
  set_flag("ETIQUETAS", level == 3);
  if (level == 1) {
    set_flag("POR_IMP", true);
    set_number("ANCHO", 78);
    return true;
  }
  if (level != 3) return true;
  set_number("ANCHO", 80);
  ensure_public("COPIAS", Value::integer(1));
  ensure_public("LIN_ENCABEZADO", Value::str(std::string(40, ' ')));
  if (!prompt("Datos para Etiquetas", {{"Copias:     ", {"COPIAS,9999;COPIAS > 0"}, ""}, {"Encabezado: ", {"LIN_ENCABEZADO"}, ""}}, 55)) {
    set_flag("SALIR", true);
    return false;
  }
  const int rows = choose("No. de Filas:", {"Una fila", "Dos filas"});
  set_flag("DOS_FILAS", rows == 2);
  return true;
}

bool LAG_APL_DIR() { return directory_criteria(); }
bool LAG_APL_BAN() { return bank_criteria(); }

bool LAG_APL_INV() {
  switch (option()) {
    case 1: case 3: case 5: case 6: case 7: case 9: case 12: return ZQCLANUM();
    case 2: return price_list();
    case 4:
      if (xb::alltrim_text(text("TITULO")) == "LISTADO DE MOVIMIENTOS PENDIENTES") return true;
      return inventory_movement_criteria();
    default: return true;
  }
}

}  // namespace reports
