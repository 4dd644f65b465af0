// TextLinesSource: a data grid's rows from the lines of a text file (a
// report shown on screen). The file is read once; its line breaks (LF or
// CR LF) are indexed, and a row's text is cut from the file's bytes when
// asked, so the grid shows lines as it shows records.
//
// Position and bookmark are the line number (1-based); the length is the
// number of lines. A missing or unreadable file is a source without lines
// and an error text (Spanish) says why.
#pragma once

#include <string>
#include <vector>

#include "kit/grid_source.h"

namespace kit {

class TextLinesSource : public GridSource {
 public:
  explicit TextLinesSource(const std::string& path);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The current line's text (CP1252 bytes, without its line break).
  std::string line() const;

  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  bool at_end() override { return starts_.empty(); }
  uint64_t bookmark() override { return current_; }
  bool go_bookmark(uint64_t mark) override;
  uint32_t length() override { return static_cast<uint32_t>(starts_.size()); }
  uint32_t position() override { return current_; }
  void go_position(uint32_t position) override;

 private:
  std::string text_;
  std::vector<size_t> starts_;  // where each line begins in text_
  uint32_t current_ = 0;        // 1-based; 0 when there are no lines
  std::string error_;
};

}  // namespace kit
