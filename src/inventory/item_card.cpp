/*
 * Runs the item cards. ZQINV opens the item master (DFAINV) and its balance file (DAAINV), first
 * settles any add or code change a killed run left, then filters the master by the first digit of
 * CODIGO and shows the record-card grid, whose actions are ZQINCINV, ZQMODINV, ZQELIINV and
 * ZQBUSINV. The card (ZQGETINV) edits the record image held in M-prefixed variables through the
 * layout, and the layout's checks validate its fields. An add goes through add_item; a change of
 * code first writes the rest of the record under the old code, then hands the code to rename_item.
 * When the grid returns, the areas it opened are closed.
 */
#include "inventory/item_card.h"

#include <filesystem>

#include "accounting/account_validators.h"
#include "accounting/record_card.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/f4_lookup.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "forms/layout_table.h"
#include "forms/prompt_dialog.h"
#include "kit/app.h"
#include "inventory/components.h"
#include "inventory/item_add.h"
#include "inventory/item_rename.h"
#include "inventory/item_tables.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "ui/pick_list.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kLayout = "ZQDFAINV.PAN";
constexpr const char* kErrorTitle = "Error.....";
constexpr const char* kTitle = "Atención.....";
// Control id of the account-name label that ZQGETINV places on the card and show_account_name
// fills.
constexpr int kAccountNameId = 950;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Untrimmed, so fixed widths survive; "" when the variable is unset or not text.
std::string raw_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? v.s() : std::string();
}

// 0 when MENUH is not a number; the card treats 1 as creating a new item.
int menuh() {
  const Value v = xb::get_var("MENUH");
  return v.is_num() ? static_cast<int>(v.n()) : 0;
}

// Pads or cuts to the field width, e.g. "AB" at 15 becomes "AB" and 13 spaces.
std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// 0 when the code is not in the master; EVALINV and ZQBUSINV rely on that.
uint32_t item_record(const std::string& code) { return find_item(code); }

// The account's name beside the account of the open card.
void show_account_name(const std::string& code) {
  // Does nothing unless ODLGEDC holds a dialog that has the label; a blank account clears the
  // label instead of looking up a name.
  if (auto dlg = kit::dialog_of(xb::get_var("ODLGEDC"))) {
    kit::Control c = dlg->item(kAccountNameId);
    if (c.exists()) c.set_text(xb::alltrim_text(code).empty() ? "" : xb::rtrim_text(common::BUSNOM(code, " ")));
  }
}

// F4 in the item's fields: the lookup of the field's group (the accounts
// for the account fields, the items for the code).
void f4_lookup() {
  // The lookup's third argument is read as the field's variable name: MIVA_CMP and MIVA_VEN get
  // group "G1", every other field gets "".
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_name(a[2].s()) : std::string();
    const bool account = var == "MIVA_CMP" || var == "MIVA_VEN";
    common::ZQCONTRA(account ? "G1" : "", var);
    return Value();
  }));
}

// A logical becomes "S" or "N"; blank or non-text becomes "N"; any other text is kept as typed.
void yes_no_to_text(const char* var) {
  const Value v = xb::get_var(var);
  if (v.is_logical()) xb::set_var(var, Value::str(v.l() ? "S" : "N"));
  else if (!v.is_str() || xb::alltrim_text(v.s()).empty()) xb::set_var(var, Value::str("N"));
}

// The first digit of the current item's account: the kind of card it is.
std::string item_account_digit(dbf::WorkArea& m) {
  // "" when CODIGO is blank.
  return xb::alltrim_text(common::field_value(m, "CODIGO").s()).substr(0, 1);
}

}  // namespace

// A text comparison, so it orders periods correctly only when both hold the same number of digits,
// e.g. "03" < "05" is closed; an empty G_ULTINV never closes anything.
bool period_closed_for_items() {
  const std::string now = var_text("G_PERIODO"), last = var_text("G_ULTINV");
  return !last.empty() && now < last;
}

// ---------------------------------------------------------------------------
// The grid.

void ZQINV31() {
  // Each grid needs its own right; ZQINV checks the rights again through may_write_items.
  if (ui::may_run("ZQINV31")) ZQINV("16");
}

void ZQINV32() {
  if (ui::may_run("ZQINV32")) ZQINV("45789");
}

bool may_write_items(const std::string& digits) {
  // Worked cases: "16" needs only ZQINV31, "45789" only ZQINV32, "" only ZQINV31 (no character
  // outside "16"), "14" needs both.
  const bool items = digits.empty() || digits.find_first_of("16") != std::string::npos;
  const bool others = digits.find_first_not_of("16") != std::string::npos;
  return (!items || ui::may_run("ZQINV31")) && (!others || ui::may_run("ZQINV32"));
}

