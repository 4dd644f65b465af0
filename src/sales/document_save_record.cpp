/*
 * Writes a sales document over several shared tables so that it either lands whole or can be
 * rolled back, using a save record file kept beside the pending lines. write_document builds a
 * SaveRecord from the caller's DocumentWrite and stores it before any table changes. It then
 * appends rows, makes additions and sets texts, rewrites the record as committed, runs the
 * finishing steps and removes the record. settle_document_save reads a record left behind and
 * either finishes it (committed) or undoes it (not committed). HeldTable finds or opens each table
 * the record names and file-locks it, and the pack guard settles a record before a table it names
 * is packed.
 */
#include "sales/document_save_record.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "accounting/added_records.h"
#include "accounting/cents.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "xbase/mem_file.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using accounting::put_hex;
using accounting::put_number;
using accounting::RecordReader;

dbf::WorkAreas& W() { return dbf::workareas(); }

// One table's share of the save record: `before` is its record count before the appends, used to
// find the appended rows when undoing; `rows` is how many rows were appended; the values in `adds`
// are kept in hundredths so they can be compared exactly.
struct TableRecord {
  std::string path, bag, key_field, key;
  uint32_t before = 0, rows = 0;
  std::vector<OldRow> old;
  struct Add {
    uint32_t recno = 0;
    std::string field;
    int64_t from = 0, to = 0;  // hundredths
  };
  std::vector<Add> adds;
  std::vector<FieldSet> sets;
  // Only texts set: the rows were locked one by one, not the table.
  bool sets_only() const { return rows == 0 && old.empty() && adds.empty(); }
};

// The whole save record; `committed` turns true only once every table has been written and
// committed, and it decides whether a settle finishes or undoes. An empty memory_file means no
// number memory file is written.
struct SaveRecord {
  std::string name;
  bool committed = false;
  std::vector<TableRecord> tables;
  std::vector<CounterMove> counters;
  std::string memory_file, memory_number;
};

// An amount that to_cents cannot express counts as 0 hundredths.
int64_t hundredths(double v) { return accounting::to_cents(v).value_or(0); }

// "ZQVTA2" records carry the count of texts set on each table line;
// "ZQVTA1" ones, left by a save of an earlier version, have none.
std::string record_text(const SaveRecord& s) {
  // The layout is a header line, then for each table a "T" line followed by its "O", "A" and "S"
  // lines, then the "C" lines, then "END". Texts go through put_hex and numbers through
  // put_number. The closing END lets read_record tell a whole record from one cut short.
  std::string t = "ZQVTA2 ";
  put_hex(t, s.name);
  t += ' ';
  put_number(t, s.committed ? 1 : 0, ' ');
  put_number(t, static_cast<int64_t>(s.tables.size()), ' ');
  put_number(t, static_cast<int64_t>(s.counters.size()), ' ');
  put_hex(t, s.memory_file);
  t += ' ';
  put_hex(t, s.memory_number);
  t += '\n';
  for (const TableRecord& tr : s.tables) {
    t += "T ";
    for (const std::string* w : {&tr.path, &tr.bag, &tr.key_field, &tr.key}) {
      put_hex(t, *w);
      t += ' ';
    }
    put_number(t, tr.before, ' ');
    put_number(t, tr.rows, ' ');
    put_number(t, static_cast<int64_t>(tr.old.size()), ' ');
    put_number(t, static_cast<int64_t>(tr.adds.size()), ' ');
    put_number(t, static_cast<int64_t>(tr.sets.size()), '\n');
    for (const OldRow& o : tr.old) {
      t += "O ";
      put_number(t, o.recno, ' ');
      put_hex(t, o.key);
      t += '\n';
    }
    for (const auto& a : tr.adds) {
      t += "A ";
      put_number(t, a.recno, ' ');
      put_hex(t, a.field);
      t += ' ';
      put_number(t, a.from, ' ');
      put_number(t, a.to, '\n');
    }
    for (const FieldSet& f : tr.sets) {
      t += "S ";
      put_number(t, f.recno, ' ');
      for (const std::string* w : {&f.field, &f.from}) {
        put_hex(t, *w);
        t += ' ';
      }
      put_hex(t, f.to);
      t += '\n';
    }
  }
  for (const CounterMove& c : s.counters) {
    t += "C ";
    put_number(t, c.kind, ' ');
    put_hex(t, c.from);
    t += ' ';
    put_hex(t, c.to);
    t += '\n';
  }
  return t + "END\n";
}

