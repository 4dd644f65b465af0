/*
 * Reads a weight from the scale into the ticket line. This happens only when LPARMLIMBZ is 1 and
 * the code entry's quantity has focus. It opens the port through AbrePto2.ZQ and runs Balanza.zq
 * repeatedly, reading each answer back from OAP99's members. A nonzero weight goes into the
 * quantity, and CierPto2.ZQ runs at the end whether or not a weight came.
 */
#include "pos/scale_reading.h"

#include <string>

#include "common/container_members.h"
#include "common/messages.h"
#include "pos/code_entry.h"
#include "runner/script_runner.h"
#include "terminal/scale_command.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

double member_number(const char* member) {
  const Value v = common::container_member("OAP99", member);
  return v.is_num() ? v.n() : 0;
}

}  // namespace

double read_scale() {
  if (xb::var_number("LPARMLIMBZ") != 1) return 0;
  CodeEntry* entry = code_entry();
  if (!entry || !entry->quantity_focused()) return 0;
  (void)common::set_container_member("OAP99", "nHandlB", Value::num(0));
  runner::EJECUTAR("AbrePto2.ZQ");
  double weight = 0;
  int tries = 0;
  // A port that did not open was told by its opening: no tries in vain.
  if (member_number("nHandlB") > 0) {
    for (tries = 1; tries <= kScaleTries; ++tries) {
      (void)common::set_container_member("OAP99", "nComCount", Value::num(0));
      (void)common::set_container_member("OAP99", "nCantiBlz", Value::num(0));
      runner::EJECUTAR("Balanza.zq");
      if (member_number("nComCount") > 0 && member_number("nCantiBlz") != 0) {
        weight = member_number("nCantiBlz");
        break;
      }
      if (tries >= kScaleTriesShown) common::ZQMENSAJ("Esperando respuesta de la balanza. " + std::to_string(tries));
      if (xb::inkey(true, kScaleTryPause) == xb::K_ESC) break;
    }
  }
  if (weight == 0) {
    // When every try is used up, tries ends at kScaleTries + 1, so the message caps it at
    // kScaleTries.
    common::ZQMENSAJ("nIteraciones: " + std::to_string(tries > kScaleTries ? kScaleTries : tries) + " ---- 0");
  } else {
    entry->put_quantity(weight);
  }
  common::ZQMENSAJ(xb::var_text("MEN1"));
  runner::EJECUTAR("CierPto2.ZQ");
  return weight;
}

void register_scale_functions() {
  xb::register_functions({
      {"LEEPESO", [](xb::Args&) { return Value::num(read_scale()); }},
      {"CMD_BALANZA",
       [](xb::Args& a) {
         const Value& t = xb::arg(a, 0);
         return Value::str(t.is_str() ? common::scale_command_bytes(t.s()).value_or("") : std::string());
       }},
  });
}

}  // namespace pos
