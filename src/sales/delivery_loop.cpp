/*
 * Builds the DocumentLoop that the delivery-note option hands to the generic sales loop. It fills
 * each setting that loop reads: the module, the dialog, stopping on unposted work, the document
 * kind, the application, the header opener and the printed mark.
 */
#include "sales/delivery_loop.h"

#include <utility>

#include "sales/delivery_tables.h"
#include "xbase/functions.h"
#include "xbase/value.h"

namespace sales {

namespace {

// Calls DLGASTALB through the function table with one logical argument preset to false. The result
// is that argument as the call left it, so a non-logical value counts as false.
bool run_delivery_dialog_by_name() {
  xb::Args args{xb::Value::logical(false)};
  xb::call_function("DLGASTALB", args);
  return args[0].is_logical() && args[0].l();
}

}  // namespace

DocumentLoop delivery_note_loop(std::function<bool()> dialog) {
  DocumentLoop loop;
  loop.module = "GES43";
  // An empty function object falls back to the dialog called by name; a given one replaces it.
  loop.dialog = dialog ? std::move(dialog) : std::function<bool()>(run_delivery_dialog_by_name);
  loop.unposted_work_stops = true;
  loop.kind = "FA";
  loop.application = "ALB";
  // Forwards the loop's first-pass flag as the pack argument, so the headers are packed only when
  // the loop says so.
  loop.open_headers = [](const std::string& filter, bool first) { return open_delivery_headers(filter, first); };
  loop.mark_printed = false;
  return loop;
}

}  // namespace sales
