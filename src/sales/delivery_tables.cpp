/*
 * Resolves the paths of the pending and posted delivery-note header tables and opens them by
 * describing each as a CommercialTable for open_commercial_table. The pending headers carry one
 * bag on NUMERO. The history carries all three bags of kHistoryOrders, with the active order
 * chosen by bag name.
 */
#include "sales/delivery_tables.h"

#include "common/company_table.h"
#include "common/failure_report.h"
#include "sales/work_files.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

constexpr const char* kTemplate = "ZQtraalb.org";

struct HistoryOrder {
  const char* bag;
  const char* file;
  const char* key;
};
// The entries' order fixes the order numbers the history open assigns: ZQTRALX1 is 1, ZQTRALX2 is
// 2, ZQTRALX3 is 3.
constexpr HistoryOrder kHistoryOrders[] = {{"ZQTRALX1", "ZQTRALX1.CDX", "NUMERO"},
                                           {"ZQTRALX2", "ZQTRALX2.CDX", "CLIENTE+NUMERO"},
                                           {"ZQTRALX3", "ZQTRALX3.CDX", "ORDEN_PROD"}};

}  // namespace

std::string delivery_headers_path() { return common::company_table("ZQPDTALB", "ZQPDTALB.DBF"); }
std::string delivery_headers_bag() { return common::company_table("ZQPDALX1", "ZQPDALX1.CDX"); }
std::string delivery_history_path() { return common::company_table("ZQTRAALB", "ZQTRAALB.DBF"); }

std::string delivery_history_bag(const std::string& order) {
  // Case and surrounding spaces are ignored, so " zqtralx2" finds ZQTRALX2.
  const std::string name = xb::upper_text(xb::alltrim_text(order));
  for (const auto& o : kHistoryOrders)
    if (name == o.bag) return common::company_table(o.bag, o.file);
  return {};
}

bool open_delivery_headers(const std::string& filter, bool pack) {
  CommercialTable t;
  t.templ = kTemplate;
  t.path = delivery_headers_path();
  t.alias = kPendingHeadersAlias;
  t.bags = {{delivery_headers_bag(), "NUMERO"}};
  t.filter = filter;
  t.pack = pack;
  t.routine = "ZQGES43";
  return open_commercial_table(t);
}

bool open_delivery_history(const std::string& alias, const std::string& order) {
  CommercialTable t;
  t.templ = kTemplate;
  t.path = delivery_history_path();
  t.alias = alias;
  t.routine = "ZQGES43";
  const std::string name = xb::upper_text(xb::alltrim_text(order));
  t.order = 0;
  for (const auto& o : kHistoryOrders) {
    t.bags.emplace_back(common::company_table(o.bag, o.file), o.key);
    // The order becomes the bag's position right after it is added, so "ZQTRALX3" selects 3. Every
    // bag is attached whichever order is chosen.
    if (name == o.bag) t.order = static_cast<int>(t.bags.size());
  }
  // A name matching none leaves 0. The failure is told and the table is not opened.
  if (t.order == 0) {
    common::report_failure("ZQGES43", "No existe el orden " + order + " de las remisiones archivadas.");
    return false;
  }
  return open_commercial_table(t);
}

}  // namespace sales
