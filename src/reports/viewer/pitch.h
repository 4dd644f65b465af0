// The pitch of a text printer: the pica, elite, condensed and expanded
// switches and the bold, italic and underline attributes that a report's
// printer codes turn on and off, and the characters per line they give.
//
// A code's bytes are read in order, each command changing the state it
// names, so combined codes ("ESC M" then "SI") and the state left by earlier
// lines both count:
//   ESC "P"  pica (all pitch switches off)   ESC "M"  elite on
//   SI, ESC SI  condensed on                 DC2      condensed off
//   SO, ESC "W" 1  expanded on               DC4, ESC "W" 0  expanded off
//   ESC "!" n  elite = bit 0, condensed = bit 2, expanded = bit 5
//   ESC "E"/"F" bold, ESC "4"/"5" italic, ESC "-" 1/0 underline on/off
// Other bytes (a form feed inside a font code, unknown commands) change
// nothing.
#pragma once

#include <string_view>

namespace viewer {

struct Pitch {
  bool elite = false;
  bool condensed = false;
  bool expanded = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  void apply(std::string_view code_bytes);
  // Characters per line: 80 pica, 96 elite, 137 condensed, 160 elite and
  // condensed (in landscape the report width + 10), 40 expanded, 68.5
  // condensed and expanded, 80 elite, condensed and expanded, 48 elite and
  // expanded.
  double chars_per_line(bool landscape, int report_width) const;
};

}  // namespace viewer
