#include "common/script_helpers.h"

#include "common/variables.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

void cursor_shape(int shape) {
  if (xb::function_exists("SETCURSOR")) xb::call_function("SETCURSOR", {Value::integer(shape)});
}

}  // namespace

Value EVALUA(const std::string& text) {
  if (xb::alltrim_text(text).empty()) return Value::logical(true);
  return xb::eval(text);
}

void CICLO(const std::string& action, const std::string& condition) {
  while (xb::eval(condition).l()) xb::eval(action);
}

bool CHEKPAS(const std::string& text) {
  if (xb::upper_text(text.substr(0, 3)) != ".F.") return false;
  return check_script_allows();
}

bool check_script_allows() {
  xb::PrivateFrame frame("ZQCHECK");
  frame.declare("NO_SEGUIR", Value::logical(false));
  assign_or_publish("VZQC", Value());
  runner::EJECUTAR("ZQCHECK");
  assign_or_publish("VZQC", Value());
  return !xb::get_var("NO_SEGUIR").l();
}

void READCUR() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || w->eof()) return;
  cursor_shape(3);
  // Mode 0 waits until the record is held, so the result is always true.
  (void)runner::PROTEGER(0);
  w->unlock_record(w->recno());
  cursor_shape(0);
}

}  // namespace common
