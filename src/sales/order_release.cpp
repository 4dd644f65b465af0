#include "sales/order_release.h"

#include <optional>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "sales/document_rights.h"
#include "xbase/functions.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kOperation = "Devolver cantidad al pedido";

double field_number(dbf::WorkArea& w, const char* name) {
  const Value v = common::field_value(w, name);
  return v.is_num() ? v.n() : 0;
}

// The order lines are few per customer: with the lines ordered on PROV_CLI
// the walk starts at the customer's first line and stops after its last.
template <class Fn>
std::optional<uint32_t> find_line(dbf::WorkArea& lines, const std::string& customer, Fn&& wanted) {
  const dbf::Tag* t = lines.order() > 0 ? lines.order_tag(lines.order()) : nullptr;
  const bool by_customer = t && xb::upper_text(xb::alltrim_text(t->info().key_expr)) == "PROV_CLI";
  if (by_customer) {
    lines.seek(Value::str(customer), false);
  } else {
    lines.go_top();
  }
  for (; !lines.eof(); lines.skip(1)) {
    if (common::field_text(lines, "PROV_CLI") != customer) {
      if (by_customer) break;
      continue;
    }
    if (wanted(lines)) return lines.recno();
  }
  return std::nullopt;
}

}  // namespace

common::Done DESMARCA_PED(const std::string& order, const std::string& item) {
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea* lines = W.area_with_alias("TRAPED");
  dbf::WorkArea* pending = W.area_with_alias("PENDIENTE");
  if (!lines || !pending) return common::Done::failed("Las líneas de pedidos o las pendientes no están abiertas");
  const std::string customer = common::field_text(*pending, "PROV_CLI");
  const double quantity = field_number(*pending, "CANTIDAD");
  const std::string number = xb::padr_text(order, 8);
  const std::string code15 = xb::padr_text(item, 15).substr(0, 15);
  const std::string trimmed = xb::alltrim_text(item);
  const uint32_t here = lines->recno();
  auto same_order = [&](dbf::WorkArea& l) { return common::field_text(l, "NUMERO") == number; };
  auto covers = [&](dbf::WorkArea& l) { return xb::round_decimal(field_number(l, "SUPLIDO") - quantity, 2) >= 0; };

  std::optional<uint32_t> target = find_line(*lines, customer, [&](dbf::WorkArea& l) {
    return same_order(l) && xb::padr_text(common::field_text(l, "NO_PARTE"), 15).substr(0, 15) == code15;
  });
  if (target) lines->go_to(*target);
  if (!target || !covers(*lines))
    // The first line of the item delivered less than this line takes back:
    // another line of the same item in the order carries the delivery.
    target = find_line(*lines, customer, [&](dbf::WorkArea& l) {
      return same_order(l) && xb::alltrim_text(common::field_text(l, "NO_PARTE")) == trimmed && covers(l);
    });
  common::Done done;
  if (target) {
    try {
      lines->go_to(*target);
      runner::lock_record_waiting(*lines, *target);
      const double left = xb::round_decimal(field_number(*lines, "SUPLIDO") - quantity, 2);
      common::put_field(*lines, "SUPLIDO", Value::num(left, 14, 2));
      lines->commit();
      lines->unlock_record(*target);
    } catch (const dbf::DbfError& e) {
      try {
        lines->unlock_record(*target);
      } catch (const dbf::DbfError&) {
        // The lock goes with the area when it closes.
      }
      done = common::Done::failed(std::string("No se pudo devolver la cantidad al pedido: ") + e.what());
    }
  }
  if (here) lines->go_to(here);
  return done;
}

void register_order_release_functions() {
  xb::register_functions({
      {"DESMARCA_PED", [](xb::Args& a) {
         // What an order gives back can be delivered again: the right of
         // the document that had taken it (told when refused).
         if (!may_write_sales_document()) return Value::logical(false);
         const std::string order = !a.empty() && a[0].is_str() ? a[0].s() : "";
         const std::string item = a.size() > 1 && a[1].is_str() ? a[1].s() : "";
         const common::Done done = DESMARCA_PED(order, item);
         if (!done) common::report_failure(kOperation, done.why);
         return Value::logical(done.ok);
       }},
  });
}

}  // namespace sales
