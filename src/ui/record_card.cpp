#include "ui/record_card.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/dlg_template.h"
#include "kit/grid_rows.h"
#include "kit/work_area_source.h"
#include "ui/card_actions.h"
#include "ui/data_grid_object.h"
#include "ui/grid_stabilise.h"
#include "ui/missing_routine.h"
#include "ui/pick_columns.h"
#include "ui/registration.h"
#include "ui/pick_list.h"
#include "ui/table_pick_source.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

constexpr const char* kAmountPicture = "@ 999,999,999,999.99";
constexpr const char* kRatePicture = "@ 99.999";

// True when the chart option ZQCON31 is among the routines that called
// the card (up to 20 levels).
bool called_from_chart_option() {
  for (int level = 0; level < 20; ++level)
    if (xb::proc_name(level) == "ZQCON31") return true;
  return false;
}

constexpr kit::Color kWhite = kit::rgb(255, 255, 255);
constexpr kit::Color kBlack = kit::rgb(0, 0, 0);

// Cells shaded from white to lavender-blue, headings white on white-to-black
// (the order's heading on red-to-black), the current row shaded to green.
kit::GridLook card_look(const RecordCard& card) {
  kit::GridLook look;
  const kit::GridLook kit_default;
  look.cell = {kBlack, kWhite, card.chart ? kit::rgb(218, 218, 245) : kit::rgb(128, 128, 192)};
  look.header = {kWhite, kWhite, kBlack};
  look.order_header = {kWhite, kit::rgb(255, 0, 0), kBlack};
  look.focused = {kBlack, kWhite, kit::rgb(0, 228, 0)};
  look.selected = look.focused;
  look.unfocused_selected = look.focused;
  look.lines = kit::rgb(0, 228, 0);
  look.cells_3d = true;
  // A card that pans sideways has rows one point lower.
  const bool pans = !card.chart && card.horizontal_scroll;
  look.row_extra = kit_default.row_extra + (pans ? 2 : 3);
  look.header_extra = kit_default.header_extra + 8;
  look.horizontal_scroll = pans;
  return look;
}

// The accounts' row shading while the chart option runs: unmarked accounts
// to pink, marked ones to lavender.
std::optional<kit::CellColors> chart_row_colors() {
  if (xb::type_of("MAESTRO->MARCA") != "L") return std::nullopt;
  const bool marked = xb::eval("MAESTRO->MARCA").l();
  return kit::CellColors{kBlack, kWhite, marked ? kit::rgb(218, 218, 245) : kit::rgb(255, 168, 168)};
}

// Captions red under the mouse, black otherwise, on a face shaded from grey
// to white.
kit::ButtonLook card_button_look() {
  kit::ButtonLook look;
  look.text = kBlack;
  look.hover_text = kit::rgb(255, 0, 0);
  look.gradient = true;
  look.top = kit::rgb(120, 120, 120);
  look.bottom = kWhite;
  look.border = 1;
  return look;
}

// A control of the folder page as its template places it, else at the
// given fallback place.
struct PagePlace {
  const kit::DialogTemplate* tmpl;
  void operator()(kit::Control c, int x, int y, int w, int h) const {
    if (tmpl)
      if (const kit::TemplateControl* t = tmpl->find(c.id())) {
        c.place(t->x, t->y, t->w, t->h);
        return;
      }
    c.place(x, y, w, h);
  }
};

}  // namespace

