#include "cards/customer_cards.h"

#include <filesystem>
#include <memory>

#include "accounting/account_validators.h"
#include "accounting/record_card.h"
#include "cards/card_add.h"
#include "cards/card_fields_script.h"
#include "cards/card_search_buttons.h"
#include "cards/card_recode.h"
#include "cards/directory.h"
#include "cards/lookup_rows.h"
#include "common/card_picker.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/core_tables.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kErrorTitle = "Error.....";
constexpr const char* kKindVar = "XAPLICA";
constexpr const char* kBalancesAlias = "DAACOB";
constexpr const char* kLayout = "ZQCOB.PAN";

dbf::WorkAreas& W() { return dbf::workareas(); }

using xb::var_text;

char kind() { return card_kind(); }

// The card grid's right of the kind: its actions write only under it,
// whoever calls them.
bool may_write_cards() { return ui::may_run(kind() == 'P' ? "ZQPAG31" : "ZQCOB31"); }

std::string account_part(dbf::WorkArea& m) { return card_account(m); }

// Opens the kind's balances of the current period under DAACOB with their
// bag; false when the file is missing or does not open.
bool open_balances(char k) {
  if (const int n = W().find_alias(kBalancesAlias)) W().close(n);
  const std::string file = dbf::resolve_file(card_balances_file(k), ".dbf");
  if (!std::filesystem::exists(file)) {
    common::ZQMENSAJ("Archivo de datos actualizables no encontrado");
    return false;
  }
  const int previous = W().selected();
  try {
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = W().open(file, kBalancesAlias, o);
    const std::string bag = dbf::resolve_file(card_balances_bag(k), ".cdx");
    if (std::filesystem::exists(bag)) w.order_list_add(bag);
  } catch (const std::exception& e) {
    W().select(previous);
    kit::msg_stop("No se pudo abrir " + file + ":\n" + e.what(), kErrorTitle);
    return false;
  }
  W().select(previous);
  return true;
}

void set_kind_filter(dbf::WorkArea& m, char k) {
  const std::string filter = std::string("APLICA == \"") + k + "\"";
  m.set_filter(xb::compile_block(filter), filter);
}

void card_grid(char k) {
  if (!dbf::workareas().area_with_alias("MAESTRO") || !dbf::workareas().area_with_alias("DIREC")) common::ZQABRE();
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  if (!m || !dbf::workareas().area_with_alias("DIREC") || !open_balances(k)) return;
  // What a killed change of code left goes first.
  if (!settle_card_recode(k)) {
    W().close_all();
    return;
  }
  xb::declare_private("XAPL", Value::str("COB"));
  xb::declare_private(kKindVar, Value::str(std::string(1, k)));
  m->clear_relations();
  set_kind_filter(*m, k);
  m->set_order(1);
  W().select(m->number());
  m->go_top();
  accounting::show_record_card(
      {"BROWFICHA",
       {"Left(MAESTRO->CODIGO, Len(Trim(MAESTRO->CODIGO)) - Len(Trim(MAESTRO->APU_DIR)))", "MAESTRO->APU_DIR",
        "Left(BUSNOMDI(MAESTRO->APU_DIR), 30)", "BUSNOMNIT(MAESTRO->APU_DIR)"},
       {"Cuenta      ", "Código", "Nombre                    ", "N.I.T.         "},
       k == 'P' ? "Fichas de Acreedores" : "Fichas de Deudores",
       {}});
  if (dbf::WorkArea* still = dbf::workareas().area_with_alias("MAESTRO")) still->clear_filter();
  W().close_all();
}

// Publishes the card's own image variables with these values.
void card_terms(const std::string& account, const Value& credit, const std::string& status, const std::string& vat,
                const std::string& price) {
  common::PUBLICA("MCODCONT", Value::str(xb::padr_text(account, 15)));
  common::PUBLICA("XCODIGO", Value::str(xb::padr_text(account, 15)));
  common::PUBLICA("MCREDITO", credit);
  common::PUBLICA("MESTATUS", Value::str(xb::padr_text(status, 2)));
  common::PUBLICA("MRECARGO", Value::str(xb::padr_text(vat, 1)));
  common::PUBLICA("MMODCLI", Value::str(xb::padr_text(price, 1)));
}

