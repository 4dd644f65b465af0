#include "dbf/cdx_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>

#include "dbf/cdx_journal.h"
#include "dbf/disk_sync.h"
#include "dbf/fault_injection.h"
#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/table_pack.h"
#include "dbf/os_reason.h"
#include "dbf/work_files.h"
#include "xbase/file_lock.h"

namespace dbf::cdx {

namespace {

// One turn of a wait on memory another process changes: tells the
// processor so (and its sibling thread runs meanwhile).
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

constexpr size_t kMaxHeldPages = 4096;  // changed pages a kept lock holds back
constexpr size_t kMaxKeptImages = 65536;  // written page images a kept lock remembers

// The change log, in bytes 24-483 of the bag header page (reserved in the
// published layout; another engine was seen to write bytes 16-23 of its
// own, which we leave as they are; zero beyond): a mark, the next
// slot, the file's size after the last logged commit, then kLogSlots
// slots of (even counter a commit ended with, page it overwrote), filled
// round. A commit that overwrote more than kLogMaxPages pages logs
// kLogAll; one that overwrote none, page 0. A process that removes the
// journal moves the counter on with kLogJournalGone, so that the others
// open it again; a commit that wrote the journal anew (rather than through
// the mapping, in the room the file had) logs kLogJournalWritten besides
// its pages, so that the others look at its size again: a journal whose
// size nobody logged is as the last look found it, or longer (a write
// refused part way), and a commit stored in its first bytes still reads
// back whole. Other programs do not share our lock and leave no
// entries: a counter they move is missing from the log, and readers read
// the bag afresh.
constexpr uint32_t kLogOffset = 24;
constexpr uint32_t kLogMark = 0x4C43515Au;  // "ZQCL"
constexpr uint32_t kLogSlots = 56;
constexpr size_t kLogMaxPages = 16;
constexpr uint32_t kLogAll = 0xFFFFFFFFu;
constexpr uint32_t kLogJournalGone = 0xFFFFFFFEu;
constexpr uint32_t kLogJournalWritten = 0xFFFFFFFDu;
constexpr uint32_t kLogSizeOffset = kLogOffset + 8;
constexpr uint32_t log_slot_offset(uint32_t i) { return kLogOffset + 12 + 8 * i; }

// The keyed note, in bytes 484-491 of the bag header page (reserved too;
// zero is no note): a record number and 32 bits, bit i set when record
// number + i was appended by a shared open that put in its keys in the
// commit that set the bit. The table's appended mark waits at the first
// record whose appender still owns it; those after it that others keyed
// meanwhile need not be keyed again by whoever moves the mark on past
// them. Records are never renumbered or taken back but under a file lock
// or an exclusive open, whose commits (and a bag rebuilt whole) clear the
// note; a note a commit wrote goes with it when the commit is undone.
constexpr uint32_t kNoteOffset = log_slot_offset(kLogSlots);
constexpr uint32_t kNoteEnd = kNoteOffset + 8;
constexpr uint32_t kNoteSpan = 32;
static_assert(kNoteEnd <= 502, "the note ends before the header's order and expression fields");

void put32_at(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

[[noreturn]] void io_error(const std::string& what, const std::string& path) {
  int e = errno;
  throw DbfError(what + " " + path + ": " + os_reason(e), e);
}

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool is_empty_link(uint32_t v) { return v == 0 || v == kNoPage; }

}  // namespace

UniqueFd::~UniqueFd() { reset(); }

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

namespace {
int open_file(const std::string& path, bool read_only, bool create) {
  int flags = (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  if (create && !read_only) flags |= O_CREAT;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) io_error("No se puede abrir el índice", path);
  return fd;
}
}  // namespace

CdxFile::CdxFile(const std::string& path, bool read_only, bool create)
    : path_(path), read_only_(read_only), file_(open_file(path, read_only, create)), fd_(file_.get()) {
  if (!xb::try_lock_range(fd_, xb::kPresenceLockOffset, 1, false)) {
    throw DbfError("El índice " + path + " está en uso exclusivo por otra terminal", EACCES);
  }
  if (create && !read_only) {
    // The first creator writes an empty bag: a header and an empty directory.
    if (!xb::wait_lock_range(fd_, kBagLockOffset, 1, true)) io_error("No se puede bloquear el índice", path);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size == 0) {
      std::array<uint8_t, kHeaderSize> hdr{};
      Header h;
      h.root = kHeaderSize;
      h.key_length = kTagNameLength;
      h.options = kOptCompact | kOptCompound | kOptStructure;
      // A fresh bag starts its counter anywhere, so that a bag recreated in
      // place is unlikely to repeat the counter a reader last saw.
      h.counter = std::random_device{}() & ~1u;  // even: no commit in progress
      store_header(h, hdr.data());
      Node root;
      root.attr = kAttrRoot | kAttrLeaf;
      root.klen = kTagNameLength;
      Page page{};
      encode_node(root, page);
      if (::pwrite(fd_, hdr.data(), hdr.size(), 0) != static_cast<ssize_t>(hdr.size()) ||
          ::pwrite(fd_, page.data(), page.size(), kHeaderSize) != static_cast<ssize_t>(page.size())) {
        xb::unlock_range(fd_, kBagLockOffset, 1);
        io_error("No se puede crear el índice", path);
      }
    }
    xb::unlock_range(fd_, kBagLockOffset, 1);
  }
  // A rebuild killed before its rename left its work file: the bag is the
  // old one, whole, and the work file is of no use.
  if (!read_only) {
    const std::string wp = work_path(path);
    if (::access(wp.c_str(), F_OK) == 0 && !xb::file_in_use(wp)) ::unlink(wp.c_str());
    remove_abandoned_work_files(path);
  }
  FileLock lk(*this, false);
}

CdxFile::~CdxFile() {
  try {
    // Pages held for a file-locked table are written by its work area
    // after the records they point at; left over here, they would show
    // keys of records nobody counted: the table's mark covers them instead.
    if (!hold_back_) write_back();
  } catch (...) {
    // The table's mark still covers the changes: the next opener repairs.
  }
  // The journal is needed only while a commit runs or after one died. A
  // process that wrote this bag removes it when it can take the lock at
  // once and no commit is unfinished; others that hold it open notice the
  // removal at their next commit (write_journal).
  if (journal_.get() < 0 || depth_ != 0) return;
  if (!xb::try_lock_range(fd_, kBagLockOffset, 1, true)) return;
  Page head{};
  if (::pread(fd_, head.data(), kPageSize, 0) == static_cast<ssize_t>(kPageSize) && (get32(head.data() + 8) & 1) == 0) {
    // The counter moves on first, with the removal in the change log, so
    // that processes holding the journal open open it anew before their
    // next commit (write_journal). A kill before the write leaves the
    // journal; after it, the others look again.
    const uint32_t counter = get32(head.data() + 8) + 2;
    uint8_t* h = head.data();
    if (get32(h + kLogOffset) == kLogMark) {
      const uint32_t next = get32(h + kLogOffset + 4) % kLogSlots;
      put32_at(h + log_slot_offset(next), counter);
      put32_at(h + log_slot_offset(next) + 4, kLogJournalGone);
      put32_at(h + kLogOffset + 4, (next + 1) % kLogSlots);
    }
    put32_at(h + 8, counter);
    if (::pwrite(fd_, h, kPageSize, 0) == static_cast<ssize_t>(kPageSize)) ::unlink(journal_path(path_).c_str());
  }
  xb::unlock_range(fd_, kBagLockOffset, 1);
}

void CdxFile::require_writable() const {
  if (read_only_) throw DbfError("El índice " + path_ + " está abierto sólo para lectura", EACCES);
}

void CdxFile::keep_lock() {
  if (kept_ || depth_ != 0) return;
  if (!xb::wait_lock_range(fd_, kBagLockOffset, 1, !read_only_)) io_error("No se puede bloquear el índice", path_);
  try {
    refresh();
  } catch (...) {
    xb::unlock_range(fd_, kBagLockOffset, 1);
    throw;
  }
  kept_ = true;
}

void CdxFile::hold_back(bool on) {
  if (depth_ != 0 || on == hold_back_) return;
  if (on) {
    held_lost_ = false;
    if (!kept_) {
      // The file as it is now: nobody else writes it until the hold ends.
      if (!xb::wait_lock_range(fd_, kBagLockOffset, 1, false)) io_error("No se puede bloquear el índice", path_);
      try {
        refresh();
      } catch (...) {
        xb::unlock_range(fd_, kBagLockOffset, 1);
        throw;
      }
      xb::unlock_range(fd_, kBagLockOffset, 1);
    }
  } else if (!dirty_nodes_.empty() || !dirty_pages_.empty() || header_dirty_) {
    // Pages of a hold given up (its table's write failed) never reach the
    // file; the next operation reads it afresh.
    seen_size_ = -1;
    drop_cache();
  }
  hold_back_ = on;
}

void CdxFile::lock(bool write) {
  if (depth_ > 0) {
    if (write && !writing_) throw DbfError("Bloqueo de índice anidado inválido");
    ++depth_;
    return;
  }
  if (write) require_writable();
  // A kept lock whose write failed dropped what it had read, and may have
  // failed to put back a commit cut short (the disk still full): the file
  // is read again, and such a commit undone, before anything else.
  if (kept_ && seen_size_ < 0) refresh();
  if (kept_ || hold_back_) {
    depth_ = 1;
    writing_ = write;
    poisoned_ = false;
    return;
  }
  if (!xb::wait_lock_range(fd_, kBagLockOffset, 1, write)) io_error("No se puede bloquear el índice", path_);
  depth_ = 1;
  writing_ = write;
  poisoned_ = false;
  try {
    refresh();
  } catch (...) {
    depth_ = 0;
    xb::unlock_range(fd_, kBagLockOffset, 1);
    throw;
  }
}

void CdxFile::unlock() {
  if (--depth_ > 0) return;
  writing_ = false;
  parked_.clear();
  note_ = {};  // noted by the commit of this lock or by none
  if (!kept_ && !hold_back_) xb::unlock_range(fd_, kBagLockOffset, 1);
}

uint32_t CdxFile::current_counter() {
  // The header page mapped shared shows other processes' writes at once,
  // so the look costs no system call.
  if (!header_map_.mapped() && !map_tried_) {
    // A writer's commits store the header's links through it too.
    if (read_only_)
      header_map_.map_read(fd_, kHeaderSize);
    else
      header_map_.map(fd_, kHeaderSize);
    map_tried_ = true;
  }
  if (header_map_.mapped()) {
    if (uint32_t v = 0; header_map_.load_le32(8, v)) return v;
    // The file was cut short under the mapping (another program): from now
    // on this open looks with plain reads, which report it as damaged.
    header_map_.reset();
  }
  uint8_t c[4];
  if (::pread(fd_, c, sizeof c, 8) != static_cast<ssize_t>(sizeof c)) return ~seen_counter_;
  return get32(c);
}

CdxFile::View CdxFile::begin_view() {
  if (depth_ != 0 || kept_ || hold_back_ || seen_size_ < 0) return View::Refused;
  // An odd counter may be a commit under way right now: only the lock
  // tells a live writer from a dead one.
  const uint32_t counter = current_counter();
  if (counter & 1) return View::Busy;
  if (counter != seen_counter_) {
    // Other processes committed since the last look: their change log, in
    // the header, names the pages they overwrote. The header is copied
    // between two loads of the counter (acquire loads, the copy ending in
    // an acquire fence, so no load of the copy moves out from between
    // them); a writer makes the counter odd before it stores anything and
    // never brings it back, so the same even counter at both ends means
    // the copy is the header as that commit left it, not a mix.
    if (!header_map_.mapped() || read_map_refused_) return View::Refused;
    Page head{};
    if (!header_map_.load(0, head.data(), kPageSize)) return View::Refused;
    if (current_counter() != counter) return View::Busy;
    if (!follow_log(counter, &head)) return View::Refused;
  }
  // The root and free list read with the counter last seen are the file's.
  depth_ = 1;
  writing_ = false;
  poisoned_ = false;
  view_ = true;
  view_locked_ = false;
  view_pages_.clear();
  return View::Begun;
}

bool CdxFile::counter_settles() {
  // A commit stores its pages in a few microseconds; a counter odd for
  // longer than this is a slow writer's or a dead one's, for the lock to
  // tell apart.
  constexpr auto kWait = std::chrono::microseconds(50);
  const auto until = std::chrono::steady_clock::now() + kWait;
  for (int spins = 0; current_counter() & 1; ++spins) {
    if (spins % 64 == 63 && std::chrono::steady_clock::now() >= until) return false;
    spin_pause();
  }
  return true;
}

bool CdxFile::end_view() {
  depth_ = 0;
  view_ = false;
  if (view_locked_) {
    // The read went on under the lock from a counter it found unchanged.
    view_locked_ = false;
    xb::unlock_range(fd_, kBagLockOffset, 1);
    return true;
  }
  // Every page the view loaded was loaded after begin_view()'s look at the
  // counter and before this one (load_in_view()'s copy ends in an acquire
  // fence; this load is an acquire load): the counter unchanged, no commit
  // wrote a byte in between and the answer is the file's at that counter.
  if (current_counter() == seen_counter_) return true;
  // Moved or odd: what the view loaded may be half of a commit. The read
  // starts again under the lock, which follows the commit.
  for (uint32_t off : view_pages_) forget_page(off);
  view_pages_.clear();
  ++content_version_;
  return false;
}

void CdxFile::leave_view() {
  if (!view_ || view_locked_) return;
  if (!xb::wait_lock_range(fd_, kBagLockOffset, 1, false)) io_error("No se puede bloquear el índice", path_);
  view_locked_ = true;
  // Unchanged since the view began: what was read from the cache is still
  // the file's state, and the read goes on under the lock.
  const uint64_t before = generation_;
  refresh();
  if (generation_ != before) throw StaleView{};
}

bool CdxFile::load_in_view(uint32_t offset, Page& p) {
  if (!header_map_.mapped() || !load_mapped(offset, p.data(), p.size())) return false;
  view_pages_.push_back(offset);
  // A page loaded while a commit wrote it may be torn: checked at once, so
  // that no such page is decoded (a walk on a mix could go anywhere).
  if (current_counter() != seen_counter_) throw StaleView{};
  if (FaultInjection* faults = fault_injection()) faults->index_page_viewed();
  return true;
}

void CdxFile::forget_page(uint32_t off) {
  nodes_.erase(off);
  parked_.erase(off);
  std::erase_if(last_written_, [&](const auto& w) { return w.first == off; });
  if (auto it = file_images_.find(off); it != file_images_.end()) spare_images_.push_back(file_images_.extract(it));
}

ssize_t CdxFile::read_bytes(uint32_t off, void* out, size_t n) {
  if (load_mapped(off, static_cast<uint8_t*>(out), n)) return static_cast<ssize_t>(n);
  return ::pread(fd_, out, n, off);
}

bool CdxFile::load_mapped(uint32_t off, uint8_t* out, size_t n) {
  // Under the lock, or in a view whose counter was checked, the page cache
  // holds what a read would return: loads through the mapping are reads.
  const uint64_t end = uint64_t{off} + n;
  if (seen_size_ < 0 || end > static_cast<uint64_t>(seen_size_)) return false;
  if (read_map_.size() < end) {
    if (read_map_refused_) return false;
    constexpr uint64_t kMapSlack = uint64_t{1} << 20;
    const uint64_t len = (static_cast<uint64_t>(seen_size_) * 2 + kMapSlack + 4095) / 4096 * 4096;
    read_map_refused_ = !read_map_.map_read(fd_, static_cast<size_t>(len));
    if (read_map_refused_) return false;
  }
  if (!read_map_.load(off, out, n)) throw DbfError("Índice dañado: página más allá del fin de " + path_);
  // A file cut short in the middle of a system page reads as zeros up to
  // that page's end, where a read would come up short: a page of zeros
  // (rare in a bag: a free page ending the list) is read to tell them apart.
  for (size_t at = 0; at < n; at += kPageSize) {
    const uint8_t* page = out + at;
    const size_t len = std::min<size_t>(kPageSize, n - at);
    if (page[0] == 0 && std::all_of(page, page + len, [](uint8_t b) { return b == 0; })) return false;
  }
  return true;
}

void CdxFile::set_cache_ceiling(size_t pages) {
  if (depth_ != 0) return;
  nodes_.set_ceiling(pages);
  ++content_version_;
}

void CdxFile::cache(uint32_t offset, std::shared_ptr<Node> n) {
  std::shared_ptr<Node> out = nodes_.put(offset, std::move(n));
  if (out && writing_ && out.use_count() > 1) {
    const uint32_t off = out->offset;
    parked_.emplace(off, std::move(out));
  }
}

bool CdxFile::mapped_links(uint8_t* links) {
  if (!header_map_.mapped() && !map_tried_) current_counter();  // maps the header page
  for (int i = 0; i < 3; ++i) {
    uint32_t v = 0;
    if (!header_map_.load_u32(4 * i, v)) return false;
    std::memcpy(links + 4 * i, &v, 4);
  }
  return true;
}

void CdxFile::refresh() {
  // The counter alone tells whether another writer of this engine touched
  // the file; only then are the size and the whole header read again.
  // Under the lock the mapped header is the file's own, so the usual look
  // costs no system call.
  uint8_t links[12];
  if (!mapped_links(links) && ::pread(fd_, links, sizeof links, 0) != static_cast<ssize_t>(sizeof links))
    throw DbfError("Índice dañado: " + path_ + " es demasiado corto");
  uint32_t counter = get32(links + 8);
  if ((counter & 1) && (counter != seen_counter_ || seen_size_ < 0)) {
    // The journal is written whole before the counter turns odd: one that
    // cannot undo the commit was damaged since, and the pages may hold
    // half of it, which no reader can tell from whole ones.
    if (!recover(counter))
      throw BagNeedsRebuild("El índice " + path_ +
                            " quedó a medias por una escritura interrumpida y su diario para deshacerla está dañado");
    if (::pread(fd_, links, sizeof links, 0) != static_cast<ssize_t>(sizeof links))
      throw DbfError("Índice dañado: " + path_ + " es demasiado corto");
    counter = get32(links + 8);
  }
  if (counter == seen_counter_ && seen_size_ >= 0) {
    // Held-back changes (a held page taken from the free list or given
    // back to it, a moved directory root) were made over this very file:
    // its links are theirs to replace, not the other way round.
    if (!header_dirty_) {
      bag_.root = get32(links);
      bag_.free_head = get32(links + 4);
    }
    return;
  }
  if (!(counter & 1) && seen_size_ >= 0 && follow_log(counter)) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) io_error("No se puede leer el índice", path_);
  std::array<uint8_t, kHeaderSize> hdr{};
  if (st.st_size < static_cast<off_t>(kHeaderSize + kPageSize))
    throw DbfError("Índice dañado: " + path_ + " es demasiado corto");
  if (::pread(fd_, hdr.data(), hdr.size(), 0) != static_cast<ssize_t>(hdr.size()))
    io_error("No se puede leer el índice", path_);
  drop_cache();
  journal_known_ = false;
  bag_ = parse_header(hdr.data(), "cabecera");
  std::memcpy(bag_page_.data(), hdr.data(), kPageSize);
  if (bag_.key_length != kTagNameLength) throw DbfError("Índice dañado: " + path_ + " no es un índice compuesto");
  seen_counter_ = bag_.counter;
  seen_size_ = st.st_size;
  end_ = static_cast<uint32_t>((static_cast<uint64_t>(st.st_size) + kPageSize - 1) / kPageSize * kPageSize);
}