void show_record_card(const RecordCard& card) {
  dbf::WorkAreas& areas = dbf::workareas();
  const int card_area = areas.selected();
  dbf::WorkArea* area = areas.current();
  if (!area) xb::throw_error(xb::EG_NOTABLE, "No hay una tabla abierta para la ficha");
  dbf::AreaSelect back(areas, card_area);
  xb::PrivateFrame frame(card.chart ? "BROWFICHA2" : "BROWFICHA");
  frame.declare("AOSAY", xb::Value::array(std::vector<xb::Value>{}));
  frame.declare("AOGET", xb::Value::array(std::vector<xb::Value>{}));
  frame.declare("I");
  frame.declare("CMIDATO");
  frame.declare("N", xb::Value::integer(1));
  xb::set_var("MENUH", xb::Value::integer(1));
  if (card.chart && !xb::get_var("MODULO").is_str()) xb::set_var("MODULO", xb::Value::str(""));
  const bool chart_option = card.chart && called_from_chart_option();

  kit::WorkAreaSource source(card_area);
  kit::Dialog dlg("FoldFicha", card.title);
  dlg.default_size(780, 540);
  dlg.line(700).place(0, 0, 780, 2);
  kit::Folder folder = dlg.folder(200, {"Ficha General"});
  folder.place(8, 8, 764, 524);
  kit::Controls page = folder.page(1);
  const std::optional<kit::DialogTemplate> page_tmpl = kit::load_template(card.chart ? "StickFicha2" : "StickFicha");
  const PagePlace at{page_tmpl ? &*page_tmpl : nullptr};
  at(page.line(700), 4, 4, 748, 2);
  at(page.line(701), 4, 6, 748, 2);

  kit::DataGrid grid = page.data_grid(101);
  at(grid, 8, 12, 600, 470);
  grid.bind(source).look(card_look(card));
  {
    dbf::AreaSelect here(areas, card_area);
    for (size_t i = 0; i < card.expressions.size(); ++i) {
      kit::GridColumn c;
      c.heading = i < card.titles.size() ? card.titles[i] : std::string();
      c.data = expression_cell(card.expressions[i]);
      c.picture = "@K";
      c.align = kit::Align::Left;
      const xb::Value first = c.data();
      if (first.is_num()) {
        const bool rate = chart_option && xb::upper_text(card.expressions[i]).find("POR_RET") != std::string::npos;
        c.picture = rate ? kRatePicture : kAmountPicture;
        c.align = kit::Align::Right;
      }
      // Callers pad the titles with blanks to set a column's width.
      c.width = static_cast<int>(std::max(c.heading.size(), kit::cell_text(first, c.picture).size()));
      grid.column(std::move(c));
    }
    register_index_columns(grid, *area, card.expressions);
  }
  if (card.chart) {
    const xb::Value modulo = xb::get_var("MODULO");
    if (modulo.is_str() && xb::alltrim_text(modulo.s()) == "ZQCON31") grid.row_colors(chart_row_colors);
  }
  DataGridLease lease(grid, card_area);

  auto after_add = [&] {
    show_current_row(grid, *area);
    grid.set_focus();
  };
  auto modify = [&] {
    grid.to_current();
    run_card_action(CardAction::Modify, card_area);
    grid.refresh();
    grid.set_focus();
  };
  auto remove = [&] {
    grid.to_current();
    const uint32_t position = [&] {
      dbf::AreaSelect here(areas, card_area);
      return area->key_no();
    }();
    xb::set_var("NREGLBX", xb::Value::integer(position));
    run_card_action(CardAction::Delete, card_area);
    stand_after_delete(grid, *area, position);
    grid.set_focus();
  };
  auto search = [&] {
    std::vector<std::string> exprs, heads;
    for (size_t i = 0; i < card.expressions.size(); ++i) {
      const int col = static_cast<int>(i) + 1;
      if (!card.search_columns.empty() &&
          std::find(card.search_columns.begin(), card.search_columns.end(), col) == card.search_columns.end())
        continue;
      exprs.push_back(card.expressions[i]);
      heads.push_back(i < card.titles.size() ? card.titles[i] : std::string());
    }
    grid.to_current();
    {
      dbf::AreaSelect here(areas, card_area);
      std::unique_ptr<PickSource> rows = make_table_pick_source(exprs);
      if (rows && rows->count() > 0) BUSCA1(*rows, heads);
    }
    show_current_row(grid, *area);
    grid.set_focus();
  };

  grid.on_enter(modify).on_double_click(modify);
  if (!card.chart) {
    grid.on_right_click([&](int) {
      const xb::Value code = xb::get_var("CLAVPASS");
      if (code.is_num() && code.n() == 48) call_or_tell_missing("Ficha del producto", "BOTONDERECHINV");
    });
  }
  const kit::ButtonLook button_look = card_button_look();
  at(page.bitmap_button(410, "Nuevo1", "&Nuevo", [&] {
            grid.to_current();
            run_card_action(CardAction::Add, card_area);
            after_add();
          }).look(button_look),
     616, 12, 136, 40);
  at(page.bitmap_button(411, "Modif1", "&Modificar", modify).look(button_look), 616, 58, 136, 40);
  at(page.bitmap_button(412, "Cut1", "&Borrar", remove).look(button_look), 616, 104, 136, 40);
  at(page.bitmap_button(420, "Buscar1", "B&uscar", search).look(button_look), 616, 150, 136, 40);
  at(page.bitmap_button(402, "Exit1", "&Salir", [&] { dlg.end(0); }).look(button_look), 616, 196, 136, 40);
  if (!card.chart) at(page.bitmap(500, "Torvinel"), 616, 300, 136, 136);
  dlg.on_init([grid]() mutable { grid.set_focus(); });
  dlg.activate();
}

namespace {

RecordCard card_from(const xb::Args& a, bool chart) {
  RecordCard c;
  c.expressions = texts_of(xb::arg(a, 1));
  c.titles = texts_of(xb::arg(a, 2));
  c.title = xb::arg(a, 3).is_str() ? xb::arg(a, 3).s() : std::string();
  c.chart = chart;
  if (!chart) c.horizontal_scroll = xb::arg(a, 7).is_logical() && xb::arg(a, 7).l();
  if (chart && xb::arg(a, 7).is_array())
    for (const auto& e : xb::arg(a, 7).a()->items)
      if (e.is_num()) c.search_columns.push_back(static_cast<int>(e.n()));
  return c;
}

}  // namespace

void register_record_card_functions() {
  xb::register_functions({
      {"BROWFICHA",
       [](xb::Args& a) {
         show_record_card(card_from(a, false));
         return xb::arg(a, 0);
       }},
      {"BROWFICHA2",
       [](xb::Args& a) {
         show_record_card(card_from(a, true));
         return xb::arg(a, 0);
       }},
  });
}

}  // namespace ui
