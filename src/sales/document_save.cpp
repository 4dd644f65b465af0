/*
 * Saves or abandons a sales document, quotation or order. save_sales_document checks the user's
 * right, the BUFFER area, the line count and the instalment series before anything else. It then
 * holds its tables in a fixed order: pending lines (settling any cut-short save), headers, and,
 * when needed, orders, payments, receipts and conversions. Next it claims counter numbers, which
 * stay held in `claims`, and gathers every row from document_rows into one DocumentWrite.
 * write_or_settle_document receives it with two callbacks, one advancing the claims and one
 * releasing them. After a save the variables get the number taken; abandon_sales_document clears
 * the payment scratch, series and down payment.
 */
#include "sales/document_save.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "accounting/cents.h"
#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/keyed_store.h"
#include "sales/delivery_take.h"
#include "sales/document_rights.h"
#include "sales/document_rows.h"
#include "sales/document_totals.h"
#include "sales/document_write.h"
#include "sales/instalments.h"
#include "sales/line_totals.h"
#include "sales/payment_form.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kRoutine = "ZQTPRFAC";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string kind() { return document_kind(); }
bool is_order() { return xb::var_flag("PEDIDO"); }
bool is_quotation() { return xb::var_flag("COTIZ"); }

std::string table_path(const char* var, const char* file) { return common::company_table(var, file); }
// A blank variable means the file name joined as it is to G_CAMINO.
std::string bag_path(const char* var, const char* file) {
  const std::string named = xb::alltrim_text(xb::var_text(var));
  return named.empty() ? xb::var_text("G_CAMINO") + file : named;
}

std::string pending_lines_path() { return table_path("ZQPDTGIN", "ZQPDTGIN.DBF"); }

std::string text_of(dbf::WorkArea& a, const char* field) { return common::field_value(a, field).s(); }

// With an empty `why`, only the fixed sentence is reported.
void tell_not_saved(const std::string& why) {
  common::report_failure(kRoutine, "El documento no se registró; nada se grabó." + (why.empty() ? "" : "\n" + why));
}
// A table the save must hold and could not: held by another terminal, a
// plain message.
void tell_not_saved(const HeldTable& t) { tell_not_held(t, kRoutine, "El documento no se registró; nada se grabó."); }

}  // namespace

// Returns the counter slot to claim, or 0 for no counter. Returns take none and keep the typed
// number. Orders, and kinds not all upper-case (e.g. "Fv"), use 3, or 4 for quotations. Otherwise
// series 0 or 1 uses slot 1, and series 2 uses 23.
int document_counter(const std::string& k, bool order, bool quotation, int series) {
  if (is_return_kind(k)) return 0;
  const std::string upper = xb::upper_text(xb::alltrim_text(k));
  if (order || (!k.empty() && k != upper)) return quotation ? 4 : 3;
  return series <= 1 ? 1 : 21 + series;
}


std::string instalment_series_misfit() {
  // Returns an empty text, meaning nothing to object to, unless both LVTAPLAZOS and LHAYSERIE are
  // set and a non-empty series exists.
  if (!xb::var_flag("LVTAPLAZOS") || !xb::var_flag("LHAYSERIE")) return {};
  const Series series = current_series();
  if (series.empty()) return {};
  // A variable that cannot be read as cents counts as 0.
  auto cents_of = [](const char* var) { return accounting::to_cents(xb::get_var(var)).value_or(0); };
  // Example: total 1,000,000.00 with no retentions and a 200,000.00 down payment leaves 800,000.00
  // (80,000,000 cents) financed. That figure is compared with the series' capital.
  const Cents financed = cents_of("XTOTAL_FAC") - cents_of("XRETEFAVOR") - cents_of("XRETIVA") -
                         cents_of("XRETICA") - cents_of("NCUOTAINIC");
  if (capitals_match(series, financed)) return {};
  auto shown = [](Cents c) {
    return xb::alltrim_text(
        xb::call_function("TRANSFORM", {Value::num(static_cast<double>(c) / 100, 18, 2), Value::str("99,999,999,999.99")})
            .s());
  };
  return "La serie de cuotas financia " + shown(sum_capital(series)) + ", pero el documento deja " + shown(financed) +
         " por financiar: su total cambió después de generar la serie.\n"
         "Desmarque y marque de nuevo \"Venta a plazos\" para generar la serie otra vez.";
}

