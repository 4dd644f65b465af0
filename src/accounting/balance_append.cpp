/*
 * Adds one blank balance record to every period file of the year, all or nothing, and rewrites a
 * card's ID across the year's files. BalanceAppender::prepare opens each period file from "00" to
 * the current one and file-locks it, then checks that all record counts are equal. append then
 * adds a record to each file and checks every count against next_record(). On any failure,
 * take_back_past removes the trailing records that are blank or carry the code. BalanceIds locks
 * one record in each existing file "00".."13" before write() sets its ID, and each File gives back
 * its locks when destroyed.
 */
#include "accounting/balance_append.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "accounting/journal_line.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/messages.h"
#include "dbf/workareas.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Keeps only the last two decimal digits: 7 gives "07", 13 gives "13".
std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

bool exists(const std::string& path) { return std::filesystem::exists(dbf::resolve_file(path, ".dbf")); }

bool same_file(const std::string& open_path, const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a missing file or a failed comparison return false instead of
  // throwing.
  return std::filesystem::equivalent(open_path, dbf::resolve_file(path, ".dbf"), ec);
}

bool bag_exists(const std::string& path) { return std::filesystem::exists(dbf::resolve_file(path, ".cdx")); }

}  // namespace

// Replaces the extension after the last dot with `period`, or appends it when there is none:
// "SALDOS.DBF" with "05" gives "SALDOS.05".
std::string period_file_of(const std::string& path, const std::string& period) {
  const size_t dot = path.find_last_of('.');
  const size_t sep = path.find_last_of("\\/");
  // A dot that comes before the last separator belongs to a directory name, so the period is
  // appended instead: "A.B\\SALDOS" gives "A.B\\SALDOS.05".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + "." + period;
  return path.substr(0, dot + 1) + period;
}

std::string balance_file_of(const std::string& period) { return period_file_of(balance_file_path(), period); }

PeriodBalances ledger_balances() { return {balance_file_path(), balance_index_path()}; }

bool open_current_balances(const char* alias) {
  // Closes any area already using this alias so that DBUSE can take the name.
  if (const int n = W().find_alias(alias)) W().close(n);
  const int previous = W().selected();
  // Selecting area 0 before DBUSE opens the file in a new area; the caller's selection is restored
  // afterwards whether or not the open succeeded.
  W().select(0);
  runner::DbUseArgs a;
  a.file = balance_file_path();
  a.alias = alias;
  a.bags = Value::array({Value::str(balance_index_path())});
  // Keying the index on the record number keeps the bag in record order.
  a.keys = Value::array({Value::str("STR(RECNO(),5,0)")});
  const bool ok = runner::DBUSE(a);
  W().select(previous);
  return ok;
}

// One balance file: held open (unless the caller's area is used) with its
// record-number index, and locked (the file or one record) while its owner
// lives.
struct BalanceAppender::File {
  std::string period;
  std::string path;
  std::string bag;
  std::unique_ptr<common::OpenedTable> opened;
  int area = 0;
  uint32_t locked_record = 0;
  bool file_locked = false;

  // Assumes `area` still exists; the destructor checks this before calling it.
  dbf::WorkArea& w() const { return *W().area(area); }
  // Only the locks go here: every write was committed (and any failure
  // told) by append(), take_back() or BalanceIds::write(). A release that
  // still fails leaves the locks to the close of the area.
  ~File() {
    // When the area has already been closed, its locks went with it.
    if (!W().area(area)) return;
    try {
      // A file lock covers every record, so only one of the two releases is needed; an exception
      // is swallowed because a destructor must not throw.
      if (file_locked) w().unlock_all();
      else if (locked_record) w().unlock_record(locked_record);
    } catch (...) {
    }
  }
};

namespace {

using File = BalanceAppender::File;

// The balance file of `period` of `table`, with its bag.
BalanceFileName name_of(const PeriodBalances& table, const std::string& period) {
  // An empty bag stays empty, so no index is attached to the opened file.
  return {period, period_file_of(table.file, period), table.bag.empty() ? "" : period_file_of(table.bag, period)};
}

// Whether every field of the current record is empty.
bool record_blank(dbf::WorkArea& w) {
  for (int i = 0; i < static_cast<int>(w.fields().size()); ++i)
    if (!w.get(i).empty()) return false;
  return true;
}

// Opens a balance file, or takes the caller's area under `current_alias`
// when it holds this very file: a second open of it would conflict with
// its own locks. Null with `error` when it cannot be opened.
std::unique_ptr<File> open_balances(const BalanceFileName& name, const std::string& current_alias, std::string& error) {
  auto f = std::make_unique<File>();
  f->period = name.period;
  f->path = name.path;
  f->bag = name.bag;
  // The caller's area is used only when it holds this same file; `opened` then stays null, so this
  // File never closes the caller's area.
  int held = current_alias.empty() ? 0 : W().find_alias(current_alias);
  if (held && !same_file(W().area(held)->table().path(), f->path)) held = 0;
  if (held) {
    f->area = held;
    return f;
  }
  // Each period gets its own alias, for example "DAA05".
  f->opened = std::make_unique<common::OpenedTable>(f->path, "DAA" + name.period);
  if (!f->opened->ok()) {
    error = "No se pudo abrir " + f->path + ".";
    return nullptr;
  }
  f->area = f->opened->area().number();
  // Its record-number index is kept with the records it indexes.
  if (!f->bag.empty() && bag_exists(f->bag)) {
    try {
      f->w().order_list_add(dbf::resolve_file(f->bag, ".cdx"));
    } catch (const std::exception& e) {
      error = "No se pudo abrir el índice " + f->bag + ": " + e.what();
      return nullptr;
    }
  }
  return f;
}

std::unique_ptr<File> open_period(const PeriodBalances& table, const std::string& period,
                                  const std::string& current_alias, std::string& error) {
  return open_balances(name_of(table, period), current_alias, error);
}

// Locks the whole file for an add (the usual wait, which the user may
// cancel); false when not had.
bool lock_whole(File& f) {
  // LOCKF acts on the selected area, so this area is selected only for the duration of this scope.
  dbf::AreaSelect here(W(), f.area);
  if (!runner::LOCKF()) return false;
  f.file_locked = true;
  return true;
}

}  // namespace

