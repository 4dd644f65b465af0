/*
 * Registers a counter ticket as one all-or-nothing document write. prepare_ticket_save rebuilds
 * the class sums and totals from the work-table lines in the ticket's VAT mode and publishes them
 * as header variables. register_ticket first holds the pending lines, headers and payments tables
 * and settles any interrupted save. It then claims a number under the counter's lock and builds
 * each table's new rows, together with the old rows to replace when MODIFICA marks a change. All
 * of this goes to sales::write_or_settle_document, which advances and releases the claim through
 * callbacks. abandon_ticket undoes what a left finish had taken.
 */
#include "pos/pos_save.h"

#include <memory>
#include <optional>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "pos/pos_series.h"
#include "pos/pos_total.h"
#include "runner/keyed_store.h"
#include "sales/delivery_take.h"
#include "sales/document_rights.h"
#include "sales/document_rows.h"
#include "sales/document_save_record.h"
#include "sales/document_write.h"
#include "sales/line_totals.h"
#include "sales/payment_form.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using sales::CounterMove;
using sales::DocumentWrite;
using sales::HeldTable;
using sales::OldRow;
using sales::Row;
using sales::TableWrite;
using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kRoutine = "ZQPTVFAC";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string pending_lines_path() { return common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"); }
// A bag file named in the variable wins; with the variable blank it is the company folder's
// default, e.g. G_CAMINO + "ZQPDGIX1.CDX".
std::string bag_path(const char* var, const char* file) {
  const std::string named = xb::alltrim_text(xb::var_text(var));
  return named.empty() ? xb::var_text("G_CAMINO") + file : named;
}

// Money is kept as numeric width 18 with 2 decimals.
Value money(double x) { return Value::num(x, 18, 2); }

void tell_not_saved(const std::string& why) {
  // The reason is added on its own line only when there is one.
  common::report_failure(kRoutine, "El tiquete no se registró; nada se grabó." + (why.empty() ? "" : "\n" + why));
}
// A table the save must hold and could not: held by another terminal, a
// plain message.
void tell_not_saved(const HeldTable& t) { tell_not_held(t, kRoutine, "El tiquete no se registró; nada se grabó."); }

}  // namespace

int ticket_counter(int series) { return series_counter(series); }

std::string ticket_memory_file() { return xb::var_text("G_CAMINO") + "NUMPTO.MEM"; }
std::string ticket_payments_path() { return common::company_table("ZQPDTPTV", "ZQPDTPTV.DBF"); }
std::string ticket_payments_bag() { return bag_path("ZQPDTPX1", "ZQPDTPX1.CDX"); }

double prepare_ticket_save() {
  const char mode = ticket_vat_mode();
  const std::vector<sales::TotalsLine> lines = sales::work_table_lines();
  // The per-class sums use the VAT rates from the memory variables and the rounding decimals
  // before the document totals are taken.
  sales::publish_line_sums(sales::sum_lines(lines, sales::vat_rates_from_memvars(), sales::rounding_decimals()));
  // The ticket discount XDESCUENTO goes into the totals in the ticket's mode.
  const sales::DocumentTotals t = ticket_totals(lines, mode, xb::var_number("XDESCUENTO"));
  // Class VAT, surcharges, bases, the total, the mode; no withholdings.
  sales::publish_totals(t, mode);
  // XNUM_DOC copies XNUMERO as it stands when this runs.
  common::assign_or_publish("XNUM_DOC", Value::str(xb::var_text("XNUMERO")));
  return t.total;
}