bool save_sales_document() {
  if (!may_write_sales_document()) return false;
  // find_alias gives 0 when BUFFER is not open.
  const int buffer_area = W().find_alias("BUFFER");
  if (!buffer_area) {
    tell_not_saved("No está abierta el área de trabajo del documento.");
    return false;
  }
  if (count_work_lines() == 0) {
    kit::msg_alert("El documento no tiene líneas: no se registra.", kTitle);
    return false;
  }
  // The receivable the series replaces is what the document finances.
  if (const std::string misfit = instalment_series_misfit(); !misfit.empty()) {
    kit::msg_stop(misfit, kTitle);
    return false;
  }
  dbf::WorkArea& buffer = *W().area(buffer_area);
  const int previous = W().selected();
  const bool changing = xb::var_flag("MODIFICA");
  // A changed document finds its stored rows under VTIPO and VNUMERO. A new one has no old number,
  // so no old rows are looked up for it.
  const std::string old_kind = changing ? xb::var_text("VTIPO") : kind();
  const std::string old_number = changing ? xb::var_text("VNUMERO") : std::string();
  const bool instalments = xb::var_flag("LVTAPLAZOS");
  // A down payment counts only for an instalment sale.
  const double down = instalments ? xb::var_number("NCUOTAINIC") : 0;

  // The pending lines' lock first: saves of every terminal queue on it, and
  // a save another one left cut short is settled before this one.
  HeldTable lines(pending_lines_path(), bag_path("ZQPDGIX1", "ZQPDGIX1.CDX"));
  if (!lines.ok()) {
    tell_not_saved(lines);
    return false;
  }
  const DocumentSettleResult before = settle_document_save(pending_lines_path());
  tell_document_settled(before);
  // Only a failed settlement stops the save; any other result has already been told and the save
  // goes on.
  if (before.what == DocumentSettled::Failed) return false;
  HeldTable headers(table_path("ZQPDTFAC", "ZQPDTFAC.DBF"), bag_path("ZQPDFAX1", "ZQPDFAX1.CDX"));
  if (!headers.ok()) {
    tell_not_saved(headers);
    return false;
  }
  const Series series = instalments && xb::var_flag("LHAYSERIE") ? current_series() : Series{};
  std::unique_ptr<HeldTable> orders, payments, receipts, conversions;
  if (!xb::alltrim_text(xb::var_text("LISTA_PEDIDO")).empty()) {
    // The orders table is held only when LISTA_PEDIDO names order lines, and it is opened with no
    // index bag.
    orders = std::make_unique<HeldTable>(table_path("ZQTRAPED", "ZQTRAPED.DBF"), std::string());
    if (!orders->ok()) {
      tell_not_saved(*orders);
      return false;
    }
  }
  // The payment form's rows, when it ran for this down payment: they
  // replace whatever the document had recorded.
  std::optional<std::vector<Row>> form;
  try {
    // A form that did not run gives nullopt and keeps the recorded payments. A read failure stops
    // the save before any number is claimed.
    if (down > 0) form = payment_rows(xb::padr_text(xb::var_text("XNUMERO"), 8));
  } catch (const std::exception& e) {
    tell_not_saved(e.what());
    return false;
  }
  const std::string payments_path = table_path("ZQPDTABF", "ZQPDTABF.DBF");
  // The payments table is held when the form has rows to write, or when a changed document may
  // have recorded payments to move or replace.
  if ((form && !form->empty()) || (changing && xb::is_file(xb::resolve_path(payments_path))))
    payments = std::make_unique<HeldTable>(payments_path, std::string());
  if (down > 0) receipts = std::make_unique<HeldTable>(table_path("ZQPDTCRC", "ZQPDTCRC.DBF"), std::string());
  for (HeldTable* t : {payments.get(), receipts.get()})
    if (t && !t->ok()) {
      tell_not_saved(*t);
      return false;
    }

  if (!series.empty()) {
    conversions = std::make_unique<HeldTable>(table_path("ZQPDTFIN", "ZQPDTFIN.DBF"), bag_path("ZQPDTFIX", "ZQPDTFIX.CDX"));
    if (!conversions->ok()) {
      tell_not_saved(*conversions);
      return false;
    }
  }

  // The numbers, under their counters' locks until the document is in.
  const int slot = document_counter(kind(), is_order(), is_quotation(), static_cast<int>(xb::var_number("NLAFAC")));
  std::vector<std::unique_ptr<common::NumberClaim>> claims;
  std::vector<CounterMove> moves;
  // Every claim is kept in `claims` until after the write, including one that failed, so that its
  // counter stays held. Only claims that advance are recorded in `moves`.
  auto claim = [&](int counter) -> const common::NumberClaim* {
    claims.push_back(std::make_unique<common::NumberClaim>(counter));
    const common::NumberClaim& c = *claims.back();
    if (!c.ok()) return nullptr;
    if (c.advances()) moves.push_back({counter, c.counter(), c.next()});
    return &c;
  };
  std::string number = xb::var_text("XNUMERO");
  if (slot) {
    const common::NumberClaim* c = claim(slot);
    if (!c) {
      W().select(previous);
      tell_not_saved("No se pudo tomar el número del consecutivo.");
      return false;
    }
    // With slot 0, or a claim that does not advance, the typed XNUMERO stays.
    if (c->advances()) number = c->number();
  }
  // Padded to 8 before the blank check, so a number of only spaces is refused.
  number = xb::padr_text(number, 8);
  if (xb::alltrim_text(number).empty()) {
    W().select(previous);
    tell_not_saved("El documento no tiene número.");
    return false;
  }
  common::StatusText status("Grabando Factura No. " + number);

  const std::string ges = is_order() ? (is_quotation() ? "COT" : "PED") : "FVT";
  DocumentWrite doc;
  doc.name = kind() + " " + xb::alltrim_text(number);
  std::vector<uint32_t> recnos;
  TableWrite line_write{&lines.area(), "NUMERO", number, {}, {}, {}, {}};
  line_write.rows = line_rows(buffer, lines.area(), number, vat_mode_from_memvars(), recnos);
  // The lines stored under the old kind and number are listed as old rows of the same write.
  if (changing) line_write.old = rows_of(lines.area(), "TIPO", old_kind, "NUMERO", old_number);
  // The payments the document keeps: the form's rows in place of the
  // recorded ones, else the recorded ones (moved when the document's kind
  // or number changed). Deleting the old and appending the new belong to
  // the same save record, so a cut leaves wholly the one or the other.
  std::vector<Row> paid;
  std::vector<OldRow> replaced;
  const std::vector<OldRow> recorded = changing && payments
                                           ? rows_of(payments->area(), "TIPO", old_kind, "NUMERO", old_number)
                                           : std::vector<OldRow>{};
  if (form) {
    paid = std::move(*form);
    // The form's rows replace every recorded payment, even when the form left none.
    replaced = recorded;
  } else if (!recorded.empty() && (xb::alltrim_text(old_kind) != xb::alltrim_text(kind()) ||
                                   xb::alltrim_text(old_number) != xb::alltrim_text(number))) {
    dbf::AreaSelect here(W(), payments->area().number());
    for (const OldRow& r : recorded) {
      payments->area().go_to(r.recno);
      paid.push_back(row_at(payments->area()));
    }
    replaced = recorded;
  }
  // F_PAGO "R" is written when there is a down payment or the document keeps payments.
  const bool keeps_payments = form ? !paid.empty() : !recorded.empty();
  TableWrite header_write{
      &headers.area(), "NUMERO", number, {header_row(number, ges, down > 0 || keeps_payments)}, {}, {}, {}};
  std::string old_customer;
  if (changing) {
    header_write.old = rows_of(headers.area(), "TIPO", old_kind, "NUMERO", old_number);
    if (!header_write.old.empty()) {
      dbf::AreaSelect here(W(), headers.area().number());
      headers.area().go_to(header_write.old.front().recno);
      // The stored header's customer goes to invoice_on_taken_notes below.
      old_customer = text_of(headers.area(), "CLIENTE");
    }
  }
  if (orders) {
    TableWrite t{&orders->area(), "NUMERO", number, {}, {}, {}, {}};
    OrderSupply supply;
    if (!order_links(orders->area(), line_write.rows, recnos, supply)) {
      // Another terminal took what was open meanwhile: nothing is written.
      W().select(previous);
      kit::msg_stop(supply.refusal, kTitle);
      return false;
    }
    t.adds = std::move(supply.adds);
    doc.tables.push_back(std::move(t));
  }
  // After the two inserts the write lists lines first, then the header, then the orders and the
  // rest.
  doc.tables.insert(doc.tables.begin(), std::move(header_write));
  doc.tables.insert(doc.tables.begin(), std::move(line_write));
  // Moved rows still carry the old kind and number until this loop.
  for (Row& r : paid) {
    set_field(r, "TIPO", Value::str(kind()));
    set_field(r, "NUMERO", Value::str(number));
  }
  if (!paid.empty() || !replaced.empty())
    doc.tables.push_back({&payments->area(), "NUMERO", number, paid, replaced, {}, {}});
  try {
    if (down > 0) {
      // The receipt a changed document already has keeps its number.
      std::string receipt;
      // The first EC receipt row found under the old number, or the new one for a new document,
      // gives the voucher.
      for (const OldRow& r : rows_of(receipts->area(), "TIPO", "EC", "NUMERO", old_number.empty() ? number : old_number)) {
        receipts->area().go_to(r.recno);
        receipt = text_of(receipts->area(), "COMPROBA");
        break;
      }
      // A new document always claims counter 15. So does a changed document that had no receipt.
      if (receipt.empty() || !changing) {
        const common::NumberClaim* c = claim(15);
        if (!c) {
          W().select(previous);
          tell_not_saved("No se pudo tomar el número del recibo de caja.");
          return false;
        }
        receipt = c->number();
      }
      TableWrite rec{&receipts->area(), "NUMERO", number, receipt_rows(receipt, number, down), {}, {}, {}};
      // Every IN row of that voucher is replaced by the two new rows, each keyed by its own
      // NUMERO.
      for (const OldRow& r : rows_of(receipts->area(), "TIPO_COMP", "IN", "COMPROBA", receipt)) {
        receipts->area().go_to(r.recno);
        rec.old.push_back({r.recno, xb::alltrim_text(text_of(receipts->area(), "NUMERO"))});
      }
      doc.tables.push_back(std::move(rec));
    }
    if (conversions) {
      // A changed document's conversion keeps its voucher number.
      dbf::WorkArea& fin = conversions->area();
      const std::vector<OldRow> old =
          changing ? rows_of(fin, "TPF", old_kind, "NUMFAC", old_number) : std::vector<OldRow>{};
      std::string voucher;
      // Without an earlier conversion, counter 17 gives the voucher.
      if (!old.empty()) {
        dbf::AreaSelect here(W(), fin.number());
        fin.go_to(old.front().recno);
        voucher = text_of(fin, "COMPROBA");
      } else {
        const common::NumberClaim* c = claim(17);
        if (!c) {
          W().select(previous);
          tell_not_saved("No se pudo tomar el número de la conversión de documentos.");
          return false;
        }
        voucher = c->number();
      }
      doc.tables.push_back({&fin, "NUMFAC", number, series_rows(series, number, voucher), old, {}, {}});
    }
  } catch (const std::exception& e) {
    W().select(previous);
    tell_not_saved(e.what());
    return false;
  }
  // The delivery notes F8 took get the invoice's number with the rest, or
  // not at all; a changed invoice's notes follow it (moved or freed).
  if (const NotesWrite notes = invoice_on_taken_notes(number, changing && !is_order() ? old_number : std::string(), old_customer);
      !notes.why.empty()) {
    W().select(previous);
    tell_not_saved(notes.why);
    return false;
  } else if (notes.write) {
    doc.tables.push_back(*notes.write);
  }
  doc.counters = moves;
  // Only a new document's number is given to the number memory file XFNUMFAC.
  if (!changing) {
    doc.memory_file = xb::var_text("XFNUMFAC");
    doc.memory_number = number;
  }

  const DocumentWriteEnd end = write_or_settle_document(
      pending_lines_path(), doc,
      [&] {
        for (auto& c : claims)
          if (c->advances()) c->advance();
      },
      [&] { claims.clear(); });
  // A write that failed while the document was still saved is reported, but the save counts as
  // done.
  if (end.write_failed && end.saved)
    common::report_failure(kRoutine, "Falló una escritura al grabar el documento:\n" + end.failure +
                                         "\nEl documento se terminó de grabar.");
  else if (!end.saved)
    tell_not_saved(end.failure);
  // Releases every claim on every path that reaches here, whether or not the save succeeded.
  claims.clear();
  W().select(previous);
  if (!end.saved) return false;
  // The loop's XNUMERO takes the number the save used; a new document also gets it as VNUMERO.
  common::assign_or_publish("XNUMERO", Value::str(number));
  if (!changing) common::assign_or_publish("VNUMERO", Value::str(number));
  // The payment scratch is dropped only after a successful save.
  discard_payment_scratch();
  return true;
}

void abandon_sales_document() {
  // The payments and series of the document go with it: left, a new
  // document's would join whichever one takes that number next. A changed
  // document's recorded payments were never touched before the save.
  discard_payment_scratch();
  // An empty series is published only when instalments or a series were in use.
  if (xb::var_flag("LVTAPLAZOS") || xb::var_flag("LHAYSERIE")) publish_series({});
  common::assign_or_publish("NCUOTAINIC", Value::num(0));
}

}  // namespace sales
