#include "reports/runner/report_runner.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/failure_report.h"
#include "common/messages.h"
#include "common/output_names.h"
#include "data/table_tools.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "reports/criteria/criteria.h"
#include "reports/criteria/report_range.h"
#include "reports/criteria/report_vars.h"
#include "reports/paging/report_paging.h"
#include "reports/paging/report_text_helpers.h"
#include "reports/runner/output_setup.h"
#include "reports/runner/port_redirect.h"
#include "runner/script_runner.h"
#include "terminal/port_map.h"
#include "ui/boxes.h"
#include "ui/main_window.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/paths.h"
#include "xbase/settings.h"
#include "xbase/std_files.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

constexpr const char* kWaitText = "                 Generando impreso. Por favor espere.....";

dbf::WorkArea* current_table() { return dbf::workareas().current(); }
bool at_end() {
  const dbf::WorkArea* wa = current_table();
  return !wa || wa->eof();
}

std::string part_name(const char* prefix) { return prefix + xb::upper_text(xb::alltrim_text(text("XTEMP"))); }

// Ends a full page and starts the next before a record; false when the
// report ended there (the screen pause answered "N").
bool page_check() {
  if (number("CONTLIN") < number("MAXLIN")) return true;
  common::SALTAR_MEDIO(0);
  return flag("NO_SALIR");
}

// The final totals need 3 free lines; with fewer the page ends first.
bool room_for_totals() {
  if (number("MAXLIN") - number("CONTLIN") > 3) return true;
  if (flag("IMPRE")) xb::qqout("\x0C");
  else {
    common::SALTAR_PAG();
    if (!flag("SI_TOTALF")) return false;
  }
  common::COMIENZO();
  return true;
}

// What the walk ended with.
struct WalkResult {
  bool cancelled = false;  // Esc: no totals, no port printing
};

WalkResult walk() {
  WalkResult r;
  set_number("PAG", 0);
  set_number("CONTLIN", 0);
  set_flag("NO_SALIR", true);
  const std::string detail = part_name("ZQD"), partial = part_name("ZQP"), totals = part_name("ZQF");
  while (!at_end() && flag("NO_SALIR")) {
    common::COMIENZO();
    while (!at_end() && flag("NO_SALIR") && number("CONTLIN") <= number("MAXLIN")) {
      if (!page_check()) break;
      run_part(detail);
      if (dbf::WorkArea* wa = current_table()) wa->skip(1);
      set_flag("NO_SALIR", condition_holds());
      if (flag("SI_TOTALD")) {
        if (!page_check()) break;
        run_part(partial);
      }
      if (esc_waiting()) {
        int key = 0;
        xb::take_key(key);
        kit::msg_info("*** Listado cancelado por el usuario ***");
        set_flag("NO_SALIR", false);
        set_flag("SI_TOTALF", false);
        r.cancelled = true;
      }
    }
    const bool walked_to_end = !flag("NO_SALIR") || at_end();
    if (flag("SI_TOTALF") && walked_to_end)
      if (room_for_totals()) run_part(totals);
    common::SALTAR_PAG();
    // A totals part may move the table (a lookup by seek): the walk is over
    // all the same, and starting again from there would never end.
    if (walked_to_end) break;
  }
  return r;
}

// Settings every run leaves as they were found, however it ends.
class RunState {
 public:
  RunState() : console_(xb::get_set(xb::_SET_CONSOLE)) {}
  ~RunState() {
    close_outputs();
    xb::change_set(xb::_SET_CONSOLE, console_);
    set_text("SAL_CRI", empty_user_criterion());
    set_flag("ZQ_RANGO", true);
    xb::settings().century = true;
    if (box_) box_->close();
  }
  static void close_outputs() {
    xb::change_set(xb::_SET_PRINTER, Value::logical(false));
    xb::change_set(xb::_SET_ALTERNATE, Value::logical(false));
    xb::change_set(xb::_SET_PRINTFILE, Value::str(""));
    xb::change_set(xb::_SET_ALTFILE, Value::str(""));
    end_parallel_port_redirect();
  }
  void show_wait_box() { box_ = ui::DLGMENSAJ(kWaitText); }
  void close_wait_box() {
    if (box_) box_->close();
    box_.reset();
  }

 private:
  Value console_;
  std::shared_ptr<ui::Box> box_;
};

bool spool_exists(const std::string& name) {
  return !xb::alltrim_text(name).empty() && xb::find_file(xb::alltrim_text(name)).has_value();
}

void print_spool_to_port(const std::string& spool) {
  const common::StatusText status("Imprimiendo...");
  std::string bytes;
  if (!xb::read_whole_file(xb::alltrim_text(spool), bytes)) {
    kit::msg_stop("No se pudo leer el archivo del informe " + xb::alltrim_text(spool));
    return;
  }
  const std::string port = report_port();
  std::string failure = text("SAL_ARC") == "RPV40" ? prepare_receipt_port(port) : std::string();
  if (failure.empty()) failure = common::send_to_port(port, bytes);
  if (!failure.empty()) kit::msg_stop(failure);
}

