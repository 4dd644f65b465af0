/*
 * Registers the inventory module's script-callable functions. The item card routines are
 * registered here, and init_inventory calls each of the module's registration functions in turn.
 * Repeat calls of init_inventory do nothing. Script arguments reach the item card routines through
 * text_arg and the defaults in the lambdas.
 */
#include "inventory/inventory.h"

#include "inventory/archive.h"
#include "inventory/components.h"
#include "inventory/cost_reassignment.h"
#include "inventory/cost_routines.h"
#include "inventory/item_card.h"
#include "inventory/inventory_close.h"
#include "inventory/inventory_repair.h"
#include "inventory/item_screens.h"
#include "inventory/line_checks.h"
#include "inventory/memo_rewrite.h"
#include "inventory/movement_voucher.h"
#include "inventory/product_card.h"
#include "inventory/product_lines.h"
#include "inventory/quality_control.h"
#include "inventory/recalculation.h"
#include "inventory/recosting.h"
#include "inventory/repricing.h"
#include "inventory/reversal.h"
#include "inventory/stock_dialogs.h"
#include "inventory/stock_pending.h"
#include "inventory/transfer_dialog.h"
#include "inventory/transfer_entry_side.h"
#include "inventory/transfer_lines.h"
#include "inventory/warehouse_stock.h"
#include "xbase/functions.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace inventory {

namespace {

using xb::Value;

// Lets a routine that takes and returns nothing serve as a script function that returns nil.
Value nil_after(void (*f)()) {
  f();
  return Value();
}

// An argument that is missing or not a string reads as an empty string.
std::string text_arg(xb::Args& a, size_t i) { return i < a.size() && a[i].is_str() ? a[i].s() : std::string(); }

}  // namespace

void register_item_card_functions() {
  xb::register_functions({
      {"ZQINV31", [](xb::Args&) { return nil_after(ZQINV31); }},
      {"ZQINV32", [](xb::Args&) { return nil_after(ZQINV32); }},
      {"ZQINV", [](xb::Args& a) {
         // An empty, missing or non-string first argument opens the screen with "16".
         ZQINV(text_arg(a, 0).empty() ? "16" : text_arg(a, 0));
         return Value();
       }},
      {"ZQGETINV", [](xb::Args&) { return Value::logical(ZQGETINV()); }},
      {"PUTOTROSIN", [](xb::Args&) { return nil_after(PUTOTROSIN); }},
      {"NEWZQGETINV", [](xb::Args&) { return Value::logical(NEWZQGETINV()); }},
      {"EVALINVC", [](xb::Args&) { return Value::logical(EVALINVC()); }},
      {"EVALINV", [](xb::Args&) { return Value::logical(EVALINV()); }},
      {"VALIDAIVA", [](xb::Args&) { return Value::logical(VALIDAIVA()); }},
      {"EVALINVCODCNT", [](xb::Args& a) {
         const std::string var = text_arg(a, 0);
         // Without a variable name, the one READVAR() names is used, and an empty string if it is
         // not a string.
         const xb::Value focused = var.empty() ? xb::eval("READVAR()") : xb::Value();
         return Value::logical(EVALINVCODCNT(var.empty() ? (focused.is_str() ? focused.s() : std::string()) : var));
       }},
      {"BUSCAFAMIPROD", [](xb::Args&) { return Value::logical(BUSCAFAMIPROD()); }},
      {"ZQINCINV", [](xb::Args&) { return nil_after(ZQINCINV); }},
      {"ZQMODINV", [](xb::Args&) { return nil_after(ZQMODINV); }},
      {"ZQELIINV", [](xb::Args&) { return nil_after(ZQELIINV); }},
      {"ZQBUSINV", [](xb::Args&) { return nil_after(ZQBUSINV); }},
      {"ZQMASINV", [](xb::Args&) { return nil_after(ZQMASINV); }},
      {"ZQDISINV", [](xb::Args&) { return nil_after(ZQDISINV); }},
      {"ZQLSTINV", [](xb::Args&) { return nil_after(ZQLSTINV); }},
      {"BORRINDINV", [](xb::Args&) { return nil_after(BORRINDINV); }},
      {"ZQINV67", [](xb::Args& a) { return Value::logical(ZQINV67(a.size() < 2 || !a[1].is_logical() || a[1].l())); }},
  });
}

void init_inventory() {
  // A second call returns at once, so no function is registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  register_cost_routines();
  register_stock_routines();
  register_warehouse_stock_functions();
  register_stock_dialog_functions();
  register_product_card_functions();
  register_line_check_functions();
  register_item_card_functions();
  register_component_functions();
  register_product_line_functions();
  register_quality_control_functions();
  register_transfer_entry_side_functions();
  register_transfer_line_functions();
  register_transfer_dialog_functions();
  register_movement_voucher_functions();
  register_archive_functions();
  register_recalculation_functions();
  register_inventory_close_functions();
  register_recosting_functions();
  register_repricing_functions();
  register_reversal_functions();
  register_cost_reassignment_functions();
  register_memo_rewrite_functions();
  register_inventory_repair_functions();
}

}  // namespace inventory
