/*
 * Changes and deletes department cards (salesperson cards of kind 'V', and other kinds such as
 * 'D') under file locks. Before the first write, each action saves a record file, so a run that is
 * cut short can later be undone or finished. change_department saves into a ChangeRecord
 * everything it will overwrite and writes it as ZQMODGES.INC. It then writes the directory record,
 * the salesperson settings, MAESTRO, an optional payables card and the F4Direc row, and put_back
 * restores them on failure. delete_department lists the card, its F4Direc row and the salesperson
 * record of each period file in ZQELIGES.INC, marks them deleted, and recalls them on failure.
 * settle_department_actions runs before each new change or delete: it undoes a leftover change and
 * finishes a leftover delete.
 */
#include "cards/department_actions.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "accounting/added_records.h"
#include "accounting/balance_append.h"
#include "accounting/record_file.h"
#include "cards/card_add.h"
#include "cards/commission_table.h"
#include "cards/customer_cards.h"
#include "cards/department_add.h"
#include "cards/department_cards.h"
#include "cards/department_options.h"
#include "cards/directory.h"
#include "cards/lookup_rows.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "ui/alert.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using accounting::BalanceAppender;
using accounting::BalanceFileName;
using xb::Value;

constexpr const char* kTitle = "Atención.....";
// Names under which failures of a change or a delete are reported; they match the routines
// registered at the end.
constexpr const char* kChangeOperation = "ZQMODGES";
constexpr const char* kDeleteOperation = "ZQELIGES";
// Aliases of the payables balance area and of the browse's salesperson area for this period.
constexpr const char* kPayablesAlias = "DAACOB";
constexpr const char* kSalespeopleAlias = "DAAGVE";

dbf::WorkAreas& W() { return dbf::workareas(); }

// Both record files live in the G_CAMINO folder; while one exists, its action is running or was
// cut short.
std::string change_record_path() { return xb::resolve_path(xb::var_text("G_CAMINO") + "ZQMODGES.INC"); }
std::string delete_record_path() { return xb::resolve_path(xb::var_text("G_CAMINO") + "ZQELIGES.INC"); }

// Pads a period to two digits for period file names: 3 gives "03", 12 gives "12".
std::string two_digits(int p) { return (p < 10 ? "0" : "") + std::to_string(p); }

// Uses G_ULTPER, or G_PERIODO when that is blank; text that does not parse gives 0, so only period
// 00 is then looked at.
int last_period() {
  const std::string last = xb::alltrim_text(xb::var_text("G_ULTPER"));
  const std::string current = xb::alltrim_text(xb::var_text("G_PERIODO"));
  try {
    return std::stoi(last.empty() ? current : last);
  } catch (const std::exception&) {
    return 0;
  }
}

// A salesperson file of some period: the browse's own area for this
// period's, another opened for the while this lives. `w` is null when the
// file is not there or did not open.
class SalespersonFile {
 public:
  explicit SalespersonFile(const std::string& path) {
    const std::string file = dbf::resolve_file(path, ".dbf");
    // When `path` is this period's file but the DAAGVE area is not open, the file is opened like
    // any other below.
    if (path == salesperson_file()) w = W().area_with_alias(kSalespeopleAlias);
    if (w || !std::filesystem::exists(file)) return;
    opened_ = std::make_unique<common::OpenedTable>(file, "GVEPER");
    if (opened_->ok()) w = &opened_->area();
  }
  // Whether record `record` is there.
  bool holds(uint32_t record) { return w && record >= 1 && record <= w->record_count(); }
  dbf::WorkArea* w = nullptr;

 private:
  // Owns a table opened here, closed when this object goes; stays empty when the browse's area was
  // reused.
  std::unique_ptr<common::OpenedTable> opened_;
};

// Keeps the old CGLOB in the change record as text with two decimals; text_number reads it back,
// taking empty or unparsable text as 0.
std::string number_text(double n) { return xb::format_number_plain(n, 2); }

double text_number(const std::string& t) {
  try {
    return t.empty() ? 0 : std::stod(t);
  } catch (const std::exception&) {
    return 0;
  }
}

