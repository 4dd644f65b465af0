#include "reports/paging/report_paging.h"

#include "common/messages.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "kit/text_screen.h"
#include "ui/main_window.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;

bool flag(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_logical() && v.l();
}

double number(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_num() ? v.n() : 0;
}

bool table_at_end() {
  const dbf::WorkArea* wa = dbf::workareas().current();
  return wa && wa->eof();
}

// Runs the page-header routine named in ENCABEZADO ("ZQHCON51" or
// "ZQHCON51()"); an empty name runs nothing.
void run_page_header() {
  const Value v = xb::get_var("ENCABEZADO");
  if (!v.is_str()) return;
  std::string name = xb::alltrim_text(v.s());
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "()") == 0) name.resize(name.size() - 2);
  if (!name.empty()) xb::call_function(name);
}

void clear_screen_for_page(bool first) {
  kit::TextScreen& screen = kit::text_screen();
  if (first) {
    screen.clear();
    if (xb::var_exists("GETLIST")) xb::set_var("GETLIST", Value::array(std::vector<Value>{}));
    return;
  }
  screen.fill(7, 0, kit::TextScreen::kRows - 1, kit::TextScreen::kCols - 1, U' ', {});
}

}  // namespace

void COMIENZO() {
  xb::set_var("CONTLIN", Value::integer(1));
  const long long page = static_cast<long long>(number("PAG")) + 1;
  xb::set_var("PAG", Value::integer(page));
  if (flag("IMPRE")) ui::set_status_text("Página " + std::to_string(page));
  else clear_screen_for_page(page == 1);
  run_page_header();
}

void SALTAR_PAG() {
  if (!flag("IMPRE")) {
    const Value console = xb::change_set(xb::_SET_CONSOLE, Value::logical(false));
    ZQPAUSA();
    xb::change_set(xb::_SET_CONSOLE, console);
    if (xb::get_var("SEGUIR").is_str() && xb::get_var("SEGUIR").s() == "N") {
      xb::set_var("NO_SALIR", Value::logical(false));
      xb::set_var("SI_TOTALF", Value::logical(false));
    }
    return;
  }
  if (flag("NO_SALIR") && !table_at_end()) xb::qqout("\x0C");
}

void SALTAR_MEDIO(int lines) {
  if (number("MAXLIN") - number("CONTLIN") > lines || !flag("NO_SALIR")) return;
  SALTAR_PAG();
  if (xb::last_key() == kit::K_ESC) kit::stuff_key(kit::K_ESC);
  else if (flag("NO_SALIR")) COMIENZO();
}

void register_report_paging_functions() {
  xb::register_functions({
      {"COMIENZO", [](Args&) { COMIENZO(); return Value(); }},
      {"SALTAR_PAG", [](Args&) { SALTAR_PAG(); return Value(); }},
      {"SALTAR_MEDIO",
       [](Args& a) {
         SALTAR_MEDIO(xb::arg(a, 0).is_num() ? static_cast<int>(xb::arg(a, 0).n()) : 0);
         return Value();
       }},
  });
}

}  // namespace common