// A report of this terminal still on screen, as text (EXISTEWIND) or as
// pages (CHECKWININF), holds the terminal's next report until it is closed.
bool report_window_open() {
  for (const char* check : {"EXISTEWIND", "CHECKWININF"})
    if (xb::function_exists(check) && xb::call_function(check).l()) return true;
  return false;
}

void show_spool(const std::string& spool) {
  if (xb::function_exists("PRINTLEAME")) xb::call_function("PRINTLEAME", {Value::str(spool)});
  else common::EDITAR();
}

}  // namespace

void call_closure(const char* name, bool with_width) {
  const Value v = xb::get_var(name);
  if (!v.is_block()) return;
  xb::Args args;
  if (with_width) args.push_back(Value::integer(80));
  v.b()->call(args);
}

void ensure_part(const std::string& name) {
  if (xb::function_exists(name)) return;
  // A report added as scripts: its part runs as the script of that name,
  // and is from then on reachable by name like any other part.
  xb::register_function(name, [name](xb::Args&) {
    runner::EJECUTAR(name);
    return Value();
  });
}

void run_part(const std::string& name) {
  ensure_part(name);
  xb::call_function(name);
}

void ZQCUERPO() {
  if (report_window_open()) return;
  set_number("NORDEDITVSDIR", 1);
  set_text("CCLVNEWEDVS", "");
  set_text("FILTRONUEV", "");
  set_flag("LCANCSELE", false);
  if (number("CLAVPASS") != 108 && data::VACIO()) return;
  RunState state;
  set_text("SUBTIT1", "");
  set_flag("RGO_FECHA", false);
  set_flag("POR_IMAGEN", false);
  set_flag("SALIR", false);
  set_text("CRITERIO", ".T.");

  // What the output script answers must outlive the script's own frame.
  for (const char* name : {"SAL_", "B_TXT"})
    if (!xb::public_exists(name)) xb::declare_public(name, Value::str(""));
  const bool point_of_sale = flag("LPTOVTA");
  if (point_of_sale) {
    set_text("SAL_", "1");
    set_text("SAL_ARC", "RPV40");
    runner::forget_cached_script("ZQRpv40");
    runner::EJECUTAR("ZQRpv40");
  } else {
    runner::EJECUTAR("ZQINFOR");
  }
  // The output script says in LCANCSELE whether the user gave up.
  set_flag("SALIR", esc_waiting() || runner::script_cancelled());
  set_flag("ZQ_RANGO", true);
  if (flag("SALIR")) return;
  // Whatever script named it, the spool file is written only in the
  // terminal's folder and never over a file the program keeps.
  if (flag("DISCO")) {
    if (const std::string problem = common::output_file_problem(text("SAL_DSK")); !problem.empty()) {
      common::report_failure("ZQCUERPO", "El informe no se puede escribir.\n" + problem);
      set_flag("SALIR", true);
      return;
    }
  }
  if (!ask_criteria()) {
    set_flag("SALIR", true);
    return;
  }
  if (option_flag("lNoCrit")) {
    set_option("lNoCrit", Value::logical(false));
    set_flag("SALIR", true);
    return;
  }

  if (number("ANCHO") <= 0) set_number("ANCHO", 80);
  // Told while the report is written, until it is shown.
  std::optional<common::StatusText> writing;
  if (flag("DISCO")) {
    writing.emplace("Listado en proceso ...");
    set_number("MAXLIN", 50);
  } else {
    set_number("MAXLIN", kit::TextScreen::kRows - 8);
  }

  if (!point_of_sale) {
    // The criteria left LCANCSELE false (else SALIR ended the run above).
    if (flag("ZQ_RANGO") && !ZQRANGO(false)) {
      set_flag("LCANCSELE", false);
      return;
    }
  }
  state.show_wait_box();
  set_flag("ZQ_RANGO", true);
  set_text("SUBTITULO", text("SUBTIT1") + text("SUBTIT2"));
  const double width = number("ANCHO");
  set_number("TAB1", std::max(0.0, static_cast<double>(static_cast<long long>((width - text("TITULO").size()) / 2))));
  set_number("TAB2", std::max(0.0, static_cast<double>(static_cast<long long>((width - text("SUBTITULO").size()) / 2))));

  RunState::close_outputs();
  ZQCONFIR(false);
  call_closure("MARIZQ", false);
  WalkResult walked;
  const bool scripted = flag("USAR_ARC");
  if (!flag("SALIR")) {
    set_text("ENCABEZADO", part_name("ZQH"));
    ensure_part(text("ENCABEZADO"));
    walked = walk();
    call_closure("MARIZQ", true);
    if (flag("DISCO")) call_closure("_FIN", false);
    RunState::close_outputs();
    if (dbf::WorkArea* wa = current_table()) wa->clear_filter();
  }
  if (scripted && !flag("SALIR")) {
    dbf::workareas().close(10);
    set_flag("USAR_ARC", false);
  }
  const std::string spool = text("B_TXT");
  const std::string outputs = text("SAL_");
  if (spool_exists(spool) && (xb::alltrim_text(outputs).empty() || flag("DISCO"))) {
    if (outputs.find('1') != std::string::npos && !walked.cancelled) print_spool_to_port(spool);
    state.close_wait_box();
    show_spool(spool);
  }
}

}  // namespace reports
