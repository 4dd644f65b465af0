// CdxFile: the pages of one CDX bag on disk, shared with other processes.
//
// Crash consistency: a commit writes a rollback journal first and marks the
// header's counter odd while it writes pages (cdx_journal.h); whoever takes
// the lock next and finds the counter odd puts the old pages back. A write
// that fails half way (a full disk) is undone at once the same way, so a
// failed commit leaves the bag as it was.
//
// Lock protocol: every operation runs inside a FileLock, an OFD lock on the
// single byte kBagLockOffset of the bag (shared to read, exclusive to
// write); the lock is re-entrant within one CdxFile. When the lock is taken
// the bag header's change counter (bytes 8-11) is compared with the one this
// object last saw. On a difference, when the header's change log (written
// by every shared commit, cdx_file.cpp) names each page the commits since
// overwrote, only those pages are forgotten; else every cached page goes
// and the header and the file size are read again. So a bag never serves
// pages another process has rewritten. Every commit bumps the counter
// before writing any page and again after the last one; the header's
// words go through a shared mapping of its page. (A program that rewrites the
// file without bumping it is not seen; such programs do not share our lock
// either.) Writers change pages only in memory and write them
// all, the bag header with the counter bumped last, before the lock is
// released; an operation that fails throws away its unwritten changes.
//
// Page cache: decoded pages stay cached between operations (while the
// counter says nothing changed), at most a fixed number of them (PageCache);
// pages changed but not yet written are kept apart and never given up.
// Pages not cached load through a read-only shared mapping of the bag,
// which holds what a read would return, at the cost of a copy.
// A read outside any lock (read()) trusts the cache while the counter it
// read stays the one last seen, and takes the lock before its first page
// load; if the counter moved meanwhile the read starts again under the lock.
//
// Page allocation: freed pages form a list whose head is in the bag header
// (a free page holds the next one's offset in its first four bytes); new
// pages come from that list, then from the end of the file. Tag headers
// (two pages) always come from the end, so tags keep their creation order.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dbf/cdx_format.h"
#include "dbf/cdx_page_cache.h"
#include "dbf/index_bag.h"
#include "dbf/shared_map.h"

namespace dbf::cdx {

constexpr int64_t kBagLockOffset = 0x7FFFFFFE;

// Owns a file descriptor: closing it drops every lock taken through it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1);
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// A commit of a process that died part way left the bag with its counter
// odd, and the journal that would undo it is missing or damaged: the
// pages may be half of that commit. Only rebuilding the bag repairs it.
class BagNeedsRebuild : public DbfError {
 public:
  using DbfError::DbfError;
};

class CdxFile {
 public:
  // Opens (or creates empty, with `create`) the file; throws DbfError.
  CdxFile(const std::string& path, bool read_only, bool create);
  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  const std::string& path() const { return path_; }
  bool read_only() const { return read_only_; }

  // Raises when the bag cannot be written.
  void require_writable() const;

  // The decoded node at `offset` (cached). klen/fill describe its tag. A
  // page that is no node of such a tag raises "Índice dañado: <bag>,
  // página 0x…: …" (a tag names itself in it, CdxTag).
  std::shared_ptr<Node> node(uint32_t offset, int klen, uint8_t fill);
  // node() for the child a hint names (Node::ChildHint): the cached
  // object itself, found without a cache search while nothing has left the
  // cache since the hint was taken; else as node() finds it.
  std::shared_ptr<Node> node(uint32_t offset, int klen, uint8_t fill, const Node::ChildHint& hint) {
    if (hint.departures == nodes_.departures() && hint.slot) {
      if (std::shared_ptr<Node> n = hint.cached.lock(); n && n->offset == offset && n->klen == klen) {
        nodes_.used_now(*static_cast<PageCache::Slot*>(hint.slot));
        return n;
      }
    }
    return node(offset, klen, fill);
  }
  // Makes `hint` name `n`, just returned by node() for `offset`, for the
  // node() above (left without it when the page is not cached).
  void hint_cached(uint32_t offset, const std::shared_ptr<Node>& n, Node::ChildHint& hint) {
    PageCache::Slot* s = nodes_.slot_of(offset);
    if (!s || s->node != n) {
      hint.slot = nullptr;
      return;
    }
    hint.cached = n;
    hint.slot = s;
    hint.departures = nodes_.departures();
  }
  // A leaf's key count and siblings: from the cached node when there
  // is one, else from the page header alone.
  LeafLinks leaf_links(uint32_t offset);
  // Points the left link of the node at `offset` (of a tag with klen/fill,
  // a leaf when `leaf`) at `left`. A node not in memory is not decoded:
  // its page, as the file holds it, changes in those four bytes only (a
  // split's right neighbour, which the split touches nowhere else).
  void set_left_link(uint32_t offset, uint32_t left, int klen, uint8_t fill, bool leaf);
  // Records that `n` changed (it must be the cached object for its page).
  void touch(const std::shared_ptr<Node>& n);
  // A new empty node on a fresh page, cached and dirty.
  std::shared_ptr<Node> new_node(uint16_t attr, int klen, uint8_t fill);
  void free_page(uint32_t offset);
  // A fresh page (from the free list, else the end of the file) that the
  // caller fills with write_page().
  uint32_t alloc_page();
  // Makes `end` the end of the file: the next commit cuts the pages past
  // it. Only for a rebuild that laid out every live page below `end` and
  // emptied the free list; the cut pages must be dirty so the journal
  // keeps them.
  void cut_end(uint32_t end) { end_ = end; }
  // Two contiguous pages at the end of the file for a tag header.
  uint32_t alloc_header();

