// The memo editor of the field TEXTO of the current record, in a window of
// the given text-unit size. "&Grabar" writes the text back (under the
// record's lock, never at end of file) when it changed; "&Abortar" or Esc
// leaves the record as it was.
#pragma once

#include <string>

namespace common {

struct MemoWindow {
  int top = 5, left = 10, bottom = 20, right = 70;  // text units
  bool editable = true;
};

// True when a changed text was written.
bool GETMEMO(const std::string& text, const MemoWindow& w);

}  // namespace common