void ZQINV(const std::string& digits) {
  if (!may_write_items(digits)) return;
  // The common tables are opened when the MAESTRO alias is missing.
  if (!dbf::workareas().area_with_alias("MAESTRO")) common::ZQABRE();
  // Without the balance file nothing else is opened.
  if (!std::filesystem::exists(dbf::resolve_file(balances_path(), ".dbf"))) {
    kit::msg_stop("Archivo de datos actualizables no encontrado", kErrorTitle);
    return;
  }
  bring_item_tables_up_to_date();
  // Either may have opened before the other failed, so both aliases are closed.
  if (!open_item_balances() || !open_item_master()) {
    close_alias("DAAINV");
    close_alias("DFAINV");
    return;
  }
  // What a killed add or change left goes first.
  if (!settle_item_add() || !settle_item_rename()) {
    close_alias("DAAINV");
    close_alias("DFAINV");
    return;
  }
  // A second view of the master with the NO_PARTE bag, closed with the others when the grid
  // returns.
  open_table(item_master_path(), "SoloNuPart", {common::company_table("ZQDFINX1", "ZQDFINX1.CDX")}, {"NO_PARTE"});
  // The private variables below live only while the grid runs.
  xb::PrivateFrame frame("ZQINV");
  frame.declare("G_APL", Value::str("INV"));
  frame.declare("XAPL", Value::str("INV"));
  frame.declare("TITCUENTA", Value::str("Actualizar cuentas"));
  frame.declare("XDIGITOS", Value::str(digits));
  // The option code of the item grid: its right button opens the product card.
  frame.declare("CLAVPASS", Value::num(48));
  // The special customer's card keeps the item's packaging and unit of sale.
  if (common::special_customer_is("VERONDAL.DLL")) {
    frame.declare("MMUNIDAD", Value::str("   "));
    frame.declare("MMEMBAL", Value::str("   "));
  }
  // Not checked for null: open_item_master succeeded above.
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  W().select(m->number());
  // E.g. digits "16" gives "SUBSTR(CODIGO,1,1) $ '16'", keeping accounts that begin with 1 or 6.
  const std::string filter = "SUBSTR(CODIGO,1,1) $ '" + digits + "'";
  m->set_filter(xb::compile_block(filter), filter);
  m->set_order(1);
  m->go_top();
  xb::set_var("_ME", Value());
  common::IGUAL_VAR();
  accounting::show_record_card({"BROWFICHA",
                                {"DFAINV->CODIGO", "DFAINV->NO_PARTE", "DFAINV->NOMBRE", "DFAINV->CODBRR"},
                                {"Cód.Cont.", "Código", "Descripción", "Cód.Barras"},
                                "Fichas de Inventario",
                                {}});
  // Every area the grid opened or used is closed, whatever happened in it.
  for (const char* a : {"SoloNuPart", "DFAINV", "DAAINV", "DAABOD", "FamiProd"}) close_alias(a);
  xb::set_var("_ME", Value());
}

// ---------------------------------------------------------------------------
// The card.

bool ZQGETINV() {
  const std::string code = xb::alltrim_text(raw_var("MNO_PARTE")), name = xb::alltrim_text(raw_var("MNOMBRE"));
  // MENUH 1 means a new card, which has no code or name yet to show.
  const std::string title =
      menuh() == 1 ? "Creación de Ficha de Inventario" : "FICHA DE INVENTARIO:  " + code + "  -  " + name;
  // A blank IVA class defaults to "A", the same value VALIDAIVA falls back to.
  if (xb::alltrim_text(raw_var("MIVA")).empty()) xb::set_var("MIVA", Value::str("A"));
  yes_no_to_text("MCOMPUESTO");
  yes_no_to_text("MSERIADO");
  xb::SetKeyGuard keys;
  f4_lookup();
  auto dlg = std::make_shared<kit::Dialog>("ZQGETINV", title);
  // The account's name stands right of the account (the layout's first
  // row), the width of a description.
  const common::LoadedLayout layout = common::load_layout(kLayout, 1);
  if (layout.ok && !layout.rows.empty()) {
    const common::CardMetrics m = common::card_metrics(layout.rows);
    const auto& first = layout.rows.front();
    // The label starts four columns past the end of the first row's field, e.g. column 10, length
    // 20 gives 34 columns from the left edge.
    const int x = m.left + static_cast<int>((first.column + first.length + 4) * m.column);
    const int y = m.top + static_cast<int>(first.line * m.line);
    // 36 columns wide, a description's width, set a little below the row's top.
    dlg->say(kAccountNameId, "").move(x, y + 3, static_cast<int>(36 * m.column), m.line - 10);
  }
  xb::PrivateFrame frame("ZQGETINV");
  // Declared here so show_account_name and EVALINVC find the dialog while LEEPANT runs; it
  // vanishes when the card returns.
  frame.declare("ODLGEDC", kit::dialog_value(dlg));
  show_account_name(raw_var("MCODIGO"));
  common::LEEPANT(kLayout, common::kCardEdit);
  // Accepted only when the layout left CONFORME as "S".
  return var_text("CONFORME") == "S";
}