  // Raw page access (headers, attribute peeks); sees unwritten changes.
  Page read_page(uint32_t offset);
  void write_page(uint32_t offset, const Page& page);

  // The bag header (offset 0) as last read under the lock.
  Header& bag_header() { return bag_; }
  // Moves the tag directory's root (kept in the bag header).
  void set_bag_root(uint32_t root) {
    bag_.root = root;
    header_dirty_ = true;
  }
  // Drops cached pages outside any operation (after a tag's key type was
  // corrected, its cached keys were padded with the wrong byte).
  void forget_cache() {
    if (depth_ == 0) drop_cache();
  }
  // A monotonic number that changes whenever cached content was dropped.
  uint64_t generation() const { return generation_; }
  // A number that changes whenever any cached page changes or is dropped:
  // a position kept from an earlier operation is good while it stays.
  uint64_t content_version() const { return content_version_; }

  // The page cache's ceiling (pages) and how many it holds now.
  static constexpr size_t kDefaultCachePages = 65536;
  void set_cache_ceiling(size_t pages);
  size_t cache_ceiling() const { return nodes_.ceiling(); }
  size_t cached_pages() const { return nodes_.size(); }
  uint64_t cache_departures() const { return nodes_.departures(); }

  // Runs the read-only `fn` (no writes, no nested hold) at one state of the
  // bag, without taking the lock while every page it needs is cached and
  // the change counter is the one last seen.
  template <class Fn>
  auto read(Fn&& fn) -> decltype(fn());
  uint32_t file_end() const { return end_; }

  // Takes the bag's lock (exclusive unless read-only) for good: later
  // operations skip the lock calls and the look at the header, since no
  // other process can change the bag meanwhile.
  void keep_lock();

  // Writes the changes a kept lock held back (keep_lock), or those held
  // back while hold_back() is on, taking the lock for the moment of the
  // write; outside any operation. A failed write leaves the file as it was
  // and drops them.
  void write_back();
  // The table this bag serves is held under its file lock by this open, so
  // no other process writes the bag: operations skip the lock and the look
  // at the header (read once here), and commits keep their changed pages in
  // memory until write_back(), so readers elsewhere see the bag as it was.
  // write_back() looks again under the lock: pages held over a file someone
  // changed after all are dropped. held_lost() tells that held pages were
  // dropped since hold_back(true) (that, or a failed operation), so their
  // keys must be repaired. hold_back(false) drops pages still held (the
  // hold was given up). Outside any operation.
  void hold_back(bool on);
  bool held_lost() const { return held_lost_; }
  size_t held_pages() const { return dirty_nodes_.size() + dirty_pages_.size(); }
  // How many commits this object has made, held back or written.
  uint64_t commits() const { return commits_; }

  // The keyed note, in the bag header (cdx_file.cpp): under a write lock,
  // note_keyed() has the next commit note that record `recno`'s appender
  // put in its keys (the table's appended mark, `mark`, at or before it);
  // keyed_noted() tells whether the header as last read notes `recno`.
  void note_keyed(uint32_t recno, uint32_t mark) { note_ = {recno, mark, false}; }
  bool keyed_noted(uint32_t recno) const;
  // Has the next commit clear the note (a commit it makes when nothing
  // else changed).
  void forget_keyed_notes();
  // Clears the keyed note of a header page: a bag written whole anew, or
  // by a writer that may renumber or take back records, notes nothing.
  static void forget_keyed(uint8_t* header_page);

