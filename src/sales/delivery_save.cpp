/*
 * Stores the delivery note typed in the dialog as one all-or-nothing document write. It checks the
 * right, the work table and the lines, then takes locks in a fixed order. The order is: the
 * pending lines, a settle of any save left unfinished, the headers, the order table when
 * LISTA_PEDIDO names orders, and the number counter. It builds the line, header and order writes
 * from BUFFER and the memory variables. These go to write_or_settle_document together with the
 * counter advance and the memory-file number. For a changed note, VTIPO and VNUMERO select the old
 * rows the write replaces. Every return after the counter claim is attempted restores the work
 * area selected at the start.
 */
#include "sales/delivery_save.h"

#include <cmath>
#include <memory>

#include "accounting/journal_line.h"
#include "common/company_table.h"
#include "common/container_members.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/keyed_store.h"
#include "sales/delivery_tables.h"
#include "sales/document_rights.h"
#include "sales/document_rows.h"
#include "sales/document_write.h"
#include "sales/line_totals.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kRoutine = "ZQTPRALB";
// The delivery-note counter, the same number the picker proposes from.
constexpr int kDeliveryCounter = 5;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string table_path(const char* var, const char* file) { return common::company_table(var, file); }
// A blank or unset catalogue variable falls back to G_CAMINO plus the file name.
std::string bag_path(const char* var, const char* file) {
  const std::string named = xb::alltrim_text(xb::var_text(var));
  return named.empty() ? xb::var_text("G_CAMINO") + file : named;
}
std::string pending_lines_path() { return table_path("ZQPDTGIN", "ZQPDTGIN.DBF"); }

// The annulled state is the "Anulada" static; a non-logical value counts as not annulled.
bool annulled() {
  const Value v = runner::ESTATICA("Anulada");
  return v.is_logical() && v.l();
}

// A non-string value becomes an empty string, so a text field of the header is never nil.
Value text_of(std::initializer_list<const char*> names) {
  const Value v = first_variable(names);
  return Value::str(v.is_str() ? v.s() : std::string());
}
// A non-date value becomes the empty date 0.
Value date_of(std::initializer_list<const char*> names) {
  const Value v = first_variable(names);
  return v.is_date() ? v : Value::date(0);
}

// The reason, when given, goes on a second line under the fixed "nothing was written" text.
void tell_not_saved(const std::string& why) {
  common::report_failure(kRoutine, "La Remisión no se registró; nada se grabó." + (why.empty() ? "" : "\n" + why));
}
// A table the save must hold and could not: held by another terminal, a
// plain message.
void tell_not_saved(const HeldTable& t) { tell_not_held(t, kRoutine, "La Remisión no se registró; nada se grabó."); }

// The customer library's own last word on the lines, which it reads from
// the work table with the note's kind and number on them.
void customer_routine(dbf::WorkArea& buffer, const std::string& number) {
  // Runs only for the special customer library, and only when its zqTprFIR1 function is
  // registered.
  if (!common::special_customer_is("BELUMAR.DLL") || !xb::function_exists("zqTprFIR1")) return;
  {
    dbf::AreaSelect here(W(), buffer.number());
    const int tipo = buffer.field_index("TIPO"), numero = buffer.field_index("NUMERO");
    // Stamps the note's kind and number on every live line, because the routine reads them from
    // the work table. Deleted lines are skipped.
    for (buffer.go_top(); !buffer.eof(); buffer.skip(1)) {
      if (buffer.deleted()) continue;
      buffer.put(tipo, Value::str(document_kind()));
      buffer.put(numero, Value::str(number));
    }
    // Committed before the call, so the routine reads the stamped values.
    buffer.commit();
  }
  // The routine runs with BUFFER selected, as the work area it works on.
  dbf::AreaSelect here(W(), buffer.number());
  xb::call_function("zqTprFIR1", {});
}

}  // namespace

// Gives 0 when BUFFER is not open. Otherwise it walks every live line from the top.
double delivery_note_total() {
  dbf::WorkArea* b = W().area_with_alias("BUFFER");
  if (!b) return 0;
  dbf::AreaSelect here(W(), b->number());
  const uint32_t was = b->recno();
  const int amount = b->field_index("PRECI_TOT");
  long long cents = 0;
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted()) cents += std::llround(common::field_value(*b, amount).n() * 100);
  // The record pointer is put back only when it stood on a real record. An end-of-file position is
  // left at the end of the walk.
  if (was >= 1 && was <= b->record_count()) b->go_to(was);
  return static_cast<double>(cents) / 100;
}

