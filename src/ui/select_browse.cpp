#include "ui/select_browse.h"

#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/work_area_source.h"
#include "runner/script_runner.h"
#include "ui/expression_column.h"
#include "ui/oem.h"
#include "ui/pick_columns.h"
#include "ui/pick_list.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

constexpr long kForwardLimit = 300000;

int current_area_or_fail(const char* routine) {
  dbf::WorkAreas& w = dbf::workareas();
  if (!w.current()) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para seleccionar un dato", routine);
  return w.selected();
}

std::string title_or_default() {
  const Value tit = xb::get_var("TIT");
  if (tit.is_str() && !xb::alltrim_text(tit.s()).empty()) return OEMTOANSI(tit.s());
  return "Seleccione un dato";
}

// How one browse differs from the other.
struct BrowseStyle {
  const char* resource;
  int width, height;
  kit::Color column_back;
  int row_extra;
  kit::Color header_to;
  bool search;  // combo box, search box and routine call (EDITOR)
};

// The browse's answers are read by its callers after it returns.
void publish_answers() {
  for (const char* name : {"LSELEPESQ", "LCANCSELE", "TECLA"})
    if (!xb::var_exists(name)) xb::declare_public(name);
}

void choose_flags(bool chosen) {
  xb::set_var("LSELEPESQ", Value::logical(chosen));
  xb::set_var("LCANCSELE", Value::logical(!chosen));
  if (chosen) xb::set_var("TECLA", xb::get_var("SALIDA"));
}

// Builds and runs one browse; true when a row was chosen.
bool run_browse(const std::vector<EditorColumn>& columns, const BrowseStyle& style) {
  const int area = current_area_or_fail(style.resource);
  publish_answers();
  xb::set_var("LCANCSELE", Value::logical(false));
  xb::set_var("TECLA", Value::str(std::string(14, 'r')));
  kit::WorkAreaSource source(area);
  kit::Dialog dlg(style.resource, title_or_default());
  dlg.default_size(style.width, style.height);
  dlg.set_resizable(true);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.bind(source);

  // The ACTIVO column of the report lists is centred and marks inactive rows.
  const Value oap = xb::get_var("OAP99");
  const bool from_reports = oap.is_object() && xb::eval("OAP99:lFromzqInf").l();
  bool marks_inactive = false;
  dbf::WorkArea* a = dbf::workareas().area(area);
  int n = 0;
  for (const auto& c : columns) {
    kit::GridColumn col;
    {
      dbf::AreaSelect here(dbf::workareas(), area);
      col = expression_column(c.expression, OEMTOANSI(c.heading), c.width);
      if (is_numeric_expression(c.expression)) {
        col.picture = "999,999,999,999.99";
        col.align = kit::Align::Right;
      }
    }
    if (from_reports && xb::upper_text(xb::alltrim_text(c.expression)) == "ACTIVO") {
      col.align = kit::Align::Center;
      marks_inactive = true;
    }
    col.order = ++n <= a->order_count() ? n : 0;
    grid.column(std::move(col));
  }
  if (from_reports) xb::eval("OAP99:lFromzqInf := .F.");
  if (marks_inactive) grid.row_colors([]() -> std::optional<kit::CellColors> {
      const Value v = xb::eval("ACTIVO");
      if (v.is_logical() && !v.l()) return kit::CellColors{kit::rgb(0, 0, 0), kit::rgb(255, 100, 100)};
      return std::nullopt;
    });
  kit::GridLook look;
  look.cell = {kit::rgb(0, 0, 0), style.column_back};
  look.row_extra = style.row_extra;
  look.header_extra = 10;
  look.header = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), style.header_to};
  look.order_header = {kit::rgb(255, 255, 255), kit::rgb(255, 255, 255), style.header_to};
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 228, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(200, 240, 200)};
  grid.look(look);

  bool decided = false, chosen = false;
  auto choose = [&] {
    decided = chosen = true;
    choose_flags(true);
    dlg.end(1);
  };
  auto cancel = [&] {
    decided = true;
    chosen = false;
    choose_flags(false);
    dlg.end(0);
  };
  grid.on_enter(choose).on_double_click(choose);
  const int w = style.width, h = style.height;
  // The search box's values live as long as the dialog.
  Value field = Value::integer(1);
  Value text = Value::str(std::string(100, ' '));
  if (style.search) {
    grid.place(6, 6, w - 12, h - 110);
    // The combo lists the captions the grid shows; the search runs on the
    // expression of the column at the same place.
    std::vector<std::string> exprs, captions;
    for (const auto& c : columns) {
      exprs.push_back(c.expression);
      captions.push_back(search_caption(OEMTOANSI(c.heading), c.expression));
    }
    kit::ComboBox combo = dlg.combo(102, captions, kit::bind_value(field));
    combo.place(6, h - 98, 200, 24);
    kit::Get box = dlg.get(103, kit::bind_value(text));
    box.picture("@!S40").place(212, h - 98, w - 218, 22);
    combo.on_change([&] { box.set_focus(); });
    box.on_change([&, exprs] {
      const int f = combo.selected();
      if (f < 1 || f > static_cast<int>(exprs.size())) return;
      {
        dbf::AreaSelect here(dbf::workareas(), area);
        search_in_area(exprs[static_cast<size_t>(f - 1)], xb::upper_text(xb::alltrim_text(box.value().s())));
      }
      grid.follow_source();
      grid.set_focus();
    });
    dlg.button(1, "&Seleccionar", choose).place(w - 200, h - 60, 90, 26);
    dlg.button(2, "Ca&ncelar", cancel).cancel().place(w - 100, h - 60, 90, 26);
  } else {
    grid.place(6, 6, w - 12, h - 60);
    dlg.button(1, "&Salir", choose).default_button().place(w - 150, h - 44, 140, 32);
  }
  grid.follow_resize(true, true);
  dlg.valid([&] { return decided; });
  dlg.on_init([&] { grid.set_focus(); });
  dlg.activate();
  // The chosen row is the area's current record (the grid stands on it).
  if (chosen) {
    dbf::AreaSelect here(dbf::workareas(), area);
    grid.refresh();
  }
  return chosen;
}

}  // namespace