TicketRegistered register_ticket(int series) {
  TicketRegistered out;
  // When the rights are refused, nothing is saved and nothing more is told here.
  if (!ui::may_run(sales::kPointOfSaleOption)) return out;
  (void)prepare_ticket_save();
  const int buffer_area = W().find_alias("BUFFER");
  if (!buffer_area) {
    tell_not_saved("No está abierta el área de trabajo del tiquete.");
    return out;
  }
  // A ticket worth 0 (goods given away) is stored whole; one without
  // lines is not stored.
  if (sales::count_work_lines() == 0) {
    kit::msg_alert("El tiquete no tiene líneas: no se registra.", kTitle);
    return out;
  }
  dbf::WorkArea& buffer = *W().area(buffer_area);
  const int previous = W().selected();
  const bool changing = xb::var_flag("MODIFICA");
  const std::string kind = sales::document_kind();
  // A new ticket has its own kind and an empty old number; a changed one replaces the rows under
  // VTIPO and VNUMERO.
  const std::string old_kind = changing ? xb::var_text("VTIPO") : kind;
  const std::string old_number = changing ? xb::var_text("VNUMERO") : std::string();

  // The tables are held in order (lines, headers, payments) and each failure tells which table
  // could not be held.
  HeldTable lines(pending_lines_path(), bag_path("ZQPDGIX1", "ZQPDGIX1.CDX"));
  if (!lines.ok()) {
    tell_not_saved(lines);
    return out;
  }
  // An interrupted earlier save on the pending lines is settled before this write; a failed settle
  // stops the save, having already been told.
  const sales::DocumentSettleResult before = sales::settle_document_save(pending_lines_path());
  sales::tell_document_settled(before);
  if (before.what == sales::DocumentSettled::Failed) return out;
  HeldTable headers(common::company_table("ZQPDTFAC", "ZQPDTFAC.DBF"), bag_path("ZQPDFAX1", "ZQPDFAX1.CDX"));
  if (!headers.ok()) {
    tell_not_saved(headers);
    return out;
  }
  HeldTable payments(ticket_payments_path(), ticket_payments_bag());
  if (!payments.ok()) {
    tell_not_saved(payments);
    return out;
  }

  // The number, under its counter's lock until the ticket is in.
  const int counter = ticket_counter(series);
  if (counter == 0) {
    tell_not_saved("La serie de tiquetes del terminal no tiene consecutivo.");
    return out;
  }
  // The claim lives on the heap so the write's callback can release it early through reset.
  std::unique_ptr<common::NumberClaim> claim = std::make_unique<common::NumberClaim>(counter, true);
  if (!claim->ok()) {
    W().select(previous);
    tell_not_saved("No se pudo tomar el número del consecutivo.");
    return out;
  }
  // A changed ticket keeps its number and a new one takes the proposed XNUMERO, unless the claim
  // advances the counter, in which case the claimed number wins.
  std::string number = changing ? old_number : xb::var_text("XNUMERO");
  if (claim->advances()) number = claim->number();
  number = xb::padr_text(number, 8);
  // After padding, a blank number still refuses the save.
  if (xb::alltrim_text(number).empty()) {
    W().select(previous);
    tell_not_saved("El tiquete no tiene número.");
    return out;
  }
  // The status text stays shown while the save runs.
  common::StatusText status("Grabando Factura No. " + number);

  DocumentWrite doc;
  doc.name = kind + " " + xb::alltrim_text(number);
  std::vector<uint32_t> recnos;
  TableWrite line_write{&lines.area(), "NUMERO", number, {}, {}, {}, {}};
  try {
    line_write.rows = sales::line_rows(buffer, lines.area(), number, ticket_vat_mode(), recnos);
    // A change replaces the old kind and number's line rows in the same write.
    if (changing) line_write.old = sales::rows_of(lines.area(), "TIPO", old_kind, "NUMERO", old_number);

    Row header = sales::header_row(number, "FVP", false);
    const std::string cash = xb::var_text("LPARMCCCJP");
    // A non-blank cash account in LPARMCCCJP replaces CTA_CXC; a blank one leaves the header row's
    // own value.
    if (!xb::alltrim_text(cash).empty()) sales::set_field(header, "CTA_CXC", Value::str(cash));
    sales::set_field(header, "CLIENTE", Value::str("00000"));
    for (const char* w : {"RETEFAVOR", "RETEIVA", "RETEICA"}) sales::set_field(header, w, money(0));
    // Clearing OBSERV1 drops any restored mark, so ZQENCPOS no longer treats the saved ticket as
    // restored.
    sales::set_field(header, "OBSERV1", Value::str(""));
    sales::set_field(header, "LIMPRE", Value::logical(false));
    TableWrite header_write{&headers.area(), "NUMERO", number, {header}, {}, {}, {}};
    if (changing) header_write.old = sales::rows_of(headers.area(), "TIPO", old_kind, "NUMERO", old_number);

    // The typed payments replace whatever the ticket had recorded, in the
    // same save: a cut leaves wholly the old or wholly the new.
    std::vector<Row> paid = sales::payment_rows(number).value_or(std::vector<Row>{});
    const std::vector<OldRow> recorded =
        changing ? sales::rows_of(payments.area(), "TIPO", old_kind, "NUMERO", old_number) : std::vector<OldRow>{};
    doc.tables.push_back(std::move(line_write));
    doc.tables.push_back(std::move(header_write));
    // The payments table is written only when there are rows to add or old rows to take out.
    if (!paid.empty() || !recorded.empty())
      doc.tables.push_back({&payments.area(), "NUMERO", number, paid, recorded, {}, {}});
  } catch (const std::exception& e) {
    W().select(previous);
    tell_not_saved(e.what());
    return out;
  }
  // The counter's move goes into the same write as the rows, so number and ticket land together.
  if (claim->advances()) doc.counters.push_back({counter, claim->counter(), claim->next()});
  // NUMPTO.MEM is updated only for new tickets.
  if (!changing) {
    doc.memory_file = ticket_memory_file();
    doc.memory_number = number;
  }
  sales::close_payment_scratch();

  // The first callback advances the claimed counter and the second releases its lock, at the
  // points the write chooses.
  const sales::DocumentWriteEnd end = sales::write_or_settle_document(
      pending_lines_path(), doc, [&] { claim->advance(); }, [&] { claim.reset(); });
  // A write that failed but was still carried through counts as saved and is only reported.
  if (end.write_failed && end.saved)
    common::report_failure(kRoutine, "Falló una escritura al grabar el tiquete:\n" + end.failure +
                                         "\nEl tiquete se terminó de grabar.");
  else if (!end.saved)
    tell_not_saved(end.failure);
  // Resetting is harmless when the callback has already released the claim.
  claim.reset();
  W().select(previous);
  if (!end.saved) return out;
  common::assign_or_publish("XNUMERO", Value::str(number));
  if (!changing) common::assign_or_publish("VNUMERO", Value::str(number));
  // The scratch payments are discarded only after a save, so a failed one keeps them for another
  // try.
  sales::discard_payment_scratch();
  out.saved = true;
  out.number = number;
  return out;
}

void abandon_ticket() {
  // Delivery notes taken into the ticket are free again.
  sales::release_delivery_takes();
  sales::discard_payment_scratch();
}

}  // namespace pos