  // Whole-bag replacement for a rebuild under a kept lock (an exclusive
  // open, nobody else has the bag): the new bag is written into a work
  // file beside it and renamed over it, so the old one stays whole until
  // that moment and none of its pages need journaling. A kill before the
  // rename leaves the old bag and a work file that the next writable open
  // removes; after it, the new bag. can_replace(): inside the caller's
  // write operation (FileLock), on such a bag. open_work() creates the
  // work file (holding the bag's presence lock, as the bag does) and
  // returns its descriptor for the caller to fill; replace_with_work()
  // syncs it, renames it over the bag and goes on with it, dropping every
  // change held back (the work file holds the bag's whole state); its
  // failure before the rename throws and removes the work file, as
  // discard_work() does when the caller's writes fail.
  bool can_replace() const { return kept_ && !hold_back_ && !read_only_ && depth_ == 1 && writing_; }
  int open_work();
  void replace_with_work(uint64_t size);
  void discard_work();
  // The work file a rebuild writes the bag into.
  static std::string work_path(const std::string& bag_path);

  // Lock hooks for FileLock.
  void lock(bool write);
  void unlock();
  void commit();
  void rollback();

  void sync();

 private:
  // Marks a read outside the lock as stale: it starts again under the lock.
  struct StaleView {};
  // A read outside the lock, as a sequence lock on the header's counter:
  // it begins on an even counter (another process's commits since the last
  // look followed through the change log in the mapped header), loads the
  // pages it lacks through the read mapping, and stands when the counter
  // is the same at its end (end_view() true). Otherwise the pages it
  // loaded are forgotten and the read starts again, a few times outside
  // the lock (a commit of another process landed meanwhile; the lock
  // would hold its writers up), then under it. Busy: a commit is under
  // way (the counter odd, or moving while the header was copied).
  enum class View { Begun, Busy, Refused };
  View begin_view();
  // Waits a moment, without a system call, for an odd counter to turn even
  // again; false when it stays odd.
  bool counter_settles();
  uint32_t current_counter();
  // The header's first 12 bytes (root, free list, counter) from the mapped
  // header page; false when there is no mapping.
  bool mapped_links(uint8_t* links);
  bool end_view();
  // Called before a disk read: a read outside the lock takes it now.
  void leave_view();
  // In a view: page `offset` through the read mapping into `p`, checked
  // against the counter; false when the mapping cannot give it.
  bool load_in_view(uint32_t offset, Page& p);
  // Copies the `n` bytes at `off` through read_map_, a read-only shared
  // mapping of the bag, when the size last seen under the lock covers them;
  // false (the caller reads them) otherwise. Bytes the file no longer holds
  // (cut short by another program) raise the damaged-bag error a short read
  // gives.
  bool load_mapped(uint32_t off, uint8_t* out, size_t n);
  // The `n` bytes at `off`, through the mapping when it can give them, else
  // read: the count that came (short past the end of the file), -1 on an
  // error.
  ssize_t read_bytes(uint32_t off, void* out, size_t n);
  // Raises the damage of page `off`.
  [[noreturn]] void page_damaged(uint32_t off, const std::string& what) const;
  // Forgets every copy of page `off` (decoded, parked, as written, as the
  // file held it): another process overwrote it.
  void forget_page(uint32_t off);
  void refresh();
  void drop_cache();
  void cache(uint32_t offset, std::shared_ptr<Node> n);
  // Undoes a commit a dead writer left unfinished (its counter odd);
  // called under the lock. False when no journal matches that counter.
  bool recover(uint32_t counter);
  // Readies the journal file for a shared commit that journals `entries`
  // pages and returns how many page images the journal is to hold: the
  // file's own count when the commit fits it, so that the journal goes
  // through the mapping (its images up to an end mark), else the count a
  // file written anew gets.
  size_t journal_slots(size_t entries);
  // The finished journal `bytes` into a file of `file_bytes`: stored
  // through the mapping when the file is that long, else padded out to it
  // and written: true then (the file's size may have changed).
  bool write_journal(std::string& bytes, size_t file_bytes);
  // The journal through journal_map_, its counter stored last; false when
  // the file no longer backs the mapping.
  bool store_journal(const std::string& bytes);
  // `journal_written`: the commit's journal was written anew (logged).
  void write_pages(uint32_t in_progress, uint32_t done, bool journal_written);
  // Writes the header's links from word `from_word` on (0 root, 1 free
  // list, 2 counter) as bag_page_ holds them.
  void write_header_links(int from_word);
  void write_dirty();
  void keep_written_images();
  // Remembers a page's bytes as the file holds them (a kept lock), within
  // the ceiling on remembered pages; a page already remembered is updated.
  void keep_image(uint32_t off, const uint8_t* bytes);
  // Room for one more remembered page.
  Page* new_kept_image();
  const Page* written_image(uint32_t off) const;
  // The last commit's image of page `off` (last_written_), if it wrote it.
  const Page* last_written(uint32_t off) const;
  // Remembers `p` as the file holds page `off` now (file_images_).
  void keep_file_image(uint32_t off, const Page& p);
  // Forgets every page of file_images_, keeping their nodes (spare_images_).
  void forget_file_images();
  // Shared commits note in the bag header which existing pages they
  // overwrite and the size they leave (the change log, cdx_file.cpp);
  // written inside the commit, before its even counter, so an undone
  // commit takes its entries with it.
  void log_commit(uint32_t done, off_t size, bool journal_written);
  // Under the lock, the counter moved to `counter` (even): when the log
  // names every page each commit since the one last seen overwrote, only
  // those are forgotten; false (nothing changed) when it cannot tell.
  // `seen`: the header page as already loaded (a view), else it is loaded
  // from the mapping.
  bool follow_log(uint32_t counter, const Page* seen = nullptr);

