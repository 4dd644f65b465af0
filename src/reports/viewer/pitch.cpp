#include "reports/viewer/pitch.h"

namespace viewer {

void Pitch::apply(std::string_view b) {
  for (size_t i = 0; i < b.size(); ++i) {
    const char c = b[i];
    if (c == '\x0F') {
      condensed = true;
    } else if (c == '\x12') {
      condensed = false;
    } else if (c == '\x0E') {
      expanded = true;
    } else if (c == '\x14') {
      expanded = false;
    } else if (c == '\x1B' && i + 1 < b.size()) {
      const char cmd = b[++i];
      const bool has_arg = i + 1 < b.size();
      const unsigned char arg = has_arg ? static_cast<unsigned char>(b[i + 1]) : 0;
      // An argument may be written as a digit ("1") or as a byte (CHR(1)).
      const bool on = arg == 1 || arg == '1';
      switch (cmd) {
        case 'P': elite = condensed = expanded = false; break;
        case 'M': elite = true; break;
        case '\x0F': condensed = true; break;
        case 'E': bold = true; break;
        case 'F': bold = false; break;
        case '4': italic = true; break;
        case '5': italic = false; break;
        case '-':
          if (has_arg) {
            underline = on;
            ++i;
          }
          break;
        case 'W':
          if (has_arg) {
            expanded = on;
            ++i;
          }
          break;
        case '!':
          if (has_arg) {
            elite = arg & 0x01;
            condensed = arg & 0x04;
            expanded = arg & 0x20;
            ++i;
          }
          break;
        default: break;
      }
    }
  }
}

double Pitch::chars_per_line(bool landscape, int report_width) const {
  if (expanded) {
    if (elite && condensed) return 80;
    if (condensed) return 68.5;
    return elite ? 48 : 40;
  }
  if (elite && condensed) return landscape ? report_width + 10 : 160;
  if (condensed) return 137;
  return elite ? 96 : 80;
}

}  // namespace viewer