Row delivery_header_row(const std::string& number, bool is_annulled) {
  // A non-numeric withholding is stored as 0, with width 18 and 2 decimals.
  const Value withholding = first_variable({"XRETEFAVOR"});
  // Each X variable is tried before its M counterpart, except the observations, where MOBSERVAC
  // comes first. FACTURA starts blank.
  return {
      {"CLIENTE", text_of({"XPROV_CLI", "MPROV_CLI"})},
      {"TIPO", Value::str(document_kind())},
      {"NUMERO", Value::str(number)},
      {"MOD_PRECIO", text_of({"XMOD_PRECIO", "MMOD_PRECIO"})},
      {"EMISION", date_of({"XEMISION", "MEMISION"})},
      {"ALBPER", Value::str(accounting::current_period())},
      {"FACTURA", Value::str("")},
      {"CTA_VENTA", text_of({"XCTA_VENTA", "MCTA_VENTA"})},
      {"DP_VENTA", text_of({"XDP_VENTA", "MDP_VENTA"})},
      {"CTA_CXC", text_of({"XCTA_CXC", "MCTA_CXC"})},
      {"PAGO", text_of({"XPAGO", "MPAGO"})},
      {"ORDEN_PROD", text_of({"XORDEN_PROD", "MORDEN_PROD"})},
      {"VENCE", date_of({"XVENCE", "MVENCE"})},
      {"RETEFAVOR", Value::num(withholding.is_num() ? withholding.n() : 0, 18, 2)},
      {"BODEGA", text_of({"XBODEGA", "MBODEGA"})},
      {"ANUL", Value::logical(is_annulled)},
      {"OBSERV1", text_of({"MOBSERVAC", "XOBSERV1"})},
  };
}

