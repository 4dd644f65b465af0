// The kit's side of the runtime keyboard (xbase/keyboard.h). Key codes are
// the runtime's (xbase/keys.h): K_ENTER 13, K_ESC 27, F2 -1 ... F10 -9,
// F11 -40, F12 -41, printable characters as their CP1252 byte.
//
// Promises:
// - When a kit window opens, the keys waiting in the runtime's buffer
//   (KEYBOARD, xb::push_key) are delivered to it one at a time, exactly as
//   typed keys, until the window closes; the rest stay for the next window.
// - Every key typed in a kit window (by the user, a stuffed key or the
//   scripted user) becomes the runtime's LASTKEY. It is not put in the
//   buffer: the widget takes it. Only while someone waits for a key (INKEY
//   with a wait, wait_key) does a typed key go to the waiter instead.
// - An F2..F12 key typed while a get has the focus runs that key's SET KEY
//   handler (xb::run_set_key) with the get's variable as READVAR; the
//   dialog then re-reads its bindings. Up and Down do the same when a
//   handler is bound to them (otherwise they move to the previous or next
//   field); a number the handler answers is the entry field the focus
//   moves to (kit::focused_field_number() counts them).
// - Once the application exists, the runtime's INKEY waits by pumping the
//   kit's events (the key wait hook).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xbase/keys.h"

namespace kit {

using xb::K_BS;
using xb::K_CTRL_W;
using xb::K_DEL;
using xb::K_DOWN;
using xb::K_END;
using xb::K_ENTER;
using xb::K_ESC;
using xb::K_F1;
using xb::K_F10;
using xb::K_F11;
using xb::K_F12;
using xb::K_F2;
using xb::K_F3;
using xb::K_F4;
using xb::K_F5;
using xb::K_F6;
using xb::K_F7;
using xb::K_F8;
using xb::K_F9;
using xb::K_HOME;
using xb::K_INS;
using xb::K_LEFT;
using xb::K_PGDN;
using xb::K_PGUP;
using xb::K_RIGHT;
using xb::K_SH_TAB;
using xb::K_TAB;
using xb::K_UP;

// Conveniences over the runtime's buffer (xbase/keyboard.h).
void stuff_key(int key);                   // appends one key (xb::push_key)
void stuff_text(const std::string& text);  // appends each CP1252 byte
void clear_keys();                         // CLEAR TYPEAHEAD
std::optional<int> take_key();             // the next waiting key; LASTKEY becomes it

// Waits, keeping every window alive, for a key that `accept` takes (any
// key when empty): a waiting key of the buffer first, else the next key
// typed in any kit window (the wait consumes it). Keys `accept` refuses are
// dropped. When a scenario run gives up (its budget ran out) the wait ends
// with K_ESC. The pause of a GUI program (ZQPAUSA-style).
int wait_key(const std::function<bool(int)>& accept = {});

// "{Enter}", "{Esc}", "{F2}"... and plain characters: parses a key script
// into codes (used by scenarios and tests). Unknown names yield nothing.
std::optional<std::vector<int>> parse_keys(const std::string& script);

}  // namespace kit
