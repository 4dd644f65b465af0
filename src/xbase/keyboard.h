// The keyboard buffer and the SET KEY handlers.
//
// One FIFO of key codes (keys.h) per process, fed two ways: the GUI kit
// pushes the keys the user types (push_key), and KEYBOARD stuffs text
// (stuff_keys, which first clears the buffer, as xBase does). Whoever waits
// for input (INKEY, the kit's wait states) takes keys from the front. The
// buffer holds at most kTypeaheadLimit keys; more are dropped.
//
// INKEY waits through a hook the GUI kit installs: the hook pumps events for
// a while (a typed key arrives through push_key) and says whether waiting
// can go on. Without a hook nothing can arrive, so INKEY never blocks.
//
// SET KEY: a code block per key code. The kit's wait states call
// run_set_key() for each key they take; while a key's handler runs, the
// same key does not start it again (no runaway recursion). INKEY itself
// never runs handlers.
//
// Not thread safe: the GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace xb {

constexpr size_t kTypeaheadLimit = 4096;

// --- the buffer -----------------------------------------------------------

// A key the user typed (appended after what is waiting).
void push_key(int key);
// KEYBOARD: clears the buffer, then stuffs each byte of `text` as its key
// code (CP1252 byte 1..255; NUL bytes are skipped).
void stuff_keys(std::string_view text);
// KEYBOARD with key codes: clears, then stuffs them.
void stuff_key_codes(const std::vector<int>& codes);
// CLEAR TYPEAHEAD.
void clear_typeahead();
// Takes the next key: true and the code when one is waiting; LASTKEY
// becomes that key.
bool take_key(int& key);
// The next key without taking it; 0 when none (NEXTKEY).
int next_key();
int last_key();
void set_last_key(int key);
size_t keys_waiting();

// --- waiting --------------------------------------------------------------

// Pumps events for at most `timeout_ms` (-1: until something happens) and
// returns false when waiting cannot go on (the application is closing).
using KeyWaitHook = std::function<bool(int timeout_ms)>;
// Installs the hook and returns the previous one.
KeyWaitHook set_key_wait_hook(KeyWaitHook hook);

// INKEY(): `wait` false takes a waiting key or returns 0 at once; with
// `wait`, seconds 0 waits until a key comes, more waits up to that long.
// Returns 0 when nothing came.
int inkey(bool wait, double seconds = 0);

// --- SET KEY --------------------------------------------------------------

// The handler of a key (NIL when none).
Value get_set_key(int key);
// Installs a handler (NIL removes it) and returns the previous one.
Value set_key(int key, Value handler);
// Runs the key's handler with (PROCNAME, PROCLINE, READVAR) as xBase does;
// false when the key has no handler or its handler is already running.
// `result`, when given, receives what the handler answered.
bool run_set_key(int key, std::string_view read_var = {}, Value* result = nullptr);

// Every handler, for a save and a later restore.
using SetKeyTable = std::map<int, Value>;
SetKeyTable save_set_keys();
// Replaces every handler by the saved ones.
void restore_set_keys(SetKeyTable table);

// RAII: saves all handlers on construction and puts them back on
// destruction, whatever the code in between installed or removed.
class SetKeyGuard {
 public:
  SetKeyGuard() : saved_(save_set_keys()) {}
  ~SetKeyGuard() { restore_set_keys(std::move(saved_)); }
  SetKeyGuard(const SetKeyGuard&) = delete;
  SetKeyGuard& operator=(const SetKeyGuard&) = delete;
 private:
  SetKeyTable saved_;
};

// Registers INKEY, NEXTKEY, LASTKEY, __KEYBOARD, HB_KEYPUT, HB_KEYCLEAR,
// SETKEY and HB_SETKEYSAVE.
void register_keyboard_functions();

}  // namespace xb