  std::string path_;
  bool read_only_;
  UniqueFd file_;
  int fd_ = -1;  // file_.get()
  int depth_ = 0;
  bool writing_ = false;
  bool poisoned_ = false;  // a nested write failed: the outer commit must not write
  bool kept_ = false;     // keep_lock(): the lock is held until close
  bool hold_back_ = false;  // hold_back(): commits keep their pages in memory
  bool held_lost_ = false;  // held pages were dropped while holding back
  bool view_ = false;          // inside read() without the lock (yet)
  bool view_locked_ = false;   // read() had to take the lock
  std::vector<uint32_t> view_pages_;  // pages the view loaded
  SharedMap header_map_;  // the header page, mapped shared
  bool map_tried_ = false;
  Header bag_;
  Page bag_page_{};  // the bag header's first page as last read or written
  PageCache nodes_{kDefaultCachePages};
  // Changed nodes by page: hashed, since every change to a node looks its
  // page up here; a commit puts them in file order once (dirty_order_).
  std::unordered_map<uint32_t, std::shared_ptr<Node>> dirty_nodes_;
  // Nodes the cache gave up during a write while the tree still held them:
  // they are served again until the write ends, so a page never has two
  // objects being changed apart.
  std::unordered_map<uint32_t, std::shared_ptr<Node>> parked_;
  std::map<uint32_t, Page> dirty_pages_;
  // Pages in dirty_pages_ that are a node's page with its left link
  // changed (set_left_link): decoded, such a page becomes a changed node.
  std::unordered_set<uint32_t> relinked_;
  bool header_dirty_ = false;
  // The pages the last commit wrote, as written: the next commit's journal
  // takes their old contents from here.
  // A few pages (a commit of fewer than 64), looked through in turn; the
  // room is kept from one commit to the next.
  std::vector<std::pair<uint32_t, Page>> last_written_;
  // Pages as the file holds them, read or written lately (at most
  // kMaxFileImages; all go when full): the journal's old contents and
  // raw page reads (tag headers) without a read. Forgotten with the cache
  // and, page by page, when the change log names them.
  std::unordered_map<uint32_t, Page> file_images_;
  // Nodes of file_images_ given up, used again for the pages after.
  std::vector<std::unordered_map<uint32_t, Page>::node_type> spare_images_;
  static constexpr size_t kMaxFileImages = 4096;
  // A kept lock: the pages its commits wrote, by page number, at most
  // kMaxKeptImages of them (keep_written_images).
  // The images live in blocks of pages taken as needed (one allocation per
  // block, not per page); a forgotten image's room is used again, and all
  // of it once no image is kept (new_kept_image).
  std::vector<Page*> kept_images_;
  size_t kept_image_count_ = 0;
  std::vector<std::unique_ptr<Page[]>> kept_blocks_;
  size_t kept_block_used_ = 0;  // pages handed out from kept_blocks_
  std::vector<Page*> kept_spare_;
  uint32_t end_ = 0;
  // What the file looked like after our last look.
  uint32_t seen_counter_ = 0;
  off_t seen_size_ = -1;
  uint64_t generation_ = 0;
  uint64_t content_version_ = 0;
  uint64_t commits_ = 0;
  // This process's descriptor of the journal, opened at its first commit.
  UniqueFd journal_;
  size_t journal_size_ = 0;
  // journal_ is still the file of that name and journal_size_ long (or
  // longer, by a write refused part way): no commit since this open last
  // looked wrote it anew or removed it, as the change log tells
  // (follow_log).
  bool journal_known_ = false;
  // A shared commit stores its journal through journal_map_ (the whole
  // file) while journal_known_ holds.
  SharedMap journal_map_;
  // The record the next shared commit notes as keyed (note_keyed), if any.
  struct KeyedNote {
    uint32_t recno = 0, mark = 0;
    bool forget = false;
  } note_;
  // Brings the keyed note of `header_page` up to date for the commit being
  // written: notes note_ (then forgotten), or clears the note when asked
  // or under a hold back (a file lock, whose holder may take records back).
  void write_keyed_note(uint8_t* header_page);
  // The bag mapped for a shared commit's stores of the pages the commit
  // before wrote too (hot_pages_, in file order), such as the last leaf of
  // a tag whose keys grow: after its first store such a page stays mapped
  // writable, and its later stores cost no system call. A page written
  // now and then is written: a store would cost a page fault, and a
  // flush of the mapping when the page is synced, more than the write.
  // Longer than the file, so that the bag grows under it for a while;
  // only pages below the bag's size are touched.
  SharedMap pages_map_;
  std::vector<uint32_t> hot_pages_;
  // The bag mapped for reading: a page another process wrote is seen at
  // once, as a read would see it, and a page in the system's cache costs a
  // copy instead of a system call. Longer than the file, so that the bag
  // grows under it for a while; only bytes below seen_size_ are loaded.
  SharedMap read_map_;
  bool read_map_refused_ = false;  // mmap refused once: pages are read
  // Buffers a commit fills and the next one reuses: the journal being
  // built, old pages read for it, and a run of pages on their way out
  // (where each lies in memory).
  std::string journal_buf_;
  std::string olds_buf_;
  std::vector<iovec> run_iov_;
  // write_dirty(): the changed nodes encoded, and every page the commit
  // writes in file order (pointing into encoded_ or dirty_pages_).
  std::vector<Page> encoded_;
  std::vector<std::pair<uint32_t, const Page*>> out_;
  std::vector<std::pair<uint32_t, Node*>> dirty_order_;
  // open_work() .. replace_with_work(): the new bag being written.
  UniqueFd work_;
};

// RAII lock around one bag operation. A write lock commits on commit() and
// rolls back (drops unwritten changes and every cached page) when destroyed
// without it, so every successful write path must call commit().
class FileLock {
 public:
  FileLock(CdxFile& f, bool write) : f_(f), write_(write) { f_.lock(write); }
  ~FileLock() {
    try {
      if (write_ && !committed_) f_.rollback();
    } catch (...) {
      // The cache is already dropped; the next lock reads the file again.
    }
    f_.unlock();
  }
  void commit() {
    f_.commit();
    committed_ = true;
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  CdxFile& f_;
  bool write_;
  bool committed_ = false;
};

template <class Fn>
auto CdxFile::read(Fn&& fn) -> decltype(fn()) {
  constexpr int kViewTries = 4;
  for (int tries = 0; tries < kViewTries; ++tries) {
    const View view = begin_view();
    if (view == View::Refused) break;
    if (view == View::Busy) {
      if (!counter_settles()) break;
      continue;
    }
    try {
      auto out = fn();
      if (end_view()) return out;
    } catch (const StaleView&) {
      end_view();
    } catch (...) {
      // A page torn by a commit under way reads as damage: only an error
      // raised while the counter stood still is the file's.
      if (end_view()) throw;
    }
  }
  FileLock lk(*this, false);
  return fn();
}

}  // namespace dbf::cdx