std::vector<EditorColumn> editor_columns(const Value& spec) {
  std::vector<EditorColumn> out;
  if (!spec.is_array()) return out;
  for (const Value& e : spec.a()->items) {
    if (!e.is_array()) continue;
    const auto& it = e.a()->items;
    auto item = [&](size_t i) { return i < it.size() ? it[i] : Value(); };
    EditorColumn c;
    c.heading = item(0).is_str() ? item(0).s() : std::string();
    c.expression = item(1).is_str() ? item(1).s() : std::string();
    c.width = item(4).is_num() ? static_cast<int>(item(4).n()) : 0;
    if (!xb::alltrim_text(c.expression).empty()) out.push_back(std::move(c));
  }
  return out;
}

bool search_in_area(const std::string& expression, const std::string& text) {
  dbf::WorkArea* a = dbf::workareas().current();
  if (!a || text.empty() || a->eof()) return false;
  const uint32_t start = a->recno();
  auto matches = [&] { return search_matches(xb::eval(expression), text); };
  for (long i = 0; i < kForwardLimit && !a->eof(); ++i, a->skip(1))
    if (matches()) return true;
  for (a->go_top(); !a->eof(); a->skip(1))
    if (matches()) return true;
  a->go_to(start);
  return false;
}

void EDITOR(const std::vector<EditorColumn>& columns, const std::vector<std::string>& routines, int mode) {
  const BrowseStyle style{"EDITOR", 482, 400, kit::rgb(220, 220, 220), 6, kit::rgb(55, 55, 198), true};
  if (!run_browse(columns, style) || mode != 2 || routines.empty()) return;
  const std::string routine = xb::alltrim_text(routines.front());
  if (routine.empty()) return;
  if (routine.find('(') == std::string::npos) xb::call_function(xb::upper_name(routine));
  else xb::eval(routine);
}

void EDITOR2(const std::vector<EditorColumn>& columns) {
  const BrowseStyle style{"EDITOR2", 482, 395, kit::rgb(215, 215, 215), 5, kit::rgb(0, 0, 128), false};
  run_browse(columns, style);
}

namespace {

// ELDBEDIT2 over the privates DBEDIT2 declared: columns from P1 (every
// field without it), headings from P4.
void ELDBEDIT2() {
  dbf::WorkArea* a = dbf::workareas().current();
  if (!a) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para seleccionar un dato", "ELDBEDIT2");
  std::vector<std::string> fields = texts_of(xb::get_var("P1"));
  if (fields.empty())
    for (const auto& f : a->fields()) fields.push_back(f.name);
  const std::vector<std::string> headings = texts_of(xb::get_var("P4"));
  std::vector<EditorColumn> columns;
  for (size_t i = 0; i < fields.size(); ++i)
    columns.push_back({i < headings.size() ? headings[i] : fields[i], fields[i], 0});
  EDITOR2(columns);
}

// The terminal's own save file, in the company folder.
std::string dbedit_mem_file() { return xb::get_var("G_CAMINO").s() + xb::get_var("USER").s() + "dbedit.mem"; }

Value DBEDIT2(xb::Args& a) {
  static const char* names[] = {"X1", "Y1", "X2", "Y2", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
  const std::string file = dbedit_mem_file();
  xb::save_memvars(file);
  for (size_t i = 0; i < 12; ++i) xb::declare_private(names[i], xb::arg(a, i));
  for (const char* corner : {"X1", "Y1"})
    if (!xb::get_var(corner).is_num()) xb::set_var(corner, Value::integer(0));
  if (!xb::get_var("X2").is_num()) xb::set_var("X2", Value::integer(24));
  if (!xb::get_var("Y2").is_num()) xb::set_var("Y2", Value::integer(79));
  // The browse's answer outlives the routine; every other variable comes
  // back as it was saved.
  if (!xb::var_exists("LSELEPESQ")) xb::declare_public("LSELEPESQ");
  ELDBEDIT2();
  const Value answer = xb::get_var("LSELEPESQ");
  xb::restore_memvars(file, true);
  xb::set_var("LSELEPESQ", answer);
  return Value();
}

Value DBEDIT(xb::Args& a) {
  static const char* names[] = {"X1", "Y1", "X2", "Y2", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
  for (size_t i = 0; i < 12; ++i) xb::declare_private(names[i], xb::arg(a, i));
  runner::EJECUTAR("ZQdbedit.ZQ");
  return Value();
}

}  // namespace

void register_select_browse_functions() {
  xb::register_functions({
      {"EDITOR",
       [](xb::Args& a) {
         std::vector<std::string> routines = texts_of(xb::arg(a, 8));
         if (xb::arg(a, 8).is_str()) routines = {xb::arg(a, 8).s()};
         EDITOR(editor_columns(xb::arg(a, 7)), routines, static_cast<int>(xb::arg(a, 9).n()));
         return Value();
       }},
      {"EDITOR2", [](xb::Args& a) { EDITOR2(editor_columns(xb::arg(a, 7))); return Value(); }},
      {"DBEDIT2", DBEDIT2},
      {"ELDBEDIT2", [](xb::Args&) { ELDBEDIT2(); return Value(); }},
      {"DBEDIT", DBEDIT},
  });
}

}  // namespace ui
