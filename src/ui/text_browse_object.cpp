/*
 * Implements the TBROWSE and TBCOLUMN objects that the text browse loop drives. A browse stores
 * its work area's number and its screen box. It keeps a list of column objects, a 1-based column
 * position, a frozen-column count and the screen row of the current record. Move messages select
 * that area, move its pointer and adjust the row and column positions. Stabilize redraws the whole
 * window from the pointer's position, and the refresh messages only answer. Each column answers
 * messages through a table of slot names; its cell text comes from calling its block on the
 * current record.
 */
#include "ui/text_browse_object.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dbf/workareas.h"
#include "kit/grid_rows.h"
#include "kit/text_screen.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

// Setters called with no argument store nil.
Value arg0(xb::Args& a) { return a.empty() ? Value() : a[0]; }

// A column: heading, the closure giving the cell, picture, width and cargo.
class TextColumn : public xb::Object {
 public:
  Value heading, block, picture, width, cargo;
  std::string class_name() const override { return "TBCOLUMN"; }
  // A plain name reads its slot and an underscore-prefixed name writes it and answers the new
  // value. Any other message answers false, as not understood.
  bool send(const std::string& m, xb::Args& a, Value& r) override {
    struct Slot {
      const char* name;
      Value TextColumn::*member;
    };
    static const Slot slots[] = {{"HEADING", &TextColumn::heading}, {"BLOCK", &TextColumn::block},
                                 {"PICTURE", &TextColumn::picture}, {"WIDTH", &TextColumn::width},
                                 {"CARGO", &TextColumn::cargo}};
    for (const auto& s : slots) {
      if (m == s.name) {
        r = this->*s.member;
        return true;
      }
      if (m == std::string("_") + s.name) {
        this->*s.member = arg0(a);
        r = this->*s.member;
        return true;
      }
    }
    return false;
  }
  std::string text() {
    if (!block.is_block()) return {};
    xb::Args none;
    const Value v = block.b()->call(none);
    // The block is evaluated on whatever record is current, and its value is formatted with the
    // column's picture when that is text.
    return kit::cell_text(v, picture.is_str() ? picture.s() : std::string());
  }
  int shown_width() {
    if (width.is_num() && width.n() > 0) return static_cast<int>(width.n());
    const std::string h = heading.is_str() ? heading.s() : std::string();
    // Without a positive Width, the width is the longer of the heading and the cell text of the
    // current record. Heading "Cod" with cell "000123" gives 6.
    return std::max<int>(static_cast<int>(h.size()), static_cast<int>(text().size()));
  }
};

class TextBrowse : public xb::Object {
 public:
  int area = 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  int col_pos = 1, freeze = 0, row_pos = 1;
  std::vector<Value> columns;
  Value cargo;

  std::string class_name() const override { return "TBROWSE"; }

  // The top line of the box holds the headings, so top 0 and bottom 24 give 24 record rows.
  int rows() const { return std::max(1, bottom - top); }  // below the heading row

  bool send(const std::string& m, xb::Args& a, Value& r) override {
    // The area is looked up by its number on every message, so a browse whose table was closed
    // still answers the position messages.
    dbf::WorkArea* w = dbf::workareas().area(area);
    const int count = static_cast<int>(columns.size());
    auto number = [&](int n) { r = Value::integer(n); return true; };
    if (m == "ADDCOLUMN") {
      columns.push_back(arg0(a));
      r = shared_from_this_value();
      return true;
    }
    if (m == "GETCOLUMN") {
      const int n = arg0(a).is_num() ? static_cast<int>(arg0(a).n()) : 0;
      r = n >= 1 && n <= count ? columns[static_cast<size_t>(n - 1)] : Value();
      return true;
    }
    if (m == "COLCOUNT") return number(count);
    if (m == "COLPOS") return number(col_pos);
    // The position is clamped to the column range; with no columns it stays 1.
    if (m == "_COLPOS") return number(col_pos = std::clamp(static_cast<int>(arg0(a).n()), 1, std::max(1, count)));
    if (m == "FREEZE") return number(freeze);
    if (m == "_FREEZE") return number(freeze = std::max(0, static_cast<int>(arg0(a).n())));
    if (m == "ROWPOS") return number(row_pos);
    if (m == "NTOP") return number(top);
    if (m == "NLEFT") return number(left);
    if (m == "NBOTTOM") return number(bottom);
    if (m == "NRIGHT") return number(right);
    if (m == "CARGO") { r = cargo; return true; }
    if (m == "_CARGO") { r = cargo = arg0(a); return true; }
    if (m == "STABILIZE") {
      if (w) draw(*w);
      // Stabilize always answers .T. in one call, whether or not anything was drawn.
      r = Value::logical(true);
      return true;
    }
    // These answer true but leave the reply nil and redraw nothing; the next Stabilize redraws
    // everything.
    if (m == "REFRESHALL" || m == "REFRESHCURRENT" || m == "INVALIDATE" || m == "FORCESTABLE") return true;
    if (!w) return false;
    dbf::AreaSelect here(dbf::workareas(), area);
    // The first column the cursor may take is the one after the frozen ones, never past the last
    // column. With Freeze 2 and 5 columns, Left stops at 3.
    const int first = std::min(freeze + 1, std::max(1, count));
    if (m == "UP") move(*w, -1);
    else if (m == "DOWN") move(*w, 1);
    else if (m == "PAGEUP") move(*w, -rows());
    else if (m == "PAGEDOWN") move(*w, rows());
    else if (m == "GOTOP") { w->go_top(); row_pos = 1; }
    else if (m == "GOBOTTOM") { w->go_bottom(); row_pos = rows(); }
    else if (m == "LEFT") col_pos = std::max(first, col_pos - 1);
    else if (m == "RIGHT") col_pos = std::min(std::max(1, count), col_pos + 1);
    else if (m == "HOME" || m == "PANHOME" || m == "PANLEFT") col_pos = first;
    else if (m == "END" || m == "PANEND" || m == "PANRIGHT") col_pos = std::max(1, count);
    else return false;
    return true;
  }

