#include "shell/runtime_listing.h"

#include "kit/input_hooks.h"
#include "xbase/settings.h"
#include "xbase/std_set.h"

namespace shell {

namespace {

struct Switch {
  const char* name;
  int number;
};
// The switches the start-up and the main window set.
constexpr Switch kSwitches[] = {
    {"EXCLUSIVE", xb::_SET_EXCLUSIVE}, {"DELETED", xb::_SET_DELETED}, {"PRINTER", xb::_SET_PRINTER},
    {"CONSOLE", xb::_SET_CONSOLE},     {"BELL", xb::_SET_BELL},       {"SCOREBOARD", xb::_SET_SCOREBOARD},
    {"WRAP", xb::_SET_WRAP},           {"EXIT", xb::_SET_EXIT},       {"INSERT", xb::_SET_INSERT},
    {"ESCAPE", xb::_SET_ESCAPE},       {"CANCEL", xb::_SET_CANCEL},   {"EPOCH", xb::_SET_EPOCH},
    {"DATEFORMAT", xb::_SET_DATEFORMAT},
};

std::string shown(const xb::Value& v) {
  if (v.is_logical()) return v.l() ? ".T." : ".F.";
  if (v.is_str()) return "\"" + v.s() + "\"";
  if (v.is_num()) return std::to_string(static_cast<long long>(v.n()));
  return "NIL";
}

}  // namespace

std::string runtime_listing() {
  std::string out;
  for (const Switch& s : kSwitches) out += std::string("# SET ") + s.name + " " + shown(xb::get_set(s.number)) + "\n";
  out += std::string("# CENTURY ") + (xb::settings().century ? ".T." : ".F.") + "\n";
  if (auto c = kit::focused_edit_color()) out += "# FOCUSCOLOR " + std::to_string(kit::to_number(*c)) + "\n";
  if (kit::has_wheel_handler()) out += "# MOUSEWHEEL USETHEWHEEL\n";
  return out;
}

}  // namespace shell
