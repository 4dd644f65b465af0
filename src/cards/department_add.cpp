/*
 * Adds a salesperson or purchasing department card all or nothing, with an intent record beside
 * the tables so a kill can be settled later. add_department first settles any earlier add,
 * prepares the balance appenders, takes the locks and records every table's record count and the
 * period files in ZQINCGES.INC. Only then does it write the directory record, an optional payable
 * card with its balances, the salesperson records, the card and its F4Direc row. On a failure,
 * take_back removes, last first, what lies past the recorded counts. settle_department_add later
 * reads a leftover record and either finishes that add or takes it back.
 */
#include "cards/department_add.h"

#include <exception>
#include <optional>
#include <sstream>
#include <vector>

#include "accounting/added_records.h"
#include "accounting/balance_append.h"
#include "accounting/record_file.h"
#include "cards/card_add.h"
#include "cards/card_add_texts.h"
#include "cards/lookup_rows.h"
#include "common/card_picker.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using accounting::BalanceAppender;
using accounting::BalanceFileName;
using xb::Value;

constexpr const char* kOperation = "ZQINCGES";
constexpr const char* kTitle = "Atención.....";
constexpr const char* kPayablesAlias = "DAACOB";  // a payables grid's open balances
constexpr const char* kSalespeopleAlias = "DAAGVE";

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea* area_of(const char* alias) { return W().area_with_alias(alias); }

// Describes the salesperson file to BalanceAppender, which appends one record to each period's
// copy and takes those records back.
accounting::PeriodBalances salespeople_table() {
  accounting::PeriodBalances b;
  b.file = salesperson_file();
  // Its records name no card (the card names its record): the linked
  // account marks the record as an add's, should it be taken back.
  b.id_field = "CCC";
  b.adding = "Incluyendo vendedor en período ";
  b.not_added = "No se incluyó la ficha.";
  return b;
}

// What a running add leaves beside the tables, so a kill can be settled.
struct DepartmentAddRecord {
  char kind = 'V';
  std::string account, key, payable;
  // Record counts taken under the locks before anything is written; whatever an add appended lies
  // past them.
  uint32_t master_before = 0, lookup_before = 0, directory_before = 0;
  uint32_t payables_before = 0, salespeople_before = 0;
  // The period files the appenders wrote to, so a settle can reopen those same files.
  std::vector<BalanceFileName> payables, salespeople;
};

// Writes the fields in exactly the order parse reads them; the ZQINCGES1 tag and the END marker
// let parse reject a truncated or foreign file.
std::string record_text(const DepartmentAddRecord& a) {
  using accounting::put_hex;
  using accounting::put_number;
  std::string t = "ZQINCGES1 ";
  put_hex(t, std::string(1, a.kind));
  t += ' ';
  put_hex(t, a.account);
  t += ' ';
  put_hex(t, a.key);
  t += ' ';
  put_hex(t, a.payable);
  t += ' ';
  put_number(t, a.master_before, ' ');
  put_number(t, a.lookup_before, ' ');
  put_number(t, a.directory_before, ' ');
  put_number(t, a.payables_before, ' ');
  accounting::put_balance_files(t, a.payables);
  put_number(t, a.salespeople_before, ' ');
  accounting::put_balance_files(t, a.salespeople);
  return t + "END\n";
}

// Gives nullopt for any malformed text, or when the kind is not exactly one character;
// settle_department_add then deletes the file rather than failing.
std::optional<DepartmentAddRecord> parse(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  DepartmentAddRecord a;
  r.expect("ZQINCGES1");
  const std::string kind = r.text();
  a.account = r.text();
  a.key = r.text();
  a.payable = r.text();
  a.master_before = static_cast<uint32_t>(r.number());
  a.lookup_before = static_cast<uint32_t>(r.number());
  a.directory_before = static_cast<uint32_t>(r.number());
  a.payables_before = static_cast<uint32_t>(r.number());
  if (!accounting::read_balance_files(r, a.payables)) return std::nullopt;
  a.salespeople_before = static_cast<uint32_t>(r.number());
  if (!accounting::read_balance_files(r, a.salespeople)) return std::nullopt;
  r.expect("END");
  if (!r.ok() || kind.size() != 1) return std::nullopt;
  a.kind = kind[0];
  return a;
}