// Reads what record_text wrote. Any missing tag, failed read or absent END yields nullopt, which
// callers treat as a record that never started acting.
std::optional<SaveRecord> read_record(const std::string& text) {
  std::istringstream in(text);
  RecordReader r(in);
  SaveRecord s;
  // A prefix test that picks the format: ZQVTA1 lines carry no sets count, so their `sets` stays
  // 0.
  const bool with_sets = text.rfind("ZQVTA2 ", 0) == 0;
  r.expect(with_sets ? "ZQVTA2" : "ZQVTA1");
  s.name = r.text();
  s.committed = r.number() == 1;
  const int64_t tables = r.number(), counters = r.number();
  s.memory_file = r.text();
  s.memory_number = r.text();
  // The counts are bounded (at most 16 tables, 8 counters, a million entries per list) before any
  // loop, so a garbled number cannot drive a huge read.
  if (!r.ok() || tables < 0 || tables > 16 || counters < 0 || counters > 8) return std::nullopt;
  for (int64_t i = 0; i < tables && r.ok(); ++i) {
    r.expect("T");
    TableRecord tr;
    tr.path = r.text();
    tr.bag = r.text();
    tr.key_field = r.text();
    tr.key = r.text();
    tr.before = static_cast<uint32_t>(r.number());
    tr.rows = static_cast<uint32_t>(r.number());
    const int64_t old = r.number(), adds = r.number(), sets = with_sets ? r.number() : 0;
    if (!r.ok() || old < 0 || adds < 0 || sets < 0 || old > 1'000'000 || adds > 1'000'000 || sets > 1'000'000)
      return std::nullopt;
    for (int64_t k = 0; k < old && r.ok(); ++k) {
      r.expect("O");
      OldRow o;
      o.recno = static_cast<uint32_t>(r.number());
      o.key = r.text();
      tr.old.push_back(o);
    }
    for (int64_t k = 0; k < adds && r.ok(); ++k) {
      r.expect("A");
      TableRecord::Add a;
      a.recno = static_cast<uint32_t>(r.number());
      a.field = r.text();
      a.from = r.number();
      a.to = r.number();
      tr.adds.push_back(a);
    }
    for (int64_t k = 0; k < sets && r.ok(); ++k) {
      r.expect("S");
      FieldSet f;
      f.recno = static_cast<uint32_t>(r.number());
      f.field = r.text();
      f.from = r.text();
      f.to = r.text();
      tr.sets.push_back(std::move(f));
    }
    s.tables.push_back(std::move(tr));
  }
  for (int64_t i = 0; i < counters && r.ok(); ++i) {
    r.expect("C");
    CounterMove c;
    c.kind = static_cast<int>(r.number());
    c.from = r.text();
    c.to = r.text();
    s.counters.push_back(c);
  }
  r.expect("END");
  if (!r.ok()) return std::nullopt;
  return s;
}

std::string key_of(dbf::WorkArea& a, const std::string& field) {
  return xb::alltrim_text(common::field_value(a, field.c_str()).s());
}

// The live record `recno` of `a` whose key field holds `key`.
bool holds(dbf::WorkArea& a, uint32_t recno, const std::string& field, const std::string& key) {
  // A row out of range, deleted, or whose trimmed key differs from the recorded one is reported as
  // not held, so an undo or finish leaves a row that changed since the save alone.
  if (recno < 1 || recno > a.record_count()) return false;
  a.go_to(recno);
  return !a.deleted() && key_of(a, field) == xb::alltrim_text(key);
}

// Hundredths go back to an amount with two decimals, e.g. 1250 becomes 12.50. A missing field
// throws, which aborts the write or settle in progress.
void put_number_field(dbf::WorkArea& a, const std::string& field, int64_t hundredths_value) {
  const int i = a.field_index(field);
  if (i < 0) throw dbf::DbfError("Falta el campo " + field + " en " + a.table().path() + ".");
  a.put(i, xb::Value::num(static_cast<double>(hundredths_value) / 100.0, 18, 2));
}

// A set field's text, as the save record keeps it (right-trimmed).
std::string set_text(dbf::WorkArea& a, const std::string& field) {
  return xb::rtrim_text(common::field_value(a, field.c_str()).s());
}

void put_text_field(dbf::WorkArea& a, const std::string& field, const std::string& text) {
  const int i = a.field_index(field);
  if (i < 0) throw dbf::DbfError("Falta el campo " + field + " en " + a.table().path() + ".");
  a.put(i, xb::Value::str(text));
}

