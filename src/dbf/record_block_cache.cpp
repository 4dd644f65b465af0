#include "dbf/record_block_cache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace dbf {

uint32_t RecordBlockCache::records_per_block() const {
  return static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / header_.record_length));
}

char* RecordBlockCache::record(uint32_t recno, uint32_t on_disk) {
  if (recno == 0 || recno > on_disk) return nullptr;
  const size_t len = header_.record_length;
  const uint32_t per = records_per_block();
  const uint32_t first = block_first(recno);
  auto at = at_.find(first);
  const bool fresh = at == at_.end();
  if (!fresh) {
    blocks_.splice(blocks_.begin(), blocks_, at->second);
  } else if (blocks_.size() < kMaxBlocks) {
    blocks_.emplace_front();
  } else {
    // The least recently used block gives way, its changed records
    // written first.
    write_block(blocks_.back());
    at_.erase(blocks_.back().first);
    blocks_.splice(blocks_.begin(), blocks_, std::prev(blocks_.end()));
  }
  Block& b = blocks_.front();
  if (fresh) {
    // Empty until read: a read that fails leaves nothing behind.
    b.first = first;
    b.n = 0;
    b.lo = b.hi = 0;
    b.bytes.clear();
    at_[first] = blocks_.begin();
  }
  if (recno >= b.first + b.n) {
    // Read now, or the rest because the file has grown into it since (the
    // records it has may be changed ones the file does not hold yet).
    const uint32_t want = std::min(per, on_disk - first + 1);
    std::string more = file_.read_at(record_offset(first + b.n), static_cast<size_t>(want - b.n) * len);
    const uint32_t got = static_cast<uint32_t>(more.size() / len);
    b.bytes.append(more, 0, static_cast<size_t>(got) * len);
    b.n += got;
  }
  if (recno >= b.first + b.n) return nullptr;
  return b.bytes.data() + static_cast<size_t>(recno - b.first) * len;
}

bool RecordBlockCache::holds(uint32_t recno) const {
  auto at = at_.find(block_first(recno));
  return at != at_.end() && recno < at->second->first + at->second->n;
}

bool RecordBlockCache::hold_change(uint32_t recno, uint32_t on_disk, const char* image) {
  char* kept = record(recno, on_disk);
  if (kept == nullptr) return false;
  // record() made its block the first.
  std::memcpy(kept, image, header_.record_length);
  Block& b = blocks_.front();
  const uint32_t at = recno - b.first;
  if (!b.changed()) {
    b.lo = at;
    b.hi = at + 1;
    ++changed_blocks_;
  } else {
    b.lo = std::min(b.lo, at);
    b.hi = std::max(b.hi, at + 1);
  }
  return true;
}

void RecordBlockCache::write_block(Block& b) {
  if (!b.changed()) return;
  const size_t len = header_.record_length;
  file_.write_at(record_offset(b.first + b.lo), b.bytes.data() + static_cast<size_t>(b.lo) * len,
                 static_cast<size_t>(b.hi - b.lo) * len);
  b.lo = b.hi = 0;
  --changed_blocks_;
}

void RecordBlockCache::write_changed() {
  if (changed_blocks_ == 0) return;
  std::vector<Block*> blocks;
  for (Block& b : blocks_)
    if (b.changed()) blocks.push_back(&b);
  std::sort(blocks.begin(), blocks.end(), [](const Block* x, const Block* y) { return x->first < y->first; });
  const size_t len = header_.record_length;
  std::string run;
  for (size_t i = 0; i < blocks.size();) {
    // A run goes on into the next block when its changes reach this
    // block's last record and the next block's begin at its first.
    size_t j = i;
    while (j + 1 < blocks.size() && blocks[j]->hi == blocks[j]->n && blocks[j + 1]->lo == 0 &&
           blocks[j + 1]->first == blocks[j]->first + blocks[j]->n)
      ++j;
    if (i == j) {
      write_block(*blocks[i]);
    } else {
      run.clear();
      size_t bytes = 0;
      for (size_t k = i; k <= j; ++k) bytes += static_cast<size_t>(blocks[k]->hi - blocks[k]->lo) * len;
      run.reserve(bytes);
      for (size_t k = i; k <= j; ++k)
        run.append(blocks[k]->bytes, static_cast<size_t>(blocks[k]->lo) * len,
                   static_cast<size_t>(blocks[k]->hi - blocks[k]->lo) * len);
      file_.write_at(record_offset(blocks[i]->first + blocks[i]->lo), run);
      for (size_t k = i; k <= j; ++k) {
        blocks[k]->lo = blocks[k]->hi = 0;
        --changed_blocks_;
      }
    }
    i = j + 1;
  }
}

void RecordBlockCache::overlay_changed(uint32_t first, std::string& images) const {
  if (changed_blocks_ == 0) return;
  const size_t len = header_.record_length;
  const uint64_t end = first + images.size() / len;
  for (const Block& b : blocks_) {
    if (!b.changed()) continue;
    const uint64_t from = std::max<uint64_t>(first, b.first + b.lo);
    const uint64_t to = std::min<uint64_t>(end, b.first + b.hi);
    if (from < to)
      images.replace(static_cast<size_t>(from - first) * len, static_cast<size_t>(to - from) * len, b.bytes,
                     static_cast<size_t>(from - b.first) * len, static_cast<size_t>(to - from) * len);
  }
}

void RecordBlockCache::keep_written(uint32_t recno, const char* image) {
  if (blocks_.empty()) return;
  auto at = at_.find(block_first(recno));
  if (at == at_.end()) return;
  Block& b = *at->second;
  const size_t len = header_.record_length;
  if (recno < b.first + b.n) std::memcpy(b.bytes.data() + static_cast<size_t>(recno - b.first) * len, image, len);
}

void RecordBlockCache::forget_from(uint32_t recno) {
  for (Block& b : blocks_)
    if (recno < b.first + b.n) {
      const bool was_changed = b.changed();
      b.n = recno > b.first ? recno - b.first : 0;
      b.bytes.resize(static_cast<size_t>(b.n) * header_.record_length);
      b.hi = std::min(b.hi, b.n);
      if (b.lo >= b.hi) b.lo = b.hi = 0;
      if (was_changed && !b.changed()) --changed_blocks_;
    }
}

void RecordBlockCache::clear() {
  blocks_.clear();
  at_.clear();
  changed_blocks_ = 0;
}

size_t RecordBlockCache::bytes() const {
  size_t n = 0;
  for (const Block& b : blocks_) n += b.bytes.size();
  return n;
}

}  // namespace dbf