// What a running change replaced, so that a failure or a kill puts it back.
struct ChangeRecord {
  // The card's kind, used again for its F4Direc row when put_back rewrites it.
  char kind = 'V';
  uint32_t card = 0;
  std::string old_code, old_key, key, payable;
  uint32_t seller = 0;  // the salesperson record, 0: none
  std::string old_table, old_global, old_ccc;
  // Record counts taken before any write: put_back removes the records appended past them that
  // carry the new key.
  uint32_t master_before = 0, lookup_before = 0, directory_before = 0;
  uint32_t row = 0;  // the card's F4Direc row, 0: it had none
  std::string row_account, row_key, row_name, row_nit;
  // Filled only when a new payables card is written; otherwise payable is cleared and these stay
  // at 0 and empty.
  uint32_t payables_before = 0;
  std::vector<BalanceFileName> payables;
};

// Writes a version tag, then space-separated tokens (texts in hex, numbers plain), then END.
// parse_change reads the fields in exactly this order, so any new field must be added to both.
std::string change_text(const ChangeRecord& c) {
  using accounting::put_hex;
  using accounting::put_number;
  std::string t = "ZQMODGES1 ";
  for (const std::string* s : {&c.old_code, &c.old_key, &c.key, &c.payable}) {
    put_hex(t, *s);
    t += ' ';
  }
  put_hex(t, std::string(1, c.kind));
  t += ' ';
  put_number(t, c.card, ' ');
  put_number(t, c.seller, ' ');
  for (const std::string* s : {&c.old_table, &c.old_global, &c.old_ccc}) {
    put_hex(t, *s);
    t += ' ';
  }
  put_number(t, c.master_before, ' ');
  put_number(t, c.lookup_before, ' ');
  put_number(t, c.directory_before, ' ');
  put_number(t, c.row, ' ');
  for (const std::string* s : {&c.row_account, &c.row_key, &c.row_name, &c.row_nit}) {
    put_hex(t, *s);
    t += ' ';
  }
  put_number(t, c.payables_before, ' ');
  accounting::put_balance_files(t, c.payables);
  return t + "END\n";
}

// A token out of place, a kind that is not one character or bad balance-file entries leave
// nullopt, and settle_change then drops the record.
std::optional<ChangeRecord> parse_change(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  ChangeRecord c;
  r.expect("ZQMODGES1");
  for (std::string* s : {&c.old_code, &c.old_key, &c.key, &c.payable}) *s = r.text();
  const std::string kind = r.text();
  c.card = static_cast<uint32_t>(r.number());
  c.seller = static_cast<uint32_t>(r.number());
  for (std::string* s : {&c.old_table, &c.old_global, &c.old_ccc}) *s = r.text();
  c.master_before = static_cast<uint32_t>(r.number());
  c.lookup_before = static_cast<uint32_t>(r.number());
  c.directory_before = static_cast<uint32_t>(r.number());
  c.row = static_cast<uint32_t>(r.number());
  for (std::string* s : {&c.row_account, &c.row_key, &c.row_name, &c.row_nit}) *s = r.text();
  c.payables_before = static_cast<uint32_t>(r.number());
  if (!accounting::read_balance_files(r, c.payables)) return std::nullopt;
  r.expect("END");
  if (!r.ok() || kind.size() != 1) return std::nullopt;
  c.kind = kind[0];
  return c;
}