bool CdxFile::follow_log(uint32_t counter, const Page* seen) {
  // Pages changed but not written were changed over the file as it was:
  // they go with the whole cache.
  if (!dirty_nodes_.empty() || !dirty_pages_.empty() || header_dirty_ || !header_map_.mapped()) return false;
  Page head{};
  if (seen)
    head = *seen;
  else if (!header_map_.load(0, head.data(), kPageSize))
    return false;
  if (get32(head.data() + 8) != counter || get32(head.data() + kLogOffset) != kLogMark) return false;
  const uint32_t span = counter - seen_counter_;  // the commits since, two counts each
  if ((span & 1) || span == 0 || span / 2 > kLogSlots) return false;
  auto since = [&](uint32_t c) { return c - seen_counter_ != 0 && c - seen_counter_ <= span; };
  // The slot next to be filled is the oldest: if it belongs to a commit
  // since, that commit's earlier entries may be gone.
  const uint32_t next = get32(head.data() + kLogOffset + 4) % kLogSlots;
  if (since(get32(head.data() + log_slot_offset(next)))) return false;
  std::vector<bool> logged(span / 2, false);
  std::vector<uint32_t> pages;
  bool journal_gone = false;  // or written anew: its size is looked at again
  for (uint32_t i = 0; i < kLogSlots; ++i) {
    const uint32_t c = get32(head.data() + log_slot_offset(i));
    if (!since(c)) continue;
    const uint32_t page = get32(head.data() + log_slot_offset(i) + 4);
    if (((c - seen_counter_) & 1) || page == kLogAll) return false;
    logged[(c - seen_counter_) / 2 - 1] = true;
    if (page == kLogJournalGone || page == kLogJournalWritten)
      journal_gone = true;
    else if (page != 0)
      pages.push_back(page);
  }
  if (std::find(logged.begin(), logged.end(), false) != logged.end()) return false;
  // The size the last of those commits left (nobody but a rebuild under
  // an exclusive open shrinks a bag).
  const off_t size = get32(head.data() + kLogSizeOffset);
  if (size < seen_size_ || size % kPageSize != 0) return false;
  if (journal_gone) journal_known_ = false;
  for (uint32_t page : pages) forget_page(page);
  bag_page_ = head;
  bag_.root = get32(head.data());
  bag_.free_head = get32(head.data() + 4);
  bag_.counter = counter;
  seen_counter_ = counter;
  seen_size_ = size;
  end_ = static_cast<uint32_t>(size);
  // Tags read their headers again (from file_images_ when unchanged), and
  // a read outside the lock that began before starts again.
  ++generation_;
  ++content_version_;
  return true;
}