bool save_delivery_note() {
  // The option's right is checked before anything is opened or locked.
  if (!ui::may_run(kDeliveryOption)) return false;
  const bool is_annulled = annulled();
  // find_alias gives 0 when BUFFER is not open.
  const int buffer_area = W().find_alias("BUFFER");
  if (!buffer_area) {
    tell_not_saved("No está abierta el área de trabajo de la Remisión.");
    return false;
  }
  // A note of samples (worth 0) is a delivery all the same: it is stored
  // whole, with its number. One without lines, or worth less than nothing,
  // is not.
  if (count_work_lines() == 0) {
    kit::msg_alert("La Remisión no tiene líneas: no se registra.", kTitle);
    return false;
  }
  // An annulled note may total below zero. Only a live note is refused for it.
  if (delivery_note_total() < 0 && !is_annulled) {
    kit::msg_alert("El total de la Remisión es negativo: no se registra.\nRevise sus líneas.", kTitle);
    return false;
  }
  dbf::WorkArea& buffer = *W().area(buffer_area);
  const int previous = W().selected();
  // For a new note, the old kind is the current kind and the old number is empty. Neither is used,
  // since the old rows are read only when changing.
  const bool changing = xb::var_flag("MODIFICA");
  const std::string old_kind = changing ? xb::var_text("VTIPO") : document_kind();
  const std::string old_number = changing ? xb::var_text("VNUMERO") : std::string();

  // The pending lines' lock first: saves of every terminal queue on it, and
  // a save another one left cut short is settled before this one.
  HeldTable lines(pending_lines_path(), bag_path("ZQPDGIX1", "ZQPDGIX1.CDX"));
  // Nothing is locked yet beyond this table, so giving up here writes nothing.
  if (!lines.ok()) {
    tell_not_saved(lines);
    return false;
  }
  // Runs under the lines' lock, so no other terminal's save can start between the settle and this
  // save.
  const DocumentSettleResult before = settle_document_save(pending_lines_path());
  tell_document_settled(before);
  // Only a failed settle stops the save. The other outcomes are told and the save goes on.
  if (before.what == DocumentSettled::Failed) return false;
  // The headers are locked only after the settle, keeping the same order for every terminal.
  HeldTable headers(delivery_headers_path(), delivery_headers_bag());
  if (!headers.ok()) {
    tell_not_saved(headers);
    return false;
  }
  std::unique_ptr<HeldTable> orders;
  // The order table is locked only when LISTA_PEDIDO names orders, and it is opened without a bag.
  if (!xb::alltrim_text(xb::var_text("LISTA_PEDIDO")).empty()) {
    orders = std::make_unique<HeldTable>(table_path("ZQTRAPED", "ZQTRAPED.DBF"), std::string());
    if (!orders->ok()) {
      tell_not_saved(*orders);
      return false;
    }
  }

  // The number, under the counter's lock until the note is in; a changed
  // note keeps its own.
  auto claim = std::make_unique<common::NumberClaim>(kDeliveryCounter);
  if (!claim->ok()) {
    W().select(previous);
    tell_not_saved("No se pudo tomar el número del consecutivo de Remisiones.");
    return false;
  }
  // A claim that does not advance keeps the dialog's XNUMERO, which is how a changed note keeps
  // its number. Either way the number is padded to 8, so "12" becomes "12" followed by six spaces.
  std::string number = claim->advances() ? claim->number() : xb::var_text("XNUMERO");
  number = xb::padr_text(number, 8);
  if (xb::alltrim_text(number).empty()) {
    W().select(previous);
    tell_not_saved("La Remisión no tiene número.");
    return false;
  }
  // The status text shows for as long as this object lives, which is the rest of the save.
  common::StatusText status("Grabando Remisión No. " + number);

  DocumentWrite doc;
  doc.name = "Remisión " + xb::alltrim_text(number);
  std::vector<uint32_t> recnos;
  try {
    // The customer routine runs inside the try, so its exceptions cancel the save like those of
    // the row builders.
    customer_routine(buffer, number);
    TableWrite line_write{&lines.area(), "NUMERO", number, {}, {}, {}, {}};
    // line_rows fills recnos alongside the rows; order_links reads both to tie rows to orders.
    line_write.rows = line_rows(buffer, lines.area(), number, '1', recnos);
    // A changed note's old lines are found by its old kind and number, so a renumbered or
    // re-kinded note still replaces them.
    if (changing) line_write.old = rows_of(lines.area(), "TIPO", old_kind, "NUMERO", old_number);
    TableWrite header_write{&headers.area(), "NUMERO", number, {delivery_header_row(number, is_annulled)}, {}, {}, {}};
    if (changing) header_write.old = rows_of(headers.area(), "TIPO", old_kind, "NUMERO", old_number);
    if (orders) {
      TableWrite t{&orders->area(), "NUMERO", number, {}, {}, {}, {}};
      OrderSupply supply;
      // When the order lines cannot be supplied, the refusal is shown and nothing is written.
      if (!order_links(orders->area(), line_write.rows, recnos, supply)) {
        // Another terminal took what was open meanwhile: nothing is written.
        W().select(previous);
        kit::msg_stop(supply.refusal, kTitle);
        return false;
      }
      t.adds = std::move(supply.adds);
      doc.tables.push_back(std::move(t));
    }
    // Both inserts go to the front, so the final order is lines, headers, orders: the same order
    // the locks were taken in.
    doc.tables.insert(doc.tables.begin(), std::move(header_write));
    doc.tables.insert(doc.tables.begin(), std::move(line_write));
  } catch (const std::exception& e) {
    W().select(previous);
    tell_not_saved(e.what());
    return false;
  }
  // The counter write joins the document only when the claim advances.
  if (claim->advances()) doc.counters.push_back({kDeliveryCounter, claim->counter(), claim->next()});
  // Only a new note's number goes to the number memory file.
  if (!changing) {
    doc.memory_file = xb::var_text("XFNUMALB");
    doc.memory_number = number;
  }

  // The two callbacks advance the claimed counter and release the claim. write_or_settle_document
  // decides when each is called.
  const DocumentWriteEnd end = write_or_settle_document(
      pending_lines_path(), doc, [&] { if (claim->advances()) claim->advance(); }, [&] { claim.reset(); });
  // A failed write after which the save was still finished is told as a stored note. A save not
  // finished is told as nothing written.
  if (end.write_failed && end.saved)
    common::report_failure(kRoutine, "Falló una escritura al grabar la Remisión:\n" + end.failure +
                                         "\nLa Remisión se terminó de grabar.");
  else if (!end.saved)
    tell_not_saved(end.failure);
  // Releases the claim on every path. It has no effect if the callback already did so.
  claim.reset();
  W().select(previous);
  if (!end.saved) return false;
  // XNUMERO takes the padded number. VNUMERO takes it only for a new note, since a changed note's
  // VNUMERO already names it.
  common::assign_or_publish("XNUMERO", Value::str(number));
  if (!changing) common::assign_or_publish("VNUMERO", Value::str(number));
  return true;
}

}  // namespace sales
