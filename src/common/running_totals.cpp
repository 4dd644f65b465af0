#include "common/running_totals.h"

#include <cstdio>

#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "ui/alert.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

// The current line's amount, or nothing when this voucher keeps no totals
// or the line does not count.
std::optional<double> counted_amount() {
  const std::string apl = xb::alltrim_text(xb::get_var("XAPL").s());
  if (apl != "CON" && apl != "TCO" && apl != "BAN") return std::nullopt;
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w) return std::nullopt;
  if (apl == "BAN" && xb::alltrim_text(field_value(*w, "TIPO").s()) == "A") return std::nullopt;
  return field_value(*w, "MONTO").n();
}

void add(const char* total, double amount) {
  assign_or_publish(total, Value::num(xb::get_var(total).n() + amount, -1, 2));
}

}  // namespace

void ZQTSU() {
  const auto m = counted_amount();
  if (!m) return;
  if (*m > 0) add("XDEBITO", *m);
  else if (*m < 0) add("XCREDITO", *m);
}

void ZQTRS() {
  const auto m = counted_amount();
  if (!m) return;
  if (*m > 0) add("XDEBITO", -*m);
  else if (*m < 0) add("XCREDITO", -*m);
}

std::string totals_row() {
  const double debit = xb::get_var("XDEBITO").n(), credit = xb::get_var("XCREDITO").n();
  char lines[16];
  std::snprintf(lines, sizeof lines, "%3d", static_cast<int>(xb::get_var("LIN").n()));
  return std::string(7, ' ') + lines + std::string(5, ' ') + xb::format_number_plain(debit, 2, 17) + std::string(6, ' ') +
         xb::format_number_plain(credit, 2, 17) + std::string(6, ' ') + xb::format_number_plain(debit + credit, 2, 17);
}

int ZQMODELI() {
  int answer = 0;
  if (xb::get_var("_MODELI").l()) {
    ui::AlertOptions o;
    o.message = "Movimiento ya existe";
    o.buttons = {"&Modificar", "&Eliminar"};
    o.title = "Atención.....";
    answer = ui::ALERT(o);
  } else {
    kit::stuff_key(kit::K_ESC);
  }
  assign_or_publish("RESPU", Value::integer(answer));
  return answer;
}

}  // namespace common
