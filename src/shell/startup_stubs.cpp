/*
 * Provides script-callable routines for the mouse wheel, GETN, COMPILA and OLEUNINITIALIZE, each
 * doing only what this system can. One process-wide closure, kept in a function-local static,
 * links the wheel routines. set_mouse_wheel_block stores the closure. route_mouse_wheel installs a
 * kit handler that calls USETHEWHEEL by name while a closure is set. USETHEWHEEL evaluates the
 * closure with the turn's four values.
 */
#include "shell/startup_stubs.h"

#include "kit/input_hooks.h"
#include "shell/fatal_start.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_files.h"

namespace shell {

namespace {

// A function-local static exists from its first use, whatever the initialization order; an empty
// pointer means no closure is set.
xb::BlockPtr& wheel_block() {
  static xb::BlockPtr block;
  return block;
}

// Strips leading and trailing blanks only, not tabs. For example, "  AB " gives "AB", and an empty
// or all-blank string gives an empty string.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void set_mouse_wheel_block(xb::BlockPtr block) { wheel_block() = std::move(block); }
xb::BlockPtr mouse_wheel_block() { return wheel_block(); }

void route_mouse_wheel() {
  kit::set_wheel_handler([](int keys, int delta, int x, int y) {
    // Returning false leaves the turn to the kit's default handling. That happens when no closure
    // is set or no routine USETHEWHEEL is registered.
    if (!wheel_block() || !xb::function_exists("USETHEWHEEL")) return false;
    xb::Args turn{xb::Value::integer(keys), xb::Value::integer(delta), xb::Value::integer(x), xb::Value::integer(y)};
    // A failing closure goes to the error handler, as a menu action's does.
    try {
      // Calling by name reaches whatever USETHEWHEEL is registered, which need not be the one in
      // this file.
      xb::call_function("USETHEWHEEL", turn);
    } catch (const xb::XbError& e) {
      xb::raise(*e.error());
    }
    // True tells the kit that the turn was handled.
    return true;
  });
}

xb::Value USETHEWHEEL(xb::Args& args) {
  if (!wheel_block()) return xb::Value();
  // Only the first four arguments go to the closure, however many the caller passed.
  xb::Args values{xb::arg(args, 0), xb::arg(args, 1), xb::arg(args, 2), xb::arg(args, 3)};
  return wheel_block()->call(values);
}

xb::Value GETN(xb::Args& args) {
  // The variable name is the third argument; a blank name returns an empty text without looking up
  // any variable.
  const std::string name = trim(xb::arg(args, 2).s());
  if (name.empty()) return xb::Value::str("");
  xb::Value value = xb::get_var(name);
  const xb::Value& picture = xb::arg(args, 3);
  // A non-text or empty picture falls back to TRANSFORM with an empty picture, so for example a
  // numeric fourth argument is ignored.
  if (picture.is_str() && !picture.s().empty())
    return xb::call_function("TRANSFORM", {value, picture});
  return xb::call_function("TRANSFORM", {value, xb::Value::str("")});
}

xb::Value COMPILA(xb::Args& args) {
  const std::string source = trim(xb::arg(args, 0).s());
  const std::string folder = trim(xb::arg(args, 1).s());
  std::string ext = trim(xb::arg(args, 2).s());
  // The extension defaults to .HRB and gains a leading dot when given without one: "obj" becomes
  // ".obj".
  if (ext.empty()) ext = ".HRB";
  if (ext[0] != '.') ext = "." + ext;
  // Both names come from scripts: plain names inside the program folder only.
  if (!xb::is_plain_file_name(source) || (!folder.empty() && !xb::is_plain_file_name(folder)))
    return xb::Value::logical(false);
  std::string prefix;
  if (!folder.empty()) {
    xb::call_function("DIRMAKE", {xb::Value::str(folder)});
    // Paths are joined with a backslash, as scripts write them; the result of DIRMAKE is not
    // checked.
    prefix = folder + "\\";
  }
  // The compiled name is the source up to its first dot plus the extension. For example, "rep.prg"
  // in folder "BIN" gives "BIN\rep.HRB", and a source without a dot keeps its whole name.
  xb::ferase_file(prefix + source.substr(0, source.find('.')) + ext);
  show_by_name("MSGSTOP", {xb::Value::str("Error de compilación. Por favor verifique su código"),
                           xb::Value::str("Atención.....")});
  return xb::Value::logical(false);
}

xb::Value OLEUNINITIALIZE(xb::Args&) { return xb::Value(); }

}  // namespace shell
