// MemoFile: the memo file of a table (FoxPro FPT or dBASE III DBT), where
// memo fields keep their text by block number.
//
// read() returns a memo's bytes; write() stores a text and returns its block
// (0 for an empty text), reusing the old block in place when the new text
// fits in the space it had, otherwise allocating at the end under the memo
// file's allocation lock (lock_scheme.h). read_raw() reads bytes by offset:
// the script library reads its memo file that way. A reference past the end
// of the file or a length beyond it throws DbfError, never reads garbage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbf/os_file.h"

namespace dbf {

class MemoFile {
 public:
  virtual ~MemoFile() = default;
  virtual std::string read(uint32_t block) = 0;
  virtual uint32_t write(const std::string& text, uint32_t old_block) = 0;
  virtual uint32_t block_size() const = 0;
  // Empty string when the block holds a well-formed memo, else the reason.
  virtual std::string check(uint32_t block) = 0;
  // Empty string when the header (next-free block, block size) makes sense
  // for the file's size, else the reason. write() refuses with that reason.
  virtual std::string check_header() = 0;
  // Drops every memo (zap): the file keeps only its header.
  virtual void clear() = 0;

  std::string read_raw(uint64_t offset, size_t len) { return file_.read_at(offset, len); }
  OsFile& file() { return file_; }

 protected:
  OsFile file_;
};

// Opens an existing memo file (the descriptor is taken over).
std::unique_ptr<MemoFile> open_fpt(OsFile f);
std::unique_ptr<MemoFile> open_dbt(OsFile f);
// Writes an empty memo file of that kind at `path` and opens it.
std::unique_ptr<MemoFile> create_fpt(const std::string& path, uint32_t block_size = 64);
std::unique_ptr<MemoFile> create_dbt(const std::string& path);

}  // namespace dbf
