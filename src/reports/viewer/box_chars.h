// The box-drawing characters of text reports (DOS code page 850 bytes, as
// report frames are written: CHR(218) is the top-left corner) and the lines
// each one stands for within its character cell.
//
// The same bytes are accented capitals and signs in the program's code page
// (CHR(218) is "Ú", CHR(191) "¿"), so a byte counts as a box character only
// where it cannot be part of a word: "─" and "│" always, the others unless a
// letter touches them on one side while no box character touches them on the
// other ("NÚMERO", "¿Desea", "ALLÁ" stay text; "┌──┐" is a frame). In a
// line written in code page 850 (`dos`, see ui::is_oem) those bytes are
// never letters, so every one of them is drawn as lines.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// Arms of a box character from the centre of its cell.
enum BoxArm : unsigned {
  kArmLeft = 1,
  kArmRight = 2,
  kArmUp = 4,
  kArmDown = 8,
  kArmDouble = 16,  // "═": two horizontal lines
};

// The arms of byte `c`, 0 when it is no box character. Double-line
// characters draw as their single-line shapes, "═" as two lines.
unsigned box_arms(unsigned char c);

// LINEAINF: whether `c` is one of the box-drawing characters.
bool LINEAINF(unsigned char c);

// Whether the byte at `i` of `text` is drawn as lines (see above).
bool is_box_at(std::string_view text, size_t i, bool dos = false);

// HAYLINEAS: whether the text holds a character drawn as lines.
bool HAYLINEAS(std::string_view text, bool dos = false);

// The text for a screen that has no box glyphs: box characters become
// "-", "=", "|" or "+" by their shape.
std::string boxes_as_ascii(std::string_view text, bool dos = false);

// A report line's printable text as a screen shows it: frames in plain
// signs, and a line written in code page 850 (ui::is_oem) converted to the
// program's code page ("A\xA4o" is "Año").
std::string screen_line(std::string_view text);

}  // namespace viewer
