#include "reports/table/table_report.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "dbf/workareas.h"
#include "kit/painter.h"
#include "kit/print_document.h"
#include "ui/boxes.h"
#include "ui/expression_column.h"
#include "ui/data_grid_object.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace ui {

namespace {

using xb::Value;

struct Listing {
  std::string file_name;          // without the folder and ".pdf"
  std::string title;
  std::vector<std::string> header;  // lines under the title
  std::string page_label;           // before the page number
  bool page_three_digits = false;
  std::string numeric_picture;      // empty: the value's own text
  std::string face = "Arial";
};

std::string value_text(const Value& v, const std::string& picture) {
  if (v.is_num() && !picture.empty()) return xb::transform_value(v, picture);
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return xb::rtrim_text(v.s());
    case xb::Type::Num: return xb::alltrim_text(xb::transform_value(v, ""));
    case xb::Type::Date: return xb::day_to_text(v.d());
    case xb::Type::Logical: return v.l() ? "T" : "F";
    default: return {};
  }
}

// The columns and rows a listing prints: headings with their widths in
// characters, and the rows one after the other (false once there are none).
struct ListingRows {
  std::vector<std::string> headings;
  std::vector<int> chars;
  std::function<bool(std::vector<std::string>& cells)> next;
};

std::string print_rows(const Listing& l, ListingRows& rows) {
  const std::string file = listing_file(l.file_name);
  // The terminal's folder is made by the options that use it first; a
  // listing asked for before them still has a place to go.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  auto doc = kit::PrintDocument::pdf(file, 150);
  if (!doc) return {};
  // The painter belongs to the page being drawn: asked for afresh after
  // every page break.
  auto P = [&]() -> kit::Painter& { return doc->painter(); };
  const int margin = doc->cm_to_dots(1.5);
  const int bottom = doc->page_height() - margin;
  P().set_font(l.face, 9);
  const int line = P().text_height() + 4;
  const int char_w = std::max(1, P().text_width("X"));
  std::vector<int> widths;
  for (int c : rows.chars) widths.push_back(char_w * (c + 1));
  int page = 0, y = 0;
  auto page_start = [&] {
    if (page > 0) doc->end_page();
    ++page;
    y = margin;
    P().set_font(l.face, 11, true);
    P().text(margin, y, l.title, kit::rgb(0, 0, 0));
    y += P().text_height() + 6;
    P().set_font(l.face, 9);
    for (const auto& h : l.header) {
      P().text(margin, y, h, kit::rgb(0, 0, 0));
      y += line;
    }
    y += 3;
    int x = margin;
    P().set_font(l.face, 9, true);
    for (size_t i = 0; i < rows.headings.size(); ++i) {
      P().text(x, y, rows.headings[i], kit::rgb(0, 0, 0));
      x += widths[i];
    }
    y += line;
    doc->line(margin, y - 2, doc->page_width() - margin, y - 2, kit::rgb(0, 0, 0));
    P().set_font(l.face, 9);
    std::string number = std::to_string(page);
    if (l.page_three_digits) number = std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number;
    P().text(margin, bottom, l.page_label + number, kit::rgb(0, 0, 0));
  };
  page_start();
  std::vector<std::string> cells;
  while (rows.next(cells)) {
    if (y + line > bottom - line) page_start();
    int x = margin;
    for (size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
      P().text(x, y, cells[i], kit::rgb(0, 0, 0));
      x += widths[i];
    }
    y += line;
  }
  return doc->finish() ? file : std::string();
}

// Prints every record of `area` from the top, one column per field.
std::string print_listing(dbf::WorkArea& a, const Listing& l) {
  dbf::AreaSelect here(dbf::workareas(), a.number());
  ListingRows rows;
  for (const auto& f : a.fields()) {
    rows.headings.push_back(f.name);
    rows.chars.push_back(std::max<int>(static_cast<int>(f.name.size()), std::min(f.width, 30)));
  }
  a.go_top();
  rows.next = [&](std::vector<std::string>& cells) {
    if (a.eof()) return false;
    cells.clear();
    for (size_t i = 0; i < a.fields().size(); ++i)
      cells.push_back(value_text(a.get(static_cast<int>(i)), l.numeric_picture));
    a.skip(1);
    return true;
  };
  const std::string file = print_rows(l, rows);
  a.go_top();
  return file;
}

dbf::WorkArea* area_of(const Value& grid) {
  const DataGridLease::State* state = grid_state_of(grid);
  const int n = state ? state->area : 0;
  return n ? dbf::workareas().area(n) : dbf::workareas().current();
}

std::string now_text(const char* date_label, const char* time_label) {
  return std::string(date_label) + xb::day_to_text(xb::today()) + std::string(time_label) + xb::time_text();
}

}  // namespace

std::string listing_file(const std::string& name) {
  return xb::resolve_path(xb::get_var("G_CAMINO").s() + xb::get_var("USER").s() + name + ".pdf");
}

std::string REPORT(const Value& grid) {
  dbf::WorkArea* a = area_of(grid);
  if (!a) return {};
  Listing l;
  l.file_name = "Report";
  l.title = "Report: " + a->alias();
  l.header = {now_text("Date: ", ", Time: ")};
  l.page_label = "Page: ";
  l.page_three_digits = true;
  return print_listing(*a, l);
}

std::string REPORT(const std::string& title, const std::vector<std::string>& headings,
                   const std::vector<std::vector<std::string>>& rows) {
  Listing l;
  l.file_name = "Report";
  l.title = title;
  l.header = {now_text("Fecha: ", ", Hora: "), xb::alltrim_text(xb::get_var("G_EMPRESA").s())};
  l.page_label = "Página: ";
  ListingRows out;
  out.headings = headings;
  for (size_t c = 0; c < headings.size(); ++c) {
    int widest = static_cast<int>(headings[c].size());
    for (const auto& r : rows)
      if (c < r.size()) widest = std::max(widest, static_cast<int>(xb::rtrim_text(r[c]).size()));
    out.chars.push_back(std::min(widest, 40));
  }
  size_t next = 0;
  out.next = [&](std::vector<std::string>& cells) {
    if (next >= rows.size()) return false;
    cells.clear();
    for (const auto& c : rows[next]) cells.push_back(xb::rtrim_text(c));
    ++next;
    return true;
  };
  return print_rows(l, out);
}

std::string REPMIBRW(const Value& grid, const std::string& title) {
  dbf::WorkArea* a = area_of(grid);
  if (!a) return {};
  auto box = MIMENSAJ("Procesando Informe......");
  Listing l;
  l.file_name = "Informe";
  l.title = "Fichero:   " + (xb::alltrim_text(title).empty() ? a->alias() : title);
  l.header = {now_text("Fecha: ", ", Hora: "), xb::alltrim_text(xb::get_var("G_EMPRESA").s())};
  l.page_label = "Página: ";
  l.numeric_picture = "@ 999,999,999.99";
  const std::string file = print_listing(*a, l);
  if (box) box->close();
  return file;
}

void register_table_report_functions() {
  xb::register_functions({
      {"REPORT", [](xb::Args& a) { REPORT(xb::arg(a, 0)); return Value(); }},
      {"REPMIBRW",
       [](xb::Args& a) {
         // The listing's file, so the caller can tell the user where it went.
         return Value::str(REPMIBRW(xb::arg(a, 0), xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : std::string()));
       }},
  });
}

}  // namespace ui
