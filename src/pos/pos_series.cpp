/*
 * Keeps the terminals' point-of-sale invoice series. TermlPOS.dbf in the company folder holds a
 * record per terminal, keyed by TERMINAL padded to 12. Each record carries NLAFAC_P, the 1-based
 * place of its series in AMULTIFAP, and ORIG_FACT, that series' text. CREATERMINPOS1 creates the
 * table if needed, adds the terminals listed in zqUsers and shows a grid whose origin column
 * stores a choice through choose_series. SELECTERMINPOS reads the table read-only for this
 * terminal's series. series_counter maps a series to its counter through ARECMLTPOS, by caption
 * text first and by position after.
 */
#include "pos/pos_series.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "data/read_only_table.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/work_area_source.h"
#include "migration/migration.h"
#include "runner/net.h"
#include "sales/series_tree.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Column 0 is the terminal and column 1 the origin, which takes the edits.
constexpr int kOriginColumn = 1;

std::vector<std::string> pos_series() { return sales::series_texts(xb::get_var("AMULTIFAP")); }

// A counter's caption without the dots that pad it to 45 characters.
std::string caption_text(std::string caption) {
  while (!caption.empty() && (caption.back() == '.' || caption.back() == ' ')) caption.pop_back();
  return xb::alltrim_text(caption);
}

// The terminals of the company's registry (G_CAMINO + "zqUsers").
std::vector<std::string> registry_terminals() {
  std::vector<std::string> out;
  // The table is read-only; any read trouble is reported under the name CREATERMINPOS1.
  const data::ReadOnlyTable t = data::open_read_only(dbf::resolve_file(xb::var_text("G_CAMINO") + "zqUsers", ".dbf"));
  data::tell_if_unreadable(t, "CREATERMINPOS1");
  if (!t.table) return out;
  const int field = t.table->header().field_index("TERMINAL");
  if (field < 0) return out;
  std::string image;
  for (uint32_t r = 1, n = t.table->refresh_count(); r <= n; ++r) {
    // Unreadable records and deleted ones (first byte '*') are skipped.
    if (!t.table->read_record(r, image) || image.empty() || image[0] == '*') continue;
    const Value v = dbf::decode_field(t.table->fields()[static_cast<size_t>(field)], image.data(), nullptr);
    // Blank terminals are skipped; the rest are padded to 12 to compare with the table's keys.
    if (v.is_str() && !xb::alltrim_text(v.s()).empty()) out.push_back(xb::padr_text(v.s(), 12));
  }
  return out;
}

// Appends, under the append lock, a record for each registry terminal the
// open table lacks.
void add_missing_terminals(dbf::WorkArea& w) {
  std::vector<std::string> have;
  for (w.go_top(); !w.eof(); w.skip(1))
    if (!w.deleted()) have.push_back(xb::padr_text(common::field_text(w, "TERMINAL"), 12));
  for (const std::string& t : registry_terminals()) {
    if (std::find(have.begin(), have.end(), t) != have.end()) continue;
    // A refused append lock stops adding the remaining terminals.
    if (!runner::APPENDLOCK()) return;
    (void)common::put_field(w, "TERMINAL", Value::str(t));
    (void)common::put_field(w, "NLAFAC_P", Value::integer(0));
    w.commit();
    w.unlock_all();
    // Remembering the added key keeps a terminal listed twice in the registry from being added
    // twice.
    have.push_back(t);
  }
}

// DLGADJUST: the series column as wide as the longest series text, so a
// chosen text shows whole.
void DLGADJUST(kit::GridColumn& origin, const std::vector<std::string>& series) {
  // At least 30 wide; with a longest series text of 42 characters the column is 42 wide.
  size_t width = 30;
  for (const auto& s : series) width = std::max(width, s.size());
  origin.width = static_cast<int>(width);
  origin.keep_width = true;
}

}  // namespace

std::string terminal_key() {
  // USER is trimmed, trailing slashes dropped, cut to 12 characters and padded to 12, e.g.
  // "CAJA1\" becomes "CAJA1" plus seven spaces.
  std::string user = xb::alltrim_text(xb::var_text("USER"));
  while (!user.empty() && (user.back() == '\\' || user.back() == '/')) user.pop_back();
  return xb::padr_text(user.substr(0, std::min<size_t>(user.size(), 12)), 12);
}

std::string series_table_path() { return xb::var_text("G_CAMINO") + "TermlPOS.dbf"; }

bool create_series_table() {
  std::error_code ec;
  // The error code keeps a failed existence check from throwing; an existing table gives false and
  // is left as it is.
  if (std::filesystem::exists(dbf::resolve_file(series_table_path(), ".dbf"), ec)) return false;
  common::CREA_FIC(Value::str("TermlPOS.org"), series_table_path());
  return true;
}