BalanceAppender::BalanceAppender(std::string current_alias, PeriodBalances table)
    : current_alias_(std::move(current_alias)), table_(std::move(table)) {}
BalanceAppender::~BalanceAppender() = default;

bool BalanceAppender::prepare() {
  const std::string now = current_period();
  // "05" gives 5, so the periods checked are 00 through 05.
  const int last = std::atoi(now.c_str());
  for (int p = 0; p <= last; ++p) {
    const std::string period = two_digits(p);
    if (!exists(period_file_of(table_.file, period))) {
      // A missing current period is an error, so files_ always ends up holding at least that one
      // file.
      if (period != now) continue;  // an earlier period the company never had
      error_ = "Archivo de datos actualizables no encontrado: " + period_file_of(table_.file, period);
      return false;
    }
    std::string why;
    auto f = open_period(table_, period, period == now ? current_alias_ : std::string(), why);
    if (!f) {
      error_ = why + " " + table_.not_added;
      return false;
    }
    // Files that were already locked stay in files_, and stay locked until the appender is
    // destroyed.
    if (!lock_whole(*f)) {
      error_ = "No se pudo bloquear " + f->path + ". " + table_.not_added;
      return false;
    }
    files_.push_back(std::move(f));
  }
  // Counted under the locks: no terminal can append now.
  std::string counts;
  bool parallel = true;
  for (const auto& f : files_) {
    const uint32_t n = f->w().record_count();
    // The first file sets count_; for example, counts 120, 120 and 121 are reported as not
    // parallel.
    if (f == files_.front()) count_ = n;
    parallel = parallel && n == count_;
    counts += "\n" + f->path + ": " + std::to_string(n) + " registros";
  }
  if (!parallel) {
    error_ = "Los archivos de saldos no tienen el mismo número de registros:" + counts +
             "\n" + table_.not_added + " Los saldos deben reconstruirse.";
    return false;
  }
  return true;
}

bool BalanceAppender::reopen(const std::vector<BalanceFileName>& files) {
  for (const auto& name : files) {
    if (!exists(name.path)) continue;
    std::string why;
    auto f = open_balances(name, current_alias_, why);
    if (!f) {
      error_ = why;
      return false;
    }
    if (!lock_whole(*f)) {
      error_ = "No se pudo bloquear " + f->path + ".";
      return false;
    }
    files_.push_back(std::move(f));
  }
  return true;
}

std::vector<BalanceFileName> BalanceAppender::files() const {
  std::vector<BalanceFileName> names;
  for (const auto& f : files_) names.push_back({f->period, dbf::resolve_file(f->path, ".dbf"), f->bag});
  return names;
}

bool BalanceAppender::append(const std::string& code, const std::vector<std::pair<std::string, Value>>& fill) {
  code_ = code;
  const std::string now = current_period();
  std::string failure;
  std::optional<common::StatusText> status;
  for (const auto& f : files_) {
    // Only earlier periods show a status line; a single StatusText is created once and then
    // updated.
    if (f->period != now) {
      const std::string text = table_.adding + f->period;
      if (status) status->set(text);
      else status.emplace(text);
    }
    try {
      dbf::AreaSelect here(W(), f->area);
      dbf::WorkArea& w = f->w();
      if (w.append_blank(false)) {
        if (!table_.id_field.empty()) common::put_field(w, table_.id_field.c_str(), Value::str(code));
        for (const auto& [field, value] : fill) common::put_field(w, field.c_str(), value);
        w.commit();
      } else {
        failure = "No se pudo agregar el registro de saldos en " + f->path + ".";
      }
    } catch (const std::exception& e) {
      failure = "No se pudo agregar el registro de saldos en " + f->path + ":\n" + e.what();
    }
    // Stops at the first file that fails, so later files have no new record and take_back finds
    // nothing to remove from them.
    if (!failure.empty()) break;
  }
  if (failure.empty()) {
    for (const auto& f : files_) {
      // With count_ at 120, every file must now hold 121 records.
      if (f->w().record_count() == next_record()) continue;
      failure = "El archivo de saldos " + f->path + " no quedó paralelo a los demás (" +
                std::to_string(f->w().record_count()) + " registros, se esperaban " +
                std::to_string(next_record()) + ").";
      break;
    }
  }
  if (failure.empty()) return true;
  const std::string kept = take_back();
  // taken_back_ is true only when no file kept a record past count_.
  taken_back_ = kept.empty();
  error_ = failure + (kept.empty() ? "\nSe retiraron los registros de saldos ya agregados. " + table_.not_added
                                   : "\nNo se pudo retirar el registro agregado en:" + kept + "\n" + table_.not_added);
  return false;
}

