#include "ui/error_dialog.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "ui/error_log.h"
#include "ui/main_window.h"
#include "ui/oem.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

constexpr int kPrintWidth = 65;
constexpr int kPageLines = 60;

enum DialogId { kName = 101, kStackLabel = 102, kMoreLabel = 103, kStack = 104 };
enum Button { kPrint = 1, kMore = 2, kQuit = 3, kRetry = 4, kOmit = 5 };

ErrorPrinter& printer_slot() {
  static ErrorPrinter p;
  return p;
}

std::string program_name() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.filename().string();
}

// The body lines of the printed report (IMPTEXT).
std::vector<std::string> IMPTEXT(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : xb::memo_lines(OEMTOANSI(text), kPrintWidth, 4, true)) out.push_back(xb::rtrim_text(l));
  return out;
}

std::string page_head(int page) {
  (void)page;
  return "ERROR DEL PROGRAMA " + program_name() + "\r\n" + "Fecha :" + xb::day_to_text(xb::today()) + "\r\n" +
         "Hora :" + xb::time_text() + "\r\n" + "Registro de Errores\r\n\r\n" +
         xb::padr_text("Descripción del error", kPrintWidth) + "\r\n" + std::string(kPrintWidth, '-') + "\r\n";
}

// The print file is read with today's text tools, so it holds UTF-8.
void default_print(const std::string& document) {
  std::ofstream out(xb::confine_name(error_log_folder(), "Error.prn"), std::ios::binary | std::ios::app);
  out << xb::cp1252_to_utf8(document);
}

// One row of the log as the viewer lists it.
struct LogRow {
  uint32_t recno = 0;
  std::string date, time, name;
};

}  // namespace

ErrorPrinter set_error_printer(ErrorPrinter printer) {
  ErrorPrinter old = std::move(printer_slot());
  printer_slot() = std::move(printer);
  return old;
}

void IMPERROR(const std::string& text, const std::function<void()>& refresh) {
  const std::vector<std::string> body = IMPTEXT(text);
  std::string doc;
  int page = 0;
  for (size_t i = 0; i < body.size() || page == 0;) {
    ++page;
    doc += page_head(page);
    for (int n = 0; n < kPageLines && i < body.size(); ++n, ++i) doc += body[i] + "\r\n";
    doc += "\r\nPágina " + xb::padl_text(std::to_string(page), 3) + "\r\n\f";
  }
  if (printer_slot())
    printer_slot()(doc);
  else
    default_print(doc);
  if (refresh) refresh();  // FINREP
}

ErrorChoice show_error_dialog(const ErrorReport& report, bool can_retry, bool can_default) {
  // The layout comes from the template "ERRORDLG.dlg": the name line, the
  // two labels, the call list and the row of Imprimir, Mas... and Salir.
  // The answers the error allows go on in that row, one step apart:
  // Reintentar on the left place when Omitir shows too, Omitir (or a lone
  // Reintentar) on the right one. Without the template the kit lays them
  // out in this order.
  kit::Dialog dlg("ERRORDLG", "LISTA DE ERRORES PRODUCIDOS POR EL PROGAMA");
  const bool designed = dlg.item(kQuit).exists() && dlg.item(kMore).exists();
  // The user reads what went wrong and where; the codes stay in the log.
  dlg.say(kName, "   Nombre del error: " + report.shown).center();
  // The labels show their texts without accelerator marks: a label's "&"
  // would show as itself, and Alt+S and Alt+M belong to Salir and Mas...
  dlg.say(kStackLabel, "Stack List");
  dlg.say(kMoreLabel, "\"Mas...\" visualiza el Registro de Errores");
  kit::ListBox stack = dlg.list(kStack, report.call_lines);
  if (!report.call_lines.empty()) stack.set_selected(1);
  const kit::Rect more = dlg.item(kMore).geometry(), quit = dlg.item(kQuit).geometry();
  auto answer_place = [&](kit::Button b, int place) {
    if (designed) b.move(quit.x + place * (quit.x - more.x), quit.y, quit.w, quit.h);
  };
  dlg.button(kPrint, "&Imprimir", [&] { IMPERROR(report.summary); }).default_button();
  dlg.button(kMore, "&Mas...", [] { _SHOWERROR(); });
  dlg.button(kQuit, "&Salir", [&] { dlg.end(kQuit); }).cancel();
  if (can_retry) {
    kit::Button retry = dlg.button(kRetry, "&Reintentar", [&] { dlg.end(kRetry); }).cancel();
    answer_place(retry, can_default ? 1 : 2);
  }
  if (can_default) answer_place(dlg.button(kOmit, "&Omitir", [&] { dlg.end(kOmit); }).cancel(), 2);
  switch (dlg.activate()) {
    case kRetry: return ErrorChoice::Retry;
    case kOmit: return ErrorChoice::Default;
    case kQuit: return ErrorChoice::Quit;
    default: return can_default ? ErrorChoice::Default : ErrorChoice::Quit;
  }
}