void PUTOTROSIN() {
  // Components are loaded only after the accounts dialog was continued and only for a composite
  // item, whether MCOMPUESTO holds "S" or true.
  if (!NEWZQGETINV()) return;
  if (var_text("MCOMPUESTO") == "S" || (xb::get_var("MCOMPUESTO").is_logical() && xb::get_var("MCOMPUESTO").l()))
    CARGACOMP();
}

bool NEWZQGETINV() {
  struct Field {
    const char* label;
    const char* var;
  };
  static const Field fields[] = {{"Cód. Ing. Ven.:", "MCODIGO_VEN"}, {"Cód. Cos. Ven.:", "MCODIGO_COS"},
                                 {"Cód. Ret. Ven.:", "MCODIGO_RET"}, {"Cód. Ret. Cmp.:", "MCOD_RETCMP"},
                                 {"Cód. Iva. Cmp.:", "MIVA_CMP"},    {"Cód. Iva. Ven.:", "MIVA_VEN"}};
  // The values before the dialog, put back when it is cancelled.
  std::vector<Value> before;
  for (const auto& f : fields) {
    // A missing variable is made public as 20 spaces so the dialog can bind it.
    if (!xb::var_exists(f.var)) common::PUBLICA(f.var, Value::str(std::string(20, ' ')));
    before.push_back(xb::get_var(f.var));
  }
  xb::SetKeyGuard keys;
  f4_lookup();
  kit::Dialog dlg("NEWZQGETINV", "Códigos Contables - " + xb::alltrim_text(raw_var("MNO_PARTE")));
  dlg.say(100, "Pulse F4 para consultar Códigos Contables.....");
  for (int i = 0; i < 6; ++i) {
    const std::string var = fields[i].var;
    dlg.say(110 + i, fields[i].label).right();
    // "@!" upper-cases the entry; each field is checked by EVALINVCODCNT as it is left.
    dlg.get(120 + i, kit::bind_var(var)).picture("@!").valid([var] { return EVALINVCODCNT(var); });
  }
  bool go_on = false;
  dlg.button(1, "C&ontinuar", [&] {
    // Continuing checks all six again, so fields never edited are checked too; the first refusal
    // keeps the dialog open.
    for (const auto& f : fields)
      if (!EVALINVCODCNT(f.var)) return;
    go_on = true;
    dlg.end(1);
  });
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  // On cancel or close every field gets back its earlier value.
  if (!go_on)
    for (size_t i = 0; i < before.size(); ++i) xb::set_var(fields[i].var, before[i]);
  return go_on;
}

// ---------------------------------------------------------------------------
// The checks the layout names.

bool EVALINVC() {
  const std::string code = xb::rtrim_text(raw_var("MCODIGO"));
  // A blank account is refused without a message.
  if (xb::alltrim_text(code).empty()) return false;
  // A code ending in "." is a summary account, refused; MEN10, when set, replaces the message.
  if (code.back() == '.') {
    kit::msg_stop(var_text("MEN10").empty() ? "Código inválido. Debe ser una cuenta de detalle." : raw_var("MEN10"),
                  kErrorTitle);
    return false;
  }
  show_account_name(code);
  // When creating, the name is blanked to 40 spaces unless CONFORME is "N".
  if (menuh() == 1 && var_text("CONFORME") != "N") xb::set_var("MNOMBRE", Value::str(std::string(40, ' ')));
  return true;
}

bool EVALINV() {
  // The up arrow passes, so the user can move back out of the field.
  if (xb::last_key() == xb::K_UP) return true;
  const std::string code = xb::upper_text(xb::alltrim_text(raw_var("MNO_PARTE")));
  // Stored upper-cased and padded to the field's 15 characters, even when blank.
  xb::set_var("MNO_PARTE", Value::str(padded(code, 15)));
  if (code.empty()) return false;
  const uint32_t at = item_record(code);
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  // When creating, any record with the code is a duplicate; when changing, only a record other
  // than the current one, and with no DFAINV area nothing is.
  const bool other = at != 0 && (menuh() == 1 || (m && at != m->recno()));
  if (other) {
    kit::msg_stop(var_text("MEN13").empty() ? "Registro ya existe." : raw_var("MEN13"), kErrorTitle);
    return false;
  }
  return true;
}

