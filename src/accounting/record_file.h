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