void _SHOWERROR() {
  dbf::WorkAreas& w = dbf::workareas();
  const int before = w.selected();
  const bool was_open = w.find_alias("ERROR") != 0;
  if (!ABREERROR()) {
    // A damaged or unreadable log: the user learns why nothing opens.
    kit::msg_stop("No se pudo abrir el Registro de Errores: " + xb::confine_name(error_log_folder(), "Error.Dbf"),
                  "Atención.....");
    return;
  }
  dbf::WorkArea* log = w.current();
  const int area = log->number();
  struct CloseLog {
    dbf::WorkAreas& w;
    int area, before;
    bool keep;
    ~CloseLog() {
      if (!keep) w.close(area);
      w.select(before);
    }
  } closer{w, area, before, was_open};

  const int f_date = log->field_index("FECHA"), f_time = log->field_index("HORA"),
            f_name = log->field_index("ERROR"), f_text = log->field_index("TEXTO");
  std::vector<LogRow> rows;
  for (log->go_top(); !log->eof(); log->skip(1))
    rows.push_back({log->recno(), xb::day_to_text(log->get(f_date).d()), log->get(f_time).s(),
                    xb::rtrim_text(log->get(f_name).s())});
  // The first error of today, else the last one.
  size_t start = rows.empty() ? 0 : rows.size();
  if (log->seek(Value::str(xb::day_to_dtos(xb::today())), false))
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].recno == log->recno()) start = i + 1;

  // Two layouts: "ERRORLOG600.dlg" for screens narrower than 800 pixels,
  // "ERRORLOG.dlg" for the others (a larger text box).
  const bool narrow = screen_width() < 800;
  kit::Dialog dlg(narrow ? "ERRORLOG600" : "ERRORLOG",
                  narrow ? "Registro de Errores del Programa" : "Registro de Errores del programa");
  Value text;
  auto show_row = [&](int n) {
    text = Value::str("");
    if (n < 1 || static_cast<size_t>(n) > rows.size()) return;
    log->go_to(rows[static_cast<size_t>(n) - 1].recno);
    text = Value::str(OEMTOANSI(log->get(f_text).s()));
  };
  kit::Grid grid = dlg.grid(101);
  grid.columns({"Fecha", "Hora", narrow ? "Descripcion del error" : "Nombre del error"},
               {90, 90, narrow ? 370 : 520});
  grid.source(static_cast<int>(rows.size()), [&rows](int row, int col) {
    if (row < 1 || static_cast<size_t>(row) > rows.size()) return std::string();
    const LogRow& r = rows[static_cast<size_t>(row) - 1];
    return col == 1 ? r.date : col == 2 ? r.time : r.name;
  });
  kit::Get box = dlg.memo(102, kit::bind_value(text));
  box.read_only();
  box.set_colors(kit::Color{0, 0, 0}, kit::Color{255, 255, 255});
  grid.on_change([&] {
    show_row(grid.current());
    box.refresh();
  });
  show_row(static_cast<int>(start));
  if (start > 0) grid.set_current(static_cast<int>(start));
  dlg.button(1, narrow ? "&Ver" : "&Imprimir", [&] { IMPERROR(text.s(), [&] { grid.set_focus(); }); });
  dlg.button(2, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

}  // namespace ui
