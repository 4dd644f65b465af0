/*
 * Implements the pick list, its search and the array viewer over the PickSource interface.
 * BROWSAUX1 reads every row of the source into text once, lays the texts out as fixed-width
 * columns with make_table and shows them in a list box; choosing a row moves the source there to
 * read its first column. Searching goes from BUSCA1's dialog into BUSCA2, which moves the source
 * itself, and the list selection then follows src.current(). register_pick_list_functions exposes
 * BROWSAUX1, MSGLIST and PICTLISTB by name.
 */
#include "ui/pick_list.h"

#include <algorithm>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

constexpr long kForwardLimit = 300000;
constexpr size_t kMaxColumns = 7;
constexpr size_t kMaxColumnWidth = 40;
constexpr const char* kFixedFace = "Courier New";

// Empty until set_table_pick_source runs; BROWSAUX1 called by name then raises EG_NOTABLE.
TablePickSourceFactory g_table_source;

std::string trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Returns exactly `width` characters: longer text is cut, shorter is padded, e.g. pad("ABC", 5)
// gives "ABC  ".
std::string pad(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s + std::string(width - s.size(), ' ');
}

// Rows as aligned columns for a list box in a fixed-pitch font.
struct Table {
  std::vector<size_t> widths;
  std::string heading;
  std::vector<std::string> rows;
};

// Each width is the longest heading or cell of its column, at least 1 and at most 40, with columns
// two spaces apart; e.g. heading "Cod" over cells "12345" and "7" gives width 5. Cells past
// `columns` are dropped, missing ones left blank.
Table make_table(const std::vector<std::vector<std::string>>& cells, const std::vector<std::string>& headings,
                 size_t columns) {
  Table t;
  t.widths.assign(columns, 1);
  for (size_t c = 0; c < columns; ++c) {
    if (c < headings.size()) t.widths[c] = std::max(t.widths[c], headings[c].size());
    for (const auto& row : cells)
      if (c < row.size()) t.widths[c] = std::max(t.widths[c], row[c].size());
    t.widths[c] = std::min(t.widths[c], kMaxColumnWidth);
  }
  auto join = [&](const std::vector<std::string>& parts) {
    std::string line;
    for (size_t c = 0; c < columns; ++c) {
      if (c) line += "  ";
      line += pad(c < parts.size() ? parts[c] : std::string(), t.widths[c]);
    }
    return line;
  };
  t.heading = join(headings);
  for (const auto& row : cells) t.rows.push_back(join(row));
  return t;
}

// An array gives each item's shown text, a single text gives a one-item list as it stands,
// anything else an empty list.
std::vector<std::string> text_list(const xb::Value& v) {
  std::vector<std::string> out;
  if (v.is_array())
    for (const auto& item : v.a()->items) out.push_back(shown_text(item));
  else if (v.is_str())
    out.push_back(v.s());
  return out;
}

}  // namespace

xb::Value ArrayPickSource::column(size_t col) const {
  // go_to keeps pos_ within 1..count, so rows_[pos_ - 1] is the current row; an empty source or a
  // column past the row's end reads as nil.
  if (rows_.empty() || col >= rows_[pos_ - 1].size()) return xb::Value();
  return rows_[pos_ - 1][col];
}

void set_table_pick_source(TablePickSourceFactory factory) { g_table_source = std::move(factory); }

std::string shown_text(const xb::Value& v) {
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return xb::rtrim_text(v.s());
    case xb::Type::Num: return trim(xb::format_value_number(v));
    case xb::Type::Date: return xb::day_to_text(v.d());
    case xb::Type::Logical: return v.l() ? "Sí" : "No";
    default: return {};
  }
}

// `text` must already be upper case: only character values are upper-cased here, while dates and
// numbers are compared through their text form.
bool search_matches(const xb::Value& v, const std::string& text) {
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return xb::upper_text(v.s()).find(text) != std::string::npos;
    case xb::Type::Date: return xb::day_to_text(v.d()).find(text) != std::string::npos;
    case xb::Type::Num: return shown_text(v).find(text) != std::string::npos;
    default: return false;
  }
}

void set_list_font() { xb::declare_public("OFONTLBX", font_object("Ms Sans Serif", 5), true); }

void PICTLISTB(kit::Grid& grid) {
  grid.colors(kit::rgb(0, 0, 0), kit::from_number(kListFocusBack), kit::rgb(255, 255, 255),
              kit::from_number(kListHeadingBack));
  set_list_font();
}

