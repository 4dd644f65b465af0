#include "reports/viewer/spool_printing.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/msgbox.h"
#include "terminal/port_map.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/print_port.h"
#include "xbase/std_strings.h"

namespace viewer {

namespace {

SpoolPrinter* g_run = nullptr;

// Makes a printing the current run while it draws.
class RunScope {
 public:
  explicit RunScope(SpoolPrinter& run) : previous_(g_run) { g_run = &run; }
  ~RunScope() { g_run = previous_; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  SpoolPrinter* previous_;
};

}  // namespace

SpoolPrinter* current_run() { return g_run; }

std::string spool_path(const std::string& name) {
  // Absolute, so that the windows that keep it still find the file if the
  // current folder changes while they are open.
  const auto found = xb::find_file(xb::alltrim_text(name));
  if (!found) return {};
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(*found, ec);
  return ec ? *found : full.string();
}

int report_width() {
  const xb::Value ancho = xb::var_exists("ANCHO") ? xb::get_var("ANCHO") : xb::Value();
  return ancho.is_num() && ancho.n() >= 1 ? static_cast<int>(ancho.n()) : 400;
}

std::string normal_printer() {
  const xb::Value v = xb::var_exists("LPARMIMPNR") ? xb::get_var("LPARMIMPNR") : xb::Value();
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

int draw_spool(kit::PrintDocument& doc, const std::string& path, const SpoolLayout& layout, int only_page,
               std::string& error) {
  SpoolPrinter run(doc, layout, printer_codes(), page_bitmap(), only_page);
  RunScope scope(run);
  if (!run.print_file(path, error)) return -1;
  return run.pages();
}

int count_spool_pages(const std::string& path, const SpoolLayout& layout) {
  auto doc = kit::PrintDocument::image(layout.page, 10);
  std::string error;
  const int pages = draw_spool(*doc, path, layout, -1, error);
  return pages < 0 ? 0 : pages;
}

bool print_spool(const std::string& path, const SpoolLayout& layout, const std::string& printer) {
  auto doc = kit::PrintDocument::printer(printer, layout.page);
  if (!doc) {
    kit::msg_alert("La impresora \"" + printer + "\" no está instalada en este equipo.", "Atención.....");
    return false;
  }
  std::string error;
  const bool drawn = draw_spool(*doc, path, layout, 0, error) >= 0;
  const bool sent = doc->finish();
  if (!drawn) kit::msg_alert(error, "Atención.....");
  else if (!sent) kit::msg_alert("La impresora \"" + printer + "\" no aceptó el informe.", "Atención.....");
  return drawn && sent;
}

bool is_port_printer(const std::string& printer) { return xb::port_name(printer).rfind("COM", 0) == 0; }

bool print_on_normal_printer(const std::string& path, const SpoolLayout& layout) {
  const std::string printer = normal_printer();
  if (printer.empty()) {
    kit::msg_alert(kNoNormalPrinter, "Atención.....");
    return false;
  }
  if (!is_port_printer(printer)) return print_spool(path, layout, printer);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    kit::msg_alert("No se puede abrir el archivo " + path, "Atención.....");
    return false;
  }
  const std::string problem = common::send_to_port(xb::port_name(printer), bytes.str());
  if (problem.empty()) return true;
  kit::msg_alert(problem, "Impresión");
  return false;
}

std::string write_spool_pdf(const std::string& path, const SpoolLayout& layout, const std::string& pdf_file) {
  auto doc = kit::PrintDocument::pdf(pdf_file, layout.page, 300);
  std::string error;
  const bool drawn = draw_spool(*doc, path, layout, 0, error) >= 0;
  if (!doc->finish()) return "No se pudo escribir el archivo " + pdf_file;
  return drawn ? std::string() : error;
}

}  // namespace viewer