// Writes a memory file holding only XNUMERO; an empty path means the document has no such file.
void write_memory_file(const std::string& path, const std::string& number) {
  if (path.empty()) return;
  const std::string bytes = xb::encode_mem({{"XNUMERO", xb::Value::str(number)}});
  if (!accounting::write_record_file(xb::resolve_path(path), bytes))
    throw dbf::DbfError("No se pudo escribir el archivo " + path + ".");
}

// All of the table's old rows are deleted and then committed once. Because holds skips rows
// already deleted, running this again after a partial pass deletes nothing twice.
void delete_old(dbf::WorkArea& a, const TableRecord& tr) {
  dbf::AreaSelect here(W(), a.number());
  for (const OldRow& o : tr.old)
    if (holds(a, o.recno, tr.key_field, o.key)) a.delete_record();
  a.commit();
}

// Step 4 for a committed record left behind: counters first, then old rows, then the memory file.
// Any failure throws and keeps the record for the next settle.
void finish(const SaveRecord& s) {
  for (const CounterMove& c : s.counters)
    if (!common::advance_counter_from(c.kind, c.from, c.to))
      throw dbf::DbfError("No se pudo bloquear el consecutivo " + std::to_string(c.kind) + ".");
  for (const TableRecord& tr : s.tables) {
    // A table with no old rows needs nothing at this stage, so it is not opened.
    if (tr.old.empty()) continue;
    HeldTable t(tr.path, tr.bag);
    if (!t.ok()) throw dbf::DbfError(t.why());
    delete_old(t.area(), tr);
  }
  write_memory_file(s.memory_file, s.memory_number);
}

// The texts set on a table put back, each under its row's lock (taken
// here when the row is not this process's already; given back after).
void undo_sets(dbf::WorkArea& a, const TableRecord& tr) {
  dbf::AreaSelect here(W(), a.number());
  for (const FieldSet& f : tr.sets) {
    if (f.recno < 1 || f.recno > a.record_count()) continue;
    // Either kind of lock already held by this process must stay in place, so only a lock taken
    // here is given back.
    const bool held = a.table().record_locked(f.recno) || a.table().file_locked();
    a.go_to(f.recno);
    if (!held && !a.lock_record(f.recno))
      throw dbf::DbfError("El registro " + std::to_string(f.recno) + " de " + tr.path + " está en uso.");
    // The text is put back only where the row still holds what the save wrote.
    if (set_text(a, f.field) == xb::rtrim_text(f.to)) put_text_field(a, f.field, f.from);
    a.flush_record();
    if (!held) a.unlock_record(f.recno);
  }
  a.commit();
}

// Undoes an uncommitted save table by table: the texts set first, then the additions, then the
// appended rows. Old rows need no care, because they are deleted only after the commit.
void undo(const SaveRecord& s) {
  for (const TableRecord& tr : s.tables) {
    if (!tr.sets.empty()) {
      // The whole file is locked only when the table had more than texts set.
      HeldTable t(tr.path, tr.bag, !tr.sets_only());
      if (!t.ok()) throw dbf::DbfError(t.why());
      undo_sets(t.area(), tr);
    }
    // A table that only had texts set or old rows has nothing further to undo.
    if (tr.rows == 0 && tr.adds.empty()) continue;
    HeldTable t(tr.path, tr.bag);
    if (!t.ok()) throw dbf::DbfError(t.why());
    dbf::WorkArea& a = t.area();
    dbf::AreaSelect here(W(), a.number());
    for (const auto& add : tr.adds) {
      if (add.recno < 1 || add.recno > a.record_count()) continue;
      a.go_to(add.recno);
      // The value is compared in hundredths. Example: from 500 with an addition of 2.00 gives to
      // 700; a field reading 7.00 is 700, so 5.00 is put back. A field changed to anything else is
      // left as it is.
      if (hundredths(common::field_value(a, add.field.c_str()).n()) == add.to) put_number_field(a, add.field, add.from);
    }
    a.commit();
    // The appended rows are taken back given the count before the save and the key every appended
    // row holds.
    if (tr.rows && !accounting::take_back_added(a, tr.before, tr.key_field.c_str(), xb::alltrim_text(tr.key)))
      throw dbf::DbfError("No se pudieron retirar las filas agregadas a " + tr.path + ".");
  }
}

}  // namespace