// Uses the count saved by prepare() and the code saved by append().
std::string BalanceAppender::take_back() { return take_back_past(count_, code_); }

std::string BalanceAppender::take_back_past(uint32_t count, const std::string& code) {
  std::string kept;
  for (const auto& f : files_) {
    dbf::AreaSelect here(W(), f->area);
    dbf::WorkArea& w = f->w();
    bool ours = true;
    try {
      // Works down from the last record while each one is ours; with count 120 and 122 records it
      // checks record 122, then 121, and stops at the first record that is not ours.
      for (uint32_t r = w.record_count(); ours && r > count; --r) {
        w.go_to(r);
        bool added = record_blank(w);
        if (!added && !table_.id_field.empty()) {
          const std::string id = xb::rtrim_text(common::field_value(w, table_.id_field.c_str()).s());
          // With an id field, a blank id (appended but never filled) or one equal to `code` counts
          // as ours; without an id field, only a fully blank record qualifies.
          added = id.empty() || id == code;
        }
        // When the drop fails, the walk stops and the file is listed as having kept the record.
        ours = added && w.drop_last_record(r);
      }
    } catch (const std::exception&) {
      ours = false;
    }
    if (!ours) kept += "\n" + f->path;
  }
  return kept;
}

BalanceIds::BalanceIds(std::string current_alias) : current_alias_(std::move(current_alias)) {}
BalanceIds::~BalanceIds() = default;

bool BalanceIds::prepare(uint32_t record) {
  record_ = record;
  const std::string now = current_period();
  // Checks all periods 00 to 13 whatever the current period is; files that do not exist are
  // skipped.
  for (int p = 0; p <= 13; ++p) {
    const std::string period = two_digits(p);
    if (!exists(balance_file_of(period))) continue;
    std::string why;
    auto f = open_period(ledger_balances(), period, period == now ? current_alias_ : std::string(), why);
    if (!f) {
      error_ = why + " No se cambió la cuenta.";
      return false;
    }
    dbf::AreaSelect here(W(), f->area);
    dbf::WorkArea& w = f->w();
    // Checked before any lock is taken; record 0 or a record past the end means the files are no
    // longer parallel.
    if (record == 0 || record > w.record_count()) {
      error_ = "El archivo de saldos " + f->path + " no tiene el registro " + std::to_string(record) +
               " de la cuenta. No se cambió la cuenta; los saldos deben reconstruirse.";
      return false;
    }
    w.go_to(record);
    // LOCKR locks the selected area's current record, which the AreaSelect and go_to above have
    // set.
    if (!runner::LOCKR()) {
      error_ = "No se pudo bloquear el registro de saldos de la cuenta en " + f->path + ". No se cambió la cuenta.";
      return false;
    }
    f->locked_record = record;
    files_.push_back(std::move(f));
  }
  return true;
}

bool BalanceIds::write(const std::string& code) {
  std::string failed;
  // Keeps going after a failed file so that every failure is listed; files already written keep
  // the new code.
  for (const auto& f : files_) {
    try {
      dbf::AreaSelect here(W(), f->area);
      dbf::WorkArea& w = f->w();
      w.go_to(record_);
      common::put_field(w, "ID", Value::str(code));
      w.commit();
    } catch (const std::exception& e) {
      failed += "\n" + f->path + ": " + e.what();
    }
  }
  if (failed.empty()) return true;
  error_ = "No se pudo cambiar el código en los saldos de:" + failed;
  return false;
}

void put_balance_files(std::string& out, const std::vector<BalanceFileName>& files) {
  // Writes the count on its own line, then one "F" line per file with period, path and bag as hex
  // text.
  put_number(out, static_cast<int64_t>(files.size()), '\n');
  for (const auto& b : files) {
    out += "F ";
    for (const std::string* s : {&b.period, &b.path, &b.bag}) {
      put_hex(out, *s);
      out += ' ';
    }
    out += '\n';
  }
}

bool read_balance_files(RecordReader& r, std::vector<BalanceFileName>& files) {
  const int64_t count = r.number();
  // At most the periods 00 to 13.
  if (!r.ok() || count < 0 || count > 14) return false;
  // Stops as soon as the reader fails; the final r.ok() decides the result.
  for (int64_t i = 0; i < count && r.ok(); ++i) {
    r.expect("F");
    BalanceFileName b;
    b.period = r.text();
    b.path = r.text();
    b.bag = r.text();
    files.push_back(b);
  }
  return r.ok();
}

}  // namespace accounting
