/*
 * Holds the delivery-note line routines that the dialog calls by name. TVALBUL2 checks the
 * quantity, GRABAITEMREM builds a NoteLine and hands it to save_work_line through a callback,
 * MODIITEMREM loads a stored line back, and ENCERAVARREM clears the line variables. They share the
 * line variables XCAN_BUL, XBULTOS, XCANTIDAD, XPRECIO and XCOSTO. The box helpers keep the rule
 * that BULTOS holds the box count, or -1 for a line typed in units only.
 */
#include "sales/delivery_lines.h"

#include <cmath>
#include <string>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/cost_engine.h"
#include "inventory/stock_pending.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "sales/document_rows.h"
#include "sales/document_totals.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kDeliveryKind = "FA";
constexpr const char* kAboveStock = "PRECAUCION: Cantidad mayor que la existencia actual";

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
void set_number(const char* name, double v, int width, int dec) { set_var(name, Value::num(v, width, dec)); }

std::string raw_text(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? v.s() : std::string();
}
std::string trimmed(const char* name) { return xb::alltrim_text(raw_text(name)); }

// The option code comes from CLAVPASS and is truncated to an integer before it is compared.
bool checks_skipped() {
  return static_cast<int>(xb::var_number("CLAVPASS")) == kUncheckedDeliveryOption;
}

// True when `units` of the item in hand fit its stock (always for a code
// outside the inventory); otherwise the user is told.
bool within_stock(double units, uint32_t editing) {
  // A code outside the inventory (NO_IN_INV) passes without any stock lookup.
  if (xb::var_flag("NO_IN_INV")) return true;
  // Passing `editing` lets the stock left leave out the line being edited, so it is not counted
  // against itself.
  if (units <= stock_left_for_line(editing)) return true;
  kit::beep();
  kit::msg_stop(kAboveStock, kTitle);
  common::ZQMENSAJ(xb::var_text("MEN2"));
  return false;
}

// The total units as the two box fields give them, shown in XCANTIDAD.
double units_in_hand() {
  const double units =
      delivered_units(xb::var_number("XCAN_BUL"), xb::var_number("XBULTOS"), xb::var_number("XCANTIDAD"));
  // XCANTIDAD is overwritten even when the box figures did not change it, so the shown total
  // always matches what gets checked and saved.
  set_number("XCANTIDAD", units, 14, 2);
  return units;
}

void put(dbf::WorkArea& b, const char* field, const Value& v) { (void)common::put_field(b, field, v); }

struct NoteLine {
  double units, cost, amount, boxes;
  std::string vat_class;
};

// The order fields NPEDIDO and ORDEN_PROD are left blank and DESC and CONSUMO are 0, because a
// note's line has no order tie, discount or consumption tax.
void put_note_line(dbf::WorkArea& b, const NoteLine& l, const EntryStamp& stamp) {
  put(b, "PROV_CLI", xb::get_var("XPROV_CLI"));
  put(b, "NO_PARTE", Value::str(raw_text("XNO_PARTE")));
  put(b, "TIPO", Value::str(kDeliveryKind));
  put(b, "NUMERO", xb::get_var("XNUMERO"));
  put(b, "FECHA_TRA", xb::get_var("XEMISION"));
  put(b, "NPEDIDO", Value::str(""));
  put(b, "ORDEN_PROD", Value::str(""));
  put(b, "DESC", Value::num(0));
  put(b, "CANTIDAD", Value::num(l.units));
  put(b, "COSTO_TOT", Value::num(l.cost));
  put(b, "PRECI_TOT", Value::num(l.amount));
  put(b, "BULTOS", Value::num(l.boxes));
  put(b, "MARCA", Value::logical(false));
  put(b, "IVA", Value::str(l.vat_class));
  put(b, "CONSUMO", Value::num(0));
  put(b, "CANT_PEDID", Value::num(xb::var_number("XPEDIDO")));
  put(b, "FECHA", Value::str(stamp.date));
  put(b, "HORA", Value::str(stamp.time));
  put(b, "BODEGA", xb::get_var("MBODEGA"));
  put(b, "GRUPFAM", xb::get_var("MGRUPFAM"));
}

}  // namespace

double delivered_units(double per_box, double boxes, double typed) {
  // For example, 12 per box times 10 boxes gives 120. If either figure is 0, the typed total is
  // kept.
  return per_box != 0 && boxes != 0 ? xb::round_decimal(per_box * boxes, 2) : typed;
}

double stored_boxes(double per_box, double boxes) { return per_box != 0 && boxes != 0 ? boxes : -1; }

BoxFigures shown_boxes(double units, double stored) {
  if (stored <= 0) return {};
  // For example, 120 units over BULTOS 10 shows 12 per box and 10 boxes. BULTOS -1 or 0 shows both
  // as 0.
  return {inventory::DIV_ZERO(units, stored), stored};
}

