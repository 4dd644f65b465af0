/*
 * Wraps each table-engine call in table_errors so engine failures surface as runtime errors. The
 * constructor compiles the column expressions and snapshots the visible record numbers. go_to and
 * column then work from that snapshot, moving the area onto the chosen record.
 */
#include "ui/table_pick_source.h"

#include <algorithm>

#include "dbf/engine_error.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/eval.h"

namespace ui {

namespace {

// Engine failures (a damaged file, a lost lock) reach the caller as
// runtime errors, never as bare C++ exceptions.
template <class F>
auto table_errors(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const dbf::DbfError& e) {
    dbf::throw_runtime_error(e, xb::EG_CORRUPTION, "BROWSAUX1");
  }
}

}  // namespace

TablePickSource::TablePickSource(dbf::WorkArea& area, const std::vector<std::string>& expressions)
    : area_(area) {
  for (const auto& text : expressions) columns_.push_back(xb::compile_block(text));
  table_errors([&] {
    // An area at end of file has no record to return to, so 0 is used; record numbers start at 1,
    // so 0 is never found and the list starts on row 1.
    const uint32_t start = area_.eof() ? 0 : area_.recno();
    for (area_.go_top(); !area_.eof(); area_.skip(1)) records_.push_back(area_.recno());
    const auto at = std::find(records_.begin(), records_.end(), start);
    go_to(at == records_.end() ? 1 : static_cast<long>(at - records_.begin()) + 1);
    return 0;
  });
}

void TablePickSource::go_to(long row) {
  if (records_.empty()) return;
  // Rows are 1-based, so for 40 records a request for row 0 gives 1 and row 99 gives 40.
  pos_ = std::clamp(row, 1L, count());
  table_errors([&] {
    area_.go_to(records_[static_cast<size_t>(pos_ - 1)]);
    return 0;
  });
}

xb::Value TablePickSource::column(size_t col) const {
  if (records_.empty() || col >= columns_.size()) return xb::Value();
  return table_errors([&] { return area_.eval_here(columns_[col]); });
}

std::unique_ptr<PickSource> make_table_pick_source(const std::vector<std::string>& expressions) {
  dbf::WorkArea* area = dbf::workareas().current();
  if (!area) return nullptr;
  return std::make_unique<TablePickSource>(*area, expressions);
}

}  // namespace ui