void CdxFile::log_commit(uint32_t done, off_t size, bool journal_written) {
  // Without the mapping the commit is left out of the log, which makes
  // every reader read the bag afresh; its note goes with the header's
  // last write, whole from bag_page_.
  if (kept_ || read_only_) return;
  if (!header_map_.mapped()) {
    write_keyed_note(bag_page_.data());
    return;
  }
  // Its entries: the pages it overwrote, kLogAll for more than fit, or 0;
  // then kLogJournalWritten when the journal was written anew.
  std::array<uint32_t, kLogMaxPages + 1> logged;
  size_t count = 0;
  for (const auto& [off, page] : out_) {
    if (off < kHeaderSize || static_cast<off_t>(off) >= seen_size_) continue;
    if (count == kLogMaxPages) {
      logged[0] = kLogAll;
      count = 1;
      break;
    }
    logged[count++] = off;
  }
  if (count == 0) logged[count++] = 0;
  if (journal_written) logged[count++] = kLogJournalWritten;
  const std::span<const uint32_t> pages(logged.data(), count);
  const Page before = bag_page_;
  uint8_t* h = bag_page_.data();
  if (get32(h + kLogOffset) != kLogMark) {
    std::memset(h + kLogOffset, 0, log_slot_offset(kLogSlots) - kLogOffset);
    put32_at(h + kLogOffset, kLogMark);
  }
  uint32_t next = get32(h + kLogOffset + 4) % kLogSlots;
  for (uint32_t page : pages) {
    put32_at(h + log_slot_offset(next), done);
    put32_at(h + log_slot_offset(next) + 4, page);
    next = (next + 1) % kLogSlots;
  }
  put32_at(h + kLogOffset + 4, next);
  put32_at(h + kLogSizeOffset, static_cast<uint32_t>(size));
  write_keyed_note(h);
  // Inside the commit (the counter odd): a kill part way leaves the old
  // header, log, note and all, for the journal to put back. A store that
  // fails leaves the rest to the header's last write, whole from bag_page_.
  for (uint32_t w = kLogOffset; w < kNoteEnd; w += 4) {
    if (std::memcmp(before.data() + w, h + w, 4) == 0) continue;
    uint32_t v = 0;
    std::memcpy(&v, h + w, 4);
    if (!header_map_.store_u32(w, v)) return;
  }
}

