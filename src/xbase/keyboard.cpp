/*
 * Holds the process-wide key buffer, the last key taken, the wait hook and the SET KEY handlers in
 * one state built on first use, and offers them both to C++ callers and, through the registered
 * routines at the end, to xBase code. Keys enter through append, which caps the buffer at
 * kTypeaheadLimit, and leave through take_key, which also records LASTKEY. inkey first tries the
 * buffer, then keeps calling the installed hook until a key arrives, the deadline passes or the
 * hook says stop. run_set_key calls a key's block with the running routine's name and line and the
 * read variable, marking the key as running meanwhile.
 */
#include "xbase/keyboard.h"

#include <chrono>
#include <deque>
#include <set>

#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace xb {

namespace {

struct KeyboardState {
  std::deque<int> buffer;
  int last = 0;
  KeyWaitHook hook;
  SetKeyTable handlers;
  // A key is inserted before its block runs and erased afterwards, so a second request for the
  // same key meanwhile is refused.
  std::set<int> running;  // keys whose handler is running now
};

KeyboardState& kb() {
  static KeyboardState s;
  return s;
}

// Codes past the limit are dropped without notice: stuffing 5000 codes into an empty buffer keeps
// the first 4096.
void append(int key) {
  if (kb().buffer.size() < kTypeaheadLimit) kb().buffer.push_back(key);
}

// The key codes a KEYBOARD argument stuffs: a text byte by byte, a number
// as one code, an array element by element.
void collect_codes(const Value& v, std::vector<int>& out) {
  if (v.is_str()) {
    for (char c : v.s())
      if (c != '\0') out.push_back(static_cast<unsigned char>(c));
  } else if (v.is_num()) {
    // A zero stuffs nothing and a fraction is truncated, so 65.7 stuffs 65; logicals, dates and
    // NIL add no code at all.
    if (v.n() != 0) out.push_back(static_cast<int>(v.n()));
  } else if (v.is_array()) {
    for (const Value& item : v.a()->items) collect_codes(item, out);
  }
}

}  // namespace

void push_key(int key) { append(key); }

void stuff_keys(std::string_view text) {
  // Clearing first makes KEYBOARD replace whatever is waiting instead of adding to it.
  clear_typeahead();
  for (char c : text)
    if (c != '\0') append(static_cast<unsigned char>(c));
}

void stuff_key_codes(const std::vector<int>& codes) {
  clear_typeahead();
  for (int c : codes) append(c);
}

void clear_typeahead() { kb().buffer.clear(); }

bool take_key(int& key) {
  auto& b = kb().buffer;
  if (b.empty()) return false;
  key = b.front();
  b.pop_front();
  kb().last = key;
  return true;
}

int next_key() { return kb().buffer.empty() ? 0 : kb().buffer.front(); }
int last_key() { return kb().last; }
void set_last_key(int key) { kb().last = key; }
size_t keys_waiting() { return kb().buffer.size(); }

KeyWaitHook set_key_wait_hook(KeyWaitHook hook) {
  KeyWaitHook old = std::move(kb().hook);
  kb().hook = std::move(hook);
  return old;
}

int inkey(bool wait, double seconds) {
  using Clock = std::chrono::steady_clock;
  int key = 0;
  // Without `wait` the buffer is the only source, so the answer is the front key or 0 and the hook
  // is never called.
  if (take_key(key) || !wait) return key;
  bool forever = seconds <= 0;
  // For 1.5 seconds the deadline lies 1500 ms ahead; when waiting forever it is computed but never
  // read.
  auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
  for (;;) {
    // Copied: the hook may install another one while it runs.
    KeyWaitHook hook = kb().hook;
    // With no hook installed no key can arrive, so even an endless wait returns 0.
    if (!hook) return 0;
    int timeout_ms = -1;
    if (!forever) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return 0;
      // The hook gets what is left, capped at 2^30 ms to fit an int; 2 seconds with 300 ms already
      // gone gives 1700.
      timeout_ms = static_cast<int>(std::min<long long>(left, 1 << 30));
    }
    bool go_on = hook(timeout_ms);
    // The buffer is checked before the hook's answer, so a key pushed during the last pump is
    // still returned when the application is closing.
    if (take_key(key)) return key;
    if (!go_on) return 0;
  }
}

Value get_set_key(int key) {
  auto it = kb().handlers.find(key);
  return it == kb().handlers.end() ? Value() : it->second;
}