bool VALIDAIVA() {
  const std::string iva = xb::upper_text(xb::alltrim_text(raw_var("MIVA")));
  // The size check matters: "AB" alone would be found inside "ABCD".
  if (iva.size() == 1 && std::string("ABCD").find(iva) != std::string::npos) {
    xb::set_var("MIVA", Value::str(iva));
    return true;
  }
  // Told, and reset to "A": the field shows the class it now holds (a
  // refusal would keep the typed text on screen and tell it again).
  kit::msg_stop("IVA debe ser A, B, C ó D", "Error......");
  xb::set_var("MIVA", Value::str("A"));
  return true;
}

bool EVALINVCODCNT(const std::string& var) {
  const Value v = xb::get_var(var);
  const std::string raw = v.is_str() ? v.s() : std::string();
  const std::string code = xb::upper_text(xb::rtrim_text(raw));
  // A blank account is allowed: these codes are optional.
  if (xb::alltrim_text(code).empty()) return true;
  // Refused: a leading dot, a double dot, or a dot in the 20th character of the untrimmed value.
  if (code.front() == '.' || code.find("..") != std::string::npos || (raw.size() >= 20 && raw[19] == '.')) {
    kit::msg_stop("Código inválido", kErrorTitle);
    return false;
  }
  // A trailing dot or a code that is not an account card is refused and the user is sent to F4.
  if (code.back() == '.' || !accounting::is_account_card(code)) {
    kit::msg_stop(std::string(20, ' ') + "Error en la Codificación Contable.\n\n" +
                      "Por favor pulse la tecla \"F4\" y verifique que el código exista y que sea cuenta de "
                      "movimiento.",
                  kTitle);
    return false;
  }
  return true;
}

bool BUSCAFAMIPROD() {
  // When the lines table cannot be opened, the field passes unchecked.
  if (!dbf::workareas().area_with_alias("FamiProd") && !open_table(product_lines_path(), "FamiProd",
                                         {common::company_table("GRUPRODX", "GRUPRODX.CDX")}, {"GRUFAM"}))
    return true;
  dbf::WorkArea* f = dbf::workareas().area_with_alias("FamiProd");
  // The selected area is restored on every return.
  dbf::AreaSelect here(W(), f->number());
  const std::string typed = xb::upper_text(xb::alltrim_text(raw_var("MGRUPFAM")));
  auto take = [&] {
    xb::set_var("MGRUPFAM", common::field_value(*f, "GRUFAM"));
    xb::set_var("MNOMBFAM", common::field_value(*f, "DESCRIPC"));
  };
  // A typed line found exactly (padded to 3) is taken without showing the list.
  if (!typed.empty() && f->seek(Value::str(padded(typed, 3)), false)) {
    take();
    return true;
  }
  // Cleared first, so a list closed without a choice leaves the line blank.
  xb::set_var("MGRUPFAM", Value::str("   "));
  xb::set_var("MNOMBFAM", Value::str(std::string(30, ' ')));
  std::vector<std::vector<Value>> rows;
  f->go_top();
  while (!f->eof()) {
    rows.push_back({common::field_value(*f, "GRUFAM"), common::field_value(*f, "DESCRIPC")});
    f->skip(1);
  }
  // An empty table leaves the line blank and passes; this check never refuses.
  if (rows.empty()) return true;
  ui::ArrayPickSource src(rows);
  const Value chosen = ui::BROWSAUX1(src, Value(), {"CODIGO", "DESCRIPCION"}, "Líneas de Productos");
  if (chosen.is_str() && f->seek(Value::str(padded(chosen.s(), 3)), false)) take();
  return true;
}

// ---------------------------------------------------------------------------
// The actions.