// Puts back, last first, what a change of `c` wrote; the files that kept
// something of it, one per line.
std::string put_back(const ChangeRecord& c, DepartmentLocks& locks, SalespersonFile& sellers,
                     BalanceAppender& payables) {
  // Every step runs even when an earlier one failed, so as much as possible comes back; each
  // failure only adds its file to `kept`.
  std::string kept;
  dbf::WorkArea& f = *locks.lookup.w;
  dbf::WorkArea& m = *locks.master.w;
  try {
    // A non-empty text from rewrite_lookup_row is its failure.
    if (c.row && !rewrite_lookup_row(f, c.row, c.kind, c.row_account, c.row_key, c.row_name, c.row_nit).empty())
      kept += "\nF4Direc";
  } catch (const std::exception&) {
    kept += "\nF4Direc";
  }
  // Removes the rows and cards appended past the saved counts with the new key: the card's new
  // F4Direc row, and any payables card with its row.
  if (!accounting::take_back_added(f, c.lookup_before, "CLAVE", c.key)) kept += "\nF4Direc";
  if (!accounting::take_back_added(m, c.master_before, "APU_DIR", c.key)) kept += "\n" + m.table().path();
  try {
    dbf::AreaSelect here(W(), m.number());
    // The card gets back its old code and key; a card number past the end writes nothing.
    m.go_to(c.card);
    if (!m.eof()) {
      common::put_field(m, "CODIGO", Value::str(c.old_code));
      common::put_field(m, "APU_DIR", Value::str(c.old_key));
      m.commit();
    }
  } catch (const std::exception&) {
    kept += "\n" + m.table().path();
  }
  // Settings come back only when they were captured, with CGLOB rebuilt from its two-decimal text.
  if (c.seller && sellers.holds(c.seller)) {
    dbf::WorkArea& s = *sellers.w;
    try {
      dbf::AreaSelect here(W(), s.number());
      s.go_to(c.seller);
      common::put_field(s, "TABLA", Value::str(c.old_table));
      common::put_field(s, "CGLOB", Value::num(text_number(c.old_global), 5, 2));
      common::put_field(s, "CCC", Value::str(c.old_ccc));
      s.commit();
    } catch (const std::exception&) {
      kept += "\n" + s.table().path();
    }
  }
  if (!accounting::take_back_added(*locks.directory.w, c.directory_before, "CLAVE", c.key))
    kept += "\n" + locks.directory.w->table().path();
  // payable is empty unless a new payables card was written, so the payables are touched only
  // then.
  if (!c.payable.empty()) kept += payables.take_back_past(c.payables_before, c.payable);
  return kept;
}

// The salesperson file of this period under a file lock held while this
// lives (after the payables', before MAESTRO's: one order for every writer).
struct SellerLock {
  SalespersonFile file{salesperson_file()};
  accounting::FileLockHold hold;
  bool take() {
    // With no salesperson file for this period there is nothing to lock, and take succeeds.
    if (!file.w) return true;
    hold.w = file.w;
    return hold.lock();
  }
};

// Undoes a change that was cut short. A missing record counts as settled, and so does an
// unparsable one, which is removed. Missing MAESTRO or DIREC areas also count as settled and leave
// the record for a later call. The locks are taken in the writers' order, then the record is read
// again.
bool settle_change() {
  const std::string path = change_record_path();
  if (!accounting::record_file_exists(path)) return true;
  const std::string text = accounting::read_record_file(path);
  const auto change = parse_change(text);
  if (!change) {
    accounting::remove_record_file(path);
    return true;
  }
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!m || !d) return true;
  BalanceAppender payables(kPayablesAlias, card_balances('P'));
  SellerLock seller;
  DepartmentLocks locks;
  std::string error;
  // The first lock that fails stops the chain; its message is reported and the record is kept.
  if (!payables.reopen(change->payables)) error = payables.error();
  else if (!seller.take()) error = "No se pudo bloquear el archivo de vendedores.";
  else if (!locks.take(*m, *d)) error = locks.error;
  // Under the locks a change holds to its end: a record still here is a
  // dead change's.
  if (error.empty() && accounting::read_record_file(path) != text) return true;
  const std::string shown = xb::alltrim_text(change->old_code);
  if (error.empty()) {
    const std::string kept = put_back(*change, locks, seller.file, payables);
    if (kept.empty()) {
      accounting::remove_record_file(path);
      kit::msg_alert("El cambio de la ficha " + shown + " había quedado a medias; se dejó la ficha como estaba.",
                     kTitle);
      return true;
    }
    error = "No se pudo devolver lo grabado en:" + kept;
  }
  // Returning false keeps the caller from starting a new change or delete on top of a half-done
  // one.
  common::report_failure(kChangeOperation, "El cambio de la ficha " + shown +
                                               " quedó a medias y no se pudo deshacer:\n" + error +
                                               "\nSe intentará de nuevo al cambiar una ficha.");
  return false;
}

// What a running delete deletes: the card, its F4Direc row and the
// salesperson's record in each period file named.
struct DeleteRecord {
  // 'V' when the card's APLICA is blank; only a 'V' card names a salesperson record.
  char kind = 'V';
  uint32_t card = 0, seller = 0;
  std::string account, key;
  std::vector<std::string> files;
};