HeldTable::HeldTable(const std::string& path, const std::string& bag, bool file_lock) {
  const std::string want = xb::resolve_path(path);
  std::error_code ec;
  // An area this process already has the same file open in is reused, matched with
  // filesystem::equivalent so that differently written paths still match.
  for (int n : W().used_areas()) {
    dbf::WorkArea* a = W().area(n);
    if (a && std::filesystem::equivalent(a->table().path(), want, ec)) {
      area_ = a;
      break;
    }
  }
  if (!area_) {
    opened_ = std::make_unique<common::OpenedTable>(want, "ZQVTA");
    if (!opened_->ok()) {
      // Separates a table held by another terminal (a plain message, try again) from any other
      // failure to open it.
      in_use_ = runner::last_open_held();
      why_ = in_use_ ? "La tabla " + path + " está en uso en otra terminal." : "No se pudo abrir " + path + ".";
      return;
    }
    area_ = &opened_->area();
    // The index bag is added only when its file exists.
    if (!bag.empty() && std::filesystem::exists(xb::resolve_path(bag), ec)) area_->order_list_add(xb::resolve_path(bag));
  }
  if (file_lock && !area_->table().file_locked()) {
    hold_ = std::make_unique<accounting::FileLockHold>(area_);
    if (!hold_->lock()) {
      // The lock's wait gives up only on the user's word, while another
      // terminal holds the table.
      in_use_ = true;
      why_ = "La tabla " + path + " está en uso en otra terminal.";
      // Clearing area_ makes ok() false.
      area_ = nullptr;
    }
  }
}

HeldTable::~HeldTable() = default;

void tell_not_held(const HeldTable& t, const std::string& routine, const std::string& not_saved) {
  if (t.in_use())
    common::tell_in_use(not_saved + "\n" + t.why() + "\nIntente grabarlo de nuevo.");
  else
    common::report_failure(routine, not_saved + "\n" + t.why());
}

std::string document_record_path(const std::string& pending_lines) {
  std::filesystem::path p(xb::resolve_path(pending_lines));
  // For example, ZQPDTGIN.DBF gives ZQPDTGIN.VTA in the same folder.
  p.replace_extension(".VTA");
  return p.string();
}

void write_document(const std::string& pending_lines, const DocumentWrite& doc, const std::function<void()>& advance) {
  SaveRecord s;
  s.name = doc.name;
  s.counters = doc.counters;
  s.memory_file = doc.memory_file;
  s.memory_number = doc.memory_number;
  for (const TableWrite& tw : doc.tables) {
    TableRecord tr;
    tr.path = tw.area->table().path();
    tr.bag = tw.area->order_count() > 0 ? tw.area->order_bag(1) : std::string();
    tr.key_field = tw.key_field;
    tr.key = tw.key;
    // Taken before any append, so that an undo can tell the new rows from the old ones.
    tr.before = tw.area->record_count();
    tr.rows = static_cast<uint32_t>(tw.rows.size());
    tr.old = tw.old;
    tr.sets = tw.sets;
    dbf::AreaSelect here(W(), tw.area->number());
    for (const FieldAdd& add : tw.adds) {
      tw.area->go_to(add.recno);
      // Both values are fixed in the record before anything changes. Example: a field at 3.00 with
      // an addition of 1.5 records from 300 and to 450.
      const double was = common::field_value(*tw.area, add.field.c_str()).n();
      tr.adds.push_back({add.recno, add.field, hundredths(was), hundredths(was + add.add)});
    }
    s.tables.push_back(std::move(tr));
  }
  const std::string path = document_record_path(pending_lines);
  // The record must be stored before the first table change; otherwise a save cut short could not
  // be undone.
  if (!accounting::write_record_file(path, record_text(s)))
    throw dbf::DbfError("No se pudo escribir el registro de grabación " + path + ".");
  for (size_t i = 0; i < doc.tables.size(); ++i) {
    const TableWrite& tw = doc.tables[i];
    dbf::WorkArea& a = *tw.area;
    dbf::AreaSelect here(W(), a.number());
    for (const Row& row : tw.rows) {
      // A throw from here on leaves an uncommitted record, so the next settle undoes the rows
      // already appended.
      if (!a.append_blank(false)) throw dbf::DbfError("No se pudo agregar un registro a " + a.table().path() + ".");
      for (const FieldValue& f : row)
        if (const int k = a.field_index(f.name); k >= 0) a.put(k, f.value);
    }
    // Writes the `to` kept in the record rather than adding again, so the write and a later undo
    // agree on the value.
    for (const auto& add : s.tables[i].adds) {
      a.go_to(add.recno);
      put_number_field(a, add.field, add.to);
    }
    for (const FieldSet& f : tw.sets) {
      // The caller holds the row's lock (taken again here, a no-op then):
      // what it holds now is what it held when the save was decided.
      a.go_to(f.recno);
      if (a.eof() || a.deleted() || !a.lock_record(f.recno) || set_text(a, f.field) != xb::rtrim_text(f.from))
        throw dbf::DbfError("El registro " + std::to_string(f.recno) + " de " + a.table().path() +
                            " cambió en otra terminal.");
      put_text_field(a, f.field, f.to);
    }
    a.commit();
  }
  // From here a failure leads the next settle to finish the save, not undo it.
  s.committed = true;
  if (!accounting::write_record_file(path, record_text(s)))
    throw dbf::DbfError("No se pudo escribir el registro de grabación " + path + ".");
  // The counters move only after the commit, so a counter never moves for a document that was
  // undone.
  if (advance) advance();
  for (size_t i = 0; i < doc.tables.size(); ++i)
    if (!doc.tables[i].old.empty()) delete_old(*doc.tables[i].area, s.tables[i]);
  write_memory_file(s.memory_file, s.memory_number);
  // Removed last: any throw before this point leaves the committed record, and a settle finishes
  // the remaining steps.
  accounting::remove_record_file(path);
}

