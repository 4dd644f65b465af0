#include "reports/viewer/viewer.h"

#include "common/routine_args.h"
#include "kit/dialog_object.h"
#include "kit/msgbox.h"
#include "reports/viewer/box_chars.h"
#include "reports/viewer/page_preview.h"
#include "reports/viewer/printer_codes.h"
#include "reports/viewer/report_windows.h"
#include "reports/viewer/spool_printing.h"
#include "xbase/functions.h"
#include "xbase/output_streams.h"
#include "xbase/std_strings.h"

namespace viewer {

namespace {

using common::int_arg;
using common::log_arg;
using common::text_arg;
using xb::Args;
using xb::Value;

std::string name_or(const Args& a, size_t i, const char* dflt) {
  const std::string n = xb::alltrim_text(text_arg(a, i));
  return n.empty() ? dflt : n;
}

// Segments as xBase sees them: texts and marker texts.
Value segments_value(const std::vector<Segment>& segs) {
  std::vector<Value> items;
  for (const Segment& s : segs) items.push_back(Value::str(marker_of(s)));
  return Value::array(std::move(items));
}

std::vector<Segment> segments_of(const Value& v) {
  std::string marked;
  if (v.is_array())
    for (const Value& item : v.a()->items)
      if (item.is_str()) marked += item.s();
  return HACECONTROL(marked, printer_codes());
}

// A pitch marker's sequence: the codes its text names, evaluated.
std::string code_bytes(const std::string& marker) {
  std::string bytes;
  for (const Segment& s : HACECONTROL(marker, printer_codes())) bytes += s.bytes;
  return bytes;
}

}  // namespace

bool PRT_CLOSE(int width, bool preview, const std::string& name) {
  const std::string path = spool_path(name);
  if (path.empty()) {
    kit::msg_alert("No existe el archivo " + name, "Atención.....");
    return false;
  }
  const SpoolLayout layout = layout_for_width(width);
  return preview ? open_preview(name, path, layout) : print_on_normal_printer(path, layout);
}

bool print_spool_as(const std::string& name, const std::string& path) {
  const std::string printer = normal_printer();
  bool done = false;
  if (printer.empty()) {
    kit::msg_alert(kNoNormalPrinter, "Atención.....");
    if (!EXISTEWIND()) done = LEAME(name);
  } else if (path.empty()) {
    kit::msg_alert("No existe el archivo " + name, "Atención.....");
  } else {
    // A serial printer prints the text itself; a page printer through the
    // preview.
    const SpoolLayout layout = layout_for_width(report_width());
    done = is_port_printer(printer) ? print_on_normal_printer(path, layout) : open_preview(name, path, layout);
  }
  reset_page_bitmap();
  return done;
}

bool PRINTLEAME(const std::string& name) { return print_spool_as(name, spool_path(name)); }

void init_viewer() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"PRINTLEAME", [](Args& a) { return Value::logical(PRINTLEAME(name_or(a, 0, "A.TXT"))); }},
      {"PRT_CLOSE", [](Args& a) { return Value::logical(PRT_CLOSE(int_arg(a, 0, report_width()), log_arg(a, 1, true), name_or(a, 2, "Report"))); }},
      {"SAYREPORT", [](Args& a) {
         SpoolPrinter* run = current_run();
         std::string error;
         const std::string path = spool_path(text_arg(a, 0));
         return Value::logical(run && !path.empty() && run->print_file(path, error));
       }},
      {"PRT_EJECT", [](Args&) { xb::eject(); return Value(); }},
      {"LIMPIA", [](Args& a) { return Value::str(LIMPIA(text_arg(a, 0))); }},
      {"SALTOS", [](Args& a) { return Value::integer(static_cast<long>(SALTOS(text_arg(a, 0), int_arg(a, 1, report_width())))); }},
      {"DECODE", [](Args& a) { return Value::str(DECODE(text_arg(a, 0), printer_codes())); }},
      {"HACECONTROL", [](Args& a) { return segments_value(HACECONTROL(text_arg(a, 0), printer_codes())); }},
      {"UNEACONT", [](Args& a) { return segments_value(UNEACONT(segments_of(xb::arg(a, 0)))); }},
      {"PONEWIND", [](Args& a) {
         SpoolPrinter* run = current_run();
         if (run) run->print_line(text_arg(a, 0));
         return Value::logical(run != nullptr);
       }},
      {"PONELAFONT", [](Args& a) {
         const std::string bytes = code_bytes(text_arg(a, 0));
         if (SpoolPrinter* run = current_run()) return Value::num(run->set_font(bytes));
         Pitch pica;
         pica.apply(bytes);
         return Value::num(pica.chars_per_line(false, report_width()));
       }},
      {"HAYLINEAS", [](Args& a) { return Value::logical(HAYLINEAS(text_arg(a, 0))); }},
      {"PINTA1", [](Args& a) {
         SpoolPrinter* run = current_run();
         if (run) run->box_text(text_arg(a, 0));
         return Value::logical(run != nullptr);
       }},
      {"PINTALINEA", [](Args& a) {
         SpoolPrinter* run = current_run();
         const std::string c = text_arg(a, 0);
         if (run && !c.empty()) run->box_char(static_cast<unsigned char>(c[0]));
         return Value::logical(run != nullptr);
       }},
      {"LINEAINF", [](Args& a) {
         const std::string c = text_arg(a, 0);
         return Value::logical(!c.empty() && LINEAINF(static_cast<unsigned char>(c[0])));
       }},
      {"PONEBMP", [](Args&) {
         SpoolPrinter* run = current_run();
         if (run) run->put_bitmap();
         return Value::logical(run != nullptr);
       }},
      {"HACEBASE", [](Args&) { return Value(); }},
      {"LEAME", [](Args& a) { return Value::logical(LEAME(name_or(a, 0, "a.txt"))); }},
      {"FRESIZE", [](Args& a) {
         auto dlg = kit::dialog_of(xb::arg(a, 0));
         if (!dlg) return Value::logical(false);
         kit::Control c = dlg->item(int_arg(a, 1, 0));
         if (!c.exists()) return Value::logical(false);
         FRESIZE(*dlg, c);
         return Value::logical(true);
       }},
      {"EXISTEWIND", [](Args&) { return Value::logical(EXISTEWIND()); }},
      {"CHECKWININF", [](Args&) { return Value::logical(CHECKWININF()); }},
  });
}

}  // namespace viewer