std::string delete_text(const DeleteRecord& r) {
  using accounting::put_hex;
  using accounting::put_number;
  std::string t = "ZQELIGES1 ";
  put_hex(t, std::string(1, r.kind));
  t += ' ';
  put_hex(t, r.account);
  t += ' ';
  put_hex(t, r.key);
  t += ' ';
  put_number(t, r.card, ' ');
  put_number(t, r.seller, ' ');
  // The file count goes before the names, so parse_delete knows how many to read.
  put_number(t, static_cast<int64_t>(r.files.size()), ' ');
  for (const std::string& f : r.files) {
    put_hex(t, f);
    t += ' ';
  }
  return t + "END\n";
}

std::optional<DeleteRecord> parse_delete(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  DeleteRecord d;
  r.expect("ZQELIGES1");
  const std::string kind = r.text();
  d.account = r.text();
  d.key = r.text();
  d.card = static_cast<uint32_t>(r.number());
  d.seller = static_cast<uint32_t>(r.number());
  const int64_t n = r.number();
  // At most 14 names are read, and reading stops as soon as the reader fails.
  for (int64_t i = 0; r.ok() && i < n && i < 14; ++i) d.files.push_back(r.text());
  r.expect("END");
  if (!r.ok() || kind.size() != 1) return std::nullopt;
  d.kind = kind[0];
  return d;
}

// The delete's tables, opened and locked before anything is deleted.
struct DeleteTables {
  std::vector<std::unique_ptr<SalespersonFile>> sellers;
  std::vector<std::unique_ptr<accounting::FileLockHold>> seller_locks;
  DepartmentLocks locks;
  std::string error;

  // Every named period file must open and lock, in list order, before the department locks are
  // taken; the first failure fills error and returns false.
  bool take(const DeleteRecord& r, dbf::WorkArea& m, dbf::WorkArea& d) {
    for (const std::string& file : r.files) {
      sellers.push_back(std::make_unique<SalespersonFile>(file));
      dbf::WorkArea* w = sellers.back()->w;
      // A file that existed when the record was made but cannot be opened now stops the delete.
      if (!w) {
        error = "No se pudo abrir " + file + ".";
        return false;
      }
      seller_locks.push_back(std::make_unique<accounting::FileLockHold>(w));
      if (!seller_locks.back()->lock()) {
        error = "No se pudo bloquear " + file + ".";
        return false;
      }
    }
    if (!locks.take(m, d)) error = locks.error;
    return error.empty();
  }
};

// Marks `record` of `w` deleted (or back when `undo`); past the end there
// is nothing to do.
void mark(dbf::WorkArea& w, uint32_t record, bool undo) {
  dbf::AreaSelect here(W(), w.number());
  // Records out of range, 0 included, are skipped, so a card with no salesperson record (seller 0)
  // leaves the period files alone.
  if (record < 1 || record > w.record_count()) return;
  w.go_to(record);
  // A record that is already deleted is not committed again; recall always commits.
  if (undo) w.recall();
  else if (!w.deleted()) w.delete_record();
  else return;
  w.commit();
}

// Deletes (or, `undo`, recalls) all that `r` names; throws what failed.
void carry_out(const DeleteRecord& r, DeleteTables& t, uint32_t row, bool undo) {
  // Salesperson records first, then the card, then its F4Direc row when `row` is not 0; an
  // exception stops the rest.
  for (auto& s : t.sellers) mark(*s->w, r.seller, undo);
  mark(*t.locks.master.w, r.card, undo);
  if (row) mark(*t.locks.lookup.w, row, undo);
}

// Finishes a cut-short delete instead of undoing it. It passes the same gates as settle_change: a
// missing or unparsable record, missing areas, or a record whose text changed under the locks all
// count as settled.
bool settle_delete() {
  const std::string path = delete_record_path();
  if (!accounting::record_file_exists(path)) return true;
  const std::string text = accounting::read_record_file(path);
  const auto del = parse_delete(text);
  if (!del) {
    accounting::remove_record_file(path);
    return true;
  }
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!m || !d) return true;
  DeleteTables t;
  std::string error;
  if (t.take(*del, *m, *d)) {
    if (accounting::read_record_file(path) != text) return true;
    try {
      // The row may be gone already: every live row of the card goes.
      while (const uint32_t row = find_lookup_row(*t.locks.lookup.w, del->kind, del->account, del->key))
        mark(*t.locks.lookup.w, row, false);
      // Passes row 0 because the rows were handled just above; records already deleted are left as
      // they are.
      carry_out(*del, t, 0, false);
      accounting::remove_record_file(path);
      kit::msg_alert("La ficha " + xb::alltrim_text(card_code(del->account, del->key)) +
                         " había quedado a medio eliminar; se terminó de eliminar.",
                     kTitle);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
    }
  } else {
    error = t.error;
  }
  common::report_failure(kDeleteOperation, "La ficha " + xb::alltrim_text(card_code(del->account, del->key)) +
                                               " quedó a medio eliminar y no se pudo terminar:\n" + error +
                                               "\nSe intentará de nuevo al eliminar una ficha.");
  return false;
}

}  // namespace

