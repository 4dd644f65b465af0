#include "ui/error_handler.h"

#include "dbf/workareas.h"
#include "ui/error_dialog.h"
#include "ui/error_log.h"
#include "ui/error_report.h"
#include "xbase/functions.h"

namespace ui {

namespace {

using xb::Value;

bool& dialog_showing() {
  static bool showing = false;
  return showing;
}

class ShowingDialog {
 public:
  ShowingDialog() { dialog_showing() = true; }
  ~ShowingDialog() { dialog_showing() = false; }
  ShowingDialog(const ShowingDialog&) = delete;
  ShowingDialog& operator=(const ShowingDialog&) = delete;
};

bool settled_by_network_flag(const xb::Error& e) {
  if (!e.can_default) return false;
  if (e.gen_code == xb::EG_OPEN && (e.os_code == 32 || e.os_code == 5)) return true;
  return e.gen_code == xb::EG_APPENDLOCK;
}

}  // namespace

std::string ERRORMESSAGE(const xb::Error& e) { return error_name(e); }

bool _FINAL() {
  dbf::WorkAreas& w = dbf::workareas();
  for (int n : w.used_areas())
    if (dbf::WorkArea* a = w.area(n)) a->commit();
  w.close_all();
  w.select(1);
  return true;
}

xb::ErrorAction ERRORDIALOG(xb::Error& e) {
  if (e.gen_code == xb::EG_ZERODIV && e.can_default) {
    e.cargo = Value::integer(0);
    return xb::ErrorAction::Default;
  }
  if (settled_by_network_flag(e)) {
    dbf::workareas().neterr = true;
    return xb::ErrorAction::Default;
  }
  // A fault inside the dialog itself cannot be shown by it.
  if (dialog_showing()) return xb::ErrorAction::Quit;

  ShowingDialog showing;
  const ErrorReport report = build_error_report(e, true);
  append_error_log(report.name, report.full);
  switch (show_error_dialog(report, e.can_retry, e.can_default)) {
    case ErrorChoice::Retry: return xb::ErrorAction::Retry;
    case ErrorChoice::Default: return xb::ErrorAction::Default;
    case ErrorChoice::Quit: break;
  }
  _FINAL();
  return xb::ErrorAction::Quit;
}

void ERRORSYS() { xb::set_error_handler(ERRORDIALOG); }

void init_error_handler() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"ERRORSYS", [](xb::Args&) { ERRORSYS(); return Value(); }},
      {"ERRORLINK", [](xb::Args&) { return Value(); }},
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
