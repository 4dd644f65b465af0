#include "accounting/chart_of_accounts.h"

#include <filesystem>
#include <optional>

#include "accounting/account_add_record.h"
#include "accounting/account_card.h"
#include "accounting/account_validators.h"
#include "accounting/balance_append.h"
#include "accounting/journal_line.h"
#include "accounting/record_file.h"
#include "accounting/record_card.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr const char* kErrorTitle = "Error.....";
constexpr const char* kBalances = "DAACON";
constexpr const char* kTakenBackLater = "Lo grabado se retirará al abrir de nuevo el plan de cuentas.";
constexpr const char* kCalledFlag = "LCON31LLAMADO";  // private of ZQCON31: called mode

dbf::WorkAreas& W() { return dbf::workareas(); }

using xb::var_text;

bool called_mode() {
  const Value v = xb::get_var(kCalledFlag);
  return v.is_logical() && v.l();
}

bool is_group(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  return !c.empty() && c.back() == '.';
}

// The card fields the dialog edits, written to the locked current card.
void put_card_fields(dbf::WorkArea& m) {
  common::put_field(m, "CODIGO", xb::get_var("MCODIGO"));
  common::put_field(m, "MARCA", Value::logical(!is_group(var_text("MCODIGO"))));
  common::put_field(m, "MARCA_APL", xb::get_var("MMARCA_APL"));
  common::put_field(m, "TIPO_CTA", xb::get_var("MTIPO_CTA"));
  common::put_field(m, "MARCA_TIP", xb::get_var("MMARCA_TIP"));
  common::put_field(m, "POR_RET", xb::get_var("MPOR_RET"));
  common::put_field(m, "VALOR", xb::get_var("MVALOR"));
}

// Appends a name record (left unlocked); its record number, 0 when the
// user cancelled the wait. A failed write throws.
uint32_t append_name(dbf::WorkArea& n) {
  dbf::AreaSelect here(W(), n.number());
  if (!runner::APPENDLOCK()) return 0;
  common::put_field(n, "NOMBRE", xb::get_var("MNOMBRE"));
  common::put_field(n, "CODIGO", xb::get_var("MCODIGO"));
  common::put_field(n, "APL", Value::str(" "));
  n.commit();
  const uint32_t r = n.recno();
  n.unlock_all();
  return r;
}

// Appends the account's card pointing at its name and balance records;
// false when the user cancelled the wait. A failed write throws.
bool append_card(dbf::WorkArea& m, uint32_t name, uint32_t balance) {
  dbf::AreaSelect here(W(), m.number());
  if (!runner::APPENDLOCK()) return false;
  common::put_field(m, "APLICA", Value::str(" "));
  put_card_fields(m);
  common::put_field(m, "APU_NOM", Value::integer(name));
  common::put_field(m, "APU_DAA", Value::integer(balance));
  m.commit();
  m.unlock_all();
  return true;
}

// A failed open, lock or write while adding or changing an account: told
// through the error handler, so it is also logged. Always false, the
// routine's answer.
bool failed(const std::string& why, const char* routine = "ZQINCCON") {
  common::report_failure(routine, why);
  return false;
}

// Writes a new account: balance files locked and checked first, then the
// add record, the balance records, the name and last the card, so a card
// never exists without its name and balances (account_add_record.h). The
// account goes in whole or not at all: a write that fails (a full disk),
// or a wait the user cancels, takes back what was already written, and a
// kill leaves the record for the next opener to undo. False (after saying
// why) when the account is not in: a code another terminal took meanwhile
// is a refusal, told plainly; anything that failed goes to the handler.
[[nodiscard]] bool add_account() {
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  dbf::WorkArea* n = dbf::workareas().area_with_alias("NOMBRE");
  if (!m || !n) return failed("El plan de cuentas no está abierto.");
  const std::string code = xb::rtrim_text(var_text("MCODIGO"));
  // An add another terminal left cut short goes first.
  if (!tell_account_settled(settle_account_add(*m, *n, kBalances))) return false;
  BalanceAppender balances(kBalances);
  if (!balances.prepare()) return failed(balances.error());
  // Checked again under the locks: another terminal may have added it.
  if (is_account_card(code)) {
    kit::msg_stop("Registro ya existe", kErrorTitle);
    return false;
  }
  const uint32_t cards_before = m->record_count(), names_before = n->record_count();
  const std::string record = account_add_path(m->table().path());
  if (!write_account_add(record, {code, cards_before, names_before, balances.count(), balances.files()}))
    return failed("No se pudo escribir el registro " + record + ". No se incluyó la cuenta.");
  if (!balances.append(code)) {
    if (balances.taken_back()) remove_record_file(record);
    return failed(balances.error() + (balances.taken_back() ? "" : "\n" + std::string(kTakenBackLater)));
  }
  std::string failure;
  try {
    const uint32_t name = append_name(*n);
    if (name == 0) failure = "No se agregó el nombre de la cuenta.";
    else if (!append_card(*m, name, balances.next_record())) failure = "No se agregó la ficha de la cuenta.";
  } catch (const std::exception& e) {
    failure = std::string("No se pudo grabar la cuenta:\n") + e.what();
  }
  if (failure.empty()) {
    remove_record_file(record);
    return true;
  }
  // What was written goes back: the card, the name, the balance records.
  // What stays is the record's to undo at the next opening.
  std::string kept;
  if (!delete_added(*m, cards_before, code)) kept += "\n" + m->table().path();
  if (!delete_added(*n, names_before, code)) kept += "\n" + n->table().path();
  kept += balances.take_back();
  if (kept.empty()) remove_record_file(record);
  return failed(failure + (kept.empty() ? "\nSe retiró lo ya grabado; no se incluyó la cuenta."
                                        : "\nNo se pudo retirar lo grabado en:" + kept +
                                              "\nNo se incluyó la cuenta. " + kTakenBackLater));
}