// Reads TABLA, CGLOB and CCC of `record` in this period's file; a record not in the file, or no
// file at all, gives the default settings.
SalespersonSettings salesperson_settings(uint32_t record) {
  SalespersonSettings s;
  SalespersonFile file(salesperson_file());
  if (!file.holds(record)) return s;
  dbf::AreaSelect here(W(), file.w->number());
  file.w->go_to(record);
  s.table = common::field_trimmed(*file.w, "TABLA");
  s.global = common::field_value(*file.w, "CGLOB").n();
  s.payable = common::field_trimmed(*file.w, "CCC");
  return s;
}

// Publishes the memvars the department dialog edits. The directory is searched on order 1 by the
// key padded to 5, and directory_image gets the seek's result. Only salesperson cards read their
// settings; other kinds get the defaults.
void load_department_image(dbf::WorkArea& m) {
  const std::string key = common::field_trimmed(m, "APU_DIR");
  const std::string account = card_account(m);
  if (dbf::WorkArea* d = W().area_with_alias("DIREC")) {
    dbf::AreaSelect here(W(), d->number());
    d->set_order(1);
    directory_image(*d, d->seek(Value::str(xb::padr_text(key, 5)), false));
  }
  common::PUBLICA("MCLAVE", Value::str(xb::padr_text(key, 5)));
  common::PUBLICA("MCODCONT", Value::str(xb::padr_text(account, 15)));
  common::PUBLICA("XCODIGO", Value::str(xb::padr_text(account, 15)));
  SalespersonSettings s;
  if (department_card_kind() == 'V') s = salesperson_settings(static_cast<uint32_t>(common::field_value(m, "APU_DAA").n()));
  common::PUBLICA("MTABLA", Value::str(xb::padr_text(s.table, 8)));
  common::PUBLICA("MCGLOB", Value::num(s.global, 5, 2));
  common::PUBLICA("MCCC", Value::str(xb::padr_text(s.payable, 15)));
}

// The change is settled first; while it stays unsettled the delete is not tried and false is
// returned.
bool settle_department_actions() { return settle_change() && settle_delete(); }