Value set_key(int key, Value handler) {
  Value old = get_set_key(key);
  // NIL erases the entry, so the table never holds NIL handlers.
  if (handler.is_nil())
    kb().handlers.erase(key);
  else
    kb().handlers[key] = std::move(handler);
  return old;
}

bool run_set_key(int key, std::string_view read_var, Value* result) {
  Value h = get_set_key(key);
  // A handler that is not a block counts as none, and a key already running is refused to stop a
  // block that waits for keys from starting itself again.
  if (!h.is_block() || kb().running.count(key)) return false;
  kb().running.insert(key);
  // The destructor frees the key even when the block throws.
  struct Done {
    int key;
    ~Done() { kb().running.erase(key); }
  } done{key};
  Args args{Value::str(proc_name(0)), Value::integer(proc_line(0)), Value::str(std::string(read_var))};
  Value answered = h.b()->call(args);
  if (result) *result = std::move(answered);
  return true;
}

SetKeyTable save_set_keys() { return kb().handlers; }

void restore_set_keys(SetKeyTable table) { kb().handlers = std::move(table); }

namespace {

// INKEY([seconds]): no argument takes a waiting key or gives 0 at once.
Value fn_inkey(Args& a) {
  // A non-numeric argument behaves like no argument.
  if (a.empty() || !arg(a, 0).is_num()) return Value::integer(inkey(false));
  return Value::integer(inkey(true, arg(a, 0).n()));
}

// __KEYBOARD([keys]): KEYBOARD keys; with no argument, CLEAR TYPEAHEAD.
Value fn_keyboard(Args& a) {
  std::vector<int> codes;
  // With no argument the code list stays empty, so stuff_key_codes only clears the buffer.
  if (!a.empty()) collect_codes(a[0], codes);
  stuff_key_codes(codes);
  return Value();
}

// HB_KEYPUT(keys): appends without clearing.
Value fn_keyput(Args& a) {
  std::vector<int> codes;
  collect_codes(arg(a, 0), codes);
  for (int c : codes) push_key(c);
  return Value();
}

// SETKEY(key [, block]): with a second argument (NIL included) installs it.
Value fn_setkey(Args& a) {
  // A non-numeric key gives NIL and touches no handler.
  if (!arg(a, 0).is_num()) return Value();
  int key = static_cast<int>(arg(a, 0).n());
  if (a.size() < 2) return get_set_key(key);
  const Value& h = a[1];
  // A second argument that is neither NIL nor a block leaves the handler as it is and just reports
  // it.
  if (!h.is_nil() && !h.is_block()) return get_set_key(key);
  return set_key(key, h);
}

// HB_SETKEYSAVE([saved]): the handlers as an array of {key, block}; with an
// argument, replaces every handler by those (NIL removes them all).
Value fn_setkeysave(Args& a) {
  // The array is built before any replacement, so the caller always receives the handlers as they
  // were on entry.
  auto out = std::make_shared<Array>();
  for (const auto& [key, block] : save_set_keys())
    out->items.push_back(Value::array(std::vector<Value>{Value::integer(key), block}));
  if (!a.empty()) {
    SetKeyTable t;
    // A non-array argument, NIL included, leaves the table empty and so removes every handler;
    // malformed rows are skipped, and of two rows with one key the later wins.
    if (a[0].is_array())
      for (const Value& row : a[0].a()->items)
        if (row.is_array() && row.a()->items.size() >= 2 && row.a()->items[0].is_num() &&
            row.a()->items[1].is_block())
          t[static_cast<int>(row.a()->items[0].n())] = row.a()->items[1];
    restore_set_keys(std::move(t));
  }
  return Value::array(out);
}

}  // namespace

void register_keyboard_functions() {
  // The first registration of a name wins, so an add-on cannot replace these.
  register_functions({
      {"INKEY", fn_inkey},
      {"NEXTKEY", [](Args&) { return Value::integer(next_key()); }},
      {"LASTKEY", [](Args&) { return Value::integer(last_key()); }},
      {"__KEYBOARD", fn_keyboard},
      {"HB_KEYPUT", fn_keyput},
      {"HB_KEYCLEAR", [](Args&) { clear_typeahead(); return Value(); }},
      {"SETKEY", fn_setkey},
      {"HB_SETKEYSAVE", fn_setkeysave},
  });
}

}  // namespace xb
