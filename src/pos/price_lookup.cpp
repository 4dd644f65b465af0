/*
 * Builds the point-of-sale price lookup. SOLOPRECIOS borrows the item master and balance tables,
 * orders the master by code and passes it to EDITORVS2 with the columns from lookup_columns.
 * EDITORVS2 reads a PriceSearch over the searched fields once, runs the pick list, and sends each
 * search key to LOCALIZA2. While a list is open, its search and area sit in g_open_search and
 * g_open_area, so a script that calls LOCALIZA2 by name reaches them.
 */
#include "pos/price_lookup.h"

#include "dbf/workareas.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "pos/price_search.h"
#include "ui/data_grid_object.h"
#include "ui/pick_list_dialog.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

// The number of rows searched forward from the current row before the search wraps to the top.
constexpr long kForwardLimit = 300000;

// The search of the list that is open, for LOCALIZA called by name.
const PriceSearch* g_open_search = nullptr;
dbf::WorkArea* g_open_area = nullptr;

std::string level_of(const char* name) {
  const Value v = xb::var_exists(name) ? xb::get_var(name) : Value();
  const std::string l = v.is_str() ? xb::upper_text(xb::alltrim_text(v.s())) : std::string();
  // Only a single letter from A to D counts as a level: " b " gives "B", while "AB", "E" or a
  // non-text value give an empty result, so the caller falls back.
  return l.size() == 1 && l[0] >= 'A' && l[0] <= 'D' ? l : std::string();
}

Value field_of(dbf::WorkArea& w, const char* field) {
  const int i = w.field_index(field);
  return i < 0 ? Value() : w.get(i);
}

double number_of(dbf::WorkArea& w, const char* field) {
  const Value v = field_of(w, field);
  return v.is_num() ? v.n() : 0;
}

ui::PickColumn shown(const char* heading, const char* field, int width, const std::string& picture = {}) {
  return {kit::shown_field_column(field, heading, width, picture), field};
}

// The columns of the lookup over the item master `items`, the stock read
// from the balance record of the same number in `balances` (absent: 0).
std::vector<ui::PickColumn> lookup_columns(dbf::WorkArea& items, dbf::WorkArea* balances, const std::string& level) {
  std::vector<ui::PickColumn> c;
  c.push_back(shown("Cód. Artículo", "NO_PARTE", 13));
  c.push_back({kit::computed_column("Nombre", 32,
                                    [&items] {
                                      const Value v = field_of(items, "NOMBRE");
                                      return Value::str(v.is_str() ? v.s().substr(0, 32) : std::string());
                                    }),
               "NOMBRE"});
  c.push_back(shown("Cód. Barras", "CODBRR", 14));
  c.push_back(shown("Precio POS", ("PRECIO_" + level).c_str(), 12, "999,999,999.99"));
  c.push_back(shown("Consumo", "CONSUMO", 10, "9,999,999.99"));
  c.push_back(shown("Iva", "IVA", 3));
  kit::GridColumn stock = kit::computed_column("Existencia", 11, [&items, balances] {
    double n = 0;
    // Stock comes from the balance record with the item's record number. With no balances table,
    // or an item numbered past the table's end, the column shows 0.
    if (balances && items.recno() <= balances->record_count()) {
      balances->go_to(items.recno());
      n = number_of(*balances, "ENTRA_ACT") - number_of(*balances, "SALID_ACT");
    }
    return Value::num(xb::round_decimal(n, 3), 14, 3);
  });
  stock.picture = "9,999,999.999";
  stock.align = kit::Align::Right;
  c.push_back({stock, "Existencia"});
  return c;
}

}  // namespace

std::string lookup_price_level() {
  std::string l = level_of("XMODCLI");
  if (l.empty()) l = level_of("LPARMPRBSP");
  return l.empty() ? "A" : l;
}

bool LOCALIZA2(const std::string& typed, kit::DataGrid grid, dbf::WorkArea& area, const PriceSearch& search,
               size_t column) {
  if (typed.empty()) return false;
  // The search starts on the row the grid shows as current.
  grid.to_current();
  // At end of file the search starts from record 0, which PriceSearch treats as the top.
  const uint32_t from = area.eof() ? 0 : area.recno();
  const uint32_t found = search.find(column, xb::upper_text(typed), from, kForwardLimit);
  if (found) area.go_to(found);
  // When nothing was found the area has not moved, so the grid is shown again on the row it
  // started from.
  grid.show_row(area.eof() ? 0 : area.recno());
  return found != 0;
}