bool change_department(const DepartmentChange& change) {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!m || !d) {
    common::report_failure(kChangeOperation, "El archivo de fichas o el de terceros no está abierto.");
    return false;
  }
  // Pending changes, deletes and adds, including a payables card add, are settled first, so
  // nothing is written over a half-done action.
  if (!settle_department_actions() || !settle_department_add() || !settle_card_add('P')) return false;
  const bool seller = change.kind == 'V';
  const std::string key = xb::alltrim_text(change.key);
  const std::string account = xb::alltrim_text(change.account);
  // Only salespeople carry a payables account, upper-cased; for other kinds it is empty, so no
  // payables card is made.
  const std::string payable = seller ? xb::upper_text(xb::alltrim_text(change.payable)) : std::string();
  const std::string code = card_code(account, key);
  const std::string not_changed = "\nNo se cambió la ficha.";
  // The table's name names a file of the company folder: nothing but a
  // plain name is taken.
  const std::string table = xb::upper_text(xb::alltrim_text(change.table));
  if (const std::string problem = seller && !table.empty() ? table_name_problem(table) : std::string();
      !problem.empty()) {
    common::report_failure(kChangeOperation, problem + not_changed);
    return false;
  }
  ChangeRecord rec;
  rec.kind = change.kind;
  rec.card = change.card;
  {
    dbf::AreaSelect here(W(), m->number());
    m->go_to(change.card);
    if (m->eof() || m->deleted()) {
      common::report_failure(kChangeOperation, "La ficha ya no está en el archivo de fichas." + not_changed);
      return false;
    }
    rec.old_code = common::field_trimmed(*m, "CODIGO");
    rec.old_key = common::field_trimmed(*m, "APU_DIR");
    rec.seller = seller ? static_cast<uint32_t>(common::field_value(*m, "APU_DAA").n()) : 0;
  }
  // The old account is read from the card before any write, so its existing F4Direc row can be
  // found.
  const std::string old_account = [&] {
    dbf::AreaSelect here(W(), m->number());
    m->go_to(change.card);
    return card_account(*m);
  }();
  rec.key = key;
  rec.payable = payable;
  // Payables, the salesperson file, then MAESTRO, the directory, F4Direc:
  // the order every writer of these cards locks them in.
  BalanceAppender payables(kPayablesAlias, card_balances('P'));
  // A payables card is needed only when no 'P' card with that account and key exists; the payables
  // area is then prepared first, in line with the locking order.
  const bool new_payable = !payable.empty() && !seek_card(*m, 'P', card_code(payable, key));
  if (new_payable && !payables.prepare()) {
    common::report_failure(kChangeOperation, payables.error() + not_changed);
    return false;
  }
  SellerLock sellers;
  DepartmentLocks locks;
  if (!sellers.take()) {
    common::tell_in_use("El archivo de vendedores está en uso en otra terminal." + not_changed +
                        " Intente de nuevo.");
    return false;
  }
  if (!locks.take(*m, *d)) {
    common::report_failure(kChangeOperation, locks.error + not_changed);
    return false;
  }
  // Checked under the lock: another terminal may have taken the code.
  if (xb::alltrim_text(code) != rec.old_code && seek_card(*m, change.kind, code)) {
    common::report_failure(kChangeOperation, "La ficha " + xb::alltrim_text(code) + " ya existe." + not_changed);
    return false;
  }
  // Its settings have nowhere to go: said, rather than dropped unseen.
  if (seller && !sellers.file.holds(rec.seller)) {
    common::report_failure(kChangeOperation, "El vendedor no tiene su registro en el archivo de vendedores del período." +
                                                 not_changed);
    return false;
  }
  dbf::WorkArea& f = *locks.lookup.w;
  // A nonzero seller here means a salesperson card, because one whose record is missing was
  // refused just above.
  if (rec.seller) {
    dbf::WorkArea& s = *sellers.file.w;
    dbf::AreaSelect here(W(), s.number());
    s.go_to(rec.seller);
    rec.old_table = common::field_trimmed(s, "TABLA");
    rec.old_global = number_text(common::field_value(s, "CGLOB").n());
    rec.old_ccc = common::field_trimmed(s, "CCC");
  }
  // The counts are taken under the locks, so every record past them belongs to this change.
  rec.master_before = m->record_count();
  rec.lookup_before = f.record_count();
  rec.directory_before = d->record_count();
  // The row is found by the old account and key; its values are saved so put_back can restore
  // them.
  rec.row = find_lookup_row(f, change.kind, old_account, rec.old_key);
  if (rec.row) {
    dbf::AreaSelect here(W(), f.number());
    f.go_to(rec.row);
    rec.row_account = common::field_trimmed(f, "CODCONT");
    rec.row_key = common::field_trimmed(f, "CLAVE");
    rec.row_name = xb::rtrim_text(common::field_value(f, "NOMBRE").s());
    rec.row_nit = xb::rtrim_text(common::field_value(f, "NIT").s());
  }
  if (new_payable) {
    rec.payables_before = payables.count();
    rec.payables = payables.files();
  } else {
    rec.payable.clear();  // nothing of the payables is written
  }
  // The record is written before the first write; without it, a run cut short could not be undone.
  const std::string path = change_record_path();
  if (!accounting::write_record_file(path, change_text(rec))) {
    common::report_failure(kChangeOperation, "No se pudo escribir el registro " + path + "." + not_changed);
    return false;
  }
  // Each step runs only while failure is empty; the first failing text or exception stops the
  // rest.
  std::string failure;
  try {
    failure = write_directory_record(*d, key);
    if (failure.empty() && rec.seller) {
      dbf::WorkArea& s = *sellers.file.w;
      dbf::AreaSelect here(W(), s.number());
      s.go_to(rec.seller);
      common::put_field(s, "TABLA", Value::str(table));
      common::put_field(s, "CGLOB", Value::num(change.global, 5, 2));
      common::put_field(s, "CCC", Value::str(payable));
      s.commit();
    }
    if (failure.empty()) {
      dbf::AreaSelect here(W(), m->number());
      m->go_to(change.card);
      common::put_field(*m, "CODIGO", Value::str(code));
      common::put_field(*m, "APU_DIR", Value::str(key));
      m->commit();
    }
    if (failure.empty() && new_payable) {
      if (!payables.append(payable, {{"CLAVE", Value::str(key)},
                                     {"ESTATUS", Value::str("A ")},
                                     {"CREDITO", Value::integer(0)},
                                     {"RECARGO", Value::str("1")},
                                     {"MODCLI", Value::str("A")}}))
        failure = payables.error();
      // The 'P' card points at the balance record just appended, then gets its own F4Direc row
      // with the card's name and NIT.
      if (failure.empty()) failure = append_card(*m, 'P', payable, key, payables.next_record());
      if (failure.empty()) failure = append_lookup_row(f, 'P', payable, key, change.name, change.nit);
    }
    // The card's row is rewritten when it had one, otherwise a new row is appended; put_back
    // undoes either.
    if (failure.empty())
      failure = rec.row ? rewrite_lookup_row(f, rec.row, change.kind, account, key, change.name, change.nit)
                        : append_lookup_row(f, change.kind, account, key, change.name, change.nit);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty()) {
    accounting::remove_record_file(path);
    return true;
  }
  failure = "No se pudo grabar el cambio de la ficha " + rec.old_code + ":\n" + failure;
  // When put_back restores everything, the record is removed; otherwise it stays for settle_change
  // to try again.
  const std::string kept = put_back(rec, locks, sellers.file, payables);
  if (kept.empty()) accounting::remove_record_file(path);
  common::report_failure(kChangeOperation,
                         failure + (kept.empty() ? "\nSe devolvió lo ya grabado; la ficha quedó como estaba."
                                                 : "\nNo se pudo devolver lo grabado en:" + kept +
                                                       "\nSe devolverá al volver a cambiar una ficha."));
  return false;
}

