#include "sales/delivery_release.h"

#include <filesystem>
#include <vector>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "sales/delivery_tables.h"
#include "sales/delivery_take.h"
#include "sales/document_rights.h"
#include "sales/pending_delete.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kAlias = "DESALB";

dbf::WorkAreas& W() { return dbf::workareas(); }

}  // namespace

bool DESMARCA_ALB() {
  // Freed notes can be taken again: the invoices' right, unless the
  // invoice's own delete (checked, or being finished) is what calls.
  if (!carrying_out_delete() && !may_write_sales_document()) return false;
  const std::string customer = xb::padr_text(xb::var_text("XPROV_CLI"), 5);
  const std::string invoice = xb::alltrim_text(xb::var_text("XNUMERO"));
  if (invoice.empty()) return true;
  if (!std::filesystem::exists(dbf::resolve_file(delivery_history_path(), ".dbf"))) return true;
  const int previous = W().selected();
  // The area holding this terminal's takes, when open: a second open of
  // the table would not get the locks its own rows hold.
  dbf::WorkArea* a = W().area_with_alias(kTakenNotesAlias);
  const bool own = a == nullptr;
  if (own) {
    if (!open_delivery_history(kAlias, "ZQTRALX2")) {
      W().select(previous);
      return false;
    }
    a = W().area_with_alias(kAlias);
  } else if (!set_customer_order(*a)) {
    W().select(previous);
    return false;
  }
  bool ok = true;
  try {
    dbf::AreaSelect here(W(), a->number());
    std::vector<uint32_t> invoiced;
    for (bool found = a->seek(Value::str(customer), false); found && !a->eof(); a->skip(1)) {
      if (common::field_text(*a, "CLIENTE") != customer) break;
      if (common::field_trimmed(*a, "FACTURA") == invoice) invoiced.push_back(a->recno());
    }
    for (uint32_t r : invoiced) {
      const bool held = a->table().record_locked(r);
      a->go_to(r);
      if (!held) runner::lock_record_waiting(*a, r);
      // Read again under the lock.
      if (!a->deleted() && common::field_text(*a, "CLIENTE") == customer &&
          common::field_trimmed(*a, "FACTURA") == invoice)
        (void)common::put_field(*a, "FACTURA", Value::str(""));
      a->commit();
      if (!held) a->unlock_record(r);
    }
  } catch (const std::exception& e) {
    common::report_failure("DESMARCA_ALB",
                           "No se pudieron liberar las remisiones de la factura " + invoice + ": " + e.what());
    ok = false;
  }
  if (own) W().close(a->number());
  W().select(previous);
  return ok;
}

void register_delivery_release_functions() {
  xb::register_functions({
      {"DESMARCA_ALB", [](xb::Args&) { return Value::logical(DESMARCA_ALB()); }},
  });
}

}  // namespace sales
