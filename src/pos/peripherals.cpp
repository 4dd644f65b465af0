#include "pos/peripherals.h"

#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

struct Device {
  const char* present;  // 1: the device is there
  const char* setting;  // its printer or port
  const char* missing;
};

constexpr Device kDevices[] = {
    {"LPARMLIMPS", "LPARMIMPPS", "Debe seleccionar impresora POS por [Otros - Instalación Periféricos]"},
    {"LPARMLIMCJ", "LPARMPTOCJ", "Debe seleccionar Puerto para Cajón Monedero por [Otros - Instalación Periféricos]"},
    {"LPARMLIMDS", "LPARMPTODS", "Debe seleccionar Puerto para Display POS por [Otros - Instalación Periféricos]"},
    {"LPARMLIMBZ", "LPARMPTOBZ", "Debe seleccionar Puerto para Balanza Electrónica por [Otros - Instalación Periféricos]"},
};

}  // namespace

std::vector<std::string> unset_peripherals() {
  std::vector<std::string> out;
  for (const Device& d : kDevices)
    if (xb::var_number(d.present) == 1 && xb::alltrim_text(xb::var_text(d.setting)).empty()) out.push_back(d.missing);
  return out;
}

bool peripherals_ready() {
  const std::vector<std::string> missing = unset_peripherals();
  for (const std::string& m : missing) kit::msg_info(m, "Atención.....");
  return missing.empty();
}

void register_peripheral_functions() {
  xb::register_functions({
      {"CHECKPERIF", [](xb::Args&) { return xb::Value::logical(peripherals_ready()); }},
  });
}

}  // namespace pos
