// The rollback journal of a bag commit: "<bag>.jnl" beside the bag holds
// the bag's size, its header page and every existing page a commit is about
// to overwrite, as they were before it.
//
// Protocol (all under the bag's exclusive lock; cdx_file.cpp):
//   1. the journal goes in whole: written (one write), or, by a shared
//      writer whose journal file is as its last commit left it, stored
//      through a shared mapping of the file, the counter last (so an odd
//      counter never finds a journal naming it with images half stored).
//      Either way the file holds exactly one journal: a shorter commit's
//      images end in an end mark, past which the file's room is no part
//      of it; a longer one is written;
//   2. the bag header is written with an odd change counter (in progress);
//   3. the changed pages are written, neighbouring ones in one write;
//   4. the header is written with the next, even counter (done).
// Nothing is synced between the steps: a process killed at any point has
// handed the system every write it finished, and every store through a
// shared mapping that retired (the page cache holds it at once, and x86
// keeps stores in order), and the next reader sees them in that order, so
// an odd counter always finds its whole journal.
// (A power loss is another matter: DBCOMMIT and close sync the bag.)
// A counter left odd tells the next process that takes the bag's lock
// that a writer stopped between 2 and 4: when the journal names that very
// counter, its pages go back, the file is cut to its old size and the
// header gets a new even counter, so the bag is exactly as before the
// commit. A journal that is short, damaged or names another counter
// belongs to no unfinished commit (a writer stopped before 2, or an older
// engine left an odd counter) and is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbf/cdx_format.h"

namespace dbf::cdx {

struct JournalImage {
  uint32_t counter = 0;   // the odd counter of the commit this journal undoes
  uint64_t old_size = 0;  // the bag's size before the commit
  Page header{};          // the bag header's first page before the commit
  std::vector<std::pair<uint32_t, Page>> pages;  // (offset, old contents)
};

std::string journal_path(const std::string& bag_path);

// The serialized journal, checksummed.
std::string encode_journal(const JournalImage& j);

// The same bytes built a page at a time into `out`, whose capacity a
// writer keeps from one commit to the next: a commit journals hundreds of
// pages, and a fresh buffer each time costs more in first touches of its
// memory than the copying. start_journal() clears `out`; finish_journal()
// fills in the count and the checksum. A journal that goes into a file
// with room for `slots` images, more than it holds, ends its images with
// an end mark and counts the file's room: only the bytes up to the mark
// are built, summed and stored, and the file's bytes past it are ignored.
void start_journal(std::string& out, uint32_t counter, uint64_t old_size, const Page& header);
void add_journal_page(std::string& out, uint32_t off, const uint8_t* page);
void finish_journal(std::string& out, size_t slots = 0);
// The page images a journal being built holds so far.
size_t journal_entries(const std::string& out);
// Fills a finished journal out with zeros to the whole room it counts, for
// a file written anew (with real bytes, so later stores need no space).
void pad_journal(std::string& out);
// The bytes of a journal of `pages` images, and the images a journal of
// `bytes` bytes holds (nullopt for a length no journal has).
size_t journal_bytes(size_t pages);
std::optional<size_t> journal_pages_of(uint64_t bytes);
// Where the counter sits in a journal: it names the commit the journal
// undoes, so it is what a writer stores last.
constexpr size_t kJournalCounterOffset = 8;
// nullopt when the bytes are not one whole, intact journal.
std::optional<JournalImage> decode_journal(const std::string& bytes);

// Reads the journal beside `bag_path`; nullopt when there is none or it is
// not whole.
std::optional<JournalImage> read_journal(const std::string& bag_path);

// Puts the journal's pages and header back into the bag open on `fd`,
// with `new_counter` in the header, and cuts the bag to its old size.
// Throws DbfError when a write fails (the journal stays for the next try).
void undo_commit(int fd, const std::string& bag_path, const JournalImage& j, uint32_t new_counter);

}  // namespace dbf::cdx
