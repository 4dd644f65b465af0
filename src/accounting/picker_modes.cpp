#include "accounting/picker_modes.h"

#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

std::string text_var(const char* name) {
  const xb::Value v = xb::get_var(name);
  return v.is_str() ? xb::upper_text(xb::alltrim_text(v.s())) : std::string();
}

int number_var(const char* name) {
  const xb::Value v = xb::get_var(name);
  return v.is_num() ? static_cast<int>(v.n()) : 0;
}

// Whether the table under `alias` (the selected one when empty) has the field.
bool has_field(const std::string& alias, const char* field) {
  dbf::WorkAreas& w = dbf::workareas();
  const int n = alias.empty() ? w.selected() : w.find_alias(alias);
  dbf::WorkArea* a = n ? w.area(n) : nullptr;
  return a && a->field_index(field) >= 0;
}

PickerMode vouchers(const std::string& area, const std::string& source) {
  PickerMode m;
  m.area = area;
  m.source = source;
  m.key = "TIPO_COMP+COMPROBA";
  m.sum_amount = true;
  m.vouchers = true;
  m.title = "  Asientos pendientes  ";
  m.columns = {{"Asiento", "TIPO_COMP+COMPROBA", 12, false},
               {"Fecha", "FECHA_COM", 11, false},
               {"Saldo", "MONTO", 14, true}};
  return m;
}

PickerMode commercial() {
  PickerMode m;
  m.area = "GES";
  m.source = "PENDIENTE";
  m.key = "TIPO+NUMERO";
  m.title = " Documentos pendientes ";
  const std::string date = has_field(m.source, "EMISION") ? "EMISION" : "FECHA_TRA";
  m.columns = {{"Tp", "TIPO", 4, false}, {"Número", "NUMERO", 12, false}, {"Fecha", date, 11, false}};
  if (number_var("N_MENU") != 6) return m;
  const std::string modulo = text_var("MODULO");
  m.purge = text_var("LPEND_APL") == "GES" && modulo == "ZQGES69";
  const xb::Value grouping = xb::get_var("XCAMPO");
  if (grouping.is_str() && !xb::alltrim_text(grouping.s()).empty()) {
    m.key = xb::alltrim_text(grouping.s());
    const xb::Value t = xb::get_var("TITULO");
    m.title = "Indique los " + (t.is_str() ? t.s() : std::string());
    return m;
  }
  switch (number_var("OPCION")) {
    case 6:
    case 7: m.title = " Rem. de Mercanc. a Facturar "; break;
    case 8: m.title = " Pedidos de Compras a Facturar "; break;
    case 9: m.title = " Pedidos de ventas "; break;
    case 10: m.title = " Pedidos Satisfechos "; break;
    default: break;
  }
  return m;
}

PickerMode inventory() {
  PickerMode m;
  m.area = "INV";
  m.source = "PENDIENTE";
  m.key = "TIPO+NUMERO";
  m.transfers = has_field(m.source, "TRNSF");
  m.title = " Documentos pendientes ";
  const std::string kind =
      "IIF(TIPO==\"EN\",\"Entrada\",IIF(TIPO==\"SA\",\"Salida\",IIF(TIPO==\"AJ\",\"Ajuste\",\"\")))";
  m.columns = {{"Tp", "IIF(ISLOWER(TIPO),\"P\"+UPPER(TIPO),TIPO)", 4, false},
               {"Número", "NUMERO", 12, false},
               {"Emisión", "FECHA_TRA", 11, false},
               {"Naturaleza", m.transfers ? "IIF(TRNSF,\"Transferencia\"," + kind + ")" : kind, 13, false}};
  return m;
}

// Rows of the caller's own table, ticked in place.
PickerMode lines(const std::string& area, const std::string& source, const std::string& title) {
  PickerMode m;
  m.area = area;
  m.source = source;
  m.key = "STR(RECNO(),10)";
  m.group = false;
  m.title = title;
  return m;
}

}  // namespace

PickerMode voucher_picker_mode() { return vouchers("CON", "PENDIENTE"); }

