/*
 * Validators for the header fields of sales and purchase documents, registered by name for
 * scripts. CHECK_CXC and check_department seek kind + account + key in MAESTRO through find_card,
 * which restores the chart's filter, scopes, order and position afterwards. When the card is
 * missing, creation is offered through NEWCODCXC or NEW_DPTO, and the card is sought again. The
 * card found puts its balance record and name into public variables. F4CODGES opens the lookup
 * table in its own area, filters it to the kind, runs EDITORVSDIR over it, and copies a chosen row
 * into MCODIGO and MCTA_DIR.
 */
#include "cards/commercial_validators.h"

#include "accounting/account_validators.h"
#include "cards/card_add.h"
#include "cards/card_on_the_fly.h"
#include "cards/department_cards.h"
#include "common/account_lookups.h"
#include "common/card_picker.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/variables.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/focused_field.h"
#include "kit/msgbox.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;
using xb::var_text;

dbf::WorkAreas& W() { return dbf::workareas(); }

constexpr const char* kNoCode = "Debe introducir un código";

// The fields F4CODGES serves: the accounts and third parties of the
// document headers.
constexpr const char* kPickerFields[] = {"MCODIGO",   "MCTA_DIR",  "MCTA_CXP", "MPROVEEDOR",
                                         "MPROV_CLI", "XPROV_CLI", "MCTA_CXC", "MCLIENTE"};

struct FoundCard {
  // Both defaults are what callers get when MAESTRO cannot be opened or the seek fails.
  bool found = false;
  long balance_record = 0;
};

// Seeks kind + account + key in MAESTRO (opened when the caller has not)
// and leaves the chart's position, filter and scopes as they were.
FoundCard find_card(const std::string& kind, const std::string& account, const std::string& key) {
  if (!W().area_with_alias("MAESTRO")) common::ZQABRE();
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  // MAESTRO is still closed after ZQABRE, so the card is reported as not found.
  if (!m) return {};
  dbf::AreaSelect here(W(), m->number());
  const uint32_t was = m->recno();
  const bool was_eof = m->eof();
  const std::string filter = m->filter_text();
  const xb::BlockPtr block = m->filter_block();
  const Value top = m->scope(0), bottom = m->scope(1);
  const int order = m->order();
  // The filter and scopes are lifted so that a card hidden by the grid's kind filter or scope is
  // still found.
  m->clear_filter();
  m->set_scope(0, Value());
  m->set_scope(1, Value());
  m->set_order(1);
  FoundCard card;
  card.found = m->seek(Value::str(kind + card_code(account, key)), false);
  // APU_DAA is used as the record number of the card's record in the kind's balances file (see
  // copy_card_terms).
  if (card.found) card.balance_record = static_cast<long>(common::field_value(*m, "APU_DAA").n());
  m->set_order(order);
  m->set_filter(block, filter);
  m->set_scope(0, top);
  m->set_scope(1, bottom);
  // A chart that stood at eof is put back there by going one past the last record.
  if (was_eof) m->go_to(m->record_count() + 1);
  else m->go_to(was);
  return card;
}

// RECARGO and MODCLI of a card's balance record into XRECARGO, XMODCLI.
void copy_card_terms(char kind, long record) {
  common::OpenedTable balances(card_balances_file(kind), "DaaTerm");
  if (!balances.ok()) return;
  dbf::WorkArea& b = balances.area();
  // Record 0, or a number past the file's end, leaves XRECARGO and XMODCLI as they were.
  if (record < 1 || record > static_cast<long>(b.record_count())) return;
  b.go_to(static_cast<uint32_t>(record));
  common::PUBLICA("XRECARGO", common::field_value(b, "RECARGO"));
  common::PUBLICA("XMODCLI", common::field_value(b, "MODCLI"));
}

bool is_new_document() {
  // An undeclared or non-logical MODIFICA counts as a new document; only logical true means the
  // document was saved before.
  const Value v = xb::get_var("MODIFICA");
  return !(v.is_logical() && v.l());
}

bool names_picker_field(const std::string& var) {
  // The comparison ignores case, so "mcliente" matches MCLIENTE.
  for (const char* f : kPickerFields)
    if (xb::upper_text(var) == f) return true;
  return false;
}