// Looks only at the last period's file: a nonzero ACUVTAS or ACUCOM counts as movement, and a
// record missing from that file counts as none.
bool salesperson_has_movement(uint32_t record) {
  SalespersonFile last(accounting::period_file_of(salesperson_file(), two_digits(last_period())));
  if (!last.holds(record)) return false;
  dbf::AreaSelect here(W(), last.w->number());
  last.w->go_to(record);
  return common::field_value(*last.w, "ACUVTAS").n() != 0 || common::field_value(*last.w, "ACUCOM").n() != 0;
}

bool delete_department(uint32_t card) {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!m || !d) {
    common::report_failure(kDeleteOperation, "El archivo de fichas o el de terceros no está abierto.");
    return false;
  }
  if (!settle_department_actions()) return false;
  DeleteRecord rec;
  {
    dbf::AreaSelect here(W(), m->number());
    m->go_to(card);
    // A card that is already gone or deleted returns false without any message.
    if (m->eof() || m->deleted()) return false;
    const std::string kind = common::field_trimmed(*m, "APLICA");
    rec.kind = kind.empty() ? 'V' : kind[0];
    rec.card = card;
    rec.account = card_account(*m);
    rec.key = common::field_trimmed(*m, "APU_DIR");
    if (rec.kind == 'V') rec.seller = static_cast<uint32_t>(common::field_value(*m, "APU_DAA").n());
  }
  if (rec.seller) {
    // Example: with last period 3, periods 00 to 03 are tried, and only the files that exist are
    // listed.
    for (int p = 0; p <= last_period(); ++p) {
      const std::string file = accounting::period_file_of(salesperson_file(), two_digits(p));
      if (std::filesystem::exists(dbf::resolve_file(file, ".dbf"))) rec.files.push_back(file);
    }
  }
  const std::string not_deleted = "\nNo se eliminó la ficha.";
  DeleteTables t;
  if (!t.take(rec, *m, *d)) {
    common::report_failure(kDeleteOperation, t.error + not_deleted);
    return false;
  }
  // The row is found under the locks, before the record is written; the record does not carry it,
  // so settle_delete looks the rows up again.
  const uint32_t row = find_lookup_row(*t.locks.lookup.w, rec.kind, rec.account, rec.key);
  const std::string path = delete_record_path();
  if (!accounting::write_record_file(path, delete_text(rec))) {
    common::report_failure(kDeleteOperation, "No se pudo escribir el registro " + path + "." + not_deleted);
    return false;
  }
  try {
    carry_out(rec, t, row, false);
    accounting::remove_record_file(path);
    return true;
  } catch (const std::exception& e) {
    std::string failure = std::string("No se pudo eliminar la ficha:\n") + e.what();
    // The undo recalls everything named; if it also fails, the record stays so that settle_delete
    // finishes the delete.
    try {
      carry_out(rec, t, row, true);
      accounting::remove_record_file(path);
      failure += not_deleted;
    } catch (const std::exception&) {
      failure += "\nQuedó a medio eliminar; se terminará de eliminar al eliminar una ficha.";
    }
    common::report_failure(kDeleteOperation, failure);
    return false;
  }
}