bool EDITORVS2(dbf::WorkArea& area, std::vector<ui::PickColumn> columns, const std::vector<std::string>& captions,
               const std::vector<std::string>& search_fields, int frozen) {
  const PriceSearch search(area, search_fields);
  ui::PickListSetup setup;
  setup.resource = "EDITORVS2";
  setup.width = 900;
  setup.height = 420;
  setup.columns = std::move(columns);
  setup.search_captions = captions;
  setup.frozen = frozen;
  setup.choose_button = false;
  setup.cancel_caption = "&Salir";
  setup.search = [&area, &search](int pos, const std::string& text, kit::DataGrid grid) {
    // The combo's position counts from 1 and PriceSearch columns count from 0, so the first
    // caption searches search_fields[0].
    LOCALIZA2(text, grid, area, search, static_cast<size_t>(pos - 1));
  };
  // The outer list's pair is saved before this list's pair replaces it. The Restore destructor
  // puts it back however run_pick_list ends, so a nested lookup never leaves LOCALIZA2 pointing at
  // this function's local search.
  const PriceSearch* outer_search = g_open_search;
  dbf::WorkArea* outer_area = g_open_area;
  g_open_search = &search;
  g_open_area = &area;
  struct Restore {
    const PriceSearch* s;
    dbf::WorkArea* a;
    ~Restore() { g_open_search = s, g_open_area = a; }
  } restore{outer_search, outer_area};
  return ui::run_pick_list(area, setup);
}

std::string SOLOPRECIOS() {
  inventory::BorrowedArea items("DFAINV", inventory::item_master_path(), inventory::open_item_master);
  if (!items) {
    kit::msg_info("No se encontró el maestro de artículos de la empresa.", "Atención.....");
    return {};
  }
  inventory::BorrowedArea balances("DAAINV", inventory::balances_path(), inventory::open_item_balances);
  dbf::WorkArea& m = items.area();
  dbf::AreaSelect here(dbf::workareas(), m.number());
  m.set_order(1);  // by code
  m.go_top();
  // Captions and search fields are parallel: caption k searches field k. The first two columns
  // stay frozen.
  const bool chosen = EDITORVS2(m, lookup_columns(m, balances ? &balances.area() : nullptr, lookup_price_level()),
                                {"COD.BARRAS", "NO_PARTE", "NOMBRE"}, {"CODBRR", "NO_PARTE", "NOMBRE"}, 2);
  // After a choice the item master is left on the chosen row, so its NO_PARTE is the answer.
  if (!chosen) return {};
  const Value code = field_of(m, "NO_PARTE");
  return code.is_str() ? xb::alltrim_text(code.s()) : std::string();
}

void register_price_lookup_functions() {
  xb::register_functions({
      {"SOLOPRECIOS", [](xb::Args&) { return Value::str(SOLOPRECIOS()); }},
      {"EDITORVS2",
       [](xb::Args& a) {
         // (captions, field names, frozen columns) over the current area
         // with the columns of B_M.
         dbf::WorkArea* area = dbf::workareas().current();
         if (!area) return Value::logical(false);
         const std::vector<std::string> captions = ui::texts_of(xb::arg(a, 0));
         const std::vector<std::string> fields = ui::texts_of(xb::arg(a, 1));
         const int frozen = xb::arg(a, 2).is_num() ? static_cast<int>(xb::arg(a, 2).n()) : 0;
         std::vector<ui::PickColumn> columns = ui::pick_columns(xb::get_var("B_M"));
         // Captions and fields must pair one to one. An empty B_M column list or a count mismatch
         // answers false without opening the list.
         if (columns.empty() || captions.size() != fields.size()) return Value::logical(false);
         return Value::logical(EDITORVS2(*area, std::move(columns), captions, fields, frozen));
       }},
      {"LOCALIZA2",
       [](xb::Args& a) {
         // (text, grid, field position from 1) while the price list is open.
         const Value& text = xb::arg(a, 0);
         // Called by name, LOCALIZA2 works only while an EDITORVS2 list is open, because it needs
         // that list's search and area.
         if (!g_open_search || !g_open_area || !text.is_str() || !xb::arg(a, 2).is_num()) return Value::logical(false);
         const long pos = static_cast<long>(xb::arg(a, 2).n());
         if (pos < 1) return Value::logical(false);
         // Trailing blanks of the typed text are trimmed, so a padded search box still matches.
         return Value::logical(LOCALIZA2(xb::rtrim_text(text.s()), ui::data_grid_of(xb::arg(a, 1)), *g_open_area,
                                         *g_open_search, static_cast<size_t>(pos - 1)));
       }},
  });
}

}  // namespace pos
