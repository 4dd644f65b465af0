#include "text_screens/text_screens.h"

#include "common/company_table.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

std::string area_code() { return xb::alltrim_text(xb::get_var("G_APL").s()); }
int num(const char* name) { return static_cast<int>(xb::get_var(name).n()); }

// Runs the area's routine of this prefix; a routine that does not exist is
// skipped, as the screens of an area may leave some commands out.
void run_area(const Value& runner, const std::string& prefix) {
  const Value r = runner.is_nil() ? xb::get_var("RUN_") : runner;
  if (r.is_block()) {
    xb::Args args{Value::str(prefix)};
    r.b()->call(args);
    return;
  }
  const std::string name = prefix + area_code();
  if (xb::function_exists(name)) xb::call_function(name);
}

// BORDE1 / BORDE2: true outside the slice; an unset border is no border.
bool outside(const char* border) {
  const Value text = xb::get_var(border);
  return text.is_str() && !xb::alltrim_text(text.s()).empty() && xb::eval(text.s()).l();
}

void colour(const char* name) {
  const Value c = xb::get_var(name);
  if (c.is_str() && xb::function_exists("SETCOLOR")) xb::call_function("SETCOLOR", {c});
}

void at_the_edge(const char* text) {
  ZQMENSAJ(text);
  kit::msg_info(text, "Atención.....");
}

void seek_slice(dbf::WorkArea& w) {
  const Value key = xb::get_var("M_APLICA");
  if (!w.seek(key.is_nil() ? Value::str("") : key, false)) w.go_bottom(), w.skip(1);
}

}  // namespace

void EDCCASE(const Value& runner) {
  const int menu = num("MENUH");
  if (menu == 0 || menu == 8) return;
  dbf::WorkArea* w = dbf::workareas().current();
  const bool listing = xb::get_var("VERTICAL").l();
  switch (menu) {
    case 5:
      if (!w) return;
      w->skip(1);
      if (w->eof() || outside("BORDE2")) {
        at_the_edge("El registro mostrado es el último");
        w->skip(-1);
        if (outside("BORDE2")) return;
        ZQMENSAJ(" Seleccione su opción ");
      } else {
        if (listing && num("CONTLIN") == num("MAXLIN")) assign_or_publish("SI_DIS", Value::logical(true));
        run_area(runner, "ZQMAS");
        run_area(runner, "ZQDIS");
      }
      break;
    case 6:
      if (!w) return;
      w->skip(-1);
      if (w->bof() || outside("BORDE1")) {
        at_the_edge("El registro mostrado es el primero");
        const std::string area = area_code();
        if (area == "GES" || area == "COB" || area == "PAG" || area == "BAN") {
          seek_slice(*w);
          if (outside("BORDE1")) return;
        } else {
          w->go_top();
        }
      } else {
        if (listing && num("CONTLIN") == num("TOPE")) assign_or_publish("SI_DIS", Value::logical(true));
        run_area(runner, "ZQMAS");
        run_area(runner, "ZQDIS");
      }
      break;
    case 1: run_area(runner, "ZQINC"); break;
    case 4: run_area(runner, "ZQBUS"); break;
    case 2:
      if (xb::get_var("_MODELI").l()) run_area(runner, "ZQMOD");
      break;
    case 3:
      if (xb::get_var("_MODELI").l()) run_area(runner, "ZQELI");
      if (w && w->eof()) return;
      break;
    case 7:
      if (listing && area_code() != "DIC") ZQLST(runner);
      else run_area(runner, "ZQLST");
      assign_or_publish("EDICION", xb::get_var("VERTICAL"));
      break;
    default: break;
  }
  ZQMENSAJ(xb::get_var("MEN1").s());
}

void ZQDIS(const Value& runner) {
  colour("G_NORMAL");
  assign_or_publish("CONTLIN", xb::get_var("TOPE"));
  dbf::WorkArea* w = dbf::workareas().current();
  const uint32_t at = w ? w->recno() : 0;
  run_area(runner, "ZQDDT");
  assign_or_publish("CONTLIN", xb::get_var("TOPE"));
  if (w && dbf::workareas().current() == w) w->go_to(at);
  colour("G_HIGHL");
}

void ZQLST(const Value& runner) {
  colour("G_NORMAL");
  assign_or_publish("CONTLIN", xb::get_var("TOPE"));
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w) return;
  if (area_code() == "DEF") w->go_top();
  else seek_slice(*w);
  uint32_t last = w->recno();
  while (!w->eof() && !outside("BORDE2")) {
    last = w->recno();
    run_area(runner, "ZQDDT");
    assign_or_publish("CONTLIN", xb::get_var("TOPE"));
    // A page routine that does not move on would show the same page for
    // ever: the list then moves on itself.
    if (!w->eof() && w->recno() == last) w->skip(1);
    ZQPAUSA();
    if (xb::get_var("SEGUIR").s() == "N") break;
  }
  w->go_to(last);
  colour("G_HIGHL");
}

void ZQINI46() {
  {
    OpenedTable run("ZQRUN.DBF", "ZQRUN", false);
    if (run.ok()) {
      dbf::WorkArea& w = run.area();
      w.order_create(dbf::resolve_file("ZQWO10X1", ".cdx"), "ZQWO10X1", "PROCESO", "", false);
      w.go_top();
      assign_or_publish("TITCUENTA", Value::str(" Programas "));
      if (xb::function_exists("ZQCAJA")) xb::call_function("ZQCAJA");
      assign_or_publish("MENUH", Value::integer(1));
      if (xb::function_exists("EDITOR")) {
        auto column = [](const char* head, const char* expr, int width) {
          return Value::array({Value::str(head), Value::str(expr), Value(), Value(), Value::integer(width)});
        };
        const Value columns = Value::array({column("Proceso", "PROCESO", 10), column(" ", "DRIVE", 2),
                                            column("Drive y Path", "PATH", 21), column("Orden", "ORDEN", 30)});
        xb::call_function("EDITOR", {Value::integer(6), Value::integer(1), Value::integer(21),
                                     Value::integer(78), Value(), Value(), Value(), columns});
      }
      if (ZQSINO("¿ Ejecutar Programa ?") == 1) {
        const std::string drive = w.eof() ? "" : field_value(w, "DRIVE").s();
        const std::string path = w.eof() ? "" : field_value(w, "PATH").s();
        const std::string order = w.eof() ? "" : field_value(w, "ORDEN").s();
        assign_or_publish("XDRIVE", Value::str(drive));
        assign_or_publish("XPATH", Value::str(path));
        assign_or_publish("XORDEN", Value::str(order));
        if (!xb::alltrim_text(path).empty() && !xb::alltrim_text(order).empty()) dbf::workareas().close_all();
      }
    }
  }
  assign_or_publish("SALIR", Value::logical(false));
  assign_or_publish("TITCUENTA", Value::str("Actualizar cuentas"));
}

}  // namespace common
