// The small text records the ledger leaves beside the pending journal while
// a batch is posted or a voucher saved (posting_intent.h, voucher_save.h):
// written whole under a work name and renamed into place, so a reader finds
// either no record or a whole one. Their writes go through the table
// engine's file layer, so a full disk or a kill there is met as at any
// table write. A record is removed without a sync: one that reappears
// after a power cut is settled again, which its readers do idempotently.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace accounting {

// Texts are kept in hex ("-" when empty) so that any byte of a key or a
// code survives a record read back by words.
void put_hex(std::string& out, const std::string& s);
std::optional<std::string> unhex(const std::string& h);
// A number and the separator after it.
void put_number(std::string& out, int64_t n, char after);

// Written and synced, then its folder entry synced, so that after a power
// cut too the record is there, whole, before anything it protects changes.
// False when the file system refused (nothing is left under `path`).
bool write_record_file(const std::string& path, const std::string& text);
void remove_record_file(const std::string& path);
// The record's whole text; empty when there is none.
std::string read_record_file(const std::string& path);
bool record_file_exists(const std::string& path);

// One line of the notes a record grows by: a tag, whole numbers, ";".
// `whole` is false for a line a kill cut short, which counts for nothing.
struct NoteLine {
  std::string tag;
  std::vector<int64_t> numbers;
  bool whole = false;
};
NoteLine read_note_line(const std::string& line);

// A record that grows by notes appended at its end, opened at the first
// note. A note cut short by a kill stays a line of its own, so its reader
// loses that note only.
class NoteAppender {
 public:
  // `purpose` ends the message when the record cannot be opened
  // ("para anotar ...").
  NoteAppender(std::string path, std::string purpose)
      : path_(std::move(path)), purpose_(std::move(purpose)) {}
  ~NoteAppender();
  NoteAppender(const NoteAppender&) = delete;
  NoteAppender& operator=(const NoteAppender&) = delete;
  // Appended without a sync; a failed write throws dbf::DbfError.
  void append(std::string text);
  // The notes so far on the disk; a failure throws dbf::DbfError.
  void sync();

 private:
  std::string path_, purpose_;
  int fd_ = -1;
};

// A record's words read one after the other; ok() turns false at the
// first one missing or malformed.
class RecordReader {
 public:
  explicit RecordReader(std::istream& in) : in_(in) {}
  bool ok() const { return ok_; }
  std::string word();
  std::string text();  // a hex word
  int64_t number();
  // The next word must be `w`.
  void expect(const char* w);

 private:
  std::istream& in_;
  bool ok_ = true;
};

}  // namespace accounting