// One fixed name per company folder, so only one add's intent record exists at a time.
std::string record_path() { return xb::resolve_path(xb::var_text("G_CAMINO") + "ZQINCGES.INC"); }

// Takes back, last first, what an add of `a` appended: F4Direc rows and
// cards of its key, its directory record, its balance and salesperson
// records. The files that kept something, one per line.
std::string take_back(const DepartmentAddRecord& a, DepartmentLocks& locks, BalanceAppender& payables,
                      BalanceAppender& salespeople) {
  std::string kept;
  // Each table is given its recorded count and the add's key. For MAESTRO that key is matched on
  // APU_DIR, so a single call covers both the payable card and the department card.
  if (!accounting::take_back_added(*locks.lookup.w, a.lookup_before, "CLAVE", a.key)) kept += "\nF4Direc";
  if (!accounting::take_back_added(*locks.master.w, a.master_before, "APU_DIR", a.key))
    kept += "\n" + locks.master.w->table().path();
  if (!accounting::take_back_added(*locks.directory.w, a.directory_before, "CLAVE", a.key))
    kept += "\n" + locks.directory.w->table().path();
  // Salesperson and balance records carry no card key, so they are matched on the payable account
  // (CCC).
  kept += salespeople.take_back_past(a.salespeople_before, a.payable);
  kept += payables.take_back_past(a.payables_before, a.payable);
  return kept;
}

// Finishes a settled add whose department card got written: the rows of
// its cards that F4Direc lacks. Empty, or what failed.
std::string finish(const DepartmentAddRecord& a, DepartmentLocks& locks) {
  // The record keeps no name or NIT, so the F4Direc rows take them from the directory record of
  // the key.
  const auto [name, nit] = directory_party(*locks.directory.w, a.key);
  dbf::WorkArea& f = *locks.lookup.w;
  std::string error;
  // The payable row is added only when a "P" card for that account and key is in MAESTRO and
  // F4Direc lacks its row. A salesperson without a commission account gets only the department
  // row.
  if (!a.payable.empty() && seek_card(*locks.master.w, 'P', card_code(a.payable, a.key)) &&
      !find_lookup_row(f, 'P', a.payable, a.key))
    error = append_lookup_row(f, 'P', a.payable, a.key, name, nit);
  if (error.empty() && !find_lookup_row(f, a.kind, a.account, a.key))
    error = append_lookup_row(f, a.kind, a.account, a.key, name, nit);
  return error;
}

}  // namespace

// The locks are taken in a fixed order, MAESTRO, the directory, then F4Direc, stopping at the
// first that fails. Callers take the balance files' locks before this.
bool DepartmentLocks::take(dbf::WorkArea& m, dbf::WorkArea& d) {
  master.w = &m;
  directory.w = &d;
  if (!master.lock()) error = "No se pudo bloquear " + m.table().path() + ".";
  else if (!directory.lock()) error = "No se pudo bloquear " + d.table().path() + ".";
  else {
    try {
      // lookup_table owns the opened F4Direc, which closes when the locks go.
      lookup_table.area = common::open_card_lookup_table();
      lookup.w = W().area(lookup_table.area);
      if (!lookup.lock()) error = "No se pudo bloquear F4Direc.";
    } catch (const std::exception& e) {
      error = e.what();  // F4Direc missing and not created
    }
  }
  return error.empty();
}

std::string write_directory_record(dbf::WorkArea& d, const std::string& key) {
  // AreaSelect keeps the directory current for append_blank and REPL_VAR.
  dbf::AreaSelect here(W(), d.number());
  const int order = d.order();
  d.set_order(1);
  // The key is padded to the five-character index, so "12" is sought as "12   ". A deleted record
  // counts as absent, and a fresh one is appended.
  const bool held = d.seek(Value::str(xb::padr_text(key, 5)), false) && !d.deleted();
  // The caller's order comes back before any write.
  d.set_order(order);
  if (!held && !d.append_blank(false)) return "No se agregó el tercero " + key + " a Fichas de Terceros.";
  // A new record gets its key; REPL_VAR then copies the image's M fields into either record.
  if (!held) common::put_field(d, "CLAVE", Value::str(key));
  if (!common::REPL_VAR()) return "No se grabó el tercero " + key + " en Fichas de Terceros.";
  d.commit();
  return {};
}