void CdxFile::write_keyed_note(uint8_t* h) {
  const KeyedNote n = std::exchange(note_, KeyedNote{});
  if (hold_back_ || n.forget) {
    forget_keyed(h);
    return;
  }
  if (n.recno == 0) return;
  // The bits start at the mark (those before it are passed already) and
  // keep what they said of the records from there on.
  const uint32_t from = n.mark != 0 && n.mark <= n.recno ? n.mark : n.recno;
  if (n.recno - from >= kNoteSpan) return;
  const uint32_t base = get32(h + kNoteOffset);
  uint32_t bits = get32(h + kNoteOffset + 4);
  if (base == 0 || (from >= base ? from - base : base - from) >= kNoteSpan)
    bits = 0;
  else
    bits = from >= base ? bits >> (from - base) : bits << (base - from);
  bits |= 1u << (n.recno - from);
  put32_at(h + kNoteOffset, from);
  put32_at(h + kNoteOffset + 4, bits);
}

bool CdxFile::keyed_noted(uint32_t recno) const {
  const uint32_t base = get32(bag_page_.data() + kNoteOffset);
  const uint32_t bits = get32(bag_page_.data() + kNoteOffset + 4);
  return base != 0 && recno >= base && recno - base < kNoteSpan && ((bits >> (recno - base)) & 1u) != 0;
}

void CdxFile::forget_keyed_notes() {
  note_ = {0, 0, true};
  if (get32(bag_page_.data() + kNoteOffset) != 0) header_dirty_ = true;
}

void CdxFile::forget_keyed(uint8_t* header_page) { std::memset(header_page + kNoteOffset, 0, kNoteEnd - kNoteOffset); }

void CdxFile::keep_file_image(uint32_t off, const Page& p) {
  if (auto it = file_images_.find(off); it != file_images_.end()) {
    it->second = p;
    return;
  }
  // Full: all go, their nodes kept for the pages after (a commit writes a
  // page or two, each would otherwise allocate one and, later, free it).
  if (file_images_.size() >= kMaxFileImages) forget_file_images();
  if (spare_images_.empty()) {
    file_images_.emplace(off, p);
    return;
  }
  auto node = std::move(spare_images_.back());
  spare_images_.pop_back();
  node.key() = off;
  node.mapped() = p;
  file_images_.insert(std::move(node));
}

void CdxFile::forget_file_images() {
  while (!file_images_.empty()) spare_images_.push_back(file_images_.extract(file_images_.begin()));
}

void CdxFile::drop_cache() {
  if (hold_back_ && (!dirty_nodes_.empty() || !dirty_pages_.empty() || header_dirty_)) held_lost_ = true;
  forget_file_images();
  last_written_.clear();
  kept_images_.clear();
  kept_image_count_ = 0;
  nodes_.clear();
  parked_.clear();
  dirty_nodes_.clear();
  dirty_pages_.clear();
  relinked_.clear();
  header_dirty_ = false;
  ++generation_;
  ++content_version_;
}

void CdxFile::page_damaged(uint32_t off, const std::string& what) const {
  char page[16];
  std::snprintf(page, sizeof page, "0x%X", off);
  throw DbfError("Índice dañado: " + path_ + ", página " + page + ": " + what);
}

std::shared_ptr<Node> CdxFile::node(uint32_t offset, int klen, uint8_t fill) {
  if (const auto* hit = nodes_.find(offset)) {
    if ((*hit)->klen != klen) page_damaged(offset, "página compartida por dos etiquetas");
    return *hit;
  }
  // A changed page the cache gave up is still the one object for its page.
  std::shared_ptr<Node> n;
  if (auto it = dirty_nodes_.find(offset); it != dirty_nodes_.end()) n = it->second;
  else if (auto p = parked_.find(offset); p != parked_.end()) n = p->second;
  if (n) {
    if (n->klen != klen) page_damaged(offset, "página compartida por dos etiquetas");
    cache(offset, n);
    return n;
  }
  if (offset % kPageSize != 0 || offset < kHeaderSize || offset + kPageSize > end_)
    page_damaged(offset, "puntero de página inválido");
  n = std::make_shared<Node>();
  try {
    decode_node(read_page(offset), offset, klen, fill, *n);
  } catch (const DbfError& e) {
    // The layout's account of a page that is no node, with the page.
    const std::string what = e.what();
    if (e.os_code() != 0 || what.rfind("Índice dañado: ", 0) != 0) throw;
    page_damaged(offset, what.substr(std::string("Índice dañado: ").size()));
  }
  cache(offset, n);
  // A page changed only in its left link is from now on a changed node:
  // one object for the page, written as the node holds it.
  if (!relinked_.empty() && relinked_.erase(offset)) {
    dirty_pages_.erase(offset);
    dirty_nodes_[offset] = n;
  }
  return n;
}

void CdxFile::set_left_link(uint32_t offset, uint32_t left, int klen, uint8_t fill, bool leaf) {
  // A node in memory (cached, changed or parked) is the page: it takes the
  // change itself.
  if (nodes_.find(offset) || dirty_nodes_.count(offset) || parked_.count(offset)) {
    auto r = node(offset, klen, fill);
    r->left = left;
    touch(r);
    return;
  }
  if (offset % kPageSize != 0 || offset < kHeaderSize || offset + kPageSize > end_)
    throw DbfError("Índice dañado: puntero de página inválido en " + path_);
  Page p = read_page(offset);
  // The page must be a node of the same kind as its new neighbour: a
  // damaged link is reported here, as a decode would, and never spreads
  // to a page that is something else.
  const uint16_t attr = node_attr(p);
  if (attr > 3 || static_cast<bool>(attr & kAttrLeaf) != leaf)
    throw DbfError("Índice dañado: hoja enlazada con nodo interior en " + path_);
  if (leaf) (void)dbf::cdx::leaf_links(p);
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(left >> (8 * i));
  dirty_pages_[offset] = p;
  relinked_.insert(offset);
  ++content_version_;
}

