// Writing a sales document over several shared tables, all or nothing.
//
// A document's save appends rows to several tables (its lines, its header,
// its down payments, their cash receipt, its conversion rows), adds to
// order lines what it supplied, deletes the rows of the document it
// replaces and moves up to three counters and the option's number memory
// file. It goes, holding the file lock of every table it writes:
//   1. the save record beside the pending lines (ZQPDTGIN.VTA, written
//      whole and synced before anything changes): each table with its
//      record count before and how many rows go in, each old row, each
//      addition and each text set with the value before and after, the
//      counters' moves and the number memory file;
//   2. the new rows appended, the additions made and the texts set, every
//      table committed;
//   3. the save record rewritten as committed: from here the save is done;
//   4. the counters moved, the old rows deleted, the number memory file
//      written, and the save record removed.
// A save cut before 3 (killed, a full disk) is undone by whoever settles
// the record: the rows it appended are taken back and the additions put
// back, and no counter had moved. A save cut after 3 is finished. So the
// tables hold wholly the old document or wholly the new one, and a
// counter moves only with a document stored. The record is settled by the
// next save (under the pending lines' lock), by an opener of the pending
// lines (settle_document_save_on_open), and before any pack of a table it
// names, which the sales option does as it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/done.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}
namespace common {
class OpenedTable;
}
namespace accounting {
struct FileLockHold;
}

namespace sales {

struct FieldValue {
  std::string name;
  xb::Value value;
};
using Row = std::vector<FieldValue>;

// An existing row the save deletes once the new ones are in; `key` is what
// its table's key field holds, checked again before the deletion.
struct OldRow {
  uint32_t recno = 0;
  std::string key;
};

// A number the save adds to a field of an existing row (an order line's
// supplied quantity).
struct FieldAdd {
  uint32_t recno = 0;
  std::string field;
  double add = 0;
};

// A text the save puts into a field of an existing row (the invoice that
// took a delivery note): the row must still hold `from` when the save
// writes it, or the save is undone.
struct FieldSet {
  uint32_t recno = 0;
  std::string field;
  std::string from, to;
};

// What the save does to one table, open in `area` and file-locked by the
// caller. Every appended row holds `key` in `key_field`. A table the save
// only sets fields in (`rows`, `old` and `adds` empty) need not be
// file-locked: the caller holds the record lock of every row it sets, so
// other terminals keep locking the table's other rows meanwhile.
struct TableWrite {
  dbf::WorkArea* area = nullptr;
  std::string key_field, key;
  std::vector<Row> rows;
  std::vector<OldRow> old;
  std::vector<FieldAdd> adds;
  std::vector<FieldSet> sets;
};

// A counter the save moves once the document is in (NumberClaim's).
struct CounterMove {
  int kind = 0;
  std::string from, to;
};

struct DocumentWrite {
  std::string name;  // "FC 00000012", for messages
  std::vector<TableWrite> tables;
  std::vector<CounterMove> counters;
  // The option's number memory file and the number it keeps (none: "").
  std::string memory_file, memory_number;
};

// A table a save writes, file-locked for its length: the area this process
// has it open in (its bags kept up), else opened here with its bag. The
// lock a holder takes goes back when it ends; one the process already held
// stays.
class HeldTable {
 public:
  // Without `file_lock` the table is only opened (or found open): for a
  // table whose rows are locked one by one.
  HeldTable(const std::string& path, const std::string& bag, bool file_lock = true);
  ~HeldTable();
  HeldTable(const HeldTable&) = delete;
  HeldTable& operator=(const HeldTable&) = delete;
  bool ok() const { return area_ != nullptr; }
  const std::string& why() const { return why_; }  // when not ok
  // Not ok because another terminal holds the table (the user gave up
  // waiting for it), rather than a failure of the open.
  bool in_use() const { return in_use_; }
  dbf::WorkArea& area() const { return *area_; }

 private:
  std::unique_ptr<common::OpenedTable> opened_;
  dbf::WorkArea* area_ = nullptr;
  std::unique_ptr<accounting::FileLockHold> hold_;
  std::string why_;
  bool in_use_ = false;
};

// Tells why the save of a document could not hold `t` (not ok), after
// `not_saved` ("El tiquete no se registró; nada se grabó."): held by another
// terminal, a plain message (common/failure_report.h); any other failure
// through the handler under `routine`.
void tell_not_held(const HeldTable& t, const std::string& routine, const std::string& not_saved);

// The save record of the pending lines table at `pending_lines`.
std::string document_record_path(const std::string& pending_lines);

// Steps 1 to 4 above, the record beside `pending_lines`; `advance` moves
// the counters (the claims' advance, under the locks the caller holds).
// Throws when a write fails, leaving the record: settle_document_save then
// finishes the save (committed) or undoes it.
void write_document(const std::string& pending_lines, const DocumentWrite& doc,
                    const std::function<void()>& advance);

enum class DocumentSettled { Nothing, Finished, Undone, Failed };
struct DocumentSettleResult {
  DocumentSettled what = DocumentSettled::Nothing;
  std::string name;
  std::string error;
};
// Settles the record beside `pending_lines`, whose table the caller holds
// under its file lock; opens and locks the other tables it names. Failed
// leaves the record for the next try.
DocumentSettleResult settle_document_save(const std::string& pending_lines);
// Tells the user what was settled (nothing for Nothing).
void tell_document_settled(const DocumentSettleResult& r);
// For the opener of the pending lines (held shared): when a record is
// there, takes the file lock, settles it and says so. False when the record
// is still there.
bool settle_document_save_on_open(dbf::WorkArea& pending_lines);
// Before a pack of a table a save record names, settles the record; the
// pack waits while it cannot be settled (registered once by init_sales).
void guard_document_saves();

}  // namespace sales
