// The kit's side of the runtime keyboard. Keys use the xBase INKEY codes
// (K_ENTER 13, K_ESC 27, F2 -1 ... F10 -9, F11 -40, F12 -41, arrows 5/24/19/4,
// printable characters as their CP1252 byte).
//
// The kit does not own the keyboard buffer: it talks to it through a
// KeyboardPort that the runtime installs once. Until one is installed the kit
// keeps a small buffer of its own, reachable through the same port, so tests
// and the demo can stuff keys either way.
//
// Promises: when a kit window opens, the keys waiting in the buffer are
// delivered to it one at a time, as typed keys, until the window closes (the
// rest stay for the next window); every key the user types in a kit window is
// reported through `typed` (LASTKEY); an F2..F12 key typed while a get has
// the focus goes first to `hot_key` (SET KEY).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

enum Key : int {
  K_HOME = 1, K_PGDN = 3, K_RIGHT = 4, K_UP = 5, K_END = 6, K_DEL = 7, K_BS = 8,
  K_TAB = 9, K_ENTER = 13, K_PGUP = 18, K_LEFT = 19, K_INS = 22, K_DOWN = 24,
  K_ESC = 27, K_SH_TAB = 271,
  K_F1 = 28, K_F2 = -1, K_F3 = -2, K_F4 = -3, K_F5 = -4, K_F6 = -5, K_F7 = -6,
  K_F8 = -7, K_F9 = -8, K_F10 = -9, K_F11 = -40, K_F12 = -41,
};

struct KeyboardPort {
  // Takes the next waiting key, or nothing when the buffer is empty.
  std::function<std::optional<int>()> take;
  // Appends a key at the end of the buffer (KEYBOARD/stuffing).
  std::function<void(int)> push;
  // Empties the buffer.
  std::function<void()> clear;
  // A key the user typed in a kit window (the runtime keeps it as LASTKEY).
  std::function<void(int)> typed;
  // A function key typed while a get has the focus; `read_var` names the
  // get's variable (may be empty). Returns true when a SET KEY handler ran.
  std::function<bool(int key, const std::string& read_var)> hot_key;
};

// Installs the runtime's port (members left empty keep the kit's own).
void set_keyboard_port(KeyboardPort port);
const KeyboardPort& keyboard_port();

// Conveniences over the installed port.
void stuff_key(int key);
// Stuffs each byte of a CP1252 text as its key code.
void stuff_text(const std::string& text);
void clear_keys();
std::optional<int> take_key();

// SET KEY for the kit's own port (the runtime's port routes its own table).
void set_key_handler(int key, std::function<void(const std::string& read_var)> handler);

// "{Enter}", "{Esc}", "{F2}"... and plain characters: parses a key script
// into codes (used by scenarios and tests). Unknown names yield nothing.
std::optional<std::vector<int>> parse_keys(const std::string& script);

}  // namespace kit