int SELECTERMINPOS() {
  const data::ReadOnlyTable t = data::open_read_only(dbf::resolve_file(series_table_path(), ".dbf"));
  data::tell_if_unreadable(t, "SELECTERMINPOS");
  if (!t.table) return 0;
  // Without both fields no series can be read, so the answer is 0.
  const int term = t.table->header().field_index("TERMINAL"), pos = t.table->header().field_index("NLAFAC_P");
  if (term < 0 || pos < 0) return 0;
  const std::string me = terminal_key();
  std::string image;
  for (uint32_t r = 1, n = t.table->refresh_count(); r <= n; ++r) {
    if (!t.table->read_record(r, image) || image.empty() || image[0] == '*') continue;
    const auto& f = t.table->fields();
    // The first record that is not deleted and matches the terminal decides the answer.
    if (xb::padr_text(dbf::decode_field(f[static_cast<size_t>(term)], image.data(), nullptr).s(), 12) != me) continue;
    const int series = static_cast<int>(dbf::decode_field(f[static_cast<size_t>(pos)], image.data(), nullptr).n());
    // A series taken out of MULTIFAC since it was chosen numbers nothing.
    return series >= 1 && series <= static_cast<int>(pos_series().size()) ? series : 0;
  }
  return 0;
}

int series_counter(int series) {
  // Series 0 and 1 both number from counter 2.
  if (series <= 1) return 2;
  const Value pairs = xb::get_var("ARECMLTPOS");
  // Each pair is expected as {caption, counter}; record_of gives 0 for a pair that lacks a numeric
  // second item.
  if (!pairs.is_array()) return 0;
  const auto& list = pairs.a()->items;
  auto record_of = [](const Value& pair) {
    return pair.is_array() && pair.a()->items.size() >= 2 && pair.a()->items[1].is_num()
               ? static_cast<int>(pair.a()->items[1].n())
               : 0;
  };
  // By the series' text: the counters need not be in the series' order
  // (the first series may number from counter 2 without being marked).
  const auto texts = pos_series();
  // E.g. series 2 whose text trims to "Serie B" takes the counter of whichever pair is captioned
  // "Serie B", wherever it stands in the list.
  if (series <= static_cast<int>(texts.size())) {
    const std::string wanted = caption_text(texts[static_cast<size_t>(series - 1)]);
    for (const Value& pair : list)
      if (pair.is_array() && !pair.a()->items.empty() && pair.a()->items[0].is_str() &&
          caption_text(pair.a()->items[0].s()) == wanted)
        return record_of(pair);
  }
  // With no caption match, the pair at the same position is used, or 0 when the list is shorter.
  return series <= static_cast<int>(list.size()) ? record_of(list[static_cast<size_t>(series - 1)]) : 0;
}

std::string choose_series(const std::string& text) {
  // The current area is the TERMLPOS table the grid is showing.
  dbf::WorkArea* w = W().current();
  if (!w || w->eof()) return "No hay terminal seleccionada.";
  const auto series = pos_series();
  // Only an exact text from the list is stored; the third text is saved as NLAFAC_P 3.
  const auto at = std::find(series.begin(), series.end(), text);
  if (at == series.end()) return "El origen \"" + text + "\" no está en la lista de series POS.";
  const uint32_t rec = w->recno();
  // A refused record lock leaves the record unchanged; an empty return means the choice was saved.
  if (!w->lock_record(rec)) return "Fichero no disponible";
  (void)common::put_field(*w, "NLAFAC_P", Value::integer(static_cast<int64_t>(at - series.begin()) + 1));
  (void)common::put_field(*w, "ORIG_FACT", Value::str(text));
  w->commit();
  w->unlock_record(rec);
  return {};
}

bool HACECBX4BRW(kit::DataGrid& grid) {
  // The grid is first put on its current record, then the origin column's editor is opened.
  if (!grid.to_current()) return false;
  return grid.open_editor(kOriginColumn);
}

void CREATERMINPOS1() {
  (void)create_series_table();
  common::OpenedTable t(series_table_path(), "TERMLPOS");
  if (!t.ok()) return;
  dbf::WorkArea& w = t.area();
  add_missing_terminals(w);
  // The grid starts at the top after any appends.
  w.go_top();
  const auto series = pos_series();

  kit::WorkAreaSource source(w.number(), true);
  kit::Dialog dlg("DLG_TERMPOS", kSeriesTitle);
  dlg.say(101, "Doble Click o [Enter] para seleccionar Origen");
  dlg.say(102, "de Factura por Terminal ");
  kit::DataGrid grid = dlg.data_grid(103);
  kit::GridColumn terminal = kit::shown_field_column("TERMINAL", "TERMINAL", 14);
  kit::GridColumn origin = kit::field_column("ORIG_FACT", "ORIGEN FACT.");
  origin.choices = series;
  // A value that is not a string is taken as empty, which choose_series refuses as not being in
  // the list.
  origin.assign = [](const Value& v) { return choose_series(xb::alltrim_text(v.is_str() ? v.s() : "")); };
  DLGADJUST(origin, series);
  grid.bind(source).column(terminal).column(origin);
  grid.set_focused_column(kOriginColumn);
  grid.on_double_click([&] { (void)HACECBX4BRW(grid); });
  grid.on_enter([&] { (void)HACECBX4BRW(grid); });
  // Salir is the cancel button and ends the dialog with 0.
  dlg.button(1, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

void register_series_functions() {
  xb::register_functions({
      {"SELECTERMINPOS", [](xb::Args&) { return Value::integer(SELECTERMINPOS()); }},
      {"CREATERMINPOS1",
       [](xb::Args&) {
         CREATERMINPOS1();
         return Value();
       }},
  });
}

}  // namespace pos