LeafLinks CdxFile::leaf_links(uint32_t offset) {
  if (const auto* hit = nodes_.find(offset)) {
    if (!(*hit)->leaf()) page_damaged(offset, "hoja enlazada con nodo interior");
    return {static_cast<uint32_t>((*hit)->size()), (*hit)->right, (*hit)->left};
  }
  if (offset % kPageSize != 0 || offset < kHeaderSize || offset + kPageSize > end_)
    page_damaged(offset, "puntero de página inválido");
  try {
    return dbf::cdx::leaf_links(read_page(offset));
  } catch (const DbfError& e) {
    const std::string what = e.what();
    if (e.os_code() != 0 || what.rfind("Índice dañado: ", 0) != 0) throw;
    page_damaged(offset, what.substr(std::string("Índice dañado: ").size()));
  }
}

void CdxFile::touch(const std::shared_ptr<Node>& n) {
  // Most touches are of a node already changed: its entry stays as it is.
  auto [at, fresh] = dirty_nodes_.try_emplace(n->offset);
  if (fresh || at->second != n) at->second = n;
  ++content_version_;
}

std::shared_ptr<Node> CdxFile::new_node(uint16_t attr, int klen, uint8_t fill) {
  auto n = std::make_shared<Node>();
  n->offset = alloc_page();
  n->attr = attr;
  n->klen = klen;
  n->fill = fill;
  cache(n->offset, n);
  dirty_nodes_[n->offset] = n;
  ++content_version_;
  return n;
}

uint32_t CdxFile::alloc_page() {
  uint32_t head = bag_.free_head;
  if (!is_empty_link(head)) {
    if (head % kPageSize == 0 && head >= kHeaderSize && head + kPageSize <= end_) {
      Page p = read_page(head);
      uint32_t next = get32(p.data());
      // A freed page holds its successor and zeros (free_page); anything
      // else is a live page a damaged list points at, and must not be
      // handed out again.
      bool looks_free = std::all_of(p.begin() + 4, p.end(), [](uint8_t b) { return b == 0; });
      bool next_ok = looks_free && (is_empty_link(next) || (next % kPageSize == 0 && next >= kHeaderSize &&
                                                            next + kPageSize <= end_ && next != head));
      bag_.free_head = next_ok ? next : 0;
      header_dirty_ = true;
      if (looks_free) {
        dirty_pages_.erase(head);
        relinked_.erase(head);
        nodes_.erase(head);
        parked_.erase(head);
        return head;
      }
    }
    bag_.free_head = 0;  // a broken list is abandoned, never followed
    header_dirty_ = true;
  }
  uint32_t off = end_;
  if (off > 0xFFFFFFFFu - 2 * kPageSize) throw DbfError("El índice " + path_ + " superó su tamaño máximo");
  end_ += kPageSize;
  return off;
}

uint32_t CdxFile::alloc_header() {
  uint32_t off = end_;
  if (off > 0xFFFFFFFFu - 3 * kPageSize) throw DbfError("El índice " + path_ + " superó su tamaño máximo");
  end_ += kHeaderSize;
  return off;
}

void CdxFile::free_page(uint32_t offset) {
  nodes_.erase(offset);
  parked_.erase(offset);
  dirty_nodes_.erase(offset);
  relinked_.erase(offset);
  ++content_version_;
  Page p{};
  uint32_t next = is_empty_link(bag_.free_head) ? 0 : bag_.free_head;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(next >> (8 * i));
  dirty_pages_[offset] = p;
  bag_.free_head = offset;
  header_dirty_ = true;
}

Page CdxFile::read_page(uint32_t offset) {
  if (auto it = dirty_pages_.find(offset); it != dirty_pages_.end()) return it->second;
  Page p{};
  if (auto it = dirty_nodes_.find(offset); it != dirty_nodes_.end()) {
    encode_node(*it->second, p);
    return p;
  }
  // Pages known as the file holds them need no read.
  if (const Page* w = written_image(offset)) return *w;
  if (view_ && !view_locked_ && load_in_view(offset, p)) {
    keep_file_image(offset, p);
    return p;
  }
  leave_view();
  // A kept lock reads the whole 4K block around a page and remembers its
  // pages as the file holds them (nobody else writes the bag): neighbours
  // a rebuild laid out together then load, go into the next journal and
  // fill the gaps between written pages without another system call.
  constexpr uint32_t kBlock = 4096;
  const uint32_t block = offset / kBlock * kBlock;
  const uint32_t from = std::max(block, kHeaderSize);
  const uint64_t to = std::min<uint64_t>(uint64_t{block} + kBlock, seen_size_ > 0 ? static_cast<uint64_t>(seen_size_) : 0);
  if (kept_ && offset >= kHeaderSize && offset + kPageSize <= to) {
    std::array<uint8_t, kBlock> bytes;
    const auto want = static_cast<size_t>(to - from);
    ssize_t got = read_bytes(from, bytes.data(), want);
    if (got < 0) io_error("No se puede leer el índice", path_);
    if (static_cast<size_t>(got) == want) {
      for (uint32_t q = from; q < to; q += kPageSize)
        if (!written_image(q)) keep_image(q, bytes.data() + (q - from));
      std::memcpy(p.data(), bytes.data() + (offset - from), kPageSize);
      return p;
    }
  }
  ssize_t got = read_bytes(offset, p.data(), p.size());
  if (got < 0) io_error("No se puede leer el índice", path_);
  if (got != static_cast<ssize_t>(p.size()))
    throw DbfError("Índice dañado: página más allá del fin de " + path_);
  keep_file_image(offset, p);
  return p;
}

void CdxFile::write_page(uint32_t offset, const Page& page) {
  nodes_.erase(offset);
  parked_.erase(offset);
  dirty_nodes_.erase(offset);
  relinked_.erase(offset);
  ++content_version_;
  dirty_pages_[offset] = page;
}

void CdxFile::commit() {
  // Under an outer hold the outermost lock writes everything at its end.
  if (depth_ != 1 || !writing_) return;
  if (poisoned_) {
    // A call under the hold failed half way: nothing of the hold is written.
    rollback();
    throw DbfError("No se guardaron los cambios del índice " + path_ + ": una operación anterior falló");
  }
  if (dirty_nodes_.empty() && dirty_pages_.empty() && !header_dirty_) return;
  ++commits_;
  // A kept lock (exclusive open) holds changed pages back up to a ceiling;
  // write_back() writes them, journaled like any commit. Held back for a
  // file-locked table, the work area watches the ceiling (held_pages()).
  if (hold_back_) return;
  if (kept_ && dirty_nodes_.size() + dirty_pages_.size() < kMaxHeldPages) return;
  write_dirty();
}

