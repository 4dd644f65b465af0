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

// The privates the actions' card dialogs and the caller's scripts expect
// while the card is open.
void declare_card_variables(xb::PrivateFrame& frame, const RecordCard& card) {
  frame.declare("AOSAY", xb::Value::array(std::vector<xb::Value>{}));
  frame.declare("AOGET", xb::Value::array(std::vector<xb::Value>{}));
  frame.declare("I");
  frame.declare("CMIDATO");
  frame.declare("N", xb::Value::integer(1));
  xb::set_var("MENUH", xb::Value::integer(1));
  if (card.chart && !xb::get_var("MODULO").is_str()) xb::set_var("MODULO", xb::Value::str(""));
}

// One column per expression, numbers right-aligned with the amount picture
// (a retention rate's own picture in the chart option), each as wide as its
// heading or its first cell; the order's key columns are marked.
void add_card_columns(kit::DataGrid& grid, const RecordCard& card, dbf::WorkArea& area, bool chart_option) {
  dbf::AreaSelect here(dbf::workareas(), area.number());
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
  register_index_columns(grid, area, card.expressions);
}

// What the card's buttons and the grid's keys do; each leaves the grid on
// the row the action left current and gives it the focus back.
class CardActions {
 public:
  CardActions(kit::DataGrid& grid, dbf::WorkArea& area, const RecordCard& card)
      : grid_(grid), area_(area), card_(card) {}

  void add() {
    grid_.to_current();
    run_card_action(CardAction::Add, area_.number());
    show_current_row(grid_, area_);
    grid_.set_focus();
  }
  void modify() {
    grid_.to_current();
    run_card_action(CardAction::Modify, area_.number());
    grid_.refresh();
    grid_.set_focus();
  }
  // The delete action reads the row's place in the order from NREGLBX.
  void remove() {
    grid_.to_current();
    const uint32_t position = [&] {
      dbf::AreaSelect here(dbf::workareas(), area_.number());
      return area_.key_no();
    }();
    xb::set_var("NREGLBX", xb::Value::integer(position));
    run_card_action(CardAction::Delete, area_.number());
    stand_after_delete(grid_, area_, position);
    grid_.set_focus();
  }
  void search() {
    std::vector<std::string> exprs, heads;
    for (size_t i = 0; i < card_.expressions.size(); ++i) {
      const int col = static_cast<int>(i) + 1;
      if (!card_.search_columns.empty() &&
          std::find(card_.search_columns.begin(), card_.search_columns.end(), col) == card_.search_columns.end())
        continue;
      exprs.push_back(card_.expressions[i]);
      heads.push_back(i < card_.titles.size() ? card_.titles[i] : std::string());
    }
    grid_.to_current();
    {
      dbf::AreaSelect here(dbf::workareas(), area_.number());
      std::unique_ptr<PickSource> rows = make_table_pick_source(exprs);
      if (rows && rows->count() > 0) BUSCA1(*rows, heads);
    }
    show_current_row(grid_, area_);
    grid_.set_focus();
  }

 private:
  kit::DataGrid& grid_;
  dbf::WorkArea& area_;
  const RecordCard& card_;
};

}  // namespace

void show_record_card(const RecordCard& card) {
  dbf::WorkAreas& areas = dbf::workareas();
  const int card_area = areas.selected();
  dbf::WorkArea* area = areas.current();
  if (!area) xb::throw_error(xb::EG_NOTABLE, "No hay una tabla abierta para la ficha");
  const char* const routine = card.chart ? "BROWFICHA2" : "BROWFICHA";
  // The card's actions run scripts and routines by name while the grid and
  // the actions work on this area: it stays open under them.
  const dbf::AreaHold held(*area, routine);
  dbf::AreaSelect back(areas, card_area);
  xb::PrivateFrame frame(routine);
  declare_card_variables(frame, card);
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
  add_card_columns(grid, card, *area, chart_option);
  if (card.chart) {
    const xb::Value modulo = xb::get_var("MODULO");
    if (modulo.is_str() && xb::alltrim_text(modulo.s()) == "ZQCON31") grid.row_colors(chart_row_colors);
  }
  DataGridLease lease(grid, card_area);

  CardActions actions(grid, *area, card);
  grid.on_enter([&] { actions.modify(); }).on_double_click([&] { actions.modify(); });
  if (!card.chart) {
    grid.on_right_click([&](int) {
      const xb::Value code = xb::get_var("CLAVPASS");
      if (code.is_num() && code.n() == 48) call_or_tell_missing("Ficha del producto", "BOTONDERECHINV");
    });
  }
  const kit::ButtonLook button_look = card_button_look();
  at(page.bitmap_button(410, "Nuevo1", "&Nuevo", [&] { actions.add(); }).look(button_look), 616, 12, 136, 40);
  at(page.bitmap_button(411, "Modif1", "&Modificar", [&] { actions.modify(); }).look(button_look), 616, 58, 136, 40);
  at(page.bitmap_button(412, "Cut1", "&Borrar", [&] { actions.remove(); }).look(button_look), 616, 104, 136, 40);
  at(page.bitmap_button(420, "Buscar1", "B&uscar", [&] { actions.search(); }).look(button_look), 616, 150, 136, 40);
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
