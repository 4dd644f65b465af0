// PageCache: the decoded pages of one bag kept between operations, never
// more than a fixed number of them whatever the size of the file. A
// set-associative table looked up by page offset: a lookup compares a few
// offsets in one set, with no hashing and no allocation; a full set gives
// up its least recently used page. Offset 0 (the bag header) is never a
// node, so it marks a free slot. The table starts small and doubles as
// sets fill, up to the ceiling: a bag opened for a few reads does not
// clear a table sized for the largest file.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbf/cdx_format.h"

namespace dbf::cdx {

class PageCache {
 public:
  explicit PageCache(size_t ceiling) { set_ceiling(ceiling); }

  struct Slot {
    uint32_t offset = 0;
    uint32_t used = 0;
    std::shared_ptr<Node> node;
  };

  // Empties the cache and sizes it for at most `ceiling` pages (at least
  // one set; the ceiling is rounded down to whole sets).
  void set_ceiling(size_t ceiling) {
    ++departures_;
    ceiling_ = std::bit_floor(std::max<size_t>(1, ceiling / kWays)) * kWays;
    const size_t slots = std::min(ceiling_, kFirstSlots);
    slots_.assign(slots, Slot{});
    mask_ = slots / kWays - 1;
    size_ = 0;
  }
  size_t ceiling() const { return ceiling_; }
  size_t size() const { return size_; }
  // Counts every time a node left the cache (given up, replaced, erased or
  // cleared): while it stays the same, a node seen in a slot is still
  // there, and alive.
  uint64_t departures() const { return departures_; }
  // The slot holding the page at `offset`, or nullptr; its use is not
  // refreshed (see used_now).
  Slot* slot_of(uint32_t offset) {
    Slot* set = set_of(offset);
    for (size_t w = 0; w < kWays; ++w)
      if (set[w].offset == offset) return &set[w];
    return nullptr;
  }
  // Refreshes the use of a slot reached without find().
  void used_now(Slot& s) { s.used = ++tick_; }

  // The cached node of the page at `offset`, or nullptr.
  const std::shared_ptr<Node>* find(uint32_t offset) {
    Slot* set = set_of(offset);
    for (size_t w = 0; w < kWays; ++w) {
      if (set[w].offset == offset) {
        set[w].used = ++tick_;
        return &set[w].node;
      }
    }
    return nullptr;
  }

  // Caches `n` for `offset`; returns the node it displaced, if any.
  std::shared_ptr<Node> put(uint32_t offset, std::shared_ptr<Node> n) {
    Slot* set = set_of(offset);
    if (slots_.size() < ceiling_ && std::none_of(set, set + kWays, [](const Slot& s) { return s.offset == 0; }) &&
        !slot_of(offset)) {
      grow();
      set = set_of(offset);
    }
    Slot* victim = &set[0];
    for (size_t w = 0; w < kWays; ++w) {
      if (set[w].offset == offset) {
        victim = &set[w];
        break;
      }
      if (set[w].offset == 0) {
        if (victim->offset != 0) victim = &set[w];
      } else if (victim->offset != 0 && set[w].used < victim->used) {
        victim = &set[w];
      }
    }
    std::shared_ptr<Node> out;
    if (victim->offset == 0) ++size_;
    else if (victim->offset != offset) out = std::move(victim->node);
    if (victim->offset != 0 && victim->node != n) ++departures_;
    victim->offset = offset;
    victim->used = ++tick_;
    victim->node = std::move(n);
    return out;
  }

  void erase(uint32_t offset) {
    Slot* set = set_of(offset);
    for (size_t w = 0; w < kWays; ++w) {
      if (set[w].offset == offset) {
        set[w] = Slot{};
        --size_;
        ++departures_;
        return;
      }
    }
  }

  void clear() {
    ++departures_;
    if (size_ == 0) return;
    for (Slot& s : slots_) s = Slot{};
    size_ = 0;
  }

 private:
  static constexpr size_t kWays = 4;
  static constexpr size_t kFirstSlots = 1024;
  Slot* set_of(uint32_t offset) { return &slots_[((offset / kPageSize) & mask_) * kWays]; }

  // Twice the sets: the pages of each set go to it or to its new twin.
  // Every slot moves, so a node seen in one may have moved (departures_).
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() / kWays - 1;
    ++departures_;
    for (Slot& s : old) {
      if (s.offset == 0) continue;
      Slot* set = set_of(s.offset);
      size_t w = 0;
      while (set[w].offset != 0) ++w;
      set[w] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  size_t ceiling_ = 0;
  size_t mask_ = 0;
  size_t size_ = 0;
  uint32_t tick_ = 0;
  uint64_t departures_ = 0;
};

}  // namespace dbf::cdx
