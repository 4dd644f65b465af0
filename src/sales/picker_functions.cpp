/*
 * Registers the pending picker, number check, annulment and series tree routine sets, in that
 * order, through one call.
 */
#include "sales/picker_functions.h"

#include "sales/annulment.h"
#include "sales/number_check.h"
#include "sales/pending_picker.h"
#include "sales/series_tree.h"

namespace sales {

void register_picker_functions() {
  register_pending_picker_functions();
  register_number_check_functions();
  register_annulment_functions();
  register_series_tree_functions();
}

}  // namespace sales
