/*
 * Saves the document's warehouse as its supplier's default, in the first two characters of the
 * directory record's AUTORIZA. ACTOTRSCMP1 finds the supplier in the open DIREC area, rewrites
 * that field through authorised_with_warehouse under a record lock, and puts the area's order and
 * position back afterwards. Scripts call it by name once register_supplier_defaults_routines has
 * run.
 */
#include "purchases/supplier_defaults.h"

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

}  // namespace

std::string authorised_with_warehouse(const std::string& authorised, const std::string& warehouse) {
  // A document without a warehouse yet says nothing of the supplier's.
  if (xb::alltrim_text(warehouse).empty()) return authorised;
  std::string a = authorised;
  // A short field is padded first so there are two characters to overwrite: "X" with warehouse "5"
  // becomes "X " and then "5 ".
  if (a.size() < 2) a.resize(2, ' ');
  a.replace(0, 2, xb::padr_text(warehouse, 2));
  return a;
}

bool ACTOTRSCMP1() {
  const std::string key = xb::var_text("XPROV_CLI");
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  const std::string warehouse = xb::var_text("XBODEGA");
  if (!d || xb::alltrim_text(key).empty() || xb::alltrim_text(warehouse).empty()) return true;
  dbf::AreaSelect here(dbf::workareas(), d->number());
  const uint32_t was = d->recno();
  const int order = d->order();
  d->set_order(1);
  std::string failure;
  if (d->seek(Value::str(key), false)) {
    try {
      runner::lock_record_waiting(*d, d->recno());
      common::put_field(*d, "AUTORIZA",
                        Value::str(authorised_with_warehouse(common::field_text(*d, "AUTORIZA"), warehouse)));
      d->commit();
      d->unlock_record(d->recno());
    } catch (const dbf::DbfError& e) {
      // Any lock taken is released before the error is kept for the message.
      d->unlock_all();
      failure = e.what();
    }
  }
  // Restored on every path: supplier found or not, write done or failed.
  d->set_order(order);
  d->go_to(was);
  if (failure.empty()) return true;
  common::report_failure("ACTOTRSCMP1", "No se grabó la bodega del proveedor " + xb::alltrim_text(key) + ":\n" + failure);
  return false;
}

void register_supplier_defaults_routines() {
  xb::register_functions({{"ACTOTRSCMP1", [](xb::Args&) { return Value::logical(ACTOTRSCMP1()); }}});
}

}  // namespace purchases