DocumentSettleResult settle_document_save(const std::string& pending_lines) {
  DocumentSettleResult result;
  const std::string path = document_record_path(pending_lines);
  // No record means nothing to settle: the result stays Nothing.
  if (!accounting::record_file_exists(path)) return result;
  const auto s = read_record(accounting::read_record_file(path));
  if (!s) {
    // A record cut short was never acted upon: its save wrote nothing yet.
    accounting::remove_record_file(path);
    return result;
  }
  result.name = s->name;
  // finish and undo select other areas, so the caller's selection is restored on both the failing
  // and the succeeding path.
  const int previous = W().selected();
  try {
    if (s->committed) {
      finish(*s);
      result.what = DocumentSettled::Finished;
    } else {
      undo(*s);
      result.what = DocumentSettled::Undone;
    }
  } catch (const std::exception& e) {
    W().select(previous);
    // A failed settle keeps the record so the next opener, save or pack tries again.
    result.what = DocumentSettled::Failed;
    result.error = e.what();
    return result;
  }
  W().select(previous);
  accounting::remove_record_file(path);
  return result;
}

void tell_document_settled(const DocumentSettleResult& r) {
  const std::string name = "El documento " + xb::alltrim_text(r.name);
  switch (r.what) {
    case DocumentSettled::Nothing:
      return;
    case DocumentSettled::Finished:
      kit::msg_alert(name + " había quedado a medio grabar; se terminó de grabar.", "Atención.....");
      return;
    case DocumentSettled::Undone:
      kit::msg_alert(name + " había quedado a medio grabar; se deshizo y los pendientes quedaron como estaban.",
                     "Atención.....");
      return;
    case DocumentSettled::Failed:
      common::report_failure("ZQTPRFAC", name + " quedó a medio grabar y no se pudo terminar ni deshacer:\n" +
                                             r.error + "\nSe intentará de nuevo al abrir los pendientes.");
      return;
  }
}

// Without a record it returns at once, taking no lock. With one, it takes the pending lines' file
// lock unless this process already has it. It returns false when the lock is refused or the settle
// fails.
bool settle_document_save_on_open(dbf::WorkArea& pending_lines) {
  const std::string path = pending_lines.table().path();
  if (!accounting::record_file_exists(document_record_path(path))) return true;
  accounting::FileLockHold hold(&pending_lines);
  if (!pending_lines.table().file_locked() && !hold.lock()) return false;
  const DocumentSettleResult r = settle_document_save(path);
  tell_document_settled(r);
  return r.what != DocumentSettled::Failed;
}

void guard_document_saves() {
  // The static flag registers the guard once per process however often this is called.
  static bool done = false;
  if (done) return;
  done = true;
  // A pack renumbers the rows a record names: a record naming the table is
  // settled first (the sales option packs the pending lines as it starts),
  // and the table waits while one is left.
  runner::add_pack_guard([](dbf::WorkArea& t) {
    const std::string lines = common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF");
    const std::string path = document_record_path(lines);
    if (!accounting::record_file_exists(path)) return true;
    const auto s = read_record(accounting::read_record_file(path));
    // An unreadable record names no table, so it does not hold the pack.
    if (!s) return true;
    std::error_code ec;
    bool named = false;
    for (const TableRecord& tr : s->tables)
      named = named || std::filesystem::equivalent(xb::resolve_path(tr.path), t.table().path(), ec);
    if (!named) return true;
    tell_document_settled(settle_document_save(lines));
    // True only when the settle removed the record.
    return !accounting::record_file_exists(path);
  });
}

}  // namespace sales
