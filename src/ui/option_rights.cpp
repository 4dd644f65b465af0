/*
 * Decides from the logged user's record whether an option may run. right_digit and
 * unreadable_right resolve a (field, place) pair through the same steps. field_name normalises the
 * field, rights_text finds its text among the record's {name, value} pairs, and right_char picks
 * the place. check_right combines the two, so a refused digit becomes a stop message that also
 * explains any reading failure. may_run looks a routine up in the static table and lets any
 * routine outside it run, while option_among_callers scans the running routines for a table entry.
 */
#include "ui/option_rights.h"

#include <cctype>

#include "kit/msgbox.h"
#include "xbase/memvars.h"
#include "xbase/routine_stack.h"

namespace ui {

namespace {

// Every blank is dropped and the rest is upper-cased, so " v40" and "V40" name the same field; an
// all-blank name yields empty, which callers treat as ungated.
std::string field_name(std::string_view n_vec) {
  std::string field;
  for (char c : n_vec)
    if (c != ' ') field += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return field;
}

// The rights text of `field` in `prior`, or nullptr when there is none.
const std::string* rights_text(const xb::Value& prior, const std::string& field) {
  // Anything but an array (nobody logged in) has no rights text. Entries that are not pairs of at
  // least two items are skipped, and the first pair whose upper-cased name matches decides,
  // returning nullptr if its value is not a string rather than looking further.
  if (!prior.is_array()) return nullptr;
  for (const xb::Value& pair : prior.a()->items) {
    if (!pair.is_array() || pair.a()->items.size() < 2) continue;
    if (xb::upper_name(pair.a()->items[0].s()) != field) continue;
    const xb::Value& rights = pair.a()->items[1];
    return rights.is_str() ? &rights.s() : nullptr;
  }
  return nullptr;
}

// Places are 1-based, and a place beyond the text's end reads as blank, which allows. Example:
// rights "101" gives '0' at place 2 and ' ' at place 5. Callers check num_men >= 1 before calling.
char right_char(const std::string& rights, int num_men) {
  return static_cast<size_t>(num_men) <= rights.size() ? rights[static_cast<size_t>(num_men) - 1] : ' ';
}

}  // namespace

const std::vector<OptionRight>& option_rights() {
  // The same places as the menu table's rows of these options.
  static const std::vector<OptionRight> table = {
      {"ZQINI31", {"V40", 1}, "Seleccionar Empresa"},
      {"ZQINI11", {"V40", 2}, "Cambio de Período"},
      {"ZQINI51", {"V40", 3}, "Configurar impresora"},
      {"ZQINI54", {"V40", 4}, "Tabla de IVA"},
      {"ARBOLLIBAUX", {"V40", 6}, "Plan Unico de Cuentas"},
      {"ZQINI41", {"V40", 7}, "Definición de consolidados"},
      {"ZQINI43", {"V40", 8}, "Impresión de estados consolidados"},
      {"ZQINI45", {"V40", 9}, "Abreviaturas"},
      {"EMISORES", {"V01", 1}, "Emisores de Pago"},
      {"ZQGES31", {"V01", 2}, "Fichas de Vendedores"},
      {"ZQGES32", {"V01", 3}, "Fichas Departamento de Compras"},
      {"ZQINV31", {"V10", 1}, "Fichas de Inventario"},
      {"ZQINV32", {"V10", 2}, "Fichas de otras cuentas"},
      {"BROWSELINEAS", {"V10", 3}, "Líneas de Productos"},
      {"ZQINV41", {"V10", 10}, "Entradas de Inventario"},
      {"ZQINV42", {"V10", 11}, "Salidas de Inventario"},
      {"ZQINV43", {"V10", 12}, "Ajustes de Inventario"},
      // Transfers run ZQINV42 with this public set by their menu action.
      {"TRANSINV", {"V10", 13}, "Transferencias entre Bodegas"},
      {"ZQINV45", {"V10", 14}, "Archivar movimientos"},
      {"ZQGES41", {"V01", 10}, "Facturas de Compra"},
      {"ZQGES42", {"V01", 11}, "Facturas de Venta"},
      {"ZQGES44", {"V01", 15}, "Pedidos de Compra"},
      {"ZQGES45", {"V01", 12}, "Pedidos de Venta"},
      {"ZQGES45A", {"V01", 13}, "Cotizaciones"},
      {"ZQGES43", {"V01", 14}, "Remisiones"},
      {"ZQGES42A", {"V01", 16}, "Punto de Venta"},
      {"ZQGES47", {"V03", 1}, "Contabilizar"},
      {"ZQGES62", {"V03", 2}, "Recálculo de costos"},
      {"ZQCCL31", {"V13", 1}, "Control de Calidad"},
      {"ZQCOB31", {"V04", 1}, "Fichas de Deudores"},
      {"ZQDIR31", {"V04", 2}, "Fichas de Terceros"},
      {"ZQPAG31", {"V07", 1}, "Fichas de Acreedores"},
      {"CALCULDIGVERIF", {"V06", 1}, "Dígito de verificación"},
      {"NORMALZDIR", {"V06", 2}, "Normalización datos de Terceros"},
      {"ZQCON31", {"V19", 1}, "Plan de Cuentas"},
      {"ZQCON33", {"V19", 2}, "Presupuestos"},
      {"ZQCON34", {"V19", 3}, "Bodegas"},
      {"CONSECUTIVOS", {"V19", 4}, "Consecutivos de documentos"},
      {"ZQCON41", {"V19", 10}, "Asientos contables"},
      {"ZQCON42", {"V19", 11}, "Asientos pendientes"},
      {"ZQCON51", {"V20", 1}, "Diario general"},
      {"ZQCON52", {"V20", 2}, "Resumen de períodos"},
      {"ZQCON53", {"V20", 3}, "Libro auxiliar"},
      {"ZQCON54", {"V20", 4}, "Balance de comprobación"},
      {"ZQCON55", {"V20", 5}, "Balance general"},
      {"ZQCON56", {"V20", 6}, "Ganancias y pérdidas"},
      {"ZQCON57", {"V20", 7}, "Plan de cuentas"},
      {"ZQCON58", {"V20", 8}, "Mayor analítico"},
      {"ZQCON59", {"V20", 9}, "Caja diario"},
      {"ZQCON5A", {"V20", 10}, "Mayor y balances"},
      {"ZQCON5B", {"V20", 11}, "Informe con formato del usuario"},
      {"ZQCON5C", {"V20", 12}, "Pagos a terceros"},
      {"ZQCON5D", {"V20", 13}, "Retención en la fuente"},
      {"ZQCON43", {"V21", 1}, "Contabilizar asientos"},
      {"ZQCON68", {"V21", 8}, "Definición de estados financieros"},
      {"ZQCON6A", {"V21", 10}, "Incluir cuentas al plan"},
      {"ZQINV62", {"V12", 2}, "Recálculo de costos"},
      {"ZQINV63", {"V12", 3}, "Transferencia de saldos"},
      {"ZQINV64", {"V12", 4}, "Reversión de documentos"},
      {"ZQINV65", {"V12", 5}, "Recosteo de inventario"},
      {"ZQINV66", {"V12", 6}, "Cambio de precios"},
      {"ZQINV67", {"V12", 7}, "Reindexar archivos"},
      {"ZQINV68", {"V12", 8}, "Reparación del inventario"},
      {"OTROSAUDINV", {"V12", 9}, "Reasignación de costos a contabilidad"},
      {"ZQDIR61", {"V36", 1}, "Reindexar archivos"},
      {"ZQINI53", kPackUsersRight, "Compactar tabla de usuarios"},
      {"PARAMETRIZA", {"V41", 2}, "Instalación Periféricos"},
      {"MIDBU", {"V41", 3}, "Editar una tabla"},
      {"USUARIOS", kUsersAdminRight, "Usuarios del sistema"},
      {"ADMONUSERS", kTerminalsAdminRight, "Control de Terminales"},
      {"BROWSUPPOS", kPosSupervisorsRight, "Supervisores P.O.S."},
  };
  // The table is built once on first use and its entries point at string literals, so pointers
  // handed out by option_right stay valid.
  return table;
}

// A linear scan; the upper-cased name is compared with the entries' names as written, and the
// first match is returned.
const OptionRight* option_right(std::string_view routine) {
  const std::string name = xb::upper_name(std::string(routine));
  for (const OptionRight& o : option_rights())
    if (name == o.routine) return &o;
  return nullptr;
}

int right_digit(const xb::Value& prior, std::string_view n_vec, int num_men) {
  const std::string field = field_name(n_vec);
  // An empty field name means the item is not gated, so 1 comes back before the user's record is
  // consulted at all.
  if (field.empty()) return 1;
  const std::string* rights = rights_text(prior, field);
  // A missing field or a place below 1 refuses, and so does a non-array prior, since rights_text
  // then returns nullptr.
  if (!rights || num_men < 1) return 0;
  const char ch = right_char(*rights, num_men);
  // Blank allows. A digit gives its own value, so "2" yields 2, which callers count as allowed.
  // Any other character refuses; for example, rights "1x0" gives 0 at place 2.
  if (ch == ' ') return 1;
  return std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : 0;
}

// Follows right_digit's steps in the same order and returns the message of the first one that
// fails. A readable '0' yields empty because it is a plain denial, not a reading failure.
std::string unreadable_right(const xb::Value& prior, std::string_view n_vec, int num_men) {
  const std::string field = field_name(n_vec);
  if (field.empty()) return {};
  if (!prior.is_array()) return "No hay un usuario identificado: sus permisos no se pueden leer.";
  const std::string* rights = rights_text(prior, field);
  if (!rights) return "El registro del usuario no tiene el campo de permisos " + field + ".";
  if (num_men < 1) return "El permiso " + field + " no indica su posición.";
  const char ch = right_char(*rights, num_men);
  if (ch != ' ' && !std::isdigit(static_cast<unsigned char>(ch)))
    return "La posición " + std::to_string(num_men) + " del permiso " + field + " no es legible (\"" +
           std::string(1, ch) + "\").";
  return {};
}

bool user_may(std::string_view n_vec, int num_men) {
  return right_digit(xb::get_var("G_PRIOR"), n_vec, num_men) != 0;
}

bool check_right(const RightRef& right, const std::string& option) {
  // G_PRIOR is read once, so the digit and the explanation come from the same record.
  const xb::Value prior = xb::get_var("G_PRIOR");
  if (right_digit(prior, right.field, right.place) != 0) return true;
  std::string message = "Usted no tiene autorización para esta opción.";
  if (!option.empty()) message += "\r\nOpción: " + option;
  const std::string why = unreadable_right(prior, right.field, right.place);
  if (!why.empty()) message += "\r\n" + why;
  kit::msg_stop(message, "Atención.....");
  return false;
}

// Only table entries can refuse; their title names the option in the refusal message.
bool may_run(std::string_view routine) {
  const OptionRight* o = option_right(routine);
  return !o || check_right(o->right, o->title);
}

// Names are compared upper-cased, so the case used by the running-routine list does not matter.
// `except` is skipped so a routine cannot vouch for itself, and the first gated caller found ends
// the scan.
bool option_among_callers(std::string_view except) {
  const std::string skip = xb::upper_name(std::string(except));
  for (const std::string& name : xb::running_routines())
    if (xb::upper_name(name) != skip && option_right(name)) return true;
  return false;
}

}  // namespace ui
