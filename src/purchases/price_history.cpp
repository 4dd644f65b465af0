#include "purchases/price_history.h"

#include <map>

#include "common/field_reads.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "sales/document_rows.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

std::string trimmed(const Value& v) { return v.is_str() ? xb::alltrim_text(v.s()) : std::string(); }
double number(const Value& v) { return v.is_num() ? v.n() : 0; }

}  // namespace

double unit_cost(double cost, double quantity) {
  return quantity == 0 ? 0 : xb::round_decimal(cost / quantity, 2);
}

sales::TableWrite price_history_write(dbf::WorkArea& history, const std::string& supplier,
                                      const std::string& supplier_name, const std::vector<sales::Row>& lines) {
  const std::string who = xb::alltrim_text(supplier);
  sales::TableWrite t{&history, "PROV_CLI", who, {}, {}, {}, {}};
  // The last line of an item is its last purchase; in line order.
  std::map<std::string, size_t> at;
  std::vector<const sales::Row*> last;
  for (const sales::Row& line : lines) {
    const std::string item = trimmed(sales::get_field(line, "NO_PARTE"));
    if (item.empty()) continue;
    if (auto it = at.find(item); it != at.end()) last[it->second] = &line;
    else {
      at[item] = last.size();
      last.push_back(&line);
    }
  }
  if (last.empty()) return t;

  // The rows they replace, and the names those rows keep: scanned whole,
  // as a save must not trust a bag another opener may have left stale.
  std::map<std::string, std::string> names;
  {
    dbf::AreaSelect here(dbf::workareas(), history.number());
    const uint32_t was = history.recno();
    const int order = history.order();
    history.set_order(0);
    for (history.go_top(); !history.eof(); history.skip(1)) {
      if (history.deleted() || common::field_trimmed(history, "PROV_CLI") != who) continue;
      const std::string item = common::field_trimmed(history, "NO_PARTE");
      if (!at.count(item)) continue;
      t.old.push_back({history.recno(), who});
      names.emplace(item, common::field_value(history, "EMPRESA").s());
    }
    history.set_order(order);
    if (was >= 1 && was <= history.record_count()) history.go_to(was);
  }
  for (const sales::Row* line : last) {
    const std::string item = trimmed(sales::get_field(*line, "NO_PARTE"));
    const double quantity = number(sales::get_field(*line, "CANTIDAD"));
    const double cost = number(sales::get_field(*line, "COSTO_TOT"));
    const auto name = names.find(item);
    const Value date = sales::get_field(*line, "FECHA_TRA");
    t.rows.push_back({
        {"NO_PARTE", Value::str(item)},
        {"PROV_CLI", Value::str(who)},
        {"EMPRESA", Value::str(name != names.end() ? name->second : supplier_name)},
        {"TIP", Value::str(trimmed(sales::get_field(*line, "TIPO")))},
        {"NUMERO", Value::str(trimmed(sales::get_field(*line, "NUMERO")))},
        {"EMISION", date.is_date() ? date : Value::date(0)},
        {"CANTIDAD", Value::num(quantity, 14, 2)},
        {"COSTO_UNI", Value::num(unit_cost(cost, quantity), 16, 2)},
        {"DESC", Value::num(number(sales::get_field(*line, "DESC")), 6, 2)},
    });
  }
  return t;
}

}  // namespace purchases