// The choice in the caller's dialog: its 4th and 5th entry fields show
// the account and third party, the 6th takes the focus.
void show_choice_in_caller() {
  kit::Dialog* d = kit::Dialog::active();
  if (!d) return;
  d->refresh();
  const std::vector<kit::FieldRef> fields = kit::open_fields();
  // With fewer than six open entry fields, the dialog is only refreshed; fields[5] is the sixth.
  if (fields.size() >= 6) d->item(fields[5].id).set_focus();
}

}  // namespace

bool is_cash_kind(const std::string& kind) {
  // Example: " fe01" is trimmed and upper-cased to "FE01", and its first two letters "FE" mark it
  // as cash.
  const std::string k = xb::upper_text(xb::alltrim_text(kind)).substr(0, 2);
  return k == "CE" || k == "FE" || k == "FH";
}

bool CHECK_CXC(const std::string& account, const std::string& party) {
  const std::string acc = xb::alltrim_text(account), key = xb::alltrim_text(party);
  const bool payable = xb::alltrim_text(var_text("CTA_APLICA")) == "P";
  // Any CTA_APLICA other than "P" is treated as receivable.
  const char kind = payable ? 'P' : 'C';
  // An empty account passes only in the GES area for a cash document; the key is then just named,
  // even when it is empty.
  if (acc.empty() && xb::alltrim_text(var_text("G_APL")) == "GES" && is_cash_kind(var_text("XTIPO"))) {
    common::PUBLICA("XNOM_PROV_CLI", Value::str(accounting::NOMDIGES(key)));
    return true;
  }
  if (acc.empty()) {
    common::ZQMENSAJ(std::string("Debe introducir un código contable de Cuentas por ") +
                     (payable ? "Pagar" : "Cobrar"));
    return false;
  }
  if (key.empty()) {
    common::ZQMENSAJ(kNoCode);
    return false;
  }
  FoundCard card = find_card(std::string(1, kind), acc, key);
  if (!card.found) {
    // A non-empty result of NEWCODCXC is taken as the key the card was made under, and the card is
    // sought again under it.
    const std::string added = NEWCODCXC(acc, key, accounting::NOMDIGES(key), std::string(1, kind));
    if (added.empty()) return false;
    card = find_card(std::string(1, kind), acc, added);
    if (!card.found) return false;
  }
  common::PUBLICA("XAPU_DAA", Value::integer(card.balance_record));
  common::PUBLICA("XNOM_PROV_CLI", Value::str(accounting::NOMDIGES(key)));
  // The terms are copied only for new documents, so a saved document keeps its own XRECARGO and
  // XMODCLI.
  if (is_new_document()) copy_card_terms(kind, card.balance_record);
  // A card found still fails the check when Esc was the last key.
  return xb::last_key() != xb::K_ESC;
}

bool CHECK_DPTO(const std::string& account, const std::string& department) {
  return check_department(account, department).ok;
}

DepartmentCheck check_department(const std::string& account, const std::string& department) {
  std::string acc = xb::alltrim_text(account), key = xb::alltrim_text(department);
  DepartmentCheck result;
  if (acc.empty()) {
    // An empty department passes. A given one must be in the directory, that is, BUSNOMDI must not
    // return the not-found marker.
    if (!key.empty() && common::BUSNOMDI(key) == common::kPartyNotFound) {
      kit::msg_stop("Departamento no existente", "Atención.....");
      return result;
    }
    result.ok = true;
    return result;
  }
  if (key.empty()) {
    common::ZQMENSAJ(kNoCode);
    return result;
  }
  // The kind is DPTO_APLICA trimmed and upper-cased, e.g. "v" becomes "V".
  const std::string kind = xb::upper_text(xb::alltrim_text(var_text("DPTO_APLICA")));
  FoundCard card = find_card(kind, acc, key);
  if (!card.found) {
    const std::string name = common::BUSNOMDI(key);
    // A key unknown to the directory is created with an empty name rather than the not-found
    // marker.
    if (!NEW_DPTO(acc, key, name == common::kPartyNotFound ? std::string() : name, kind)) return result;
    // The creation may have taken another account or code than the
    // document's: the card stands where the user put it.
    const std::string made_account = xb::alltrim_text(var_text("XCODIGO"));
    const std::string made_key = xb::alltrim_text(var_text("MCLAVE"));
    // Example: the document gave 4305/V1 and the user created 4310/V1, so the card is found under
    // 4310, result.account is "4310", and result.key stays empty.
    if (!made_account.empty() && !made_key.empty()) card = find_card(kind, made_account, made_key);
    if (card.found) {
      if (made_account != acc) result.account = made_account;
      if (made_key != key) result.key = made_key;
      acc = made_account;
      key = made_key;
    } else {
      // When the typed code was not found, or XCODIGO or MCLAVE is empty, the document's own code
      // is tried.
      card = find_card(kind, acc, key);
    }
    if (!card.found) return result;
  }
  common::PUBLICA("XAPU_DAA", Value::integer(card.balance_record));
  // The name comes from the key in effect, which may be the one typed during creation.
  common::PUBLICA("XNOM_DPTO", Value::str(common::BUSNOMDI(key)));
  result.ok = true;
  return result;
}