// A ZQDAAGVE variable, when not blank, names the file. Otherwise, with period "03", it is G_CAMINO
// + "ZQDAAGVE.03".
std::string salesperson_file() {
  const std::string named = xb::alltrim_text(xb::var_text("ZQDAAGVE"));
  if (!named.empty()) return named;
  return xb::var_text("G_CAMINO") + "ZQDAAGVE." + xb::alltrim_text(xb::var_text("G_PERIODO"));
}

// True when there was nothing to settle, when it was settled, or when the tables are not open (the
// record waits for a later call).
bool settle_department_add() {
  const std::string path = record_path();
  if (!accounting::record_file_exists(path)) return true;
  const std::string text = accounting::read_record_file(path);
  const auto add = parse(text);
  if (!add) {
    accounting::remove_record_file(path);
    return true;
  }
  dbf::WorkArea* m = area_of("MAESTRO");
  dbf::WorkArea* d = area_of("DIREC");
  if (!m || !d) return true;
  BalanceAppender payables(kPayablesAlias, card_balances('P'));
  BalanceAppender salespeople(kSalespeopleAlias, salespeople_table());
  DepartmentLocks locks;
  std::string error;
  // Reopens exactly the period files the dead add recorded.
  if (!payables.reopen(add->payables)) error = payables.error();
  else if (!salespeople.reopen(add->salespeople)) error = salespeople.error();
  else if (!locks.take(*m, *d)) error = locks.error;
  // Under the locks an add holds to its end: a record still here is a dead
  // add's.
  if (error.empty() && accounting::read_record_file(path) != text) return true;
  const std::string shown = xb::alltrim_text(card_code(add->account, add->key));
  if (error.empty()) {
    // The department card is written last but for its row: when it is
    // there (past what the add found), the add is finished.
    bool written = false;
    // The card counts as this add's only when it sits past master_before. A card that was already
    // there before the add does not.
    if (seek_card(*m, add->kind, card_code(add->account, add->key))) {
      dbf::AreaSelect here(W(), m->number());
      written = m->recno() > add->master_before;
    }
    if (written) {
      // If a row still fails, the record stays and the failure is reported, so a later settle
      // tries again.
      error = finish(*add, locks);
      if (error.empty()) {
        accounting::remove_record_file(path);
        kit::msg_alert(settled_add_text(shown, true), kTitle);
        return true;
      }
    } else {
      const std::string kept = take_back(*add, locks, payables, salespeople);
      if (kept.empty()) {
        accounting::remove_record_file(path);
        kit::msg_alert(settled_add_text(shown, false), kTitle);
        return true;
      }
      // Something could not be removed, so the record stays for the next settle.
      error = "No se pudo retirar lo grabado en:" + kept;
    }
  }
  common::report_failure(kOperation, unsettled_add_text(shown, error));
  return false;
}