// Stands the directory on `key`; true when it is there.
bool seek_party(dbf::WorkArea& d, const std::string& key) {
  dbf::AreaSelect here(W(), d.number());
  d.set_order(1);
  return d.seek(Value::str(xb::padr_text(key, 5)), false);
}

// The directory record of the image: rewritten when its key is there,
// appended otherwise (under the file lock, so a key stays unique).
bool write_party(dbf::WorkArea& d, const std::string& key) {
  dbf::AreaSelect here(W(), d.number());
  if (!runner::LOCKF()) return false;
  bool written = false;
  if (seek_party(d, key) || d.append_blank(false)) {
    written = common::REPL_VAR();
    d.commit();
  }
  d.unlock_all();
  if (!written) kit::msg_stop("No se pudo grabar el tercero " + key + " en Fichas de Terceros.", kErrorTitle);
  return written;
}

}  // namespace

bool EVALCOB() {
  const std::string code = xb::rtrim_text(var_text("MCODCONT"));
  if (xb::alltrim_text(code).empty()) return false;
  if (code.back() == '.') {
    kit::msg_stop(var_text("MEN10").empty() ? "Código inválido. Debe ser una cuenta de detalle." : var_text("MEN10"),
                  kErrorTitle);
    return false;
  }
  // The chart's accounts are cards of kind blank: the grid's filter on its
  // own kind is lifted while the account is looked up.
  // The caller's filter (the grid's, or none from a document) comes back.
  bool known = false;
  if (dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO")) {
    const xb::BlockPtr filter = m->filter_block();
    const std::string text = m->filter_text();
    m->clear_filter();
    known = accounting::is_account_card(xb::alltrim_text(code));
    m->set_filter(filter, text);
  }
  if (!known) {
    kit::msg_stop(std::string(25, ' ') + ".....CODIGO CONTABLE INEXISTENTE.....\n\n" +
                      "Si desea crear una ficha con este código, debe incuirlo primero en el Plan Contable.\n" +
                      "Por favor remítase al menú [Plan de Cuentas] de [Transacciones] de [Contabilidad].",
                  kErrorTitle);
    return false;
  }
  common::PUBLICA("XCODIGO", Value::str(xb::padr_text(xb::alltrim_text(code), 15)));
  return true;
}

// VALID of the card's key: a third party the directory holds is loaded
// (the card reuses it); another key starts a blank record with that key.
bool TOMATERCOB() {
  const std::string key = xb::alltrim_text(var_text("MCLAVE"));
  if (key.empty()) return false;
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  if (!d) return true;
  const bool held = seek_party(*d, key);
  directory_image(*d, held);
  common::PUBLICA("MCLAVE", Value::str(xb::padr_text(key, 5)));
  return true;
}

bool ZQGETCOB(const std::string& title) {
  auto dlg = std::make_shared<kit::Dialog>("ZQGETCOB", title);
  xb::PrivateFrame frame("ZQGETCOB");
  frame.declare("ODLGEDC", kit::dialog_value(dlg));
  const common::LoadedLayout layout = common::load_layout(kLayout, 1);
  search_button(*dlg, 801, layout.rows, "CODCONT", "G1", "Buscar código contable", [] { (void)EVALCOB(); });
  search_button(*dlg, 802, layout.rows, "CLAVE", "G3", "Buscar código de tercero", [] { (void)TOMATERCOB(); });
  const Value apl = xb::get_var("G_APL");
  common::PUBLICA("G_APL", Value::str(kind() == 'P' ? "PAG" : "COB"));
  const bool accepted = ZQGETPER(kLayout);
  common::PUBLICA("G_APL", apl);
  return accepted;
}