bool closed_period() {
  const std::string now = xb::alltrim_text(var_text("G_PERIODO"));
  const std::string last = xb::alltrim_text(var_text("G_ULTPER"));
  return !last.empty() && now < last;
}

// The code check of the modify dialog: an unchanged code passes; a new one
// must have the right shape, be free and have its parent, and then the
// installation's "ZQ0mocon" decides (SALIR left false accepts it). The
// script sees the old code in MCODANT and whether it is a group with
// sub-accounts in LSUBCTAS.
bool modify_code_ok(const std::string& old_code) {
  const std::string code = xb::rtrim_text(var_text("MCODIGO"));
  if (code == xb::rtrim_text(old_code)) return true;
  if (xb::alltrim_text(code).empty() || !code_shape_ok(code)) {
    kit::msg_stop("Código inválido", kErrorTitle);
    return false;
  }
  if (is_account_card(code)) {
    kit::msg_stop("Registro ya existe", kErrorTitle);
    return false;
  }
  if (const std::string parent = common::ZQNIVANT(code); parent != " " && !is_account_card(parent)) {
    kit::msg_stop("Nivel anterior del código no existe", kErrorTitle);
    return false;
  }
  bool children = false;
  if (dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO"); m && is_group(old_code)) {
    dbf::AreaSelect here(W(), m->number());
    const uint32_t was = m->recno();
    m->skip(1);
    const std::string next = common::field_value(*m, "CODIGO").s();
    children = !m->eof() && common::field_value(*m, "APLICA").s() == " " &&
               next.compare(0, xb::rtrim_text(old_code).size(), xb::rtrim_text(old_code)) == 0;
    m->go_to(was);
  }
  xb::declare_private("MCODANT", Value::str(old_code));
  xb::declare_private("LSUBCTAS", Value::logical(children));
  common::assign_or_publish("SALIR", Value::logical(false));
  runner::EJECUTAR("ZQ0mocon");
  const Value salir = xb::get_var("SALIR");
  return !(salir.is_logical() && salir.l());
}

}  // namespace

void ZQCON31(bool called) {
  if (!ui::may_run("ZQCON31")) return;
  xb::declare_private(kCalledFlag, Value::logical(called));
  xb::declare_private("MODULO", Value::str("ZQCON31"));
  ZQEDCON();
  W().close_all();
}

// Including accounts opens the chart itself, whose own right still decides.
void ZQCON6A() {
  if (ui::may_run("ZQCON6A")) xb::call_function("ZQCON31", {Value::integer(1)});
}

void ZQEDCON() {
  if (!ui::may_run("ZQCON31")) return;
  if (!std::filesystem::exists(dbf::resolve_file(balance_file_path(), ".dbf"))) {
    common::ZQMENSAJ("Archivo de datos actualizables no encontrado");
    return;
  }
  if (!W().find_alias("MAESTRO") || !W().find_alias("NOMBRE")) common::ZQABRE();
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  dbf::WorkArea* n = dbf::workareas().area_with_alias("NOMBRE");
  if (!m || !n) return;
  // An account left half added (a terminal killed meanwhile) is undone
  // before its balance records are shown or counted.
  if (!tell_account_settled(settle_account_add(*m, *n, ""))) return;
  if (!open_current_balances(kBalances)) return;
  dbf::WorkArea* b = dbf::workareas().area_with_alias(kBalances);
  m->clear_relations();
  m->add_relation(n->number(), xb::compile_block("Str(APU_NOM,5,0)"), "Str(APU_NOM,5,0)");
  m->add_relation(b->number(), xb::compile_block("Str(APU_DAA,5,0)"), "Str(APU_DAA,5,0)");
  m->set_filter(xb::compile_block("Empty(Aplica)"), "Empty(Aplica)");
  m->set_order(1);
  W().select(m->number());
  m->go_top();
  common::assign_or_publish("G_APL", Value::str("CON"));
  xb::declare_private("XAPL", Value::str("CON"));
  show_record_card({"BROWFICHA2",
                    {"MAESTRO->CODIGO", "NOMBRE->NOMBRE", "MAESTRO->MARCA_APL", "MAESTRO->TIPO_CTA",
                     "MAESTRO->MARCA_TIP", "MAESTRO->POR_RET", "MAESTRO->VALOR"},
                    // Blanks widen a column to its values.
                    {"Código", "Nombre de la Cuenta", "G1", "Tp", "G2", "% R    ", "Valor      "},
                    "Plan de Cuentas",
                    {1, 2}});
  if (dbf::WorkArea* still = dbf::workareas().area_with_alias("MAESTRO")) {
    still->clear_relations();
    still->clear_filter();
  }
}

