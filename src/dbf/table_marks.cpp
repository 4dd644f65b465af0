// Table: the keys mark and the appended mark in the header, the header
// lock that guards them, and the repair of what a dead writer left marked.
#include "dbf/table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#include "dbf/fault_injection.h"
#include "dbf/header_lock.h"
#include "dbf/little_endian.h"
#include "dbf/lock_scheme.h"
#include "dbf/os_reason.h"
#include "xbase/file_lock.h"

namespace dbf {

// The header lock for KeysMark and HeaderHold, which nest: the outermost
// takes it (and forgets which marked record it saw owned under it).
void Table::enter_header() {
  if (header_depth_ == 0) {
    if (!xb::wait_lock_range(file_.fd(), kHeaderLockOffset, 1, true))
      throw DbfError("No se puede bloquear la cabecera de " + path_);
    owned_seen_ = 0;
  }
  ++header_depth_;
}

Table::KeysMark::KeysMark(Table& t, const KeyRepair& repair, Appended appended_by) : t_(t) {
  if (!t_.shared_) {
    // Nobody else writes the file: its mark is read once, and what it
    // names is repaired then (a writer that died before this open, or a
    // keyed write of this one that failed).
    if (!t_.mark_known_) {
      MarkRange m = t_.read_mark();
      if (m.first != 0 && m.last == 0) m.last = m.first;
      t_.mark_ = m;
      t_.mark_known_ = true;
      t_.repair_marked(m, repair);
      if (const uint32_t appended = t_.read_appended_mark(); appended != 0 && repair)
        t_.settle_appended(appended, repair);
    }
    return;
  }
  // Under a hold nobody else writes: what was marked was repaired when the
  // hold began, and the hold's own mark waits for its write-back.
  if (t_.holding_) return;
  t_.enter_header();
  locked_ = true;
  try {
    // The count bounds the repairs and the appended mark here; its size
    // check waits for the next append or refresh, which writes or reads
    // past what this open has seen. A record a damaged count names beyond
    // the data reads as missing meanwhile, and a repair skips it.
    std::string h = t_.read_count_and_marks();
    t_.take_count(le32_at(h), false);
    MarkRange m{le32_at(h, 12), le32_at(h, 16)};
    if (m.first != 0) {
      t_.repair_marked(m, repair);
      t_.write_keys_mark({});
    }
    if (const uint32_t appended = le32_at(h, 20); appended != 0 && repair && appended_by == Appended::Settle)
      t_.settle_appended(appended, repair);
  } catch (...) {
    if (--t_.header_depth_ == 0) xb::unlock_range(t_.file_.fd(), kHeaderLockOffset, 1);
    throw;
  }
}

Table::KeysMark::~KeysMark() {
  if (locked_ && --t_.header_depth_ == 0) xb::unlock_range(t_.file_.fd(), kHeaderLockOffset, 1);
}

Table::HeaderHold::HeaderHold(Table& t) : t_(t) {
  if (!t_.shared_ || t_.read_only_ || t_.holding_) return;
  t_.enter_header();
  locked_ = true;
  t_.blank_follows_ = true;
  t_.blank_written_ = 0;
}

Table::HeaderHold::~HeaderHold() {
  if (!locked_) return;
  t_.blank_follows_ = false;
  t_.blank_written_ = 0;
  if (--t_.header_depth_ != 0) return;
  if (!records_too_) {
    xb::unlock_range(t_.file_.fd(), kHeaderLockOffset, 1);
    return;
  }
  // The header's byte lies just before record 1's: one range gives back
  // the header and the records given back, when the one kept (an
  // append's, the last record) lies above them all.
  const int fd = t_.file_.fd();
  const uint32_t high = released_high_;
  if (t_.locks_.empty() || *t_.locks_.begin() > high) {
    xb::unlock_range(fd, kHeaderLockOffset, int64_t{high} + 1);
    return;
  }
  xb::unlock_range(fd, kHeaderLockOffset, 1);
  uint32_t from = 1;
  for (uint32_t r : t_.locks_) {
    if (r > high) break;
    if (r > from) xb::unlock_range(fd, record_lock_offset(from), r - from);
    from = r + 1;
  }
  if (from <= high) xb::unlock_range(fd, record_lock_offset(from), int64_t{high} - from + 1);
}

void Table::HeaderHold::give_back_records() {
  if (!locked_ || t_.header_depth_ != 1 || t_.file_locked_) {
    t_.unlock_all();
    return;
  }
  t_.end_hold(false);
  released_high_ = t_.locks_.empty() ? 0 : *t_.locks_.rbegin();
  t_.locks_.clear();
  records_too_ = true;
}

void Table::repair_marked(MarkRange m, const KeyRepair& repair) {
  if (m.first == 0 || !repair) return;
  // A mark through the end also covers keys of records that never reached
  // the count: the repair drops those.
  // So does a mark reaching past the count: a record taken back
  // (drop_last) whose keys the bags had not yet written out when the count
  // went down.
  if (m.last == kMarkThroughEnd || std::max(m.first, m.last) > count_) {
    repair(m.first, kMarkThroughEnd);
    return;
  }
  uint32_t last = m.last == 0 ? m.first : std::min(m.last, count_);
  repair(m.first, std::max(last, m.first));
}

Table::MarkRange Table::read_mark() {
  std::string m = file_.read_at(kKeysMarkOffset, 8);
  if (m.size() < 8) return {};
  return {le32_at(m), le32_at(m, 4)};
}

bool Table::no_mark_mapped() {
  uint32_t first = 0;
  return mapped_u32(kKeysMarkOffset, first) && first == 0;
}

uint32_t Table::read_appended_mark() {
  uint32_t a = 0;
  if (mapped_u32(kAppendedMarkOffset, a)) return a;
  std::string m = file_.read_at(kAppendedMarkOffset, 4);
  return m.size() < 4 ? 0 : le32_at(m);
}

bool Table::owned_by_other(uint32_t recno) {
  if (header_depth_ > 0 && recno == owned_seen_) return true;
  const bool owned = xb::range_locked_by_other(file_.fd(), record_lock_offset(recno), 1);
  if (owned && header_depth_ > 0) owned_seen_ = recno;
  return owned;
}

std::pair<uint32_t, uint32_t> Table::unrepaired_records() {
  if (!read_only_) return {0, 0};
  if (unrepaired_) return *unrepaired_;
  uint32_t count = count_;
  if (shared_) mapped_u32(kRecordCountOffset, count);
  uint32_t lo = 0, hi = 0;
  if (!no_mark_mapped()) {
    const MarkRange m = read_mark();
    if (m.first != 0) {
      lo = m.first;
      hi = m.last == 0 ? m.first : m.last;
    }
  }
  const uint32_t a = read_appended_mark();
  if (a != 0 && a <= count) {
    lo = lo == 0 ? a : std::min(lo, a);
    hi = std::max(hi, count);
  }
  hi = std::min(hi, count);
  std::pair<uint32_t, uint32_t> out{0, 0};
  if (lo != 0 && lo <= hi) out = {lo, hi};
  if (!shared_) unrepaired_ = out;
  return out;
}

bool Table::appended_unowned() {
  if (!shared_ || read_only_) return false;
  const uint32_t a = read_appended_mark();
  if (a == 0) return false;
  // A mark past the count (an unlocked flush's) names no record yet.
  uint32_t count = 0;
  if (mapped_u32(kRecordCountOffset, count) && a > count) return false;
  return !owned_by_other(a);
}

uint32_t Table::settle_appended(uint32_t from, const KeyRepair& repair) {
  // An appended record nobody owns had its appender die or finish: adding
  // its keys is all it can need. One still owned (by another process or
  // by this open, whose flush keys it) is left to its appender, and so is
  // every record after it.
  const uint32_t end = on_disk_count();
  uint32_t a = from;
  for (; a <= end; ++a) {
    if (shared_ && (locks_.count(a) || owned_by_other(a))) break;
    repair(a, kAppendedRecord);
  }
  if (a > end) a = 0;
  // An exclusive open holds the keys it just added back until its bags
  // write their pages: its keys mark covers those records until then
  // (keys_written_back), before the appended mark lets them go.
  if (!shared_ && a != from) {
    const bool wider_below = widen_mark(from);
    const bool wider_above = widen_mark(a == 0 ? end : a - 1);
    if (wider_below || wider_above) write_keys_mark(mark_);
  }
  if (a != from) write_appended_mark(a);
  return a;
}

std::string Table::read_count_and_marks() {
  // From the mapped header (under the header lock it is the file's own),
  // else in one read.
  std::string h(head_ + kRecordCountOffset, head_ + sizeof head_);
  h.resize(24);
  bool mapped = true;
  for (uint64_t off : {kRecordCountOffset, kKeysMarkOffset, kKeysMarkOffset + 4, kAppendedMarkOffset}) {
    uint32_t v = 0;
    mapped = mapped && mapped_u32(off, v);
    put_le32(h.data() + (off - kRecordCountOffset), v);
  }
  if (!mapped) h = file_.read_at(kRecordCountOffset, 24);
  if (h.size() < 24) throw DbfError("Archivo DBF truncado: " + path_);
  return h;
}

Table::Settle Table::appended_to_settle(uint32_t own, const std::function<bool(uint32_t)>& noted) {
  Settle out;
  const uint32_t a = read_appended_mark();
  if (a == 0) return out;
  // Without the header lock the count is read as it stands: every record
  // it covers is written, and appends after it lie past it.
  const bool header_held = header_depth_ > 0;
  if (uint32_t now = 0; !header_held && mapped_u32(kRecordCountOffset, now) && now > count_) take_count(now, false);
  const uint32_t count = count_;
  // A bounded share of others' records per flush: the mark moves on at
  // each, so none waits long.
  constexpr size_t kMaxSettled = 64;
  for (uint32_t r = a; r <= count && out.passed.size() < kMaxSettled; ++r) {
    if (r == own) continue;
    if (!noted(r)) {
      // Owned or not, the unlocked scan ends here; who owns it is asked
      // once the bags are given back (appended_stuck_at).
      if (!header_held) {
        out.stopped_at = r;
        break;
      }
      if (owned_by_other(r)) break;
      out.to_key.push_back(r);
    }
    out.passed.push_back(r);
  }
  return out;
}

void Table::appended_keyed(uint32_t own, const std::vector<uint32_t>& settled) {
  const uint32_t a = read_appended_mark();
  if (a == 0) return;
  const uint32_t count = count_;
  uint32_t to = a;
  while (to <= count && (to == own || std::binary_search(settled.begin(), settled.end(), to))) ++to;
  if (to > count && header_depth_ > 0) to = 0;
  if (to != a) write_appended_mark(to);
}

void Table::settle_spent_appended_mark() {
  // Two loads from the mapped header say whether there is anything to do.
  uint32_t a = 0, count = 0;
  if (!flushes_unlocked() || !mapped_u32(kAppendedMarkOffset, a) || !mapped_u32(kRecordCountOffset, count) ||
      a <= count)
    return;
  HeaderLock lock(file_, true, HeaderLock::Take::Try);
  if (!lock.held()) return;
  const std::string h = read_count_and_marks();
  if (le32_at(h, 20) > le32_at(h)) write_appended_mark(0);
}

bool Table::appended_stuck_at(uint32_t r) {
  // The mark read before and after the question: an appender that
  // finishes moves the mark past its record before it gives its lock back.
  return read_appended_mark() == r && !owned_by_other(r) && read_appended_mark() == r;
}

void Table::write_appended_mark(uint32_t first) { write_header_u32(kAppendedMarkOffset, first); }

uint32_t Table::keys_mark() {
  if (no_mark_mapped()) return 0;
  return read_mark().first;
}

void Table::keys_written_back() {
  if (shared_ || !mark_known_ || mark_.first == 0) return;
  write_keys_mark({});
  mark_ = {};
}

void Table::KeysMark::mark(uint32_t recno) {
  if (!t_.shared_) {
    bool wider = t_.widen_mark(recno);
    // A held record write widens the mark over its whole kept block, so
    // that a run of writes there rewrites the mark once.
    if (wider && t_.holds_writes() && recno <= t_.on_disk_count()) {
      const uint32_t per = t_.kept_.records_per_block();
      const uint32_t first = t_.kept_.block_first(recno);
      t_.widen_mark(first);
      t_.widen_mark(std::min(first + per - 1, t_.on_disk_count()));
    }
    if (wider) t_.write_keys_mark(t_.mark_);
    return;
  }
  // A hold's mark reaches the file with its count (write_tail()).
  if (t_.holding_) {
    t_.widen_mark(recno);
    return;
  }
  // Marks come and go only under the header lock: another writer's repair
  // must never find a record marked while its writer is still at it.
  assert(locked_ && "a shared open marks a record only under the header lock");
  t_.write_keys_mark({recno, 0});
}

void Table::KeysMark::done() {
  // An exclusive open's mark stays until its bags have written their pages.
  if (!t_.shared_ || t_.holding_) return;
  assert(locked_ && "a shared open unmarks a record only under the header lock");
  t_.write_keys_mark({});
}

bool Table::widen_mark(uint32_t recno) {
  // A record past the count is an append: the mark then covers every record
  // from its first on, so that further appends need no rewrite of it.
  uint32_t last = recno > count_ ? kMarkThroughEnd : recno;
  if (mark_.first == 0) {
    mark_ = {recno, last};
    return true;
  }
  bool wider = false;
  if (recno < mark_.first) {
    mark_.first = recno;
    wider = true;
  }
  if (mark_.last != kMarkThroughEnd && recno > mark_.last) {
    mark_.last = last;
    wider = true;
  }
  return wider;
}

void Table::write_keys_mark(MarkRange m) {
  if (uint32_t now = 0; shared_ && !read_only_ && mapped_u32(kKeysMarkOffset, now)) {
    // One word at a time (a shared open's mark only comes and goes: none,
    // one record or a hold's range, then none again). `first` says whether
    // there is a mark, so it goes in after `last` and out before it: a
    // kill between the two leaves no mark, or the whole one.
    if (m.first != 0) {
      write_header_u32(kKeysMarkOffset + 4, m.last);
      write_header_u32(kKeysMarkOffset, m.first);
    } else {
      write_header_u32(kKeysMarkOffset, 0);
      write_header_u32(kKeysMarkOffset + 4, m.last);
    }
    return;
  }
  put_le32(head_ + kKeysMarkOffset, m.first);
  put_le32(head_ + kKeysMarkOffset + 4, m.last);
  file_.write_at(kKeysMarkOffset, head_ + kKeysMarkOffset, 8);
}

}  // namespace dbf