namespace {

// The card dialog on the image already loaded, then the card's writes; the
// grid (or the caller) stands on the card afterwards. The key written, empty
// when nothing was.
std::string include_card(dbf::WorkArea& m, dbf::WorkArea& d, const std::string& account) {
  const char k = kind();
  card_terms(account, Value::integer(0), "A ", "1", "A");
  if (!ZQGETCOB("Creación de Ficha")) return "";
  const std::string key = xb::alltrim_text(var_text("MCLAVE"));
  if (!write_party(d, key)) return "";
  NewCard card;
  card.kind = k;
  card.account = xb::alltrim_text(var_text("XCODIGO"));
  card.key = key;
  card.name = xb::rtrim_text(var_text("MNOMBRE"));
  card.nit = xb::rtrim_text(var_text("MDIREC4"));
  card.credit = xb::get_var("MCREDITO").is_num() ? xb::get_var("MCREDITO") : Value::integer(0);
  card.status = var_text("MESTATUS");
  card.vat = var_text("MRECARGO");
  card.price = var_text("MMODCLI");
  const CardAdd added = add_card(card);
  // The grid returns to the card, or to the start of the kind.
  dbf::AreaSelect here(W(), m.number());
  m.set_order(1);
  if (!m.seek(Value::str(std::string(1, k) + card_code(card.account, key)), false)) m.go_top();
  return added == CardAdd::kFailed ? "" : key;
}

}  // namespace

bool ZQINCCOB() {
  if (!may_write_cards()) return false;
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  if (!m || !d) return false;
  const std::string account = m->eof() ? std::string() : account_part(*m);
  directory_image(*d, false);
  return !include_card(*m, *d, account).empty();
}

std::string add_card_for_document(char k, const std::string& account, const std::string& key,
                                  const std::string& name) {
  // The card grid's right: a document screen does not open it to others.
  if (!ui::may_run(k == 'P' ? "ZQPAG31" : "ZQCOB31")) return "";
  if (!dbf::workareas().area_with_alias("MAESTRO") || !dbf::workareas().area_with_alias("DIREC")) common::ZQABRE();
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  if (!m || !d) return "";
  // The document's own balances area, if it holds one under that alias,
  // is left as it was.
  const bool had_balances = dbf::workareas().area_with_alias(kBalancesAlias) != nullptr;
  if (!had_balances && !open_balances(k)) return "";
  xb::PrivateFrame frame("NEWCODCXC");
  frame.declare("XAPL", Value::str("COB"));
  frame.declare(kKindVar, Value::str(std::string(1, k)));
  const uint32_t at = m->recno();
  const int order = m->order();
  // A third party the directory holds is reused; another key starts a
  // blank record with the key and name the document typed.
  const bool held = seek_party(*d, key);
  directory_image(*d, held);
  common::PUBLICA("MCLAVE", Value::str(xb::padr_text(key, 5)));
  if (!held) common::PUBLICA("MNOMBRE", Value::str(xb::padr_text(name, xb::var_text("MNOMBRE").size())));
  const std::string added = include_card(*m, *d, account);
  if (!had_balances) {
    if (const int n = W().find_alias(kBalancesAlias)) W().close(n);
  }
  {
    dbf::AreaSelect here(W(), m->number());
    m->set_order(order);
    m->go_to(at);
  }
  return added;
}

