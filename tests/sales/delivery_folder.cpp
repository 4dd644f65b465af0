#include "sales/delivery_folder.h"

#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace salestest {

using xb::Value;

namespace {

Value day(const char* text) { return Value::date(xb::text_to_day(text)); }

}  // namespace

void DeliveryFolder::SetUp() {
  PickerTest::SetUp();
  xb::declare_public("FILTRO", Value::str("Tipo=Upper(Tipo)"), true);
  xb::declare_public("WFORMA", Value::str("ALB"), true);
  xb::declare_public("FACTURA", Value::logical(false), true);
}

void DeliveryFolder::add_note(const char* number, const char* level) {
  add_row("ZQPDTALB.DBF", {{"CLIENTE", Value::str("00012")},
                           {"TIPO", Value::str("FA")},
                           {"NUMERO", Value::str(number)},
                           {"MOD_PRECIO", Value::str(level)},
                           {"EMISION", day("15-01-2026")},
                           {"ALBPER", Value::str("01")},
                           {"CTA_VENTA", Value::str("41350501")},
                           {"CTA_CXC", Value::str("13050501")},
                           {"PAGO", Value::str("REF-77")},
                           {"ORDEN_PROD", Value::str("OP-12")},
                           {"VENCE", day("14-02-2026")},
                           {"RETEFAVOR", Value::num(12.5, 16, 2)},
                           {"BODEGA", Value::str("02")},
                           {"OBSERV1", Value::str("ENTREGAR EN PORTERIA")}});
}

void DeliveryFolder::add_note_line(const char* number, const char* item, double units, double boxes, double amount,
                                   const char* order) {
  const bool tied = *order != '\0';
  add_row("ZQPDTGIN.DBF", {{"PROV_CLI", Value::str("00012")},
                           {"NO_PARTE", Value::str(item)},
                           {"TIPO", Value::str("FA")},
                           {"NUMERO", Value::str(number)},
                           {"FECHA_TRA", day("15-01-2026")},
                           {"ORDEN_PROD", Value::str(order)},
                           {"CANTIDAD", Value::num(units, 14, 2)},
                           {"PRECI_TOT", Value::num(amount, 16, 2)},
                           {"BULTOS", Value::num(boxes, 10, 0)},
                           {"MARCA", Value::logical(tied)},
                           {"IVA", Value::str("A")},
                           {"BODEGA", Value::str("01")}});
}

void DeliveryFolder::order_line(const char* customer, const char* item, double supplied) {
  add_row("ZQTRAPED.DBF", {{"PROV_CLI", Value::str(customer)},
                           {"NO_PARTE", Value::str(item)},
                           {"TIPO", Value::str("fc")},
                           {"NUMERO", Value::str("00000003")},
                           {"CANTIDAD", Value::num(5, 14, 2)},
                           {"SUPLIDO", Value::num(supplied, 14, 2)}});
}

std::vector<double> DeliveryFolder::supplied() {
  std::vector<double> out;
  for (const auto& row : rows_of("ZQTRAPED.DBF", {"SUPLIDO"})) out.push_back(row[0].second.n());
  return out;
}

std::vector<std::string> DeliveryFolder::documents(const char* file) {
  std::vector<std::string> out;
  for (const auto& row : rows_of(file, {"TIPO", "NUMERO"})) out.push_back(row[0].second.s() + row[1].second.s());
  return out;
}

StandIn::StandIn(const char* name, xb::Native fn) : name_(name) {
  if (const xb::Native* there = xb::find_function(name)) {
    had_ = true;
    before_ = *there;
    // The table keeps its entries in place: the test's routine takes the
    // entry's place until the test ends.
    *const_cast<xb::Native*>(there) = std::move(fn);
  } else {
    xb::register_function(name, std::move(fn));
  }
}

// A name the program had gets its routine back; one it lacked keeps the
// test's (the program registers its routines before any test runs).
StandIn::~StandIn() {
  if (!had_) return;
  if (const xb::Native* there = xb::find_function(name_)) *const_cast<xb::Native*>(there) = before_;
}

}  // namespace salestest
