#include "reports/viewer/box_chars.h"

#include "ui/oem.h"

namespace viewer {

unsigned box_arms(unsigned char c) {
  constexpr unsigned H = kArmLeft | kArmRight, V = kArmUp | kArmDown;
  switch (c) {
    case 0xC4: return H;                            // ─
    case 0xB3: case 0xBA: return V;                 // │ ║
    case 0xDA: case 0xC9: return kArmRight | kArmDown;  // ┌ ╔
    case 0xBF: case 0xBB: return kArmLeft | kArmDown;   // ┐ ╗
    case 0xC0: case 0xC8: return kArmRight | kArmUp;    // └ ╚
    case 0xD9: case 0xBC: return kArmLeft | kArmUp;     // ┘ ╝
    case 0xC2: case 0xCB: return H | kArmDown;      // ┬ ╦
    case 0xC1: case 0xCA: return H | kArmUp;        // ┴ ╩
    case 0xC3: case 0xCC: return V | kArmRight;     // ├ ╠
    case 0xB4: case 0xB9: return V | kArmLeft;      // ┤ ╣
    case 0xC5: case 0xCE: return H | V;             // ┼ ╬
    case 0xCD: return H | kArmDouble;               // ═
    default: return 0;
  }
}

bool LINEAINF(unsigned char c) { return box_arms(c) != 0; }

namespace {

bool is_letter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0xC0 && !LINEAINF(c) && c != 0xD7 && c != 0xF7;
}

}  // namespace

bool is_box_at(std::string_view text, size_t i, bool dos) {
  if (i >= text.size()) return false;
  const auto c = static_cast<unsigned char>(text[i]);
  if (!LINEAINF(c)) return false;
  if (dos || c == 0xC4 || c == 0xB3) return true;
  const auto before = i > 0 ? static_cast<unsigned char>(text[i - 1]) : ' ';
  const auto after = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : ' ';
  const bool word = is_letter(before) || is_letter(after);
  const bool frame = LINEAINF(before) || LINEAINF(after);
  return !word || frame;
}

bool HAYLINEAS(std::string_view text, bool dos) {
  for (size_t i = 0; i < text.size(); ++i)
    if (is_box_at(text, i, dos)) return true;
  return false;
}

std::string boxes_as_ascii(std::string_view text, bool dos) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (!is_box_at(text, i, dos)) continue;
    const unsigned arms = box_arms(static_cast<unsigned char>(text[i]));
    const bool across = arms & (kArmLeft | kArmRight), down = arms & (kArmUp | kArmDown);
    out[i] = across && down ? '+' : down ? '|' : (arms & kArmDouble) ? '=' : '-';
  }
  return out;
}

std::string screen_line(std::string_view text) {
  const bool dos = ui::is_oem(text);
  const std::string plain = boxes_as_ascii(text, dos);
  return dos ? ui::oem_to_ansi_bytes(plain) : plain;
}

}  // namespace viewer