void CdxFile::write_back() {
  if (depth_ != 0 || (dirty_nodes_.empty() && dirty_pages_.empty() && !header_dirty_)) return;
  // Without a kept lock the lock is taken for the write; the file must
  // still be as the held pages saw it (refresh() drops them otherwise).
  const bool lock = !kept_;
  if (lock && !xb::wait_lock_range(fd_, kBagLockOffset, 1, true)) io_error("No se puede bloquear el índice", path_);
  depth_ = 1;
  writing_ = true;
  try {
    if (lock) refresh();
    if (!dirty_nodes_.empty() || !dirty_pages_.empty() || header_dirty_) write_dirty();
  } catch (...) {
    // The file is as it was before the held-back changes: so is the cache.
    seen_size_ = -1;
    drop_cache();
    try {
      refresh();
    } catch (...) {
    }
    depth_ = 0;
    writing_ = false;
    if (lock) xb::unlock_range(fd_, kBagLockOffset, 1);
    throw;
  }
  depth_ = 0;
  writing_ = false;
  if (lock) xb::unlock_range(fd_, kBagLockOffset, 1);
}

void CdxFile::write_dirty() {
  // One byte locks the whole bag: a commit writes only under it.
  assert(depth_ == 1 && writing_ && "a bag is committed only under its write lock");
  // The commit's pages in file order: changed nodes encoded into buffers
  // kept from one commit to the next (a commit of a thousand appends
  // changes a thousand pages), and raw pages; a node changed after its
  // page was written raw wins.
  encoded_.resize(dirty_nodes_.size());
  out_.clear();
  out_.reserve(dirty_nodes_.size() + dirty_pages_.size());
  dirty_order_.clear();
  dirty_order_.reserve(dirty_nodes_.size());
  for (auto& [off, n] : dirty_nodes_) dirty_order_.emplace_back(off, n.get());
  std::sort(dirty_order_.begin(), dirty_order_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t k = 0;
  auto raw = dirty_pages_.begin();
  for (auto& [off, n] : dirty_order_) {
    // A leaf that does not fit makes encode_node throw.
    if (!n->leaf() && !node_fits(*n)) throw DbfError("Error interno: nodo de índice desbordado");
    for (; raw != dirty_pages_.end() && raw->first <= off; ++raw)
      if (raw->first < off) out_.emplace_back(raw->first, &raw->second);
    encode_node(*n, encoded_[k]);
    out_.emplace_back(off, &encoded_[k++]);
  }
  for (; raw != dirty_pages_.end(); ++raw) out_.emplace_back(raw->first, &raw->second);
  dirty_order_.clear();
  dirty_nodes_.clear();
  // The old contents of every existing page about to change go to the
  // journal, written before the first page is touched. Pages past the old
  // end (new since the last commit) need none: the undo cuts them off.
  const uint64_t old_size = static_cast<uint64_t>(seen_size_);
  const uint32_t in_progress = (bag_.counter + 1) | 1;
  Page old_header = bag_page_;
  for (int i = 0; i < 4; ++i) old_header[8 + i] = static_cast<uint8_t>(bag_.counter >> (8 * i));
  // Grown once to the commit's worst case rather than doubled page by page.
  journal_buf_.reserve(2 * kPageSize + (out_.size() + 1) * (4 + kPageSize));
  start_journal(journal_buf_, in_progress, old_size, old_header);
  for (auto it = out_.begin(); it != out_.end();) {
    const uint32_t off = it->first;
    if (off < kHeaderSize || off + kPageSize > old_size) {
      ++it;
      continue;
    }
    // A page this object wrote last, with nobody writing since (the cache
    // is dropped when the counter moves), is known without a read.
    if (const Page* w = written_image(off)) {
      add_journal_page(journal_buf_, off, w->data());
      ++it;
      continue;
    }
    // Neighbouring pages are read together (the first was just looked up).
    size_t count = 0;
    for (; it != out_.end() && it->first == off + count * kPageSize && it->first + kPageSize <= old_size &&
           count < 2048 && (count == 0 || !written_image(it->first));
         ++it)
      ++count;
    olds_buf_.resize(count * kPageSize);
    if (read_bytes(off, olds_buf_.data(), olds_buf_.size()) != static_cast<ssize_t>(olds_buf_.size()))
      io_error("No se puede leer el índice", path_);
    for (size_t i = 0; i < count; ++i)
      add_journal_page(journal_buf_, static_cast<uint32_t>(off + i * kPageSize),
                       reinterpret_cast<const uint8_t*>(olds_buf_.data()) + i * kPageSize);
  }
  // A journal file with room for more images than this commit's takes
  // them up to an end mark: only those are summed and stored.
  const size_t slots = journal_slots(journal_entries(journal_buf_));
  finish_journal(journal_buf_, slots);
  hot_pages_.clear();
  if (!kept_ && !read_only_) {
    for (const auto& [off, page] : out_)
      if (off >= kHeaderSize && off + kPageSize <= old_size && last_written(off)) hot_pages_.push_back(off);
    if (!hot_pages_.empty() && pages_map_.size() < old_size) {
      constexpr uint64_t kMapSlack = uint64_t{1} << 20;
      if (!pages_map_.map(fd_, static_cast<size_t>((old_size * 2 + kMapSlack + 4095) / 4096 * 4096))) hot_pages_.clear();
    }
  }
  last_written_.clear();
  const bool journal_written = write_journal(journal_buf_, journal_bytes(slots));
  const uint32_t done = in_progress + 1;
  try {
    write_pages(in_progress, done, journal_written);
  } catch (const DbfError&) {
    // A failed write (a full disk) leaves nothing half done: the old pages
    // go back now, or, if even that fails, at the next lock.
    try {
      pad_journal(journal_buf_);
      if (std::optional<JournalImage> j = decode_journal(journal_buf_)) undo_commit(fd_, path_, *j, done);
    } catch (const DbfError&) {
    }
    throw;
  }
  // Buffers as large as a rebuilt bag are not kept for the commits after.
  constexpr size_t kKeptBuffer = size_t{8} << 20;
  if (journal_buf_.capacity() > kKeptBuffer) std::string().swap(journal_buf_);
  if (encoded_.capacity() * kPageSize > kKeptBuffer) std::vector<Page>().swap(encoded_);
}

void CdxFile::write_pages(uint32_t in_progress, uint32_t done, bool journal_written) {
  // The counter is odd from before the first page to after the last, so a
  // reader or the next lock holder knows a commit was cut short.
  assert((in_progress & 1) && done == in_progress + 1 && "pages are written under an odd counter");
  bag_.counter = in_progress;
  for (int i = 0; i < 4; ++i) bag_page_[8 + i] = static_cast<uint8_t>(bag_.counter >> (8 * i));
  // An exclusive open writes the header whole (write_header_links).
  if (kept_) forget_keyed(bag_page_.data());
  write_header_links(2);
  off_t size = seen_size_;
  // Neighbouring pages go out in one write. So do pages a little apart
  // when the pages between them are known as the file holds them
  // (written_image) and the gap reaches at most kMaxGapBlocks 4K blocks
  // past the one the run ends in: those pages are written again
  // unchanged, so they need no old image in the journal and a kill part
  // way through a write leaves them as they were. A system call costs
  // more than copying and syncing a block or two more; wider gaps cost
  // more in copies and syncs than the calls they save.
  constexpr uint32_t kMaxGapBlocks = 2;
  constexpr size_t kMaxRun = size_t{1} << 20;
  constexpr uint32_t kBlock = 4096;
  // A run goes out with one vectored write straight from the pages
  // (encoded_, dirty_pages_ and the remembered images, none of which
  // changes until the write is done); buffers that follow one another in
  // memory are one entry, so a run needs at most IOV_MAX of them.
  constexpr size_t kMaxRunBuffers = IOV_MAX;
  run_iov_.clear();
  uint32_t run_at = 0;
  size_t run_len = 0;
  auto put_run = [&] {
    if (run_len > 0) write_fully_v(fd_, path_, run_at, run_iov_.data(), static_cast<int>(run_iov_.size()));
    run_iov_.clear();
    run_len = 0;
  };
  auto add = [&](const uint8_t* bytes) {
    if (!run_iov_.empty() && static_cast<const uint8_t*>(run_iov_.back().iov_base) + run_iov_.back().iov_len == bytes)
      run_iov_.back().iov_len += kPageSize;
    else
      run_iov_.push_back({const_cast<uint8_t*>(bytes), kPageSize});
    run_len += kPageSize;
  };
  auto fill_gap = [&](uint32_t from, uint32_t to) {
    if (to / kBlock > (from - 1) / kBlock + kMaxGapBlocks) return false;
    if (run_iov_.size() + (to - from) / kPageSize >= kMaxRunBuffers) return false;
    for (uint32_t p = from; p < to; p += kPageSize)
      if (!written_image(p)) return false;
    for (uint32_t p = from; p < to; p += kPageSize) add(written_image(p)->data());
    return true;
  };
  // A page the commit before wrote too goes through the mapping, in file
  // order with the writes, all after the odd counter above and before the
  // even one: a store is in the page cache once it retires, so a process
  // killed after it has left it for the next lock holder as a write would,
  // who finds the counter odd and puts the journal's pages back. The run
  // being gathered goes out first, so that no run spans a stored page.
  auto hot = hot_pages_.begin();
  for (const auto& [off, page] : out_) {
    if (off < kHeaderSize || off >= end_) continue;  // past end_: cut below
    while (hot != hot_pages_.end() && *hot < off) ++hot;
    if (hot != hot_pages_.end() && *hot == off) {
      put_run();
      check_write_fault(path_, off, kPageSize);
      if (!pages_map_.store(off, page->data(), kPageSize))
        throw DbfError("Índice dañado: página más allá del fin de " + path_);
      continue;
    }
    const uint32_t run_end = run_at + static_cast<uint32_t>(run_len);
    if (run_len == 0 || run_len >= kMaxRun || run_iov_.size() >= kMaxRunBuffers ||
        (off != run_end && !fill_gap(run_end, off))) {
      put_run();
      run_at = off;
    }
    add(page->data());
    size = std::max<off_t>(size, static_cast<off_t>(off) + static_cast<off_t>(kPageSize));
  }
  put_run();
  if (size > static_cast<off_t>(end_)) {
    if (::ftruncate(fd_, end_) != 0) io_error("No se puede escribir el índice", path_);
    size = end_;
    std::erase_if(file_images_, [&](const auto& kv) { return kv.first >= end_; });
  }
  log_commit(done, size, journal_written);
  // A rebuilt tag's pages are not worth keeping for the next journal.
  if (kept_) keep_written_images();
  last_written_.clear();
  if (out_.size() < 64 && !kept_)
    for (const auto& [off, page] : out_) last_written_.emplace_back(off, *page);
  for (const auto& [off, page] : out_) {
    if (off < kHeaderSize || off >= end_) continue;
    // A page a kept lock remembers by number (keep_written_images just
    // brought it up to date) needs no second copy here, and an older
    // copy here must go: written_image() looks here first.
    const size_t at = off / kPageSize;
    if (kept_ && at < kept_images_.size() && kept_images_[at]) {
      if (!file_images_.empty()) file_images_.erase(off);
    } else {
      keep_file_image(off, *page);
    }
  }
  out_.clear();
  dirty_pages_.clear();
  relinked_.clear();
  bag_.counter = done;
  store_header_links(bag_, bag_page_.data());
  write_header_links(0);
  header_dirty_ = false;
  seen_counter_ = bag_.counter;
  seen_size_ = size;
}

void CdxFile::write_header_links(int from_word) {
  // The header page is the file's but for the links (root, free list,
  // counter): bag_page_ was read from the file, or written, with no other
  // writer since (the counter says so), and a commit changes only those.
  // Through the mapping they go a word at a time, the counter last: a
  // process killed before it leaves the counter odd, and the next lock
  // holder puts the journal's header page back. Each store is in the page
  // cache, as a write() is, the moment it retires, so the journal written
  // before it and the pages written after it keep their order.
  if (!kept_ && !read_only_ && header_map_.mapped()) {
    check_write_fault(path_, 0, kPageSize);
    bool stored = true;
    for (int w = from_word; w < 3 && stored; ++w) {
      uint32_t v = 0;
      std::memcpy(&v, bag_page_.data() + 4 * w, 4);
      stored = header_map_.store_u32(4 * w, v);
    }
    if (stored) return;
  }
  write_fully(fd_, path_, 0, bag_page_.data(), kPageSize);
}

// A kept lock has no other writer: the images of the pages it wrote stay
// the file's over many commits, up to a ceiling, so the journal of the
// next ones takes their old contents without reading them. Pages it
// already remembers are always brought up to date (or forgotten when cut
// off the end), whatever the ceiling. Indexed by page number: a look-up
// is one step, however many pages are remembered.
void CdxFile::keep_written_images() {
  for (const auto& [off, page] : out_) {
    const size_t at = off / kPageSize;
    if (off >= end_) {
      if (at < kept_images_.size() && kept_images_[at]) {
        kept_spare_.push_back(kept_images_[at]);
        kept_images_[at] = nullptr;
        --kept_image_count_;
      }
      continue;
    }
    keep_image(off, page->data());
  }
}

void CdxFile::keep_image(uint32_t off, const uint8_t* bytes) {
  const size_t at = off / kPageSize;
  if (at >= kept_images_.size()) {
    if (kept_image_count_ >= kMaxKeptImages) return;
    kept_images_.resize(at + 1);
  }
  if (kept_images_[at]) {
    std::memcpy(kept_images_[at]->data(), bytes, kPageSize);
  } else if (kept_image_count_ < kMaxKeptImages) {
    kept_images_[at] = new_kept_image();
    std::memcpy(kept_images_[at]->data(), bytes, kPageSize);
    ++kept_image_count_;
  }
}

const Page* CdxFile::last_written(uint32_t off) const {
  for (const auto& w : last_written_)
    if (w.first == off) return &w.second;
  return nullptr;
}

const Page* CdxFile::written_image(uint32_t off) const {
  if (const Page* w = last_written(off)) return w;
  if (auto w = file_images_.find(off); w != file_images_.end()) return &w->second;
  const size_t at = off / kPageSize;
  return at < kept_images_.size() ? kept_images_[at] : nullptr;
}

Page* CdxFile::new_kept_image() {
  if (kept_image_count_ == 0) {
    // Nothing is remembered (all forgotten, or dropped with the cache):
    // every block is free again.
    kept_block_used_ = 0;
    kept_spare_.clear();
  }
  if (!kept_spare_.empty()) {
    Page* p = kept_spare_.back();
    kept_spare_.pop_back();
    return p;
  }
  constexpr size_t kBlockPages = 128;
  if (kept_block_used_ == kept_blocks_.size() * kBlockPages) kept_blocks_.emplace_back(new Page[kBlockPages]);
  Page* p = &kept_blocks_[kept_block_used_ / kBlockPages][kept_block_used_ % kBlockPages];
  ++kept_block_used_;
  return p;
}

size_t CdxFile::journal_slots(size_t entries) {
  // Up to this many images a journal goes through the mapping; a larger
  // one (a rebuilt tag) is written. A file written anew holds room for a
  // few more images than its commit needs; a commit that fits the room of
  // the file there is uses it, whatever its size, as only the commit's own
  // images are copied and summed (up to the end mark).
  constexpr size_t kMinSlots = 4, kMaxSlots = 64;
  if (kept_ || read_only_) return entries;
  const std::string jp = journal_path(path_);
  if (journal_.get() >= 0 && !journal_known_) {
    // The change log could not tell (the bag was read afresh), or it
    // names a commit since that wrote the journal anew or removed it (a
    // descriptor of a removed journal must not be written): one look at
    // the file tells its size.
    struct stat st {};
    if (::fstat(journal_.get(), &st) != 0 || st.st_nlink == 0) {
      journal_map_.reset();
      journal_.reset();
    } else {
      journal_size_ = static_cast<size_t>(st.st_size);
    }
  }
  if (journal_.get() < 0) {
    int fd = ::open(jp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) io_error("No se puede escribir el diario del índice", jp);
    journal_.reset(fd);
    journal_map_.reset();
    journal_size_ = SIZE_MAX;
  }
  journal_known_ = true;
  if (entries > kMaxSlots) return entries;
  const std::optional<size_t> have = journal_pages_of(journal_size_);
  if (have && *have >= entries && *have <= kMaxSlots) return *have;
  return std::min(kMaxSlots, entries + kMinSlots);
}

bool CdxFile::write_journal(std::string& bytes, size_t file_bytes) {
  const std::string jp = journal_path(path_);
  // A shared commit's journal whose room is the file's (journal_slots)
  // goes through the mapping, up to its end mark; should the file no
  // longer back it (cut short by another program), it is written as below.
  if (!kept_ && journal_.get() >= 0 && journal_size_ == file_bytes &&
      (journal_map_.size() == file_bytes || journal_map_.map(journal_.get(), file_bytes))) {
    if (store_journal(bytes)) return false;
    journal_map_.reset();
    journal_size_ = SIZE_MAX;
  }
  pad_journal(bytes);
  // Another process removes the journal when it closes the bag (under this
  // lock): a descriptor of a removed journal must not be written.
  // Whoever removes it moves the counter on first (~CdxFile): a counter
  // followed through the change log says whether that happened, one read
  // afresh sends this process to look.
  struct stat st {};
  if (journal_.get() >= 0 && !journal_known_ && (::fstat(journal_.get(), &st) != 0 || st.st_nlink == 0))
    journal_.reset();
  if (journal_.get() < 0) {
    int fd = ::open(jp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) io_error("No se puede escribir el diario del índice", jp);
    journal_.reset(fd);
    journal_size_ = SIZE_MAX;
  }
  // Written with real bytes, never sized with a hole: the stores of later
  // commits through the mapping then need no disk space.
  write_fully(journal_.get(), jp, 0, bytes.data(), bytes.size());
  if (journal_size_ > bytes.size() && ::ftruncate(journal_.get(), static_cast<off_t>(bytes.size())) != 0)
    io_error("No se puede escribir el diario del índice", jp);
  journal_size_ = bytes.size();
  journal_known_ = true;
  // Not synced: the journal guards against a writer that dies (killed, or
  // refused by a full disk), whose writes the system still holds. Against a
  // power loss it would need every page synced too, and a sync per commit
  // made each terminal's appends several times slower; tables and bags are
  // synced at DBCOMMIT, close and the end of a document or posting run.
  return true;
}

bool CdxFile::store_journal(const std::string& bytes) {
  const std::string jp = journal_path(path_);
  check_write_fault(jp, 0, bytes.size());
  // The counter first names no commit (0 is even), then the images go in,
  // then the counter names this commit: a process killed before that
  // store leaves a journal no odd counter matches (and the bag's counter
  // still even). The stores are in the page cache as they retire and stay
  // in order (store_mapped_bytes), so once the bag's odd counter is
  // stored after them, whoever reads the journal reads it whole.
  uint32_t counter = 0;
  std::memcpy(&counter, bytes.data() + kJournalCounterOffset, 4);
  constexpr size_t kAfter = kJournalCounterOffset + 4;
  if (!journal_map_.store_u32(kJournalCounterOffset, 0) || !journal_map_.store(0, bytes.data(), kJournalCounterOffset) ||
      !journal_map_.store(kAfter, bytes.data() + kAfter, bytes.size() - kAfter))
    return false;
  check_write_fault(jp, kJournalCounterOffset, 4);
  return journal_map_.store_u32(kJournalCounterOffset, counter);
}

bool CdxFile::recover(uint32_t counter) {
  std::optional<JournalImage> j = read_journal(path_);
  if (!j || j->counter != counter) return false;
  // Readers may undo too: no writer can be at work while any lock is held,
  // and two undoing at once write the same bytes.
  int fd = fd_;
  UniqueFd writable;
  if (read_only_) {
    writable.reset(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
    if (writable.get() < 0)
      throw DbfError("El índice " + path_ + " quedó a medias por una escritura interrumpida; ábralo con permiso de escritura para repararlo");
    fd = writable.get();
  }
  undo_commit(fd, path_, *j, counter + 1);
  if (sync_data(fd) != 0) io_error("No se puede restaurar el índice", path_);
  seen_size_ = -1;
  return true;
}

void CdxFile::rollback() {
  if (depth_ != 1) {
    poisoned_ = true;
    return;
  }
  poisoned_ = false;
  // Cached nodes may have been changed in place before the failure.
  seen_size_ = -1;  // forces a full re-read
  drop_cache();
  refresh();
}

std::string CdxFile::work_path(const std::string& bag_path) { return pack_work_path(bag_path); }

int CdxFile::open_work() {
  const std::string wp = work_path(path_);
  work_.reset(::open(wp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (work_.get() < 0) io_error("No se puede crear", wp);
  if (!xb::try_lock_range(work_.get(), xb::kPresenceLockOffset, 1, false)) {
    work_.reset();
    throw DbfError("El archivo " + wp + " está en uso por otro proceso", EACCES);
  }
  // The new bag keeps the old one's permissions (a folder shared by a group).
  struct stat st {};
  if (::fstat(fd_, &st) == 0) (void)::fchmod(work_.get(), st.st_mode & 07777);
  return work_.get();
}

void CdxFile::discard_work() {
  if (work_.get() < 0) return;
  work_.reset();
  ::unlink(work_path(path_).c_str());
}

void CdxFile::replace_with_work(uint64_t size) {
  const std::string wp = work_path(path_);
  try {
    if (::ftruncate(work_.get(), static_cast<off_t>(size)) != 0) io_error("No se puede escribir el índice", wp);
    // Synced before the rename, as a packed table is: the name never
    // points at pages the disk may not have.
    if (sync_data(work_.get()) != 0) io_error("No se puede escribir el índice", wp);
    if (!xb::wait_lock_range(work_.get(), kBagLockOffset, 1, true)) io_error("No se puede bloquear el índice", wp);
    if (::rename(wp.c_str(), path_.c_str()) != 0) io_error("No se puede reemplazar el índice", path_);
  } catch (...) {
    discard_work();
    throw;
  }
  // The new file is the bag: its descriptor already holds the presence
  // lock and the kept lock; closing the old one gives up the old file's.
  header_map_.reset();
  map_tried_ = false;
  pages_map_.reset();
  read_map_.reset();
  read_map_refused_ = false;
  file_.reset(work_.release());
  fd_ = file_.get();
  seen_size_ = -1;
  drop_cache();
  refresh();
}

void CdxFile::sync() {
  if (!read_only_ && sync_data(fd_) != 0) io_error("No se puede escribir el índice", path_);
}

}  // namespace dbf::cdx
