/*
 * ERRORDIALOG is the runtime's error handler. It writes a trace line for each error and settles a
 * division by zero, and certain open or append-lock failures, without a dialog. For any other
 * error it builds a report, logs it, shows the dialog and turns the user's choice into an
 * xb::ErrorAction. The dialog_showing flag, set by a ShowingDialog object, is shared state that
 * makes a second error during the dialog end the program instead of opening another dialog. The
 * by-name wrappers take the error out of an error object and turn the action into a Value.
 */
#include "ui/error_handler.h"

#include <cstdio>

#include "dbf/workareas.h"
#include "kit/frame.h"
#include "kit/msgbox.h"
#include "ui/error_dialog.h"
#include "ui/error_log.h"
#include "ui/error_object.h"
#include "ui/error_report.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace ui {

namespace {

using xb::Value;

// A function-local static, shared by ShowingDialog and ERRORDIALOG; it is true only while a
// ShowingDialog object exists.
bool& dialog_showing() {
  static bool showing = false;
  return showing;
}

// The destructor clears the flag on every way out of ERRORDIALOG, exceptions included. Copying is
// deleted so that only one object resets it.
class ShowingDialog {
 public:
  ShowingDialog() { dialog_showing() = true; }
  ~ShowingDialog() { dialog_showing() = false; }
  ShowingDialog(const ShowingDialog&) = delete;
  ShowingDialog& operator=(const ShowingDialog&) = delete;
};

constexpr const char* kEarlyRetry =
    "No se puede reintentar antes de que se abra la ventana principal.\r\nEl programa terminará.";

// Only errors that allow a default qualify: an EG_OPEN with one of the two OS codes, or any
// EG_APPENDLOCK.
bool settled_by_network_flag(const xb::Error& e) {
  if (!e.can_default) return false;
  if (e.gen_code == xb::EG_OPEN && (e.os_code == 32 || e.os_code == 5)) return true;
  return e.gen_code == xb::EG_APPENDLOCK;
}

// The operation, the description and the routine and line where it failed.
void trace(const xb::Error& e) {
  if (trace_full()) return;  // masking walks every variable: skip it too
  // The innermost routine and its line, e.g. "MAIN(12)", or "?" when the call stack is empty.
  const std::string where = xb::call_depth() > 0 ? xb::proc_name(0) + "(" + std::to_string(xb::proc_line(0)) + ")"
                                                 : std::string("?");
  append_trace_line(mask_secrets(xb::day_to_text(xb::today()) + " " + xb::time_text() + " Operación: " +
                                 e.operation + "; Descripción: " + e.description + "; Línea: " + where));
}

// A fault while the dialog is up cannot be shown by it; the program ends,
// but never without a word: the user and the trace log are told why.
void report_nested(const xb::Error& e) {
  const std::string text = "Error mientras se mostraba la lista de errores: " + mask_secrets(error_name(e)) +
                           ". El programa termina.";
  std::fprintf(stderr, "%s\n", xb::cp1252_to_utf8(text).c_str());
  append_trace_line(text);
}

// The first argument (index 0) must be an error object; anything else raises EG_ARG under the
// given routine's name.
std::shared_ptr<xb::Error> error_argument(xb::Args& a, const char* routine) {
  auto e = error_of(xb::arg(a, 0));
  if (!e) xb::throw_error(xb::EG_ARG, "Argumento erróneo: se esperaba un objeto de error", routine, a);
  return e;
}

}  // namespace

std::string ERRORMESSAGE(const xb::Error& e) { return error_name(e); }

bool main_loop_running() {
  const kit::Frame* f = kit::main_frame();
  return f && f->is_open();
}

// Each used area is committed before close_all, so pending writes reach the files; the result is
// always true.
bool _FINAL() {
  dbf::WorkAreas& w = dbf::workareas();
  for (int n : w.used_areas())
    if (dbf::WorkArea* a = w.area(n)) a->commit();
  w.close_all();
  w.select(1);
  return true;
}

xb::ErrorAction ERRORDIALOG(xb::Error& e) {
  trace(e);
  // The zero in cargo is what ERRORDIALOG_by_name hands back as the operation's result.
  if (e.gen_code == xb::EG_ZERODIV && e.can_default) {
    e.cargo = Value::integer(0);
    return xb::ErrorAction::Default;
  }
  if (settled_by_network_flag(e)) {
    dbf::workareas().neterr = true;
    return xb::ErrorAction::Default;
  }
  // This is checked before a ShowingDialog is made, so a nested error never opens a second dialog.
  if (dialog_showing()) {
    report_nested(e);
    return xb::ErrorAction::Quit;
  }

  ShowingDialog showing;
  const ErrorReport report = build_error_report(e, true);
  // The record is written before the dialog, so it exists even when the program then ends.
  append_error_log(report.name, report.full);
  switch (show_error_dialog(report, e.can_retry, e.can_default)) {
    case ErrorChoice::Retry:
      // Before the main window runs the program ends instead, as with
      // Salir; the user, who asked for something else, is told so.
      if (main_loop_running()) return xb::ErrorAction::Retry;
      kit::msg_stop(kEarlyRetry, "Atención.....");
      // Falls through to _FINAL and Quit, exactly like Salir.
      break;
    case ErrorChoice::Default: return xb::ErrorAction::Default;
    case ErrorChoice::Quit: break;
  }
  _FINAL();
  return xb::ErrorAction::Quit;
}

void ERRORSYS() { xb::set_error_handler(ERRORDIALOG); }

Value ERRORDIALOG_by_name(xb::Args& a) {
  auto e = error_argument(a, "ERRORDIALOG");
  const xb::ErrorAction answer = ERRORDIALOG(*e);
  // Quit never returns to the caller by name: it becomes a QuitRequest with exit code 1.
  if (answer == xb::ErrorAction::Quit) throw xb::QuitRequest{1};
  // Only a zero division with numeric cargo returns that number; any other Default gives .F. and
  // Retry gives .T.
  if (answer == xb::ErrorAction::Default && e->gen_code == xb::EG_ZERODIV && e->cargo.is_num()) return e->cargo;
  return Value::logical(answer == xb::ErrorAction::Retry);
}

Value ERRORMESSAGE_by_name(xb::Args& a) { return Value::str(ERRORMESSAGE(*error_argument(a, "ERRORMESSAGE"))); }

void init_error_handler() {
  // The static flag makes every call after the first return before registering anything.
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"ERRORSYS", [](xb::Args&) { ERRORSYS(); return Value(); }},
      {"ERRORLINK", [](xb::Args&) { return Value(); }},
      {"ERRORDIALOG", ERRORDIALOG_by_name},
      {"ERRORMESSAGE", ERRORMESSAGE_by_name},
      {"ABREERROR", [](xb::Args&) { return Value::logical(ABREERROR()); }},
      {"_SHOWERROR", [](xb::Args&) { _SHOWERROR(); return Value(); }},
      {"IMPERROR", [](xb::Args& a) {
         IMPERROR(xb::arg(a, 1).s());
         return Value();
       }},
      {"_FINAL", [](xb::Args&) { return Value::logical(_FINAL()); }},
  });
}

}  // namespace ui