bool F4CODGES(const std::string& area) {
  const kit::FieldRef focused = kit::focused_field();
  // No focused field (id 0), or a field that is not an account or third party, makes the key do
  // nothing here.
  if (focused.id == 0 || !names_picker_field(focused.var)) return false;
  const std::string kind = xb::alltrim_text(area) == "PAG" ? "P" : "C";
  xb::SetKeyGuard keys;
  // F3, F4 and F7 are unbound while the list is up.
  for (int k : {xb::K_F3, xb::K_F4, xb::K_F7}) xb::set_key(k, Value());
  const int caller = W().selected();
  const int table = common::open_card_lookup_table();
  // The destructor closes the lookup area and selects the caller's area again on every return, the
  // early false ones included.
  struct CloseTable {
    int area, caller;
    ~CloseTable() {
      // The refresh may have opened the table again in this area.
      if (dbf::workareas().area(area)) dbf::workareas().close(area);
      dbf::workareas().select(caller);
    }
  } close_table{table, caller};
  std::string account, party;
  {
    dbf::WorkArea& w = *W().area(table);
    W().select(table);
    // Example: area "PAG" gives the filter APLICA == "P"; any other area gives "C".
    const std::string filter = "APLICA == \"" + kind + "\"";
    w.set_filter(xb::compile_block(filter), filter);
    w.set_order(1);
    w.go_top();
    common::PUBLICA("B_M", common::card_lookup_columns());
    auto texts = [](std::initializer_list<const char*> items) {
      std::vector<Value> v;
      for (const char* i : items) v.push_back(Value::str(i));
      return Value::array(v);
    };
    xb::call_function("EDITORVSDIR", {Value::logical(true), texts({"Cód.Contable", "Clave", "Nombre", "NIT"}),
                                      texts({"CODCONT", "CLAVE", "NOMBRE", "NIT"}), Value::str(kind),
                                      Value::integer(1)});
    // The list clears LCANCSELE on a choice only.
    const Value cancelled = xb::get_var("LCANCSELE");
    dbf::WorkArea* shown = W().area(table);
    // A row counts as chosen only when LCANCSELE is logical false and the table is still open and
    // not at eof.
    if (!cancelled.is_logical() || cancelled.l() || !shown || shown->eof()) return false;
    account = shown->get(shown->field_index("CODCONT")).s();
    party = shown->get(shown->field_index("CLAVE")).s();
  }
  // The account is padded to 15 characters; the party is written as it was read.
  common::assign_or_publish("MCODIGO", Value::str(xb::padr_text(account, 15)));
  common::assign_or_publish("MCTA_DIR", Value::str(party));
  show_choice_in_caller();
  return true;
}

bool F4CODGESK(const std::string& account, const std::string& area) {
  // The result of F4CODGES is dropped, so this check never blocks the field.
  if (!accounting::is_account_card(account)) F4CODGES(area);
  return true;
}

void register_commercial_validators() {
  using common::text_arg;
  // Each name reads its arguments by position with text_arg and returns its result as a logical
  // value.
  xb::register_functions({
      {"CHECK_CXC", [](xb::Args& a) { return Value::logical(CHECK_CXC(text_arg(a, 0), text_arg(a, 1))); }},
      {"CHECK_DPTO", [](xb::Args& a) { return Value::logical(CHECK_DPTO(text_arg(a, 0), text_arg(a, 1))); }},
      {"F4CODGES", [](xb::Args& a) { return Value::logical(F4CODGES(text_arg(a, 0))); }},
      {"F4CODGESK", [](xb::Args& a) { return Value::logical(F4CODGESK(text_arg(a, 0), text_arg(a, 1))); }},
  });
}

}  // namespace cards
