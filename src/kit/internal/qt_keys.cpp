/*
 * Translates between xBase key codes and Qt key events in both directions. One table of special
 * keys serves both ways, and Ctrl+W, Shift+Tab and Alt+F1 are handled by hand. Printable codes
 * travel as a single byte converted to and from Qt text, so qt_key_press and qt_key_release carry
 * text that xbase_key turns back into the same code.
 */
#include "kit/internal/qt_keys.h"

#include <utility>

#include "kit/internal/qtext.h"
#include "kit/keyboard.h"

namespace kit::detail {

namespace {
struct Pair {
  int xb;
  int qt;
};
constexpr Pair kSpecial[] = {
    {K_ENTER, Qt::Key_Return}, {K_ESC, Qt::Key_Escape}, {K_TAB, Qt::Key_Tab},
    {K_SH_TAB, Qt::Key_Backtab}, {K_UP, Qt::Key_Up}, {K_DOWN, Qt::Key_Down},
    {K_LEFT, Qt::Key_Left}, {K_RIGHT, Qt::Key_Right}, {K_HOME, Qt::Key_Home},
    {K_END, Qt::Key_End}, {K_PGUP, Qt::Key_PageUp}, {K_PGDN, Qt::Key_PageDown},
    {K_DEL, Qt::Key_Delete}, {K_BS, Qt::Key_Backspace}, {K_INS, Qt::Key_Insert},
    {K_F1, Qt::Key_F1}, {K_F2, Qt::Key_F2}, {K_F3, Qt::Key_F3}, {K_F4, Qt::Key_F4},
    {K_F5, Qt::Key_F5}, {K_F6, Qt::Key_F6}, {K_F7, Qt::Key_F7}, {K_F8, Qt::Key_F8},
    {K_F9, Qt::Key_F9}, {K_F10, Qt::Key_F10}, {K_F11, Qt::Key_F11}, {K_F12, Qt::Key_F12},
};

Qt::KeyboardModifiers modifiers_of(int xb) {
  return xb == K_SH_TAB ? Qt::ShiftModifier : xb == K_CTRL_W ? Qt::ControlModifier
                                          : xb == xb::K_ALT_F1 ? Qt::AltModifier : Qt::NoModifier;
}

std::pair<int, QString> qt_of(int xb) {
  for (const Pair& p : kSpecial)
    if (p.xb == xb) {
      QString text;
      // Only Enter, Esc and Tab carry text with their key; the other special keys carry none.
      if (xb == K_ENTER) text = QStringLiteral("\r");
      else if (xb == K_ESC) text = QString(QChar(27));
      else if (xb == K_TAB) text = QStringLiteral("\t");
      return {p.qt, text};
    }
  if (xb == K_CTRL_W) return {Qt::Key_W, QString(QChar(23))};
  if (xb == xb::K_ALT_F1) return {Qt::Key_F1, QString()};
  if (xb >= 32 && xb <= 255) {
    const std::string byte(1, static_cast<char>(xb));
    QString text = q(byte);
    // The key code is the upper-cased character: byte 'a' (97) gives key 65 with text "a".
    int key = text.isEmpty() ? 0 : text.at(0).toUpper().unicode();
    return {key, text};
  }
  return {0, QString()};
}
}  // namespace

int xbase_key(const QKeyEvent& e) {
  // Keypad Enter counts as Enter. Ctrl+W and Alt+F1 are tested before the table, so Alt+F1 is not
  // read as plain F1.
  if (e.key() == Qt::Key_Enter) return K_ENTER;
  if (e.key() == Qt::Key_W && (e.modifiers() & Qt::ControlModifier)) return K_CTRL_W;
  if (e.key() == Qt::Key_F1 && (e.modifiers() & Qt::AltModifier)) return xb::K_ALT_F1;
  for (const Pair& p : kSpecial)
    if (p.qt == e.key()) return p.xb;
  const QString text = e.text();
  // Text below 32, such as Ctrl+A, yields no code; 0 is also returned when from_q gives no byte.
  if (!text.isEmpty() && text.at(0).unicode() >= 32) {
    std::string b = from_q(text.left(1));
    if (!b.empty()) return static_cast<unsigned char>(b[0]);
  }
  return 0;
}

std::unique_ptr<QKeyEvent> qt_key_press(int xb) {
  auto [key, text] = qt_of(xb);
  Qt::KeyboardModifiers mods = modifiers_of(xb);
  return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, mods, text);
}

std::unique_ptr<QKeyEvent> qt_key_release(int xb) {
  auto [key, text] = qt_of(xb);
  Qt::KeyboardModifiers mods = modifiers_of(xb);
  return std::make_unique<QKeyEvent>(QEvent::KeyRelease, key, mods, text);
}

// Codes from K_F10 up to K_F2 inclusive count, plus K_F11 and K_F12.
bool is_function_key(int k) { return (k <= K_F2 && k >= K_F10) || k == K_F11 || k == K_F12; }

bool is_get_hot_key(int k) { return is_function_key(k) || k == xb::K_ALT_F1; }

}  // namespace kit::detail