DepartmentAdd add_department(const NewDepartment& card) {
  dbf::WorkArea* m = area_of("MAESTRO");
  dbf::WorkArea* d = area_of("DIREC");
  if (!m || !d) {
    common::report_failure(kOperation, "El archivo de fichas o el de terceros no está abierto.");
    return DepartmentAdd::kFailed;
  }
  // A dead department add is settled first, then any payable card add, because this add may itself
  // create a payable card.
  if (!settle_department_add() || !settle_card_add('P')) return DepartmentAdd::kFailed;
  const bool seller = card.kind == 'V';
  const std::string payable = seller ? xb::alltrim_text(card.payable) : std::string();
  const std::string code = card_code(card.account, card.key);
  const std::string shown = xb::alltrim_text(code);
  const std::string not_added = " No se incluyó la ficha.";
  BalanceAppender payables(kPayablesAlias, card_balances('P'));
  BalanceAppender salespeople(kSalespeopleAlias, salespeople_table());
  // Only the appenders this card needs are prepared: a "D" card needs neither, and a salesperson
  // with no payable needs only the salesperson files.
  if ((!payable.empty() && !payables.prepare()) || (seller && !salespeople.prepare())) {
    common::report_failure(kOperation, payables.error().empty() ? salespeople.error() : payables.error());
    return DepartmentAdd::kFailed;
  }
  DepartmentLocks locks;
  if (!locks.take(*m, *d)) {
    common::report_failure(kOperation, locks.error + not_added);
    return DepartmentAdd::kFailed;
  }
  dbf::WorkArea& f = *locks.lookup.w;
  DepartmentAddRecord add;
  add.kind = card.kind;
  add.account = xb::alltrim_text(card.account);
  add.key = xb::alltrim_text(card.key);
  add.payable = payable;
  // Counting after the locks means no other writer can append between the count and the writes,
  // which keeps the take-back boundaries exact.
  add.master_before = m->record_count();
  add.lookup_before = f.record_count();
  add.directory_before = d->record_count();
  add.payables_before = payables.count();
  add.payables = payables.files();
  add.salespeople_before = salespeople.count();
  add.salespeople = salespeople.files();
  // Checked under the lock: another terminal may have added them.
  const bool existed = seek_card(*m, card.kind, code);
  // A payable card is made only for a new card with a payable account whose "P" card is not
  // already in MAESTRO.
  const bool payable_card = !existed && !payable.empty() && !seek_card(*m, 'P', card_code(payable, add.key));
  const std::string record = record_path();
  // The intent record is written before the first table write; if it fails, nothing has been
  // touched.
  if (!accounting::write_record_file(record, record_text(add))) {
    common::report_failure(kOperation, "No se pudo escribir el registro " + record + "." + not_added);
    return DepartmentAdd::kFailed;
  }
  std::string failure;
  try {
    failure = write_directory_record(*d, add.key);
    // An existing card means only the directory record was rewritten, so the intent record goes at
    // once.
    if (failure.empty() && existed) {
      accounting::remove_record_file(record);
      return DepartmentAdd::kExisted;
    }
    if (failure.empty() && payable_card) {
      // The new payable card's balance record gets these starting values in every period file; the
      // card then points at next_record().
      if (!payables.append(payable, {{"CLAVE", Value::str(add.key)},
                                     {"ESTATUS", Value::str("A ")},
                                     {"CREDITO", Value::integer(0)},
                                     {"RECARGO", Value::str("1")},
                                     {"MODCLI", Value::str("A")}}))
        failure = payables.error();
      if (failure.empty()) failure = append_card(*m, 'P', payable, add.key, payables.next_record());
      if (failure.empty()) failure = append_lookup_row(f, 'P', payable, add.key, card.name, card.nit);
    }
    // A "D" card keeps the buyer record its caller gave; a salesperson card points at its new
    // salesperson record.
    uint32_t record_of_card = card.buyer_record;
    if (failure.empty() && seller) {
      if (!salespeople.append(payable, {{"TABLA", Value::str(xb::upper_text(xb::alltrim_text(card.table)))},
                                        {"CGLOB", Value::num(card.global, 5, 2)}}))
        failure = salespeople.error();
      record_of_card = salespeople.next_record();
    }
    if (failure.empty()) failure = append_card(*m, card.kind, add.account, add.key, record_of_card);
    if (failure.empty()) failure = append_lookup_row(f, card.kind, add.account, add.key, card.name, card.nit);
  } catch (const std::exception& e) {
    // A thrown error becomes a failure, so the take-back below still runs.
    failure = std::string("No se pudo grabar la ficha:\n") + e.what();
  }
  if (failure.empty()) {
    accounting::remove_record_file(record);
    return DepartmentAdd::kWritten;
  }
  const std::string kept = take_back(add, locks, payables, salespeople);
  // The record stays whenever something could not be taken back, so the next settle retries.
  if (kept.empty()) accounting::remove_record_file(record);
  common::report_failure(kOperation, failed_add_text(failure, kept));
  return DepartmentAdd::kFailed;
}

}  // namespace cards