void ZQINCINV() {
  // The grid's kinds (XDIGITOS), or the items' when added from a document.
  const Value digits = xb::var_exists("XDIGITOS") ? xb::get_var("XDIGITOS") : Value();
  // Without XDIGITOS, as when adding from a document, the item kinds "16" are assumed.
  if (!may_write_items(digits.is_str() ? xb::alltrim_text(digits.s()) : std::string("16"))) return;
  if (period_closed_for_items()) {
    common::ZQMENSAJ(raw_var("MEN12"));
    kit::msg_stop("No puede incluir en períodos ya cerrados.", kErrorTitle);
    return;
  }
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  if (!m) return;
  W().select(m->number());
  common::INIC_VAR();
  xb::set_var("MIVA", Value::str("A"));
  // The record to return to when the add is abandoned or fails.
  const uint32_t was = m->recno();
  // Components entered on the card are held until the item exists, then saved under its code
  // below.
  hold_no_components();
  if (!ZQGETINV()) return;
  const std::string code = xb::upper_text(xb::alltrim_text(raw_var("MNO_PARTE")));
  // Both code and name are required; nothing has been written yet.
  if (code.empty() || xb::alltrim_text(raw_var("MNOMBRE")).empty()) {
    kit::msg_stop("Debe ingresar Código Producto y Nombre.\r\nPor favor vuelva a digitar datos del producto.",
                  kErrorTitle);
    m->go_to(was);
    return;
  }
  common::ZQMENSAJ(raw_var("MEN11"));
  const bool added = add_item(code);
  // add_item may leave another area selected.
  W().select(m->number());
  if (added) {
    save_held_components(code);
    W().select(m->number());
    // The cursor goes to the new item's record.
    m->go_to(item_record(code));
    common::ZQMENSAJ(raw_var("MEN1"));
  } else {
    m->go_to(was);
  }
}

void ZQMODINV() {
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  // Rights follow the current item's account digit.
  if (!m || m->eof() || !may_write_items(item_account_digit(*m))) return;
  W().select(m->number());
  const uint32_t record = m->recno();
  common::IGUAL_VAR();
  const std::string old_code = xb::alltrim_text(raw_var("MNO_PARTE"));
  if (!ZQGETINV()) return;
  const std::string new_code = xb::upper_text(xb::alltrim_text(raw_var("MNO_PARTE")));
  if (new_code.empty()) return;
  // A code cannot change while pending tables still hold lines of the old code.
  if (new_code != old_code) {
    const std::string pending = pending_lines_of(old_code);
    if (!pending.empty()) {
      kit::msg_stop(pending + "\nNo se cambió la ficha.", kErrorTitle);
      return;
    }
  }
  W().select(m->number());
  m->go_to(record);
  // Without the record lock nothing is written.
  if (!runner::LOCKR()) return;
  // The new code goes in last, by the change of code itself.
  xb::set_var("MNO_PARTE", Value::str(padded(old_code, 15)));
  write_item_image(*m);
  m->commit();
  m->unlock_all();
  // rename_item reports its own failures and leaves its record for settle_item_rename to finish.
  if (new_code != old_code) rename_item(record, old_code, new_code);
  W().select(m->number());
  m->go_to(record);
}

void ZQELIINV() {
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  if (!m || m->eof() || !may_write_items(item_account_digit(*m))) return;
  const uint32_t record = m->recno();
  const std::string code = xb::alltrim_text(common::field_value(*m, "NO_PARTE").s());
  if (dbf::WorkArea* b = dbf::workareas().area_with_alias("DAAINV")) {
    dbf::AreaSelect here(W(), b->number());
    // The balances are parallel to the master by record number; a record past their end is not
    // checked.
    if (record <= b->record_count()) {
      b->go_to(record);
      // Any entry or issue this period keeps the item.
      if (common::field_value(*b, "ENTRA_ACT").n() != 0 || common::field_value(*b, "SALID_ACT").n() != 0) {
        kit::msg_stop("Cuentas con movimiento no pueden ser eliminadas", kErrorTitle);
        return;
      }
    }
  }
  common::ZQMENSAJ("El artículo " + code + " será eliminado");
  if (!accounting::ask_si_no("Seguro desea eliminar ficha ?")) return;
  dbf::AreaSelect here(W(), m->number());
  m->go_to(record);
  if (!runner::LOCKR()) return;
  m->delete_record();
  m->commit();
  m->unlock_all();
}

void ZQBUSINV() {
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  if (!m) return;
  xb::PrivateFrame frame("ZQBUSINV");
  frame.declare("XNO_PARTE", Value::str(std::string(15, ' ')));
  // Asks again after each code not found, until one is found, the entry is blank or the mask is
  // left.
  for (;;) {
    const Value mask = Value::array(
        {Value::array({Value::str("Código a buscar"), Value::str("XNO_PARTE,@!"), Value::str("G2")})});
    if (!common::LEER_DATOS(mask, "Buscar")) return;
    const std::string code = xb::upper_text(xb::alltrim_text(raw_var("XNO_PARTE")));
    if (code.empty()) return;
    if (const uint32_t at = item_record(code)) {
      dbf::AreaSelect here(W(), m->number());
      m->go_to(at);
      return;
    }
    common::ZQMENSAJ("Artículo (" + code + ") inexistente");
  }
}

}  // namespace inventory
