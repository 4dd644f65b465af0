#include "pos/pos.h"

#include "pos/customer_data.h"
#include "pos/pos_loop.h"
#include "pos/pos_option.h"
#include "pos/pos_pending.h"
#include "pos/pos_series.h"
#include "pos/peripherals.h"
#include "pos/pos_dialog.h"
#include "pos/pos_lines.h"
#include "pos/pos_finish.h"
#include "pos/pos_total.h"
#include "pos/price_lookup.h"
#include "pos/scale_reading.h"
#include "pos/scanner_control.h"

namespace pos {

void init_pos() {
  // The point-of-sale routines called by name. The serial ports its
  // scripts open are the terminal's (terminal/serial_handles.h), started
  // with the shared helpers.
  register_peripheral_functions();
  register_scanner_functions();
  register_scale_functions();
  register_price_lookup_functions();
  register_customer_data_functions();
  register_pos_total_functions();
  register_pos_finish_functions();
  register_pos_dialog_functions();
  register_pos_line_functions();
  register_option_functions();
  register_loop_functions();
  register_pending_functions();
  register_series_functions();
}

}  // namespace pos