bool TVALBUL2() {
  const double units = units_in_hand();
  // The cost uses the absolute units, so XCOSTO 2.50 with -4 units gives a cost total of 10.00.
  set_number("XCOSTO_TOT", xb::round_decimal(xb::var_number("XCOSTO") * std::fabs(units), 2), 16, 2);
  if (checks_skipped()) return true;
  // Return kinds skip the remaining-order check but still meet the stock check below.
  if (!is_return_kind(xb::upper_text(trimmed("XTIPO")))) {
    const double remaining = xb::var_number("XPEDIDO");
    if (units > remaining) {
      kit::msg_stop("La cantidad sobrepasa el pedido remanente (" + xb::format_number(remaining, 14, 2) +
                        ") de este artículo",
                    kTitle);
      return false;
    }
  }
  return within_stock(units, 0);
}

bool GRABAITEMREM(uint32_t editing) {
  const double units = units_in_hand();
  if (!std::isfinite(units) || std::fabs(units) > kMaxQuantity) {
    kit::msg_stop("La cantidad remisionada no puede ser superior a 9'999,999.99", kTitle);
    return false;
  }
  dbf::WorkArea* b = work_lines();
  if (!b) return false;
  // Code 36 skips only the stock check; the quantity and amount limits always apply.
  if (!checks_skipped() && !within_stock(units, editing)) return false;
  const double cost = xb::round_decimal(xb::var_number("XCOSTO") * std::fabs(units), 2);
  // The amount keeps the sign of the units, while the cost above is always computed from their
  // absolute value.
  const double amount = round_money(units * xb::var_number("XPRECIO"));
  if (!std::isfinite(cost) || !std::isfinite(amount) || std::fabs(cost) > kMaxLineAmount ||
      std::fabs(amount) > kMaxLineAmount) {
    kit::msg_stop("Total del renglón excede límite.", kTitle);
    return false;
  }
  const NoteLine line{units, cost, amount, stored_boxes(xb::var_number("XCAN_BUL"), xb::var_number("XBULTOS")),
                      xb::upper_text(trimmed("MIVA"))};
  set_number("XPRECI_TOT", amount, 16, 2);
  set_number("XCOSTO_TOT", cost, 16, 2);
  // The callback writes the fields into whichever record save_work_line places. A failed save
  // returns false before the line variables are cleared, so the typed line stays on screen.
  if (!save_work_line(
          editing, line_figures(amount, line.vat_class), nullptr,
          [&](dbf::WorkArea& w, bool, const EntryStamp& stamp) { put_note_line(w, line, stamp); }, "GRABAITEMREM"))
    return false;
  ENCERAVARREM();
  return true;
}

uint32_t MODIITEMREM() {
  const uint32_t record = MODIITEMFAC();
  if (!record) return 0;
  dbf::WorkArea& b = *work_lines();
  const double units = line_number(b, "CANTIDAD");
  // The note's amount has no discount; a line of 0 units shows price 0.
  set_number("XPRECIO", inventory::DIV_ZERO(line_number(b, "PRECI_TOT"), units), 17, 2);
  // The price divides by the signed units and the cost by their absolute value: amount -50 over -5
  // units gives a price of 10.00.
  set_number("XCOSTO", inventory::DIV_ZERO(line_number(b, "COSTO_TOT"), std::fabs(units)), 17, 4);
  // The exact quotient, so a line saved again untouched keeps its units.
  const BoxFigures shown = shown_boxes(units, line_number(b, "BULTOS"));
  set_number("XCAN_BUL", shown.per_box, 10, 2);
  set_number("XBULTOS", shown.boxes, 7, 0);
  return record;
}

void ENCERAVARREM() {
  ENCERAVARFAC();
  set_number("XCANTIDAD", 0, 14, 2);
  set_number("XPRECIO", 0, 17, 2);
  set_number("XCAN_BUL", 0, 10, 2);
  set_number("XBULTOS", 0, 7, 0);
  set_number("XCOSTO_TOT", 0, 16, 2);
}

void register_delivery_line_functions() {
  xb::register_functions({
      {"TVALBUL2", [](xb::Args&) { return Value::logical(TVALBUL2()); }},
      {"GRABAITEMREM", [](xb::Args&) { return Value::logical(GRABAITEMREM()); }},
      // By name it answers whether a line was loaded, as the dialog asks.
      {"MODIITEMREM", [](xb::Args&) { return Value::logical(MODIITEMREM() != 0); }},
      {"ENCERAVARREM", [](xb::Args&) { ENCERAVARREM(); return Value(); }},
  });
}

}  // namespace sales
