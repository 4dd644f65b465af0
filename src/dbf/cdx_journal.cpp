#include "dbf/cdx_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "dbf/os_reason.h"

namespace dbf::cdx {

namespace {

// Journals are written in the third form (a checksum taken a word at a
// time, over the images up to an end mark); one in the first form (a
// checksum taken a byte at a time) or the second (no end mark), left by an
// earlier build, is still read.
constexpr char kMagicBytewise[8] = {'Z', 'Q', 'J', 'N', 'L', '1', '\r', '\n'};
constexpr char kMagicWhole[8] = {'Z', 'Q', 'J', 'N', 'L', '2', '\r', '\n'};
constexpr char kMagic[8] = {'Z', 'Q', 'J', 'N', 'L', '3', '\r', '\n'};
// In place of a page offset: the journal's images end here; the rest of
// the file is room a longer commit's journal may use, and no part of this
// one (neither summed nor put back). No page lies at this offset.
constexpr uint32_t kEndMark = 0xFFFFFFFFu;
constexpr size_t kFixed = 8 + 4 + 8 + 4 + 4;  // magic, counter, old size, page count, checksum
static_assert(kJournalCounterOffset == sizeof kMagic);

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// FNV-1a over the journal's body: a journal cut short or half overwritten
// by the next commit does not pass.
uint32_t checksum_bytewise(const char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 16777619u;
  }
  return h;
}

// The same guard a word at a time in four independent lanes (a commit
// journals a page per append, and a byte at a time the sum cost as much as
// building the journal). Each step is a bijection of its lane, so any one
// changed word changes the lane it falls in; the lanes, the tail bytes and
// the length fold into the result.
uint32_t checksum(const char* p, size_t n) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t lane[4] = {14695981039346656037ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * kPrime;
      lane[k] ^= lane[k] >> 29;
      // Each lane stays in a general register: vectorized, the compiler
      // builds the 64-bit multiply (no SSE instruction has it) out of
      // shifts and adds, four times slower than four multiplies in flight.
      asm("" : "+r"(lane[k]));
    }
  uint64_t h = 14695981039346656037ull;
  for (uint64_t l : lane) {
    h = (h ^ l) * kPrime;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * kPrime;
  h = (h ^ n) * kPrime;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

std::string journal_path(const std::string& bag_path) { return bag_path + ".jnl"; }

std::string encode_journal(const JournalImage& j) {
  std::string out;
  out.reserve(kFixed + kPageSize + j.pages.size() * (4 + kPageSize));
  start_journal(out, j.counter, j.old_size, j.header);
  for (const auto& [off, page] : j.pages) add_journal_page(out, off, page.data());
  finish_journal(out);
  return out;
}

void start_journal(std::string& out, uint32_t counter, uint64_t old_size, const Page& header) {
  // The fixed part, whose page count and checksum are filled in last,
  // then the body.
  out.assign(kMagic, sizeof kMagic);
  put32(out, counter);
  put32(out, static_cast<uint32_t>(old_size));
  put32(out, static_cast<uint32_t>(old_size >> 32));
  put32(out, 0);
  put32(out, 0);
  out.append(reinterpret_cast<const char*>(header.data()), kPageSize);
}

void add_journal_page(std::string& out, uint32_t off, const uint8_t* page) {
  put32(out, off);
  out.append(reinterpret_cast<const char*>(page), kPageSize);
}

void finish_journal(std::string& out, size_t slots) {
  const size_t pages = (out.size() - kFixed - kPageSize) / (4 + kPageSize);
  // A file with room for more images than this commit's: the end mark
  // says where they stop, and is summed with them, so that a journal whose
  // mark went missing or moved does not pass.
  if (slots > pages) put32(out, kEndMark);
  std::string tail;
  put32(tail, static_cast<uint32_t>(std::max(slots, pages)));
  put32(tail, checksum(out.data() + kFixed, out.size() - kFixed));
  out.replace(kFixed - 8, 8, tail);
}

size_t journal_entries(const std::string& out) { return journal_pages_of(out.size()).value_or(0); }

void pad_journal(std::string& out) {
  if (out.size() < kFixed + kPageSize) return;
  const size_t bytes = journal_bytes(get32(out.data() + kFixed - 8));
  if (out.size() < bytes) out.append(bytes - out.size(), '\0');
}

size_t journal_bytes(size_t pages) { return kFixed + kPageSize + pages * (4 + kPageSize); }

std::optional<size_t> journal_pages_of(uint64_t bytes) {
  if (bytes < kFixed + kPageSize || (bytes - kFixed - kPageSize) % (4 + kPageSize) != 0) return std::nullopt;
  return static_cast<size_t>((bytes - kFixed - kPageSize) / (4 + kPageSize));
}

std::optional<JournalImage> decode_journal(const std::string& bytes) {
  if (bytes.size() < kFixed + kPageSize) return std::nullopt;
  const bool bytewise = std::memcmp(bytes.data(), kMagicBytewise, sizeof kMagicBytewise) == 0;
  const bool marked = std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
  if (!bytewise && !marked && std::memcmp(bytes.data(), kMagicWhole, sizeof kMagicWhole) != 0) return std::nullopt;
  const char* p = bytes.data() + sizeof kMagic;
  JournalImage j;
  j.counter = get32(p);
  j.old_size = get32(p + 4) | (static_cast<uint64_t>(get32(p + 8)) << 32);
  uint64_t n = get32(p + 12);
  uint32_t sum = get32(p + 16);
  // A journal stored through a mapping may lie in the first bytes of a
  // longer file (another writer's write, refused part way, grew it): the
  // images its count names are the journal, and the sum says whether they
  // are whole.
  const uint64_t whole = kFixed + kPageSize + n * (4 + kPageSize);
  if (bytes.size() < whole || (!marked && bytes.size() != whole)) return std::nullopt;
  const char* body = bytes.data() + kFixed;
  size_t body_size = static_cast<size_t>(whole) - kFixed;
  if (marked) {
    // The images end at the first end mark, which the sum covers; what
    // follows it is left over from other commits.
    for (uint64_t i = 0; i < n; ++i) {
      const size_t at = kPageSize + i * (4 + kPageSize);
      if (get32(body + at) == kEndMark) {
        n = i;
        body_size = at + 4;
        break;
      }
    }
  }
  if ((bytewise ? checksum_bytewise(body, body_size) : checksum(body, body_size)) != sum) return std::nullopt;
  std::memcpy(j.header.data(), body, kPageSize);
  const char* q = body + kPageSize;
  for (uint64_t i = 0; i < n; ++i, q += 4 + kPageSize) {
    uint32_t off = get32(q);
    if (off % kPageSize != 0 || off < kHeaderSize || off + kPageSize > j.old_size) return std::nullopt;
    Page page;
    std::memcpy(page.data(), q + 4, kPageSize);
    j.pages.emplace_back(off, page);
  }
  return j;
}

std::optional<JournalImage> read_journal(const std::string& bag_path) {
  OsFile f;
  if (!f.open(journal_path(bag_path), true)) return std::nullopt;
  uint64_t size = f.size();
  if (size > (uint64_t{1} << 31)) return std::nullopt;
  return decode_journal(f.read_at(0, static_cast<size_t>(size)));
}

void undo_commit(int fd, const std::string& bag_path, const JournalImage& j, uint32_t new_counter) {
  for (const auto& [off, page] : j.pages) write_fully(fd, bag_path, off, page.data(), kPageSize);
  if (::ftruncate(fd, static_cast<off_t>(j.old_size)) != 0)
    throw DbfError("No se puede restaurar el índice " + bag_path + ": " + os_reason(errno), errno);
  Page header = j.header;
  for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<uint8_t>(new_counter >> (8 * i));
  write_fully(fd, bag_path, 0, header.data(), kPageSize);
}

}  // namespace dbf::cdx
