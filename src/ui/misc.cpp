// Small pass-through and diagnostic routines reached by name from scripts
// and menus.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "kit/app.h"
#include "kit/color.h"
#include "kit/msgbox.h"
#include "ui/main_window.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Args;
using xb::Value;

// One instance marker per user: the first instance holds an exclusive lock
// on it for its whole life, so a second one finds it taken.
bool another_instance_running() {
  static int fd = -1;
  static bool other = false;
  if (fd >= 0 || other) return other;
  const auto file = std::filesystem::temp_directory_path() /
                    ("zq_instance_" + std::to_string(getuid()) + ".lck");
  fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (!xb::try_lock_range(fd, 0, 1, true)) {
    other = true;
    ::close(fd);
    fd = -1;
  }
  return other;
}

Value RESTAURACLRSAY(Args& a) {
  kit::Say say = say_of(xb::arg(a, 0));
  if (!say.exists()) return Value();
  say.set_colors(kit::from_number(16711680), kit::rgb(236, 233, 216));
  say.hide();
  say.show();
  xb::Args cargo{Value::logical(false)};
  Value ignored;
  xb::arg(a, 0).o()->send("_CARGO", cargo, ignored);
  say.refresh();
  return Value();
}

Value DATAOBJETO(Args& a) {
  const Value& obj = xb::arg(a, 0);
  if (!obj.is_object() || !xb::arg(a, 1).is_str()) return Value();
  xb::Args args{xb::arg(a, 2)};
  Value result;
  obj.o()->send(xb::upper_text(xb::arg(a, 1).s()), args, result);
  return result;
}

}  // namespace

void register_misc_functions() {
  xb::register_functions({
      {"RESTAURACLRSAY", RESTAURACLRSAY},
      {"ISDOUBLEDWIN2",
       [](Args&) {
         const bool other = another_instance_running();
         xb::declare_public("LSEGUIRWIN", Value::logical(other), true);
         return Value::logical(other);
       }},
      // Only the driver the entry procedure registers is set up.
      {"RDDSYS", [](Args&) { return Value(); }},
      {"DATAOBJETO", DATAOBJETO},
      {"VSOPCION", [](Args& a) { return xb::arg(a, 0); }},
      {"DUMMY2", [](Args&) { return Value(); }},
      {"IDMENU",
       [](Args&) {
         kit::msg_info("Opción de menú: " + last_menu_id());
         return Value();
       }},
      {"CHECPERDMEM",
       [](Args&) {
         set_status_text("Memoria: sin pérdidas que informar");
         return Value();
       }},
      {"PRUEBAMEMORIA",
       [](Args&) {
         kit::msg_info("La memoria la administra el sistema; no hay contadores que mostrar.");
         return Value();
       }},
  });
}

}  // namespace ui
