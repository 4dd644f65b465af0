/*
 * Registers, by name, the routines and functions of each purchase module with the scripting layer.
 * The static flag makes the work happen once per process. Because the flag is set before the
 * registrations, a later call returns at once even if an earlier one threw partway and left
 * modules unregistered.
 */
#include "purchases/purchases.h"

#include "purchases/legacy_purchase_helpers.h"
#include "purchases/number_check.h"
#include "purchases/order_take.h"
#include "purchases/price_history.h"
#include "purchases/purchase_finish.h"
#include "purchases/purchase_dialog.h"
#include "purchases/purchase_header.h"
#include "purchases/purchase_lines.h"
#include "purchases/purchase_option.h"
#include "purchases/purchase_picker.h"
#include "purchases/serial_dialog.h"
#include "purchases/supplier_defaults.h"
#include "purchases/totals_routines.h"

namespace purchases {

void init_purchases() {
  static bool done = false;
  if (done) return;
  done = true;
  register_legacy_purchase_functions();
  register_totals_routines();
  register_number_check_routines();
  register_supplier_defaults_routines();
  register_purchase_finish_functions();
  register_price_history_routines();
  register_order_take_routines();
  register_purchase_option_functions();
  register_purchase_picker_functions();
  register_purchase_header_functions();
  register_purchase_dialog_functions();
  register_purchase_line_functions();
  register_serial_functions();
}

}  // namespace purchases