bool BUSCA2(PickSource& src, size_t col, const std::string& given) {
  const std::string text = xb::upper_text(trim(given));
  const long n = src.count();
  const long start = src.current();
  if (n == 0) return false;
  // Example: start 10 of n 1000 scans rows 10 to 1000; with n 500000 the first pass stops at row
  // 300009.
  const long last = std::min(n, start + kForwardLimit - 1);
  for (long r = start; r <= last; ++r) {
    src.go_to(r);
    if (search_matches(src.column(col), text)) return true;
  }
  // The second pass starts over at row 1 and covers all n rows, those already scanned included.
  for (long r = 1; r <= n; ++r) {
    src.go_to(r);
    if (search_matches(src.column(col), text)) return true;
  }
  // Only a failed search goes back; a match leaves the source on the matching row.
  src.go_to(start);
  return false;
}

bool BUSCA1(PickSource& src, const std::vector<std::string>& headings) {
  kit::Dialog dlg("BUSCA1", "Buscar texto");
  // The combo holds a 1-based position and the text starts as 20 spaces under "@!"; the button
  // turns the position into a 0-based column, any position below 1 giving column 0.
  xb::Value column = xb::Value::integer(1);
  xb::Value text = xb::Value::str(std::string(20, ' '));
  dlg.say(101, "Buscar por");
  dlg.combo(102, headings, kit::bind_value(column));
  dlg.say(103, "Dato a buscar");
  dlg.get(104, kit::bind_value(text)).picture("@!");
  bool found = false;
  dlg.button(1, "&Buscar", [&] {
    const int c = static_cast<int>(column.n());
    found = BUSCA2(src, c >= 1 ? static_cast<size_t>(c - 1) : 0, text.s());
    dlg.end(1);
  }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  return found;
}

xb::Value BROWSAUX1(PickSource& src, const xb::Value& value, const std::vector<std::string>& given_headings,
                    const std::string& title, int extra_width, int extra_height) {
  std::vector<std::string> headings = given_headings;
  // At least as many columns as headings (and 1); with rows, also the count of leading non-nil
  // values in the current row, then at most 7. Example: 2 headings and a row of 4 values give 4
  // columns.
  size_t columns = std::max<size_t>(headings.size(), 1);
  if (src.count() > 0) {
    // As many columns as the source holds values, within the limit.
    size_t c = 0;
    while (c < kMaxColumns && !src.column(c).is_nil()) ++c;
    columns = std::clamp<size_t>(std::max(columns, c), 1, kMaxColumns);
  }
  headings.resize(columns);

  // Every row is read into text before the dialog opens, moving the source; afterwards it goes
  // back to the starting row when there was one.
  const long start = src.current();
  std::vector<std::vector<std::string>> cells;
  for (long r = 1; r <= src.count(); ++r) {
    src.go_to(r);
    std::vector<std::string> row;
    for (size_t c = 0; c < columns; ++c) row.push_back(shown_text(src.column(c)));
    cells.push_back(std::move(row));
  }
  if (start > 0) src.go_to(start);
  const Table table = make_table(cells, headings, columns);

  kit::Dialog dlg("BROWSAUX1", "Seleccione " + title);
  const int char_w = kit::text_width("X", kFixedFace, 13);
  // Example: a 50-character heading at 8 pixels per character gives 430, kept within 300..900,
  // before extra_width is added.
  const int list_w = std::clamp(static_cast<int>(table.heading.size()) * char_w + 30, 300, 900) + extra_width;
  const int list_h = 260 + extra_height;
  // The layout is designed for the narrowest list; it grows to the columns
  // and to the extra size the caller asks for.
  dlg.default_size(324, 356);
  kit::Say head = dlg.say(100, table.heading);
  head.set_font(kFixedFace, 13, true);
  head.set_colors(kit::from_number(8388608), kit::rgb(236, 233, 216));
  head.place(16, 10, 296, 20);  // over the list's own text margin
  head.follow_resize(true, false);
  kit::ListBox list = dlg.list(101, table.rows);
  list.set_font(kFixedFace, 13);
  list.set_colors(kit::rgb(0, 0, 0), kit::rgb(255, 255, 255));
  list.place(12, 30, 300, 260);
  list.follow_resize(true, true);
  // List positions equal row numbers because the rows were read in order from row 1.
  if (start > 0) list.set_selected(static_cast<int>(start));

  xb::Value result = value;
  // A selection below 1 does nothing; otherwise the result is the first column of that row.
  auto choose = [&] {
    const int row = list.selected();
    if (row < 1) return;
    src.go_to(row);
    result = src.column(0);
    dlg.end(1);
  };
  list.on_activate(choose);
  kit::Button select = dlg.button(1, "&Seleccionar", choose);
  select.default_button().place(12, 306, 96, 30);
  // Moves the source to the selected row first so BUSCA2 searches forward from there; afterwards
  // the selection follows the source, now on the found row or back where it started.
  kit::Button search = dlg.button(2, "&Buscar", [&] {
    if (list.selected() >= 1) src.go_to(list.selected());
    BUSCA1(src, headings);
    list.set_selected(static_cast<int>(src.current()));
    list.set_focus();
  });
  search.place(114, 306, 96, 30);
  kit::Button cancel = dlg.button(3, "&Cancelar", [&] {
    result = value;
    dlg.end(0);
  });
  cancel.cancel().place(216, 306, 96, 30);
  for (kit::Button b : {select, search, cancel}) b.follow_resize(false, false, true, true);
  const kit::Rect designed = list.geometry();
  // Grows only by what the computed size exceeds the designed list, never shrinks.
  dlg.grow(std::max(list_w - designed.w, 0), std::max(list_h - designed.h, 0));
  dlg.on_init([&] { list.set_focus(); });
  // When activate returns 0, the given value is returned whatever was chosen.
  if (dlg.activate() == 0) result = value;
  return result;
}

int MSGLIST(const xb::Value& array, const MsgListOptions& o) {
  // A non-array or empty array shows the error message and returns 0.
  if (!array.is_array() || array.a()->items.empty()) {
    kit::msg_stop("Alguno de los Parámetros pasados a MsgList es incorrecto");
    return 0;
  }
  std::vector<std::string> items;
  const auto& rows = array.a()->items;
  // The first item decides the layout: if it is an array every row becomes a table row of at most
  // 5 columns, otherwise each item is one shown text.
  if (rows.front().is_array()) {
    size_t columns = 1;
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : rows) {
      cells.push_back(text_list(row));
      columns = std::max(columns, std::min<size_t>(cells.back().size(), 5));
    }
    items = make_table(cells, {}, columns).rows;
  } else {
    for (const auto& item : rows) items.push_back(shown_text(item));
  }
  kit::Dialog dlg("MSGLIST", o.title);
  const int cw = kit::text_width("X", kFixedFace, 12), ch = kit::text_height(kFixedFace, 12);
  // The span is in characters, at least 20 wide and 4 high; the defaults give 86 by 13 characters,
  // plus 24 and 60 pixels of margin.
  const int w = std::max(o.right - o.left, 20) * cw + 24;
  const int h = std::max(o.bottom - o.top, 4) * ch + 60;
  // The layout is designed at the smallest span; it grows to the span the
  // caller asks for, and with the user's dragging.
  dlg.default_size(164, 116);
  dlg.set_resizable(true);
  kit::ListBox list = dlg.list(101, items);
  list.set_font(kFixedFace, 12);
  list.place(8, 8, 148, 60);
  list.follow_resize(true, true);
  list.set_selected(1);
  kit::Button close = dlg.button(1, o.close_text, [&] { dlg.end(1); });
  close.default_button().place(56, 76, 100, 30);
  close.follow_resize(false, false, true, true);
  const kit::Rect designed = dlg.geometry();
  dlg.grow(std::max(w - designed.w, 0), std::max(h - designed.h, 0));
  dlg.on_init([&] { list.set_focus(); });
  dlg.activate();
  return std::max(list.selected(), 1);
}

