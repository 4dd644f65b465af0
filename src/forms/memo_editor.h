// The memo editor of the field TEXTO of the current record, in a window of
// the given text-unit size. "&Grabar" or Ctrl+W writes the text back
// (under the record's lock, never at end of file) when it changed;
// "&Abortar" or Esc leaves the record as it was. While it is open the
// message bar (and the window) says which keys do what.
#pragma once

#include <string>

namespace common {

struct MemoWindow {
  int top = 5, left = 10, bottom = 20, right = 70;  // text units
  bool editable = true;
};

inline constexpr const char* kMemoKeysHint = "<Esc> Abortar <Control-W> Grabar";

// True when a changed text was written.
bool GETMEMO(const std::string& text, const MemoWindow& w);

// The editor's key handler: what a key does in the memo window (by name,
// VALMEMO(mode, line, column) answers for LASTKEY() as a text editor's
// handler does: 27 abandon, 23 save, 0 the editor's own handling).
enum class MemoKeyAction { Edit, Abandon, Save };
MemoKeyAction VALMEMO(int key);

}  // namespace common
