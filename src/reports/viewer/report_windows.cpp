#include "reports/viewer/report_windows.h"

#include <algorithm>
#include <vector>

#include "kit/data_grid.h"
#include "kit/frame.h"
#include "kit/msgbox.h"
#include "kit/text_lines_source.h"
#include "reports/viewer/box_chars.h"
#include "reports/viewer/printer_codes.h"
#include "reports/viewer/spool_copy.h"
#include "reports/viewer/spool_printing.h"
#include "reports/viewer/viewer.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace viewer {

namespace {

constexpr int kGrid = 101, kPrint = 102, kClose = 103;

// The report windows shown; closed ones are let go when the next one opens
// (never from inside their own handlers). Never destroyed: the windows
// still open when the program ends go with the GUI, not after it.
std::vector<std::unique_ptr<kit::Dialog>>& windows() {
  static auto* w = new std::vector<std::unique_ptr<kit::Dialog>>;
  return *w;
}

std::vector<std::string> open_titles() {
  std::vector<std::string> titles;
  for (const auto& w : windows())
    if (w->is_open()) titles.push_back(w->title());
  if (const kit::Frame* f = kit::main_frame())
    for (const std::string& t : f->child_titles()) titles.push_back(t);
  return titles;
}

}  // namespace

void adopt_report_window(std::unique_ptr<kit::Dialog> window) {
  auto& all = windows();
  all.erase(std::remove_if(all.begin(), all.end(), [](const auto& w) { return !w->is_open(); }), all.end());
  if (kit::Frame* f = kit::main_frame()) {
    f->add_child(*window);
    f->tile();
  } else {
    window->show();
  }
  all.push_back(std::move(window));
}

bool EXISTEWIND() {
  const auto titles = open_titles();
  return std::find(titles.begin(), titles.end(), kViewerTitle) != titles.end();
}

bool CHECKWININF() {
  const std::string folder = xb::upper_text(xb::alltrim_text(
      (xb::var_exists("G_CAMINO") && xb::get_var("G_CAMINO").is_str() ? xb::get_var("G_CAMINO").s() : "") +
      (xb::var_exists("USER") && xb::get_var("USER").is_str() ? xb::get_var("USER").s() : "")));
  if (folder.empty()) return false;
  for (const std::string& t : open_titles())
    if (xb::upper_text(t).find(folder) != std::string::npos) return true;
  return false;
}

void FRESIZE(kit::Dialog& window, kit::Control& control) {
  const kit::Rect all = window.geometry();
  const kit::Rect at = control.geometry();
  control.move(at.x, at.y, std::max(40, all.w - 2 * at.x), std::max(40, all.h - at.y - at.x));
}

bool LEAME(const std::string& name) {
  if (EXISTEWIND()) {
    kit::msg_alert("Ya hay un informe abierto en pantalla. Ciérrelo antes de ver otro.", "Atención.....");
    return false;
  }
  const std::string path = spool_path(name);
  // The viewer prints from its own copy: company entry may clear the file.
  auto copy = path.empty() ? nullptr : copy_of_spool(path);
  auto source = copy ? std::make_shared<kit::TextLinesSource>(copy->path()) : nullptr;
  if (!source || !source->ok()) {
    kit::msg_alert("No se puede abrir el archivo " + xb::alltrim_text(name), "Atención.....");
    return false;
  }
  auto window = std::make_unique<kit::Dialog>("LEAME", kViewerTitle);
  kit::Dialog& dlg = *window;
  int width = 900, height = 600;
  if (const kit::Frame* f = kit::main_frame()) {
    width = std::max(400, f->geometry().w - 8);
    height = std::max(300, f->geometry().h - 120);
  }
  dlg.default_size(width, height);
  dlg.set_resizable(true);
  const std::string file = xb::alltrim_text(name);
  dlg.button(kPrint, "&Imprimir", [file, copy] { print_spool_as(file, copy->path()); })
      .set_tooltip("Imprimir Informe");
  dlg.item(kPrint).place(4, 4, 90, 26);
  kit::Dialog* self = &dlg;
  dlg.button(kClose, "&Cerrar", [self] { self->end(0); }).cancel().set_tooltip("Cerrar Informe");
  dlg.item(kClose).place(98, 4, 90, 26);
  kit::GridColumn column;
  column.heading = "   " + xb::eval("DTOC(DATE())").s() + " - " + xb::time_text() + "  -   " + file;
  column.width = std::max<int>(static_cast<int>(column.heading.size()) + 2, 132);
  // The report's text as a screen shows it: no printer codes, frames in
  // plain signs, DOS text in the program's code page.
  kit::TextLinesSource* lines = source.get();
  column.data = [lines, codes = printer_codes()] {
    return xb::Value::str(screen_line(text_only(decode_line(LIMPIA(lines->line()), codes))));
  };
  kit::DataGrid grid = dlg.data_grid(kGrid);
  grid.bind(*source).column(column);
  grid.set_font("Courier New", 13);
  grid.place(4, 34, width - 8, height - 38);
  grid.follow_resize(true, true);
  // The source lives as long as the window's closing clause that holds it.
  dlg.valid([source] {
    xb::settings().century = true;
    return true;
  });
  adopt_report_window(std::move(window));
  return true;
}

}  // namespace viewer
