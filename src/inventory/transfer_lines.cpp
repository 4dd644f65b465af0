/*
 * Validates and stores the transfer line being typed, passing everything through xBase memory
 * variables rather than arguments. check_transfer_quantity reads MCANTIDAD and MBODEGA, looks the
 * stock up in SUMA and leaves XEXACT, MCOSTO_TOT and OAP1:lHayInvent for the voucher.
 * store_transfer_line copies the header variables into the line's, writes them into BUFFER, runs
 * ZQINV41 and adds the cost to NSUMDOCI. load_transfer_line subtracts that cost again, so loading
 * and then storing a line counts it once.
 */
#include "inventory/transfer_lines.h"

#include "common/company_table.h"
#include "common/container_members.h"
#include "common/failure_report.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

void may_store(bool on) { common::set_container_member("OAP1", "lHayInvent", Value::logical(on)); }

dbf::WorkArea* buffer() { return W().area_with_alias("BUFFER"); }

}  // namespace

bool production_adjustment() { return xb::var_flag("LESAJUSPRD"); }

bool warehouse_stock(const std::string& warehouse, double& stock) {
  const Value suma = xb::get_var("SUMA");
  if (!suma.is_array()) return false;
  const std::string code = xb::alltrim_text(warehouse);
  for (const Value& row : suma.a()->items) {
    // Rows that are not arrays or lack a string code are skipped, and codes are compared trimmed,
    // so padding never decides a match; a matching row with no numeric third cell still returns
    // true, with stock 0.
    if (!row.is_array() || row.a()->items.empty() || !row.a()->items[0].is_str()) continue;
    if (xb::alltrim_text(row.a()->items[0].s()) != code) continue;
    const auto& cells = row.a()->items;
    stock = cells.size() > 2 && cells[2].is_num() ? cells[2].n() : 0;
    return true;
  }
  return false;
}

std::string over_stock_text(const std::string& warehouse, double stock) {
  // The stock is shown with the picture, then trimmed: 1234.5 becomes "1,234.50".
  const std::string shown = xb::alltrim_text(xb::transform_value(Value::num(stock, 17, 2), "99,999,999,999.99"));
  return "Cantidad mayor que la existencia actual.\r\n\r\nStock en Bodega  [" + xb::alltrim_text(warehouse) +
         "]:  " + shown;
}

QuantityCheck check_transfer_quantity(bool backwards) {
  // Cleared first, so every early return leaves the voucher unable to store the line.
  may_store(false);
  const double quantity = xb::var_number("MCANTIDAD");
  if (quantity <= 0) return QuantityCheck::Refused;
  const std::string source = xb::var_text("MBODEGA");
  double stock = 0;
  if (!warehouse_stock(source, stock)) return QuantityCheck::Refused;
  set_var("XEXACT", Value::num(stock, 17, 2));
  if (quantity > stock) {
    // Leaving backwards returns before the warning and before MCOSTO_TOT is set.
    if (backwards) return QuantityCheck::Backwards;
    kit::msg_alert(over_stock_text(source, stock), "Atención.....");
    // A company that posts its inventory at once cannot move what it
    // does not have: the archive would find no cost for it.
    if (xb::alltrim_text(xb::var_text("G_TIPINV")) == "p") return QuantityCheck::Refused;
  }
  // The total is rounded to two decimals: XCOSTO 2.5 and quantity 3 give 7.50.
  set_var("MCOSTO_TOT", Value::num(xb::round_decimal(xb::var_number("XCOSTO") * quantity, 2), 16, 2));
  may_store(true);
  return QuantityCheck::Passed;
}

bool TVALCAN2() {
  const int key = xb::last_key();
  // Backwards also counts as accepted; only Refused keeps the user in the control.
  return check_transfer_quantity(key == xb::K_UP || key == xb::K_SH_TAB) != QuantityCheck::Refused;
}

