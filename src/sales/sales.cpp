/*
 * Registers every routine set of the sales subsystem by name in one call. The static flag makes
 * any later call return at once, so each set is registered a single time per process.
 */
#include "sales/sales.h"

#include "sales/delivery_finish.h"
#include "sales/delivery_lines.h"
#include "sales/instalment_dialog.h"
#include "sales/delivery_dialog.h"
#include "sales/delivery_option.h"
#include "sales/delivery_number_check.h"
#include "sales/delivery_picker.h"
#include "sales/delivery_release.h"
#include "sales/delivery_take.h"
#include "sales/finish_dialog.h"
#include "sales/invoice_dialog.h"
#include "sales/form_printer.h"
#include "sales/legacy_helpers.h"
#include "sales/legacy_prompts.h"
#include "sales/line_entry.h"
#include "sales/order_release.h"
#include "sales/sales_options.h"
#include "sales/totals_routines.h"
#include "sales/picker_functions.h"

namespace sales {

void init_sales() {
  static bool done = false;
  if (done) return;
  // The flag is set before the registrations, so a call that comes back into init_sales while they
  // run returns without registering twice.
  done = true;
  register_lines_functions();
  register_delivery_line_functions();
  register_sales_option_functions();
  register_totals_functions();
  register_instalment_sale_functions();
  register_finish_functions();
  register_picker_functions();
  register_invoice_dialog_functions();
  register_form_printer_functions();
  register_legacy_helper_functions();
  register_order_release_functions();
  register_legacy_prompt_functions();
  register_delivery_number_check_functions();
  register_delivery_picker_functions();
  register_delivery_dialog_functions();
  register_delivery_finish_functions();
  register_delivery_option_functions();
  register_delivery_take_functions();
  register_delivery_release_functions();
}

}  // namespace sales
