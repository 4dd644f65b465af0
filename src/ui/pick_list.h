// The generic pick list BROWSAUX1 with its text search (BUSCA1, BUSCA2),
// and the array viewer MSGLIST.
//
// A pick list shows rows from a PickSource: the records in their order, one
// value per column at the current row. BROWSAUX1 called by name lists the
// current work area through the source init_ui installs
// (set_table_pick_source, TablePickSource); the routines themselves work
// over any source, such as ArrayPickSource.
//
// Search rule (BUSCA2): the text is trimmed and upper-cased; a character
// column matches when its upper-cased value contains it, a date column when
// its text form does, a numeric column when its shown number does; a
// logical column has no condition. The search runs forward from the current
// row over at most 300000 rows, then from the top over the whole source;
// when nothing matches the source goes back to the row where it started.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/dialog.h"
#include "xbase/value.h"

namespace ui {

class PickSource {
 public:
  virtual ~PickSource() = default;
  virtual long count() const = 0;    // rows
  virtual long current() const = 0;  // 1..count; 0 when empty
  virtual void go_to(long row) = 0;
  // The value of column `col` (from 0) at the current row.
  virtual xb::Value column(size_t col) const = 0;
};

class ArrayPickSource : public PickSource {
 public:
  explicit ArrayPickSource(std::vector<std::vector<xb::Value>> rows) : rows_(std::move(rows)) {}
  long count() const override { return static_cast<long>(rows_.size()); }
  long current() const override { return rows_.empty() ? 0 : pos_; }
  void go_to(long row) override { pos_ = row < 1 ? 1 : row > count() ? count() : row; }
  xb::Value column(size_t col) const override;

 private:
  std::vector<std::vector<xb::Value>> rows_;
  long pos_ = 1;
};

// Builds the source over the current work area for these expressions
// (nullptr when no table is open there); init_ui installs it.
using TablePickSourceFactory =
    std::function<std::unique_ptr<PickSource>(const std::vector<std::string>& expressions)>;
void set_table_pick_source(TablePickSourceFactory factory);

// A value as the pick list shows it.
std::string shown_text(const xb::Value& v);

// True when the search text matches the value under the rule above.
bool search_matches(const xb::Value& v, const std::string& upper_text);

// BUSCA2: searches column `col`; true when found (the source stays there).
bool BUSCA2(PickSource& src, size_t col, const std::string& text);

// BUSCA1: asks the column and the text, then searches. True when found.
bool BUSCA1(PickSource& src, const std::vector<std::string>& headings);

// BROWSAUX1: the first column's value at the chosen row, or `value` when
// the user cancels.
xb::Value BROWSAUX1(PickSource& src, const xb::Value& value, const std::vector<std::string>& headings,
                    const std::string& title, int extra_width = 0, int extra_height = 0);

// PICTLISTB: the program's list style on a grid: the focused row black on
// green (58368), headings white on navy (8388608); OFONTLBX becomes the
// lists' font, "Ms Sans Serif" of size 5. By name it takes a grid object
// (an object of another kind only sets the font).
constexpr long kListFocusBack = 58368;
constexpr long kListHeadingBack = 8388608;
void PICTLISTB(kit::Grid& grid);
void set_list_font();

struct MsgListOptions {
  std::string title = "Array list";
  int top = 9, left = 9, bottom = 22, right = 95;
  std::string close_text = "&Close";
};
// MSGLIST: the list position when closed (1 at start); 0 after the
// parameter error.
int MSGLIST(const xb::Value& array, const MsgListOptions& o = {});

}  // namespace ui