namespace {

// The card's terms in its balance record of the current period (the
// grid's DAACOB): status, credit, VAT application and price mode.
struct Terms {
  Value credit = Value::integer(0);
  std::string status = "A ", vat = "1", price = "A";
};

dbf::WorkArea* balance_at(uint32_t record) {
  dbf::WorkArea* b = dbf::workareas().area_with_alias(kBalancesAlias);
  return b && record >= 1 && record <= b->record_count() ? b : nullptr;
}

Terms terms_of(uint32_t record) {
  Terms t;
  if (dbf::WorkArea* b = balance_at(record)) {
    dbf::AreaSelect here(W(), b->number());
    b->go_to(record);
    if (const Value c = common::field_value(*b, "CREDITO"); c.is_num()) t.credit = c;
    t.status = common::field_value(*b, "ESTATUS").s();
    t.vat = common::field_value(*b, "RECARGO").s();
    t.price = common::field_value(*b, "MODCLI").s();
  }
  return t;
}

bool write_terms(uint32_t record) {
  dbf::WorkArea* b = balance_at(record);
  if (!b) return true;  // a card without its record: the rebuild settles it
  dbf::AreaSelect here(W(), b->number());
  b->go_to(record);
  if (!runner::LOCKR()) return false;
  bool written = true;
  try {
    common::put_field(*b, "ESTATUS", xb::get_var("MESTATUS"));
    if (xb::get_var("MCREDITO").is_num()) common::put_field(*b, "CREDITO", xb::get_var("MCREDITO"));
    common::put_field(*b, "RECARGO", xb::get_var("MRECARGO"));
    common::put_field(*b, "MODCLI", xb::get_var("MMODCLI"));
    b->commit();
  } catch (const std::exception& e) {
    written = false;
    kit::msg_stop(std::string("No se pudieron grabar las condiciones de la ficha:\n") + e.what(), kErrorTitle);
  }
  b->unlock_record(record);
  return written;
}

// Whether a live card of kind `k` has `code`.
bool card_exists(dbf::WorkArea& m, char k, const std::string& code) {
  dbf::AreaSelect here(W(), m.number());
  const uint32_t at = m.recno();
  m.set_order(1);
  const bool found = m.seek(Value::str(std::string(1, k) + code), false) && !m.deleted();
  m.go_to(at);
  return found;
}

}  // namespace

char card_kind() { return xb::alltrim_text(var_text(kKindVar)) == "P" ? 'P' : 'C'; }

std::string card_account(dbf::WorkArea& m) {
  const std::string code = xb::rtrim_text(common::field_value(m, "CODIGO").s());
  const size_t key = common::field_trimmed(m, "APU_DIR").size();
  return xb::alltrim_text(code.substr(0, code.size() > key ? code.size() - key : 0));
}

