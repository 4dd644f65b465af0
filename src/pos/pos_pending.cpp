/*
 * Starts each point-of-sale ticket. terminal_ticket_counter picks the counter: 2 with a single
 * series, or the terminal's series counter from TermlPOS when LPARMMLFAP allows several, opening
 * the series dialog when that table has just been created. propose_ticket_number writes MNUMERO
 * and XNUMERO. ZQENCPOS then reopens the pending tables and settles any interrupted delete through
 * ticket_delete_scope. It shows the picker and acts on RESPU: 1 changes the chosen ticket after
 * approval "07", 2 deletes it after approval "08". Both approvals run with XTIPO and XNUMERO set
 * to the chosen ticket for the moment of the check.
 */
#include "pos/pos_pending.h"

#include "accounting/voucher_menus.h"
#include "common/container_members.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "pos/pos_approvals.h"
#include "pos/pos_series.h"
#include "sales/document_rights.h"
#include "sales/pending_delete.h"
#include "sales/pending_picker.h"
#include "sales/picker_routine.h"
#include "sales/picker_steps.h"
#include "sales/work_files.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

}  // namespace

// Header kind 'F' and family "FVP" tell the shared pending routines which saved headers are
// tickets.
sales::PendingFamily ticket_family(int counter) { return {counter, kPendingTitle, 'F', "FVP"}; }

const sales::DeleteScope& ticket_delete_scope() {
  // Built once on first use; every call returns the same scope.
  static const sales::DeleteScope scope = [] {
    sales::DeleteScope s;
    s.record_file = "ZQBORPOS.INT";
    s.routine = "ZQENCPOS";
    // The payments in ZQPDTPTV, matched on TIPO and NUMERO, are deleted with the ticket under the
    // intent record ZQBORPOS.INT.
    s.own_rows = {{"ZQPDTPTV", "ZQPDTPTV.DBF", "TIPO", "NUMERO"}};
    s.owner = [] { return sales::kPointOfSaleOption; };
    return s;
  }();
  return scope;
}

int terminal_ticket_counter() {
  // With a single series the counter is 2 and NLAFACP is left as it is.
  if (!xb::var_flag("LPARMMLFAP")) return 2;
  // create_series_table answers true only when it has just created the table, so the series dialog
  // opens only that first time.
  if (create_series_table()) CREATERMINPOS1();
  const int series = SELECTERMINPOS();
  // 0 means the terminal has no series, or its series is no longer in the list.
  if (series == 0) {
    kit::msg_stop(kNoSeries, "Atención.....");
    return 0;
  }
  const int counter = series_counter(series);
  if (counter == 0) {
    kit::msg_stop("El Origen de Facturas POS de esta terminal no tiene consecutivo.\n"
                  "Revise los Consecutivos de Documentos.",
                  "Atención.....");
    return 0;
  }
  // NLAFACP keeps the series number, not the counter.
  set_var("NLAFACP", Value::integer(series));
  return counter;
}

void propose_ticket_number(int counter) {
  std::string number = common::INICIDOC(counter, true);
  // A blank number, or a bare "P", becomes "P0000001".
  if (xb::alltrim_text(number).empty() || xb::alltrim_text(number) == "P") number = "P0000001";
  set_var("MNUMERO", Value::str(xb::padr_text(number, 8)));
  set_var("XNUMERO", Value::str(xb::padr_text(number, 8)));
}

namespace {

// The supervisor's approval of `code` on the chosen ticket: the approval
// log names the sale it approves through XTIPO and XNUMERO, which hold the
// next ticket's proposal while the picker is open; they hold it again
// after.
bool approves_on_ticket(const char* code, const std::string& kind, const std::string& number) {
  // The proposal is saved here and put back after the check, whether or not approval was given.
  const Value proposed_kind = xb::get_var("XTIPO"), proposed_number = xb::get_var("XNUMERO");
  set_var("XTIPO", Value::str(kind));
  set_var("XNUMERO", Value::str(number));
  const bool approved = supervisor_approves(code);
  set_var("XTIPO", proposed_kind);
  set_var("XNUMERO", proposed_number);
  return approved;
}

}  // namespace

bool ZQENCPOS(bool& leave) {
  // `leave` is reset on every pass, so only this pass's outcome counts.
  leave = false;
  const int counter = terminal_ticket_counter();
  // A counter of 0 ends the option through sales::leave_picker, which marks `leave`.
  if (counter == 0) return sales::leave_picker(leave);
  propose_ticket_number(counter);
  set_var("MODIFICA", Value::logical(false));
  const sales::PendingFamily family = ticket_family(counter);
  if (!sales::reopen_pending_tables(family)) return sales::leave_picker(leave);
  (void)sales::settle_pending_in(ticket_delete_scope());
  // When the picker itself ends the pass, its answer is returned; otherwise RESPU holds the choice
  // and the headers area stands on the chosen ticket.
  if (const std::optional<bool> end = sales::pick_pending(family.title, leave)) return *end;
  dbf::WorkArea& h = *W().area_with_alias(sales::kPendingHeadersAlias);
  const int respu = static_cast<int>(xb::get_var("RESPU").n());
  // Any answer other than 1 (change) or 2 (delete) shows the list again.
  if (respu != 1 && respu != 2) return true;
  const std::string kind = common::field_text(h, "TIPO"), number = common::field_text(h, "NUMERO");
  if (common::field_flag(h, "LIMPRE")) {
    // The refusal is told differently for a delete (respu 2) and a change.
    sales::refuse_printed(kind, number, respu == 2);
    return true;
  }
  if (respu == 2) {
    if (!approves_on_ticket("08", kind, number)) return sales::leave_picker(leave);
    (void)sales::delete_pending_in(ticket_delete_scope(), kind, number);
    return true;
  }
  // A refused approval leaves the option rather than showing the list again.
  if (!approves_on_ticket("07", kind, number)) return sales::leave_picker(leave);
  sales::load_pending_header();
  // A ticket restored from another terminal keeps its line amounts with VAT.
  const bool restored = common::field_text(h, "OBSERV1").find(kRestoredMark) != std::string::npos;
  (void)common::set_container_member("ORECUP", "lRecup", Value::logical(restored));
  // False: the ticket is decided, and the dialog goes on with the loaded header.
  return false;
}

void register_pending_functions() {
  xb::register_functions({
      {"ZQENCPOS", sales::picker_routine(ZQENCPOS)},
  });
}

}  // namespace pos