 private:
  Value shared_from_this_value();

  // Moves n rows, stopping at the first and the last; the row on screen
  // follows within the window.
  void move(dbf::WorkArea& w, int n) {
    // An empty table, where the area is at both ends, is not moved.
    if (w.eof() && w.bof()) return;
    const uint32_t from = w.recno();
    w.skip(n);
    // A skip past either end is pulled back onto the last or first record.
    if (w.eof()) w.go_bottom();
    if (w.bof()) w.go_top();
    // When the pointer could not move, such as Down on the last record, the screen row stays where
    // it was.
    if (w.recno() == from) return;
    // The row moves by as many lines as asked but stays inside the window. PageDown of 24 rows
    // from row 3 lands on row 24, even when the pointer moved fewer records.
    row_pos = std::clamp(row_pos + n, 1, rows());
  }

  // The heading row, then the rows with the current record on row_pos.
  void draw(dbf::WorkArea& w) {
    dbf::AreaSelect here(dbf::workareas(), area);
    kit::TextScreen& screen = kit::text_screen();
    const kit::TextColor normal{15, 1}, current{0, 3};
    const int width = right - left + 1;
    std::string heads;
    for (const Value& c : columns)
      if (auto* col = column(c)) {
        std::string h = col->heading.is_str() ? col->heading.s() : std::string();
        h.resize(static_cast<size_t>(col->shown_width()), ' ');
        heads += h + " ";
      }
    // The heading line is padded or cut to the box width.
    heads.resize(static_cast<size_t>(width), ' ');
    screen.write_text(top, left, heads, normal);
    const bool empty = w.eof() && w.bof();
    const uint32_t at = w.recno();
    // Back up to the row shown first; fewer rows above when the table starts.
    int above = 0;
    if (!empty) {
      // It steps back row_pos - 1 records to find the first record shown.
      while (above < row_pos - 1) {
        w.skip(-1);
        if (w.bof()) break;
        ++above;
      }
      if (w.bof()) w.go_top();
      // When the table starts sooner, the current record moves up. With row_pos 5 on the table's
      // second record, one step back succeeds and the next reaches the top, so row_pos becomes 2.
      row_pos = above + 1;
    }
    for (int i = 0; i < rows(); ++i) {
      std::string line;
      // Rows past the last record are drawn as blank lines, so text from an earlier draw is
      // cleared.
      if (!empty && !w.eof()) {
        for (const Value& c : columns)
          if (auto* col = column(c)) {
            std::string t = col->text();
            t.resize(static_cast<size_t>(col->shown_width()), ' ');
            line += t + " ";
          }
        w.skip(1);
      }
      line.resize(static_cast<size_t>(width), ' ');
      screen.write_text(top + 1 + i, left, line, i + 1 == row_pos && !empty ? current : normal);
    }
    // The pointer is put back on the current record that drawing moved away from.
    if (!empty) w.go_to(at);
    screen.show();
  }

  static TextColumn* column(const Value& v) {
    return v.is_object() ? dynamic_cast<TextColumn*>(v.o().get()) : nullptr;
  }

  // ADDCOLUMN uses this weak reference to answer the browse object itself, so AddColumn calls can
  // be chained.
  std::weak_ptr<TextBrowse> self_;
  friend Value make_browse(int, int, int, int);
};

Value make_browse(int top, int left, int bottom, int right) {
  auto b = std::make_shared<TextBrowse>();
  // The browse keeps the number of the area selected when it is made, not whichever area is
  // selected later.
  b->area = dbf::workareas().selected();
  b->top = top;
  b->left = left;
  b->bottom = bottom;
  b->right = right;
  b->self_ = b;
  return Value::object(b);
}

Value TextBrowse::shared_from_this_value() { return Value::object(self_.lock()); }

// Missing or non-numeric arguments take the default.
int int_arg(const xb::Args& a, size_t i, int dflt) {
  return i < a.size() && a[i].is_num() ? static_cast<int>(a[i].n()) : dflt;
}

}  // namespace

int text_browse_area(const Value& browse) {
  if (!browse.is_object()) return 0;
  const auto* b = dynamic_cast<const TextBrowse*>(browse.o().get());
  return b ? b->area : 0;
}

void register_text_browse_object_functions() {
  xb::register_functions({
      {"TBROWSEDB",
       [](xb::Args& a) {
         // With no arguments, the browse covers the whole text screen.
         return make_browse(int_arg(a, 0, 0), int_arg(a, 1, 0), int_arg(a, 2, kit::TextScreen::kRows - 1),
                            int_arg(a, 3, kit::TextScreen::kCols - 1));
       }},
      {"TBCOLUMNNEW",
       [](xb::Args& a) {
         auto c = std::make_shared<TextColumn>();
         // A missing heading becomes the empty string and a missing block stays nil, so the column
         // shows empty cells.
         c->heading = a.size() > 0 ? a[0] : Value::str("");
         c->block = a.size() > 1 ? a[1] : Value();
         return Value::object(c);
       }},
  });
}

}  // namespace ui