// The card actions are reached by name too (scripts): each asks the
// chart's right itself.
void ZQINCCON() {
  if (!ui::may_run("ZQCON31")) return;
  const Value preset = xb::get_var("MCODIGO");
  declare_card_variables();
  if (preset.is_str()) xb::set_var("MCODIGO", Value::str(preset.s()));
  if (!FICHACON("N", [] { return ECONVAL(var_text("MCODIGO")); })) return;
  if (closed_period()) {
    kit::msg_stop("No puede incluir en períodos ya cerrados.", kErrorTitle);
    return;
  }
  if (!ECONVAL(var_text("MCODIGO"))) return;
  if (!add_account()) return;
  if (called_mode()) ZQMODCON();
}

void ZQMODCON() {
  if (!ui::may_run("ZQCON31")) return;
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  if (!m || m->eof() || common::field_value(*m, "APLICA").s() != " ") return;
  declare_card_variables();
  xb::set_var("MCODIGO", common::field_value(*m, "CODIGO"));
  xb::set_var("MMARCA_APL", common::field_value(*m, "MARCA_APL"));
  xb::set_var("MTIPO_CTA", common::field_value(*m, "TIPO_CTA"));
  xb::set_var("MMARCA_TIP", common::field_value(*m, "MARCA_TIP"));
  xb::set_var("MPOR_RET", common::field_value(*m, "POR_RET"));
  xb::set_var("MVALOR", common::field_value(*m, "VALOR"));
  dbf::WorkArea* n = dbf::workareas().area_with_alias("NOMBRE");
  const double name_ptr = common::field_value(*m, "APU_NOM").n();
  const bool has_name = n && name_ptr >= 1 && name_ptr <= n->record_count();
  if (has_name) {
    dbf::AreaSelect here(W(), n->number());
    n->go_to(static_cast<uint32_t>(name_ptr));
    xb::set_var("MNOMBRE", common::field_value(*n, "NOMBRE"));
  }
  const uint32_t card = m->recno();
  const std::string old_code = var_text("MCODIGO");
  {
    // The card's checks run the installation's script: the chart and its
    // names stay open under it.
    const dbf::AreaHold held_chart(*m, "ZQMODCON");
    std::optional<dbf::AreaHold> held_names;
    if (n) held_names.emplace(*n, "ZQMODCON");
    if (!FICHACON("M", [old_code] { return modify_code_ok(old_code); })) return;
  }
  dbf::AreaSelect here(W(), m->number());
  m->go_to(card);
  if (!runner::LOCKR()) return;
  // A new code goes into the ID of the account's balance records too: all
  // of them are locked before the card changes, so a refusal leaves the
  // card and every balance file as they were.
  const std::string new_code = xb::rtrim_text(var_text("MCODIGO"));
  const double balance_ptr = common::field_value(*m, "APU_DAA").n();
  const bool renamed = new_code != xb::rtrim_text(old_code) && balance_ptr >= 1;
  BalanceIds ids(kBalances);
  if (renamed && !ids.prepare(static_cast<uint32_t>(balance_ptr))) {
    m->unlock_all();
    failed(ids.error(), "ZQMODCON");
    return;
  }
  put_card_fields(*m);
  if (n) {
    if (has_name) {
      dbf::AreaSelect on_name(W(), n->number());
      n->go_to(static_cast<uint32_t>(name_ptr));
      if (runner::LOCKR()) {
        common::put_field(*n, "NOMBRE", xb::get_var("MNOMBRE"));
        common::put_field(*n, "CODIGO", xb::get_var("MCODIGO"));
        n->commit();
        n->unlock_all();
      }
    } else if (const uint32_t r = append_name(*n)) {
      common::put_field(*m, "APU_NOM", Value::integer(r));  // a card that had lost its name
    }
  }
  m->commit();
  m->unlock_all();
  if (renamed && !ids.write(new_code)) failed(ids.error(), "ZQMODCON");
}

void ZQELICON() {
  if (!ui::may_run("ZQCON31")) return;
  if (!ask_si_no("Desea eliminar registro ?")) return;
  runner::EJECUTAR("ZQ2elcon");
}

}  // namespace accounting
