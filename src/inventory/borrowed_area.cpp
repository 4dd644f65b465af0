/*
 * Lends a routine the area under an alias. It uses the open area when there is one, and otherwise
 * opens the table through the callback, only when its file exists. On destruction it closes the
 * area it opened, or restores the borrowed area's order and record.
 */
#include "inventory/borrowed_area.h"

#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "xbase/paths.h"

namespace inventory {

BorrowedArea::BorrowedArea(const char* alias, const std::string& path, bool (*open)()) : alias_(alias) {
  dbf::WorkAreas& areas = dbf::workareas();
  area_ = areas.area_with_alias(alias);
  if (!area_ && xb::is_file(dbf::resolve_file(path, ".dbf")) && open()) {
    area_ = areas.area_with_alias(alias);
    opened_ = area_ != nullptr;
  }
  if (!area_) return;
  area_->flush_record();
  order_ = area_->order();
  record_ = area_->recno();
}

BorrowedArea::~BorrowedArea() {
  if (!area_) return;
  if (opened_) {
    close_alias(alias_);
    return;
  }
  area_->set_order(order_);
  area_->go_to(record_);
}

}  // namespace inventory
