// Printer codes in a spooled report line. The printer-code table (public
// ACODIGOS: {code text, type} pairs in table order, loaded from CODCHAR.DBF
// at start-up) names the escape sequences a text report may hold; a line is
// cut at its breaks, its sequences are replaced by markers
//   "|*#" + code text + type + "|"      e.g. "|*#CHR(27)+CHR(80)FNT|"
// and it is then read as segments: texts, codes and the line end
// ("|*SALTO_LINEA|").
//
// Invariant that makes the replacement end for any table: a sequence is
// searched for only in the text outside the markers already placed, and each
// replacement takes at least one byte of that text away. A code whose own
// marker text holds its sequence (or a "|") therefore cannot be found again
// inside its marker, and a code that yields no bytes is never searched for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace viewer {

struct PrinterCode {
  std::string text;   // the expression, trimmed: "CHR(27)+CHR(80)"
  std::string type;   // FNT, AT1, AT0, CNT, MRI, VSP or LNP
  std::string bytes;  // what the expression yields
};

// ACODIGOS with every code evaluated. A code text that does not evaluate is
// a run-time error for the handler; one that yields no text is left out.
std::vector<PrinterCode> printer_codes();

struct Segment {
  enum class Kind { Text, Code, LineEnd };
  Kind kind = Kind::Text;
  std::string text;   // Text: the bytes; Code: the code text ("+"-joined when combined)
  std::string type;   // Code: its type
  std::string bytes;  // Code: its sequence
};

inline constexpr std::string_view kLineEndMarker = "|*SALTO_LINEA|";

// The line without CHR(26) (the end-of-file mark some files carry).
std::string LIMPIA(std::string_view line);

// Where the first line of `text` ends, counted from 1 and including its
// break: at the first form feed or line feed, or after width + 4 bytes,
// whichever comes first; 0 when the text is shorter and holds no break.
size_t SALTOS(std::string_view text, int width);

// The line cut into texts and codes, the codes searched for in table order:
// the first one found is replaced and the search starts again from the first
// code, until none is found in the text left.
std::vector<Segment> decode_line(std::string_view line, const std::vector<PrinterCode>& codes);

// The marker text of a segment (a text segment is its bytes).
std::string marker_of(const Segment& s);
std::string markers_of(const std::vector<Segment>& segments);

// The printable text of the segments: texts only, without control bytes.
std::string text_only(const std::vector<Segment>& segments);

// DECODE: the line with its sequences replaced by markers.
std::string DECODE(std::string_view line, const std::vector<PrinterCode>& codes);

// HACECONTROL: a marked line back into segments. A marker is recognised
// only as one of the table's codes (so a code text holding "|" is read
// right); anything else is text.
std::vector<Segment> HACECONTROL(std::string_view marked, const std::vector<PrinterCode>& codes);

// UNEACONT: runs of pitch and attribute codes with no text between them
// become one code (texts joined with "+", sequences in order), so one font
// serves the run; the "CHR(13)+CHR(10)" control becomes the line end.
std::vector<Segment> UNEACONT(std::vector<Segment> segments);

}  // namespace viewer
