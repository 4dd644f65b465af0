/*
 * Writes and reads small text records: texts in hex, numbers followed by a chosen separator, and
 * whole records written to a temporary file, synced, renamed into place and their folder synced.
 * RecordReader reads a record back word by word and latches its first failure, read_note_line
 * parses the appended note lines, and NoteAppender opens the record on first use and appends at
 * its end.
 */
#include "accounting/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dbf/index_bag.h"
#include "dbf/os_file.h"

namespace accounting {

namespace {
const char kHex[] = "0123456789ABCDEF";
}  // namespace

// Each byte becomes two uppercase hex digits, so "A" (0x41) becomes "41"; an empty text becomes
// "-".
void put_hex(std::string& out, const std::string& s) {
  if (s.empty()) out += '-';
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

std::optional<std::string> unhex(const std::string& h) {
  // Empty and odd-length words are rejected; only "-" stands for an empty text.
  if (h == "-") return std::string();
  if (h.empty() || h.size() % 2) return std::nullopt;
  std::string s;
  for (size_t i = 0; i < h.size(); i += 2) {
    const char* a = std::strchr(kHex, h[i]);
    const char* b = std::strchr(kHex, h[i + 1]);
    // strchr also finds the terminating NUL, so the `*a` and `*b` tests reject a zero byte;
    // lowercase digits are not accepted.
    if (!a || !b || !*a || !*b) return std::nullopt;
    // "4F" gives 4 * 16 + 15 = 79.
    s += static_cast<char>((a - kHex) * 16 + (b - kHex));
  }
  return s;
}

void put_number(std::string& out, int64_t n, char after) {
  char b[24];
  // 24 bytes hold any int64_t with its sign, at most 20 characters.
  const auto r = std::to_chars(b, b + sizeof b, n);
  out.append(b, r.ptr);
  out += after;
}

bool write_record_file(const std::string& path, const std::string& text) {
  // The work name sits beside the record so the rename stays within one folder.
  const std::string tmp = path + ".tmp";
  try {
    dbf::OsFile f;
    if (!f.create(tmp)) return false;
    f.write_at(0, text);
    // On the disk before its name is: a power cut must not leave the name
    // on an empty or partial record.
    f.sync();
  } catch (const dbf::DbfError&) {
    // The temporary file is removed on failure so nothing is left behind.
    remove_record_file(tmp);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    remove_record_file(tmp);
    return false;
  }
  // The name itself, before the first write the record protects.
  try {
    dbf::sync_folder_of(path);
  } catch (const dbf::DbfError&) {
    // The record is removed when its folder cannot be synced, so a false return never leaves a
    // record under `path`.
    remove_record_file(path);
    return false;
  }
  return true;
}

void remove_record_file(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string read_record_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool record_file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string RecordReader::word() {
  std::string w;
  // After the first failure no more words are read and each call returns empty.
  if (ok_ && !(in_ >> w)) ok_ = false;
  return w;
}

std::string RecordReader::text() {
  const std::string w = word();
  const auto t = unhex(w);
  if (!t) ok_ = false;
  return t.value_or(std::string());
}

int64_t RecordReader::number() {
  const std::string w = word();
  int64_t n = 0;
  const auto r = std::from_chars(w.data(), w.data() + w.size(), n);
  // The whole word must be a number, so "12x" or an empty word fails.
  if (!ok_ || r.ec != std::errc() || r.ptr != w.data() + w.size()) ok_ = false;
  return n;
}

void RecordReader::expect(const char* w) {
  if (word() != w) ok_ = false;
}

NoteLine read_note_line(const std::string& line) {
  NoteLine note;
  std::istringstream words(line);
  words >> note.tag;
  // Numbers are read until a word is not one; clear() resets the fail state so the closing ";" can
  // still be read.
  for (int64_t x; words >> x;) note.numbers.push_back(x);
  words.clear();
  std::string close, more;
  // "POST 3 7 ;" gives whole true; "POST 3 7" or "POST 3 7 ; x" gives false.
  note.whole = (words >> close) && close == ";" && !(words >> more);
  return note;
}

NoteAppender::~NoteAppender() {
  if (fd_ >= 0) ::close(fd_);
}

void NoteAppender::append(std::string text) {
  if (fd_ < 0) {
    // Opened on the first append only; a failure carries errno and the purpose text.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw dbf::DbfError("No se pudo abrir " + path_ + " " + purpose_, errno);
    // A note cut short earlier stays a line of its own.
    char last = '\n';
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    // When the last byte cannot be read it is treated as not a newline, so a newline is added.
    if (size > 0 && ::pread(fd_, &last, 1, size - 1) != 1) last = ' ';
    if (last != '\n') text.insert(text.begin(), '\n');
  }
  // Each note goes at the file's current end.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  dbf::write_fully(fd_, path_, static_cast<uint64_t>(end), text.data(), text.size());
}

void NoteAppender::sync() {
  if (fd_ >= 0 && ::fdatasync(fd_) != 0) throw dbf::DbfError("No se pudo asegurar en el disco " + path_, errno);
}

}  // namespace accounting