void load_card_image(dbf::WorkArea& m) {
  const std::string key = common::field_trimmed(m, "APU_DIR");
  const Terms terms = terms_of(static_cast<uint32_t>(common::field_value(m, "APU_DAA").n()));
  if (dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC")) directory_image(*d, seek_party(*d, key));
  common::PUBLICA("MCLAVE", Value::str(xb::padr_text(key, 5)));
  card_terms(card_account(m), terms.credit, terms.status, terms.vat, terms.price);
}

bool ZQMODCOB() {
  if (!may_write_cards()) return false;
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  if (!m || !d || m->eof()) return false;
  const char k = kind();
  const uint32_t card = m->recno();
  const std::string old_account = account_part(*m), old_key = common::field_trimmed(*m, "APU_DIR");
  const uint32_t record = static_cast<uint32_t>(common::field_value(*m, "APU_DAA").n());
  load_card_image(*m);
  const std::string title =
      std::string(k == 'P' ? "ACREEDOR" : "DEUDOR") + ":    " + xb::rtrim_text(var_text("MNOMBRE"));
  if (!ZQGETCOB(title)) return false;
  // The grid stands on the card again however the change ends.
  struct BackOnCard {
    dbf::WorkArea& m;
    uint32_t card;
    ~BackOnCard() {
      dbf::AreaSelect here(W(), m.number());
      m.go_to(card);
    }
  } back{*m, card};
  std::string new_account = xb::alltrim_text(var_text("XCODIGO"));
  if (new_account.empty()) new_account = xb::alltrim_text(var_text("MCODCONT"));
  const std::string new_key = xb::alltrim_text(var_text("MCLAVE"));
  const bool recoded = new_account != old_account || new_key != old_key;
  if (recoded && card_exists(*m, k, card_code(new_account, new_key))) {
    kit::msg_stop("La ficha " + xb::alltrim_text(card_code(new_account, new_key)) +
                      " ya existe.\nNo se cambió el código de la ficha.",
                  kErrorTitle);
    return false;
  }
  // The third party first: it stands by itself. A change of code refused
  // (a file held elsewhere) then leaves the card's own records untouched.
  if (!write_party(*d, new_key)) return false;
  if (recoded) {
    CardRecode change;
    change.kind = k;
    change.balance_record = record;
    change.old_account = old_account;
    change.old_key = old_key;
    change.new_account = new_account;
    change.new_key = new_key;
    if (!recode_card(change)) return false;
  }
  return write_terms(record) && ACTUDIRF4INC(k, new_account, new_key, xb::rtrim_text(var_text("MNOMBRE")),
                                             xb::rtrim_text(var_text("MDIREC4")));
}

bool ZQELICOB() {
  if (!may_write_cards()) return false;
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  if (!m || m->eof()) return false;
  const char k = kind();
  const std::string code = common::field_trimmed(*m, "CODIGO");
  const uint32_t record = static_cast<uint32_t>(common::field_value(*m, "APU_DAA").n());
  dbf::WorkArea* b = dbf::workareas().area_with_alias(kBalancesAlias);
  bool moved = card_has_lines(k, account_part(*m), common::field_trimmed(*m, "APU_DIR"));
  if (!moved && b && record >= 1 && record <= b->record_count()) {
    dbf::AreaSelect here(W(), b->number());
    b->go_to(record);
    moved = common::field_value(*b, "SALDO").n() != 0;
  }
  if (moved) {
    kit::msg_stop("Cuentas con movimiento no pueden ser eliminadas", kErrorTitle);
    return false;
  }
  common::StatusText status("La cuenta " + code + " será eliminada");
  ui::AlertOptions o;
  o.message = "Seguro desea eliminar ficha ?";
  o.buttons = {"&Continuar", "Ca&ncelar"};
  o.title = "Atención.....";
  if (ui::ALERT(o) != 1) return false;
  const std::string account = account_part(*m), key = common::field_trimmed(*m, "APU_DIR");
  {
    dbf::AreaSelect here(W(), m->number());
    if (!runner::LOCKR()) return false;
    m->delete_record();
    m->commit();
    m->unlock_record(m->recno());
  }
  if (b && record >= 1 && record <= b->record_count()) {
    dbf::AreaSelect here(W(), b->number());
    b->go_to(record);
    if (runner::LOCKR()) {
      b->delete_record();
      b->commit();
      b->unlock_record(record);
    }
  }
  // The card is gone: a row left behind is told, and the card still is.
  (void)ACTUDIRF4ELI(k, account, key);
  return true;
}

void ZQCOB31() {
  if (ui::may_run("ZQCOB31")) card_grid('C');
}

void ZQPAG31() {
  if (ui::may_run("ZQPAG31")) card_grid('P');
}

void register_customer_card_routines() {
  auto none = [](void (*f)()) { f(); return Value(); };
  xb::register_functions({
      {"ZQCOB31", [none](xb::Args&) { return none(ZQCOB31); }},
      {"ZQPAG31", [none](xb::Args&) { return none(ZQPAG31); }},
      {"ZQINCCOB", [](xb::Args&) { return Value::logical(ZQINCCOB()); }},
      {"ZQMODCOB", [](xb::Args&) { return Value::logical(ZQMODCOB()); }},
      {"ZQELICOB", [](xb::Args&) { return Value::logical(ZQELICOB()); }},
      {"EVALCOB", [](xb::Args&) { return Value::logical(EVALCOB()); }},
      {"TOMATERCOB", [](xb::Args&) { return Value::logical(TOMATERCOB()); }},
  });
}

}  // namespace cards
