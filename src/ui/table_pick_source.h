// The pick list's rows over a work area: the records the area's own
// navigation visits from the top, so SET DELETED, the filter and the
// controlling order with its scopes decide which records are listed and in
// what order. Each column is an expression compiled by the evaluator and
// evaluated with the area selected on the row's record.
//
// Moving to a row moves the area's record pointer to that record, so the
// table stays on the row a pick list chose. The rows are the records that
// were visible when the source was made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/pick_list.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace ui {

class TablePickSource : public PickSource {
 public:
  // Starts on the area's current record when it is listed, else on the
  // first row. A syntax error in an expression is raised here.
  TablePickSource(dbf::WorkArea& area, const std::vector<std::string>& expressions);
  long count() const override { return static_cast<long>(records_.size()); }
  long current() const override { return records_.empty() ? 0 : pos_; }
  void go_to(long row) override;
  xb::Value column(size_t col) const override;

 private:
  dbf::WorkArea& area_;
  std::vector<xb::BlockPtr> columns_;
  std::vector<uint32_t> records_;
  long pos_ = 1;
};

// The source over the current work area; nullptr when no table is open
// there. Table errors become runtime errors.
std::unique_ptr<PickSource> make_table_pick_source(const std::vector<std::string>& expressions);

}  // namespace ui