uint32_t store_transfer_line(uint32_t editing) {
  dbf::WorkArea* b = buffer();
  // No BUFFER area or a blank item means nothing is written.
  if (!b || xb::alltrim_text(xb::var_text("MNO_PARTE")).empty()) return 0;
  set_var("MPROV_CLI", xb::get_var("XPROV_CLI"));
  set_var("MTIPO", xb::get_var("XTIPO"));
  set_var("MNUMERO", xb::get_var("XNUMERO"));
  set_var("MFECHA_TRA", xb::get_var("XFECHA_TRA"));
  set_var("MORDEN_PROD", xb::get_var("XORDEN_PROD"));
  set_var("MTRNSF", Value::logical(true));
  if (production_adjustment()) {
    // The order number is blanked to 8 spaces and its value moves, padded to 15, into MART_AJUST.
    set_var("MNPEDIDO", Value::str(std::string(8, ' ')));
    set_var("MART_AJUST", Value::str(xb::padr_text(xb::var_text("XNPEDIDO"), 15)));
  } else {
    set_var("MNPEDIDO", xb::get_var("XNPEDIDO"));
  }
  // BUFFER must be the selected area while the record is appended and filled from the variables.
  dbf::AreaSelect here(W(), b->number());
  try {
    if (editing) {
      b->go_to(editing);
    } else {
      common::append_record(*b);
    }
    if (!common::REPL_VAR()) {
      common::report_failure("GRABAITEMTRN", "No se pudo grabar la línea en " + b->table().path() + ".");
      return 0;
    }
    b->commit();
  } catch (const xb::Error& e) {
    common::report_failure("GRABAITEMTRN", "No se pudo grabar la línea: " + e.description);
    return 0;
  }
  // Kept because ZQINV41 may move BUFFER's pointer; the pointer is returned to this record after
  // the script.
  const uint32_t stored = b->recno();
  {
    const dbf::AreaHold held(*b, "GRABAITEMTRN");
    runner::EJECUTAR("ZQINV41");
  }
  b->go_to(stored);
  // MCOSTO_TOT is read after the script, so any change it made is what gets added.
  const double sum = xb::var_number("NSUMDOCI") + xb::var_number("MCOSTO_TOT");
  set_var("NSUMDOCI", Value::num(xb::round_decimal(sum, 2), 18, 2));
  return stored;
}

void clear_transfer_line() {
  set_var("MNO_PARTE", Value::str(std::string(15, ' ')));
  set_var("MCANTIDAD", Value::num(1, 14, 2));
  set_var("MCOSTO_TOT", Value::num(0, 16, 2));
  set_var("XCOSTO", Value::num(0, 16, 2));
  // Blanked to their current width, keeping the variables' size.
  set_var("MUNIDAD", Value::str(std::string(xb::var_text("MUNIDAD").size(), ' ')));
  set_var("XDESCRIP", Value::str(std::string(xb::var_text("XDESCRIP").size(), ' ')));
}

bool load_transfer_line(uint32_t recno) {
  dbf::WorkArea* b = buffer();
  if (!b) return false;
  dbf::AreaSelect here(W(), b->number());
  b->go_to(recno);
  // A deleted record is refused like end of file.
  if (b->eof() || b->deleted()) return false;
  common::IGUAL_VAR();
  const double quantity = xb::var_number("MCANTIDAD"), total = xb::var_number("MCOSTO_TOT");
  // The unit cost is recovered from the total: 7.50 over quantity 3 gives 2.50; a zero quantity
  // gives 0.
  set_var("XCOSTO", Value::num(quantity != 0 ? xb::round_decimal(total / quantity, 2) : 0, 16, 2));
  set_var("NSUMDOCI", Value::num(xb::round_decimal(xb::var_number("NSUMDOCI") - total, 2), 18, 2));
  return true;
}

void register_transfer_line_functions() {
  xb::register_functions({
      {"TVALCAN2", [](xb::Args&) { return Value::logical(TVALCAN2()); }},
  });
}

}  // namespace inventory