// Edits the current card: loads its image, runs the dialog, then hands the edited memvars to
// change_department.
bool ZQMODGES() {
  if (!may_write_departments()) return false;
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!m || !d || m->eof()) return false;
  const char kind = department_card_kind();
  const uint32_t card = m->recno();
  load_department_image(*m);
  const std::string title =
      std::string(kind == 'D' ? "COMPRADOR:   " : "VENDEDOR:    ") + xb::rtrim_text(xb::var_text("MNOMBRE"));
  if (!ZQGETGES(title)) return false;
  DepartmentChange change;
  change.kind = kind;
  change.card = card;
  change.account = xb::alltrim_text(xb::var_text("XCODIGO"));
  // XCODIGO wins; MCODCONT is used when XCODIGO is blank.
  if (change.account.empty()) change.account = xb::alltrim_text(xb::var_text("MCODCONT"));
  change.key = xb::alltrim_text(xb::var_text("MCLAVE"));
  change.name = xb::rtrim_text(xb::var_text("MNOMBRE"));
  change.nit = xb::rtrim_text(xb::var_text("MDIREC4"));
  change.table = xb::alltrim_text(xb::var_text("MTABLA"));
  // A non-numeric MCGLOB becomes 0.
  change.global = xb::get_var("MCGLOB").is_num() ? xb::get_var("MCGLOB").n() : 0;
  change.payable = xb::alltrim_text(xb::var_text("MCCC"));
  const bool changed = change_department(change);
  // The browse stands on the card again however the change ended.
  dbf::AreaSelect here(W(), m->number());
  m->go_to(card);
  return changed;
}

// Salesperson cards with movement in the last period are refused before the question; only button
// 1, Continuar, goes on.
bool ZQELIGES() {
  if (!may_write_departments()) return false;
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m || m->eof()) return false;
  const char kind = department_card_kind();
  const uint32_t card = m->recno();
  const std::string code = common::field_trimmed(*m, "CODIGO");
  if (kind == 'V' && salesperson_has_movement(static_cast<uint32_t>(common::field_value(*m, "APU_DAA").n()))) {
    kit::msg_stop("Cuentas con movimiento no pueden ser eliminadas", kTitle);
    return false;
  }
  common::StatusText status("La cuenta " + code + " será eliminada");
  ui::AlertOptions o;
  o.message = "Seguro desea eliminar ficha  " + code + "  ?";
  o.buttons = {"&Continuar", "Ca&ncelar"};
  o.title = kTitle;
  if (ui::ALERT(o) != 1) return false;
  if (!delete_department(card)) return false;
  // The browse moves on to the next card of the kind, or to its first.
  dbf::AreaSelect here(W(), m->number());
  m->go_to(card);
  m->skip(1);
  if (m->eof()) m->go_top();
  return true;
}

// Makes both routines callable by name, each returning its result as a logical.
void register_department_action_routines() {
  xb::register_functions({
      {"ZQMODGES", [](xb::Args&) { return Value::logical(ZQMODGES()); }},
      {"ZQELIGES", [](xb::Args&) { return Value::logical(ZQELIGES()); }},
  });
}

}  // namespace cards