void register_pick_list_functions() {
  using xb::Args;
  using xb::Value;
  xb::register_functions({
      {"BROWSAUX1",
       [](Args& a) {
         // Arguments by position: 0 the value kept on cancel, 1 the column expressions, 2 the
         // headings, 3 the title, 4 and 5 the extra width and height.
         std::vector<std::string> exprs = text_list(xb::arg(a, 1));
         if (!g_table_source)
           xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para la lista de selección", "BROWSAUX1", a);
         auto src = g_table_source(exprs);
         // A factory returning nullptr raises the same error as having no factory.
         if (!src) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para la lista de selección", "BROWSAUX1", a);
         return BROWSAUX1(*src, xb::arg(a, 0), text_list(xb::arg(a, 2)), xb::arg(a, 3).s(),
                          static_cast<int>(xb::arg(a, 4).n()), static_cast<int>(xb::arg(a, 5).n()));
       }},
      {"MSGLIST",
       [](Args& a) {
         MsgListOptions o;
         // Each option keeps its default unless its argument has the right type.
         if (xb::arg(a, 1).is_str()) o.title = xb::arg(a, 1).s();
         if (xb::arg(a, 2).is_num()) o.top = static_cast<int>(xb::arg(a, 2).n());
         if (xb::arg(a, 3).is_num()) o.left = static_cast<int>(xb::arg(a, 3).n());
         if (xb::arg(a, 4).is_num()) o.bottom = static_cast<int>(xb::arg(a, 4).n());
         if (xb::arg(a, 5).is_num()) o.right = static_cast<int>(xb::arg(a, 5).n());
         if (xb::arg(a, 6).is_str()) o.close_text = xb::arg(a, 6).s();
         return Value::integer(MSGLIST(xb::arg(a, 0), o));
       }},
      {"PICTLISTB",
       [](Args& a) {
         kit::Grid g = grid_of(xb::arg(a, 0));
         if (g.exists()) PICTLISTB(g);
         else set_list_font();
         return Value();
       }},
  });
}

}  // namespace ui
