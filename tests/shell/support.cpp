/*
 * Implements the shell test helpers. ProgramFolder creates a uniquely named temporary folder and
 * makes it current while it lives. capture_messages replaces MSGSTOP and ALERT with recorders that
 * append to shown(). same_value compares values by type and content and formats a failure with
 * show. in_main_window runs a callback from inside a frame's event loop.
 */
#include "shell/support.h"

#include <fstream>
#include <random>

#include "kit/frame.h"
#include "xbase/functions.h"

namespace shell_test {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() : old_(fs::current_path()) {
  std::random_device rd;
  // Two random_device draws make the name, so separate runs get separate folders.
  dir_ = fs::temp_directory_path() / ("zq_shell_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_);
  fs::current_path(dir_);
}

ProgramFolder::~ProgramFolder() {
  // The error_code overloads keep the destructor from throwing. The folder is left before it is
  // removed.
  std::error_code ec;
  fs::current_path(old_, ec);
  fs::remove_all(dir_, ec);
}

void ProgramFolder::write(const std::string& name, const std::string& text) const {
  // Parent folders are created, so names with subfolders such as "FUENTES/INFORME.HRB" work.
  fs::create_directories((dir_ / name).parent_path());
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

void ProgramFolder::copy_addon(const std::string& built, const std::string& as) const {
  fs::copy_file(fs::path(ZQ_BINARY_DIR) / "addons" / built, dir_ / as, fs::copy_options::overwrite_existing);
}

std::vector<Shown>& shown() {
  static std::vector<Shown> list;
  return list;
}

void capture_messages() {
  // The static initializer registers the recorders only on the first call. Later calls only empty
  // the list.
  static bool registered = [] {
    for (const char* name : {"MSGSTOP", "ALERT"})
      xb::register_function(name, [name](xb::Args& a) {
        shown().push_back(Shown{name, a});
        return xb::Value();
      });
    return true;
  }();
  (void)registered;
  shown().clear();
}

}  // namespace shell_test

namespace shell_test {

namespace {
std::string show(const xb::Value& v) {
  switch (v.type()) {
    case xb::Type::Nil: return "NIL";
    case xb::Type::Logical: return v.l() ? ".T." : ".F.";
    case xb::Type::Num: return std::to_string(v.n());
    case xb::Type::Char:
    // The length in parentheses makes trailing blanks visible in a failure message.
    case xb::Type::Memo: return "\"" + v.s() + "\" (" + std::to_string(v.s().size()) + ")";
    case xb::Type::Array: return "array of " + std::to_string(v.a()->items.size());
    default: return std::string("type ") + v.type_letter();
  }
}
}  // namespace

::testing::AssertionResult same_value(const xb::Value& got, const xb::Value& want) {
  bool same = got.type() == want.type();
  if (same) {
    switch (got.type()) {
      case xb::Type::Char:
      case xb::Type::Memo: same = got.s() == want.s(); break;
      case xb::Type::Num: same = got.n() == want.n(); break;
      case xb::Type::Logical: same = got.l() == want.l(); break;
      case xb::Type::Date: same = got.d() == want.d(); break;
      case xb::Type::Array:
        same = got.a()->items.size() == want.a()->items.size();
        // The loop stops at the first element that differs. Nested arrays recurse.
        for (size_t i = 0; same && i < got.a()->items.size(); ++i)
          same = same_value(got.a()->items[i], want.a()->items[i]);
        break;
      // Any other type counts as equal once the types match.
      default: break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

void in_main_window(const std::function<void()>& fn) {
  kit::Frame frame("Prueba");
  // fn runs once the window first shows. close then ends run(), so the call returns after fn.
  frame.on_first_show([&] {
    fn();
    frame.close();
  });
  frame.run();
}

}  // namespace shell_test
