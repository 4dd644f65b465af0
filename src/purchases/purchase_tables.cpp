/*
 * Opens the company's pending purchase tables, the headers with two index bags, one on NUMERO and
 * one on TIPO+NUMERO, through the commercial table layer. reopen_purchase_tables reopens the lines
 * table, then the headers, then the headers again with both bags, stopping at the first step that
 * fails. It always puts back the work area that was selected.
 */
#include "purchases/purchase_tables.h"

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "sales/pending_picker.h"
#include "sales/work_files.h"

namespace purchases {

namespace {

std::string numbers_bag() { return common::company_table("ZQPDCPX1", "ZQPDCPX1.CDX"); }
std::string kinds_bag() { return common::company_table("ZQPDCPX2", "ZQPDCPX2.CDX"); }

}  // namespace

std::string purchase_headers_path() { return common::company_table("ZQPDTCMP", "ZQPDTCMP.DBF"); }

bool open_purchase_headers(const std::string& filter) {
  sales::CommercialTable t;
  t.templ = "ZQtracmp.org";
  t.path = purchase_headers_path();
  t.alias = sales::kPendingHeadersAlias;
  t.bags = {{numbers_bag(), "NUMERO"}, {kinds_bag(), "TIPO+NUMERO"}};
  t.filter = filter;
  t.routine = "ZQGES41";
  return sales::open_commercial_table(t);
}

bool reopen_purchase_tables(const std::string& filter) {
  dbf::WorkAreas& w = dbf::workareas();
  const int previous = w.selected();
  const bool ok = sales::reopen_pending_table(sales::kPendingLinesAlias,
                                              common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"),
                                              common::company_table("ZQPDGIX1", "ZQPDGIX1.CDX"), "TIPO+NUMERO") &&
                  sales::reopen_pending_table(sales::kPendingHeadersAlias, purchase_headers_path(), numbers_bag(),
                                              "NUMERO") &&
                  // Opened again with both bags, so that deletes and saves
                  // keep the number check's order too.
                  open_purchase_headers(filter);
  // Reached only when all three opens worked, so a failed reopen leaves the header area's record
  // untouched.
  if (ok) w.area_with_alias(sales::kPendingHeadersAlias)->go_top();
  // Runs on failure too, so the caller's area stays the current one whatever happened.
  w.select(previous);
  return ok;
}

}  // namespace purchases
