/*
 * Resolves a SET number in a fixed order: output switches go to the output streams, then logical
 * and text fields of the Settings record through pointer slots, then decimals, epoch and date
 * format, and last a static map of switches kept only to be read back. change_set reads the old
 * value through get_set before writing, so it returns exactly what SET(n) showed, the date format
 * included. A value that fails its check leaves the switch unchanged and raises no error.
 */
#include "xbase/std_set.h"

#include <cctype>
#include <map>

#include "xbase/functions.h"
#include "xbase/output_streams.h"
#include "xbase/settings.h"

namespace xb {

namespace {

// Switches kept only to be read back, with their start values.
std::map<int, Value>& kept() {
  // Built on the first call; a number found neither here nor in any slot reads as NIL and ignores
  // writes.
  static std::map<int, Value> m{
      {_SET_CANCEL, Value::logical(true)},       {_SET_DEBUG, Value::logical(false)},
      {_SET_TYPEAHEAD, Value::integer(50)},       {_SET_COLOR, Value::str("W/N,N/W,N,N,N/W")},
      {_SET_CURSOR, Value::integer(1)},           {_SET_EXTRA, Value::logical(false)},
      {_SET_EXTRAFILE, Value::str("")},           {_SET_MARGIN, Value::integer(0)},
      {_SET_INSERT, Value::logical(false)},       {_SET_EXIT, Value::logical(false)},
      {_SET_INTENSITY, Value::logical(true)},     {_SET_SCOREBOARD, Value::logical(true)},
      {_SET_DELIMITERS, Value::logical(false)},   {_SET_DELIMCHARS, Value::str("::")},
      {_SET_WRAP, Value::logical(false)},         {_SET_MESSAGE, Value::integer(0)},
      {_SET_MCENTER, Value::logical(false)},      {_SET_SCROLLBREAK, Value::logical(true)},
  };
  return m;
}

// Returning a pointer lets get_set and change_set read and write the same Settings field; nullptr
// means n is not one of these logical switches.
bool* logical_slot(int n) {
  Settings& s = settings();
  switch (n) {
    case _SET_EXACT: return &s.exact;
    case _SET_FIXED: return &s.fixed;
    case _SET_EXCLUSIVE: return &s.exclusive;
    case _SET_SOFTSEEK: return &s.softseek;
    case _SET_UNIQUE: return &s.unique;
    case _SET_DELETED: return &s.deleted;
    case _SET_BELL: return &s.bell;
    case _SET_CONFIRM: return &s.confirm;
    case _SET_ESCAPE: return &s.escape;
    case _SET_OPTIMIZE: return &s.optimize;
    default: return nullptr;
  }
}

std::string* text_slot(int n) {
  Settings& s = settings();
  switch (n) {
    case _SET_PATH: return &s.path;
    case _SET_DEFAULT: return &s.default_path;
    default: return nullptr;
  }
}

// The date format as dates show it: the run of "y" is four long under
// CENTURY ON and two under OFF.
std::string shown_date_format() {
  std::string f = settings().date_format;
  size_t y = f.find_first_of("yY");
  if (y == std::string::npos) return f;
  size_t e = y;
  while (e < f.size() && (f[e] == 'y' || f[e] == 'Y')) ++e;
  // Replaces the whole run of y's with 4 or 2 copies of its first letter: 'dd/mm/yy' under CENTURY
  // ON reads 'dd/mm/yyyy'. Only the first run is adjusted.
  f.replace(y, e - y, settings().century ? 4 : 2, f[y]);
  return f;
}

}  // namespace

// Blanks are removed and letters upper-cased before comparing, so ' on ' and 'O N' both count as
// ON.
bool logical_switch_value(const Value& v, bool& out) {
  if (v.is_logical()) {
    out = v.l();
    return true;
  }
  if (v.is_str()) {
    std::string t;
    for (char c : v.s())
      if (c != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t == "ON" || t == "OFF") {
      out = t == "ON";
      return true;
    }
  }
  return false;
}

Value get_set(int n) {
  if (is_stream_set(n)) return stream_set(n);
  if (bool* b = logical_slot(n)) return Value::logical(*b);
  if (std::string* t = text_slot(n)) return Value::str(*t);
  switch (n) {
    case _SET_DECIMALS: return Value::integer(settings().decimals);
    case _SET_EPOCH: return Value::integer(settings().epoch);
    case _SET_DATEFORMAT: return Value::str(shown_date_format());
    default: break;
  }
  auto it = kept().find(n);
  return it == kept().end() ? Value() : it->second;
}

Value change_set(int n, const Value& v, const Value& additive) {
  if (is_stream_set(n)) return change_stream_set(n, v, additive);
  Value old = get_set(n);
  if (bool* b = logical_slot(n)) {
    // The result is ignored: for an unrecognised value logical_switch_value leaves *b alone, so
    // the switch keeps its state.
    logical_switch_value(v, *b);
  } else if (std::string* t = text_slot(n)) {
    if (v.is_str()) *t = v.s();
  } else if (n == _SET_DECIMALS) {
    // Decimals are taken only in 0..99 and epoch only in 100..9999; the cast drops any fraction.
    if (v.is_num() && v.n() >= 0 && v.n() <= 99) settings().decimals = static_cast<int>(v.n());
  } else if (n == _SET_EPOCH) {
    if (v.is_num() && v.n() >= 100 && v.n() <= 9999) settings().epoch = static_cast<int>(v.n());
  } else if (n == _SET_DATEFORMAT) {
    if (v.is_str() && !v.s().empty()) {
      settings().date_format = v.s();
      size_t years = 0;
      for (char c : v.s()) years += (c == 'y' || c == 'Y') ? 1 : 0;
      // Every y in the format is counted: 'yyyy' sets CENTURY ON, 'yy' or 'yyy' OFF, and a format
      // with no y leaves CENTURY as it was.
      if (years) settings().century = years >= 4;
    }
  } else {
    auto it = kept().find(n);
    if (it != kept().end()) {
      bool l = false;
      // A logical kept switch also accepts ON and OFF texts; any other kept switch takes only a
      // value of its current type, so SET(_SET_TYPEAHEAD, 'x') is ignored.
      if (it->second.is_logical() && logical_switch_value(v, l))
        it->second = Value::logical(l);
      else if (v.type() == it->second.type())
        it->second = v;
    }
  }
  return old;
}

bool set_century(bool on) {
  bool old = settings().century;
  settings().century = on;
  return old;
}

namespace {

Value fn_set(Args& a) {
  // A non-numeric switch number returns NIL and changes nothing.
  if (!arg(a, 0).is_num()) return Value();
  int n = static_cast<int>(arg(a, 0).n());
  // With only the number the call is a read; any second argument, even NIL, goes to change_set.
  if (a.size() < 2) return get_set(n);
  return change_set(n, a[1], arg(a, 2));
}

// SETCENTURY([on]): the previous state; changes it when given .T./.F. or
// "ON"/"OFF".
Value fn_setcentury(Args& a) {
  bool on = settings().century;
  // An argument that is not .T., .F., ON or OFF makes this a pure query that returns the current
  // state.
  if (!a.empty() && logical_switch_value(a[0], on)) return Value::logical(set_century(on));
  return Value::logical(settings().century);
}

}  // namespace

void register_set_functions() {
  register_functions({
      {"SET", fn_set},
      {"SETCENTURY", fn_setcentury},
      {"__SETCENTURY", fn_setcentury},
  });
}

}  // namespace xb