PickerMode inventory_picker_mode() { return inventory(); }

namespace {

PickerMode mode_of_the_variables() {
  const std::string area = text_var("G_APL");
  const std::string modulo = text_var("MODULO");
  if (area == "CON") return vouchers(area, "PENDIENTE");
  if (modulo == "ZQCOB43" || modulo == "ZQPAG43") return vouchers(area, "PDTCOB");
  if (area == "GES") return commercial();
  if (area == "INV") return inventory();
  if (area == "COB" || area == "PAG") return lines(area, "PDTCOB", " Documentos pendientes ");
  if (area == "BAN") {
    const xb::Value p = xb::get_var("XYPERBAN");
    PickerMode m =
        lines(area, "TRABAN", "    Movimiento de bancos del período " + (p.is_str() ? p.s() : std::string()) + "    ");
    m.at_bank_card = true;
    return m;
  }
  if (area == "CAP") {
    PickerMode m = lines(area, "", "");
    m.key = "CODIGO";
    const std::string kind = text_var("VTIPO");
    m.title = kind == "CO" ? " Departamentos de Ventas  "
              : text_var("LPEND_APL") == "PAG" ? "    Cuentas por Pagar      "
                                               : "   Cuentas por Cobrar     ";
    m.columns = {{"Código", "CODIGO", 20, false},
                 {"Clave", "APU_DIR", 15, false},
                 {"Nombre", "LEFT(BUSNOMDI(APU_DIR),26)", 26, false}};
    return m;
  }
  if (area == "XAN") {
    PickerMode m;
    m.area = area;
    m.source = "TRABAN";
    m.key = "MES+ANO";
    m.title = "  Asientos pendientes  ";
    m.columns = {{"Mes", "MES", 4, false}, {"Año", "ANO", 6, false}};
    return m;
  }
  if (area == "PED") {
    // The open order lines F7 copied into its pick list (the selected
    // area), each answered by its order line's record number.
    const xb::Value t = xb::get_var("TITULO");
    PickerMode m = lines(area, "", t.is_str() ? t.s() : std::string());
    m.key = "\"$\"+STRZERO(REGISTRO,7)";
    m.take = true;
    m.columns = {{"Número", "NUMERO", 10, false},
                 {"Emisión", "FECHA_TRA", 11, false},
                 {"Artículo", "LEFT(NO_PARTE,15)", 15, false},
                 {"Cantidad", "CANTIDAD-SUPLIDO", 12, false}};
    return m;
  }
  return vouchers(area, "PENDIENTE");
}

}  // namespace

PickerMode picker_mode() {
  PickerMode m = mode_of_the_variables();
  // The window names the area the script's caller gave, when it gave one.
  const xb::Value caller = xb::get_var("LPEND_APL");
  if (caller.is_str()) m.caller = xb::alltrim_text(caller.s());
  return m;
}

uint32_t bank_start_record(dbf::WorkArea& a) {
  const std::string code = text_var("XCODIGO");
  if (code.empty()) return 0;
  const std::string type = text_var("XTIPO");
  const std::string number = text_var("XNUMERO");
  const int code_field = a.field_index("CODIGO");
  const int type_field = a.field_index("TIPO");
  const int number_field = a.field_index("NUMERO");
  if (code_field < 0) return 0;
  auto field_text = [&a](int field) {
    return field < 0 ? std::string() : xb::upper_text(xb::alltrim_text(a.get(field).s()));
  };
  dbf::AreaSelect here(dbf::workareas(), a.number());
  const uint32_t was = a.recno();
  uint32_t first = 0, hit = 0;
  for (a.go_top(); !a.eof() && !hit; a.skip(1)) {
    if (field_text(code_field) != code) continue;
    if (!first) first = a.recno();
    if (type.empty() && number.empty()) break;
    if ((!type.empty() && field_text(type_field) == type) || (!number.empty() && field_text(number_field) == number))
      hit = a.recno();
  }
  a.go_to(was);
  return hit ? hit : first;
}

}  // namespace accounting
