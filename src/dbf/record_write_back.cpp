#include "dbf/record_write_back.h"

#include <optional>
#include <utility>

#include "dbf/fault_injection.h"
#include "dbf/work_area.h"
#include "xbase/error.h"

namespace dbf {

Table& RecordWriteBack::table() const { return *a_.table_; }

void RecordWriteBack::change_memo(int field, std::string text) {
  pending_memos_[field] = std::move(text);
  dirty_ = true;
}

void RecordWriteBack::drop() {
  a_.image_ = a_.orig_;
  pending_memos_.clear();
  keys_owed_ = 0;
}

void RecordWriteBack::flush() {
  if (keys_owed_ != 0 && (keys_owed_ != a_.recno_ || a_.eof_)) index_owed_elsewhere();
  if (unfilled_ != a_.recno_ || a_.eof_) unfilled_ = 0;
  if ((!dirty_ && keys_owed_ == 0) || a_.eof_) {
    dirty_ = false;
    pending_memos_.clear();
    return;
  }
  if (unfilled_ == 0) {
    write_current();
    return;
  }
  // The writes clear unfilled_ once the record and its keys are in: what
  // fails after that (a mark) leaves the record, which is whole.
  try {
    write_current();
    unfilled_ = 0;
  } catch (...) {
    const uint32_t n = std::exchange(unfilled_, 0);
    if (n != 0) take_back_unfilled(n);
    throw;
  }
}

void RecordWriteBack::take_back_unfilled(uint32_t n) {
  keys_owed_ = 0;
  pending_memos_.clear();
  dirty_ = false;
  try {
    if (take_back(n)) return;
  } catch (const DbfError&) {
  } catch (const xb::XbError&) {
  }
  if (table().record_count() < n) {
    // Gone from the count, though what followed (its bytes cut off, the
    // bags written) failed.
    a_.load_phantom();
    return;
  }
  // Others appended after it (or the disk refuses even this): it stays
  // counted, deleted, and owes the keys of the record as the file holds it.
  std::string filed;
  if (!table().read_record(n, filed)) return;
  a_.orig_ = filed;
  a_.image_ = table().blank_record();
  a_.image_[0] = '*';
  keys_owed_ = n;
  try {
    write_current();
  } catch (const DbfError&) {
  } catch (const xb::XbError&) {
  }
}

void RecordWriteBack::write_current() {
  dirty_ = false;
  // A hold keeps only appended records back: a record other processes can
  // already read changes with its keys as usual, after the hold is written.
  // Should that fail, the change is dropped as a failed write's is.
  if (table().holding() && !table().held(a_.recno_)) {
    try {
      write_back();
    } catch (...) {
      a_.image_ = a_.orig_;
      pending_memos_.clear();
      throw;
    }
  }
  for (auto& [field, text] : pending_memos_) {
    const FieldDesc& f = a_.fields()[static_cast<size_t>(field)];
    if (!table().memo()) continue;
    uint32_t old = memo_block_of(f, a_.image_.data());
    set_memo_block(f, a_.image_.data(), table().memo()->write(text, old));
  }
  pending_memos_.clear();
  if (keys_owed_ != 0) {
    index_appended();
    return;
  }
  if (a_.orders_.empty() || a_.image_ == a_.orig_) {
    table().write_record(a_.recno_, a_.image_);
    a_.orig_ = a_.image_;
    unfilled_ = 0;
    return;
  }
  {
    // The record and its keys change as one keyed write (table.h): a
    // writer that dies in between leaves the record marked for the next.
    WorkArea::KeyedWrite failing(a_);
    Table::KeysMark keyed(table(), [&](uint32_t first, uint32_t last) { a_.repair_keys(first, last); });
    // A failed write (a full disk) puts the record back as it was on disk
    // and drops the change, so record and keys agree; if even that fails
    // the mark stays and the next writer sets the keys right.
    struct Undo {
      RecordWriteBack& w;
      Table::KeysMark& keyed;
      bool armed = true;
      ~Undo() {
        if (!armed) return;
        WorkArea& a = w.a_;
        if (!w.put_record_back(a.recno_)) return;
        try {
          // With several bags, one may have taken the new keys before
          // another failed.
          if (a.bags_.size() > 1) a.repair_keys(a.recno_, a.recno_);
          keyed.done();
        } catch (const DbfError&) {
        }
      }
    } undo{*this, keyed};
    keyed.mark(a_.recno_);
    table().write_record(a_.recno_, a_.image_);
    if (FaultInjection* faults = fault_injection()) faults->record_before_keys();
    // Every tag of a bag changes under one write hold, reaching the disk
    // together.
    WorkArea::BagHolds holds = a_.hold_bags();
    // Keys of the record as it was and as it is now. When the deleted mark
    // is all that changed (DELETE, RECALL), a tag whose key and FOR cannot
    // read it keeps its entry, and a key that cannot read it is computed
    // once, for the tag whose FOR can.
    const bool mark_only = a_.image_.compare(1, std::string::npos, a_.orig_, 1, std::string::npos) == 0;
    auto untouched = [&](const WorkArea::Order& o) { return mark_only && !o.key_reads_deleted && !o.cond_reads_deleted; };
    std::string now = a_.image_;
    std::vector<std::pair<std::string, bool>> before(a_.orders_.size());
    a_.image_ = a_.orig_;
    for (size_t i = 0; i < a_.orders_.size(); ++i)
      if (!untouched(a_.orders_[i])) before[i] = {a_.key_of(a_.orders_[i]), a_.for_of(a_.orders_[i])};
    a_.image_ = now;
    for (size_t i = 0; i < a_.orders_.size(); ++i) {
      WorkArea::Order& o = a_.orders_[i];
      if (untouched(o)) continue;
      std::string k = mark_only && !o.key_reads_deleted ? before[i].first : a_.key_of(o);
      bool in = a_.for_of(o);
      if (k == before[i].first && in == before[i].second) continue;
      if (before[i].second) a_.remove_key(o, Entry{before[i].first, a_.recno_});
      if (in) a_.insert_key(o, Entry{k, a_.recno_});
    }
    WorkArea::commit_holds(holds);
    undo.armed = false;
    // The record and its keys agree now, whether or not the mark's
    // clearing below reaches the disk.
    a_.orig_ = a_.image_;
    a_.placed_.reset();  // the record may sit elsewhere in the order now
    keyed.done();
  }
}

// Undoes a failed write of record n: the record goes back as it was on
// disk (a_.orig_). When even that fails (the disk still full) the file may
// hold the new contents, the old, or part of either: the area takes the
// record as the file holds it, so the keys it still owes, or takes out at
// its next write, are those of the record there (the keys mark, when
// there is one, sets the tags to the same). False in that case.
bool RecordWriteBack::put_record_back(uint32_t n) {
  try {
    table().write_record(n, a_.orig_);
    a_.image_ = a_.orig_;
    return true;
  } catch (const DbfError&) {
  }
  std::string filed;
  bool read = false;
  try {
    read = table().read_record(n, filed);
  } catch (const DbfError&) {
  }
  if (read) a_.orig_ = filed;
  a_.image_ = a_.orig_;
  return false;
}

// An exclusive open's appended record gets its keys here, from the
// contents the program gave it: the record goes to the held-back tail, its
// keys to every tag whose FOR admits it. The append's mark covers the
// record until the bags write their pages back; a failure forgets the keys
// state (KeyedWrite), so the next keyed write repairs it from that mark.
void RecordWriteBack::index_appended() {
  const uint32_t n = keys_owed_;
  keys_owed_ = 0;
  if (table().shared() && !table().holding()) {
    index_shared_append(n);
    return;
  }
  WorkArea::KeyedWrite failing(a_);
  Table::KeysMark keyed(table(), [&](uint32_t first, uint32_t last) { a_.repair_keys(first, last); });
  keyed.mark(n);
  try {
    if (a_.image_ != a_.orig_) table().write_record(n, a_.image_);
    if (FaultInjection* faults = fault_injection()) faults->record_before_keys();
    WorkArea::BagHolds holds = a_.hold_bags();
    for (auto& o : a_.orders_)
      if (a_.for_of(o)) a_.insert_key(o, Entry{a_.key_of(o), n});
    WorkArea::commit_holds(holds);
    unfilled_ = 0;
  } catch (...) {
    // A failed write (a full disk) drops the change, as any record write
    // does: the record goes back to what it was, and the mark sets its
    // keys right at the next keyed write.
    try {
      table().write_record(n, a_.orig_);
    } catch (const DbfError&) {
    }
    a_.image_ = a_.orig_;
    throw;
  }
  a_.placed_.reset();
  a_.orig_ = a_.image_;
}

// A shared append's record gets its keys here: its contents first (the
// appended mark covers it), then, all bags under one hold, its keys, noted
// in each bag; then the mark moves past it and past the records the bags
// vouch for. The record is this open's (its lock) and the mark covers it,
// so no header lock is needed, and appends of other processes go on
// meanwhile. Inside a header hold (the next append follows at once), the
// flush is a keyed write under the header lock (KeysMark) like every
// other, which also keys the mark's records nobody owns any more (their
// appender died, or finished while an older one still owed, unless it
// noted in every bag that they are in); without it such a record, once
// the bags are given back, is left to a KeysMark of its own.
// A failed write (a full disk) drops the change, as any record write
// does, and the record still owes its keys: the next flush, at the latest
// the close, adds those of the record as it stands.
void RecordWriteBack::index_shared_append(uint32_t n) {
  const Table::KeyRepair repair = [&](uint32_t first, uint32_t last) { a_.repair_keys(first, last); };
  std::optional<Table::KeysMark> keyed;
  if (!table().flushes_unlocked()) keyed.emplace(table(), repair, Table::KeysMark::Appended::LeftToCaller);
  Table::Settle settle;
  try {
    if (a_.image_ != a_.orig_) table().write_record(n, a_.image_);
    if (FaultInjection* faults = fault_injection()) faults->record_before_keys();
    WorkArea::BagHolds holds = a_.hold_bags();
    settle = table().appended_to_settle(n, [&](uint32_t r) { return a_.keys_noted(r); });
    std::string image;
    for (uint32_t r : settle.to_key)
      if (table().read_record(r, image)) a_.index_record(r, image);
    for (auto& o : a_.orders_)
      if (a_.for_of(o)) a_.insert_key(o, Entry{a_.key_of(o), n});
    const uint32_t mark = table().appended_mark();
    for (auto& b : a_.bags_) b->note_keyed(n, mark);
    WorkArea::commit_holds(holds);
    unfilled_ = 0;
  } catch (...) {
    put_record_back(n);
    keys_owed_ = n;
    throw;
  }
  a_.placed_.reset();
  a_.orig_ = a_.image_;
  table().appended_keyed(n, settle.passed);
  if (settle.stopped_at == 0 || !table().appended_stuck_at(settle.stopped_at)) return;
  // A KeysMark keys the mark's records nobody owns, up to the next owned
  // one (this one, still locked, stops it); under its lock the mark then
  // moves past this one too.
  Table::KeysMark settled(table(), repair);
  table().appended_keyed(n, settle.passed);
}

// The owed record is no longer the current one (nothing moves without a
// flush, so this is a safety net): its keys come from the table's copy.
void RecordWriteBack::index_owed_elsewhere() {
  const uint32_t n = keys_owed_;
  keys_owed_ = 0;
  std::string image;
  if (!table().read_record(n, image)) return;
  WorkArea::KeyedWrite failing(a_);
  a_.index_record(n, image);
}

// A shared open that holds the file lock is the only writer of the table
// and its bags: its appends stay in memory until write_back() (Table::
// begin_hold()).
void RecordWriteBack::begin_hold() {
  if (!table().shared() || table().read_only() || !table().file_locked() || table().holding()) return;
  WorkArea::KeyedWrite failing(a_);
  if (a_.orders_.empty())
    table().begin_hold({});
  else
    table().begin_hold([&](uint32_t first, uint32_t last) { a_.repair_keys(first, last); });
  for (auto& b : a_.bags_) b->hold_back(true);
}

bool RecordWriteBack::take_back(uint32_t n) {
  if (table().shared()) write_back();
  bool ok = false;
  if (a_.orders_.empty()) {
    ok = table().drop_last(n);
  } else {
    auto unindex = [&](uint32_t r) {
      std::string image;
      if (!table().read_record(r, image)) return;
      a_.with_record(r, image, [&] {
        WorkArea::BagHolds holds = a_.hold_bags();
        for (auto& o : a_.orders_)
          if (a_.for_of(o)) a_.remove_key(o, Entry{a_.key_of(o), r});
        // Its number goes to the next append, which no note may vouch for.
        for (auto& b : a_.bags_) b->forget_keyed_notes();
        WorkArea::commit_holds(holds);
      });
    };
    ok = table().drop_last(n, unindex, [&](uint32_t first, uint32_t last) { a_.repair_keys(first, last); });
  }
  // The record is past the count now: its keys must leave the bags before
  // a crash could leave them pointing past it (an exclusive open holds them).
  if (ok) write_back();
  if (ok && a_.recno_ >= n) a_.load_phantom();
  return ok;
}

// Exclusive opens: the bags write the pages they held back, then the
// table's mark over the records changed meanwhile goes (table.h).
void RecordWriteBack::write_back() {
  if (table().read_only()) return;
  if (table().shared()) {
    write_back_hold();
    return;
  }
  WorkArea::KeyedWrite failing(a_);
  const uint32_t appended = table().first_held();
  try {
    table().write_tail();
  } catch (...) {
    // The appended records the write held are gone (Table::write_tail):
    // an area standing on one of them stands past the end now.
    if (!a_.eof_ && a_.recno_ > table().record_count()) {
      dirty_ = false;
      pending_memos_.clear();
      keys_owed_ = unfilled_ = 0;
      a_.load_phantom();
    }
    throw;
  }
  try {
    for (auto& b : a_.bags_) b->write_back();
    table().keys_written_back();
  } catch (...) {
    // Counted, but their keys failed with the write: the appends it was
    // writing failed, so they go back out of the count, the last first
    // (the keys are the mark's to repair).
    for (uint32_t r = table().record_count(); appended != 0 && r >= appended; --r) {
      try {
        if (!take_back(r)) break;
      } catch (...) {
        break;
      }
    }
    throw;
  }
}

// A shared open's hold: the records, then the count with the mark over
// them, then the bags' pages (journaled), then the mark goes, all under the
// header lock. A bag that had to drop pages it held (a failed write) has
// the held records' keys repaired before the mark goes. A write that fails
// (a full disk) drops the held records, as a failed append drops its
// record; a writer killed half way leaves the mark for the next writer or
// ordered read.
void RecordWriteBack::write_back_hold() {
  if (!table().holding()) return;
  const uint32_t first = table().held_mark();
  try {
    table().write_tail();
    bool lost = false;
    for (auto& b : a_.bags_) {
      lost = lost || b->held_lost();
      b->write_back();
      lost = lost || b->held_lost();
    }
    for (auto& b : a_.bags_) b->hold_back(false);
    if (lost && first != 0) a_.repair_keys(first, kMarkThroughEnd);
  } catch (...) {
    for (auto& b : a_.bags_) b->hold_back(false);
    try {
      table().end_hold(false, a_.bags_.size() > 1);
    } catch (...) {
      // The mark stays over the counted records: the next writer repairs.
    }
    throw;
  }
  table().end_hold(true);
}

}  // namespace dbf
