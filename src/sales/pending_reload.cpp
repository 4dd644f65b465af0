/*
 * Reloads a pending sales document for change. copy_pending_lines finds the pending lines whose
 * TIPO+NUMERO equals VTIPO+VNUMERO and appends each one to the work table. On each copied row it
 * replaces the document's identity, amount and order quantity, and fills an empty entry date or
 * time. It commits and unlocks the work table once, after the last line. recorded_down_payment
 * scans the company's down-payment table for the same document and sums its live payments.
 */
#include "sales/pending_reload.h"

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "dbf/workareas.h"
#include "sales/document_rows.h"
#include "sales/document_totals.h"
#include "sales/line_totals.h"
#include "sales/work_files.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr double kNoOrderQuantity = 9999999.99;

dbf::WorkAreas& W() { return dbf::workareas(); }

// The comparison is exact, on the two fields joined as read, so it matches only when the key is
// padded to the same widths.
bool of_document(dbf::WorkArea& w, const std::string& key) {
  return common::field_text(w, "TIPO") + common::field_text(w, "NUMERO") == key;
}

}  // namespace

int copy_pending_lines() {
  dbf::WorkArea* pending = W().area_with_alias(kPendingLinesAlias);
  dbf::WorkArea* buffer = work_lines();
  // When either table is not open, nothing is copied and the work table is left as it was.
  if (!pending || !buffer) return 0;
  common::StatusText status("Iniciando área de trabajo");
  // The key is padded to 2 and 8 characters. For example, VTIPO "FC" and VNUMERO "123" give
  // "FC123" followed by five blanks.
  const std::string key = xb::padr_text(xb::var_text("VTIPO"), 2) + xb::padr_text(xb::var_text("VNUMERO"), 8);
  const bool vat_included = xb::alltrim_text(xb::var_text("XRECARGO")) == "3";
  const int decimals = rounding_decimals();
  const std::string today = xb::day_to_dtos(xb::today());
  const std::string now = xb::time_text();
  dbf::AreaSelect here(W(), pending->number());
  // The pending lines are ordered on TIPO+NUMERO when the loop opened them;
  // without the order the whole table is read.
  const bool ordered = pending->order() > 0;
  if (ordered) {
    // When no record has the key, 0 is returned before the work table is committed, unlocked or
    // rewound.
    if (!pending->seek(Value::str(key), false)) return 0;
  } else {
    pending->go_top();
  }
  accounting::RowCopier copy(*pending, *buffer);
  int copied = 0;
  for (; !pending->eof(); pending->skip(1)) {
    if (!of_document(*pending, key)) {
      // On the order a document's lines are contiguous, so the first line of another document ends
      // the run. Without the order, every record is checked.
      if (ordered) break;
      continue;
    }
    // This is checked after the key, so a deleted line inside the run is skipped without ending
    // it.
    if (pending->deleted()) continue;
    copy.append_current();
    common::put_field(*buffer, "TIPO", xb::get_var("XTIPO"));
    common::put_field(*buffer, "NUMERO", xb::get_var("XNUMERO"));
    common::put_field(*buffer, "FECHA_TRA", xb::get_var("XEMISION"));
    // The amount as typed: a VAT-included line keeps it beside its base.
    const std::string vat_class = common::field_trimmed(*buffer, "IVA");
    const double typed = typed_amount(line_number(*pending, "PRECI_TOT"), line_number(*pending, "PRECI_IVA"),
                                      vat_rate(vat_class), !vat_class.empty(), vat_included, decimals);
    common::put_field(*buffer, "PRECI_TOT", Value::num(typed, 16, 2));
    common::put_field(*buffer, "CANT_PEDID", Value::num(kNoOrderQuantity, 12, 2));
    if (common::field_trimmed(*buffer, "FECHA").empty()) common::put_field(*buffer, "FECHA", Value::str(today));
    if (common::field_trimmed(*buffer, "HORA").empty()) common::put_field(*buffer, "HORA", Value::str(now));
    // Each row is written as soon as it is finished; the commit below happens once for all of
    // them.
    buffer->flush_record();
    ++copied;
  }
  // This is also reached when an unordered scan matched nothing. The work table is still
  // committed, unlocked and rewound for the dialog.
  buffer->commit();
  buffer->unlock_all();
  buffer->go_top();
  return copied;
}

double recorded_down_payment(const std::string& kind, const std::string& number) {
  // A company that never recorded a down payment may not have the table.
  const std::string path = common::company_table("ZQPDTABF", "ZQPDTABF.DBF");
  // The file is checked before any open attempt, so a company without the table simply yields 0.
  if (!xb::is_file(dbf::resolve_file(path, ".dbf"))) return 0;
  common::OpenedTable payments(path, "AbonoFac");
  if (!payments.ok()) return 0;
  dbf::WorkArea& p = payments.area();
  // Both sides are trimmed, so padding in the arguments or in the fields does not affect the
  // match.
  const std::string k = xb::alltrim_text(kind), n = xb::alltrim_text(number);
  double sum = 0;
  for (p.go_top(); !p.eof(); p.skip(1))
    if (!p.deleted() && common::field_trimmed(p, "TIPO") == k && common::field_trimmed(p, "NUMERO") == n)
      sum += line_number(p, "VALOR_PAGO");
  // Deleted payments were skipped above. The sum is rounded to 2 decimals, whatever rounding the
  // lines use.
  return xb::round_decimal(sum, 2);
}

}  // namespace sales
