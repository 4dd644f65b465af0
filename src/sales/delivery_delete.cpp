#include "sales/delivery_delete.h"

#include "accounting/work_files.h"
#include "sales/pending_delete.h"

namespace sales {

namespace {

// A delivery note has no instalments, payments or taken notes of its own.
const DeleteScope& delivery_scope() {
  static const DeleteScope scope = [] {
    DeleteScope s{"ZQBORALB.INT", "ZQENCALB", false};
    s.owner = [] { return kDeliveryOption; };
    return s;
  }();
  return scope;
}

}  // namespace

std::string delivery_delete_record_path() { return accounting::terminal_file(delivery_scope().record_file); }

bool delete_pending_delivery_note(const std::string& number) { return delete_pending_in(delivery_scope(), "FA", number); }

bool settle_pending_delivery_delete() { return settle_pending_in(delivery_scope()); }

}  // namespace sales
