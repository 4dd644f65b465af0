// RecordWriteBack: how a work area's changes reach its table.
//
// Field writes are buffered in the area's current record (memo texts
// beside it) and written when the area moves, commits, unlocks or closes:
// memos first, then the record, then its keys, as one keyed write
// (table.h), so a writer that dies in between leaves the record marked for
// the next. A failed write (a full disk) puts the record back as the file
// had it and drops the change, so record and keys agree.
//
// An appended record owes its keys, and its first contents, until its
// first flush: an exclusive open's (or a hold's) goes to the table's
// held-back tail, a shared open's is keyed under the table's appended
// mark. Should that first flush fail, the record is taken back (or, when
// others appended after it, stays deleted).
//
// write_back() writes what an exclusive open or a shared open's hold keeps
// back (the table's tail, then the bags' pages, then the mark goes); when
// it fails, the appends it was writing are given up, the last first.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace dbf {

class Table;
class WorkArea;

class RecordWriteBack {
 public:
  explicit RecordWriteBack(WorkArea& area) : a_(area) {}
  RecordWriteBack(const RecordWriteBack&) = delete;
  RecordWriteBack& operator=(const RecordWriteBack&) = delete;

  // A field of the area's current record changed in its image.
  void changed() { dirty_ = true; }
  // A memo field's new text, written (before the record) at the flush.
  void change_memo(int field, std::string text);
  // The text memo field `field` is to be written with; nullptr when none.
  // Asked at every field read: inline, and most records have no memo
  // change, so the map is searched only when it holds one.
  const std::string* pending_memo(int field) const {
    if (pending_memos_.empty()) return nullptr;
    auto pm = pending_memos_.find(field);
    return pm == pending_memos_.end() ? nullptr : &pm->second;
  }
  // Whether the current record has changes not yet written.
  bool dirty() const { return dirty_; }

  // Record `r`, just appended, gets its keys at its first flush.
  void owe_keys(uint32_t r) { keys_owed_ = r; }
  uint32_t keys_owed() const { return keys_owed_; }
  // Record `r`, just appended, has not had its contents written: should
  // its first flush fail, it is taken back.
  void filling(uint32_t r) { unfilled_ = r; }

  // Writes the current record's changes and the keys it owes.
  void flush();
  // Writes what is held back (see above).
  void write_back();
  // A shared open holding the file lock begins holding its appends back.
  void begin_hold();
  // Takes back record `n` when it is the table's last (Table::drop_last),
  // its keys leaving every tag first. False when it is not the last.
  bool take_back(uint32_t n);
  // After a close that failed: the buffered changes are given up.
  void drop();

 private:
  Table& table() const;
  void write_current();
  // Takes back a record whose append failed at its first flush (the count
  // as it was); when others appended after it, it stays, deleted.
  void take_back_unfilled(uint32_t n);
  bool put_record_back(uint32_t n);
  void index_appended();
  void index_shared_append(uint32_t n);
  void index_owed_elsewhere();
  void write_back_hold();

  WorkArea& a_;
  std::map<int, std::string> pending_memos_;
  bool dirty_ = false;
  // The record appended last whose keys wait for its flush (0: none).
  uint32_t keys_owed_ = 0;
  // The record appended last whose contents have not reached the table
  // yet (0: none): should its first flush fail, it is taken back.
  uint32_t unfilled_ = 0;
};

}  // namespace dbf
