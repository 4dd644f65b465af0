/*
 * Runs the point-of-sale ticket loop on top of sales::run_document_loop. ZQGESFAC1 checks the
 * option's rights, then opens a private frame for the loop's variables and names the display,
 * drawer and printer ports. It then sets up a DocumentLoop whose parts do the work. Its guard
 * checks unposted work and then this terminal's record in zqcnttrm. Its pass start proposes a
 * ticket number and reloads what the terminal used last. Its dialog runs one ticket and counts the
 * passes that stay in NVECESLOOP. open_terminal_record is shared by the guard and by
 * last_used_at_terminal, which closes the CntTrmPV area again after reading it.
 */
#include "pos/pos_loop.h"

#include <string>
#include <utility>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "pos/pos_pending.h"
#include "pos/pos_series.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "sales/document_rights.h"
#include "sales/sales_loop.h"
#include "sales/work_files.h"
#include "terminal/terminal_params.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void put_var(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

// The port variable's number is cast to int before common::PUERTO sees it, so any fraction is
// dropped.
std::string port_of(const char* var) { return common::PUERTO(static_cast<int>(xb::var_number(var))); }

// DLGASTPOS by name. Until the ticket dialog is in the program the option
// still settles the series and the pending tickets, then says it cannot
// take a ticket rather than leaving without a word.
bool run_ticket_dialog() {
  if (xb::function_exists("DLGASTPOS")) {
    // DLGASTPOS gets a logical in args[0] and answers through it; an answer that is not logical
    // counts as staying in the option.
    xb::Args args{Value::logical(false)};
    xb::call_function("DLGASTPOS", args);
    return args[0].is_logical() && args[0].l();
  }
  // ZQENCPOS is repeated while it returns true, and each pass resets `leave` itself, so the loop
  // ends only when a ticket is decided or the option is left.
  for (bool leave = false; ZQENCPOS(leave);) {
  }
  // A cancelled option (LCANCTODO) leaves without the message.
  if (!xb::var_flag("LCANCTODO"))
    kit::msg_stop("La factura de venta POS no está disponible en este programa.", "Atención.....");
  // Answering true leaves the option, so an unavailable dialog does not keep the document loop
  // spinning.
  return true;
}

// The sales account, cashier and warehouse this terminal used last, for
// the ticket's header.
void last_used_at_terminal() {
  const int previous = W().selected();
  // When the record cannot be opened, XCCONT_VND, XCAJRO and XBOD keep their earlier values.
  if (!open_terminal_record()) return;
  dbf::WorkArea& w = *W().area_with_alias(kTerminalRecordAlias);
  put_var("XCCONT_VND", Value::str(common::field_text(w, "CCONT_VND")));
  put_var("XCAJRO", Value::str(common::field_text(w, "CAJRO")));
  put_var("XBOD", Value::str(common::field_text(w, "BOD")));
  W().close(w.number());
  // The earlier area is reselected only if it is still open.
  if (W().area(previous)) W().select(previous);
}

}  // namespace

bool open_terminal_record() {
  const std::string camino = xb::var_text("G_CAMINO");
  sales::CommercialTable t;
  t.templ = "zqcnttrm.org";
  t.path = camino + "zqcnttrm.dbf";
  t.alias = kTerminalRecordAlias;
  t.bags = {{camino + "zqcnttrx.cdx", "TERMINAL"}};
  t.routine = "ZQGESFAC1";
  if (!sales::open_commercial_table(t)) return false;
  dbf::WorkArea& w = *W().area_with_alias(kTerminalRecordAlias);
  // CntTrmPV stays selected while the seek and the append run, so APPENDLOCK acts on it.
  dbf::AreaSelect here(W(), w.number());
  const std::string me = terminal_key();
  // A non-soft seek on the 12-character terminal key; the field check confirms that the exact key
  // was found before the record is used.
  if (w.seek(Value::str(me), false); !w.eof() && common::field_text(w, "TERMINAL") == me) return true;
  // A refused append lock gives false without a record for the terminal.
  if (!runner::APPENDLOCK()) return false;
  (void)common::put_field(w, "TERMINAL", Value::str(me));
  w.commit();
  // The record is committed and its locks released at once, so other terminals can append their
  // own.
  w.unlock_all();
  return true;
}

void run_ticket_loop(std::function<bool()> dialog) {
  // The variables declared here are private to ZQGESFAC1 and go when the frame ends.
  xb::PrivateFrame frame("ZQGESFAC1");
  for (const char* name :
       {"LENCABEZ", "NVECESLOOP", "PTODISP", "XPUERTOCM", "XPUERTOPV", "XCCONT_VND", "XCAJRO", "XBOD"})
    frame.declare(name);
  put_var("LENCABEZ", Value::logical(true));
  // NVECESLOOP starts at 1 and the dialog wrapper adds one for each ticket that does not leave the
  // option.
  put_var("NVECESLOOP", Value::integer(1));
  put_var("PTODISP", Value::str(port_of("P_LISDS")));
  put_var("XPUERTOCM", Value::str(port_of("P_LISCM")));
  put_var("XPUERTOPV", Value::str(port_of("P_LISPV")));

  sales::DocumentLoop loop;
  loop.module = "GES42A";
  loop.kind = "FE";
  loop.first_number = "P0000000";
  loop.lines_shared = true;
  loop.prints = false;
  loop.asks_another = false;
  // The terminal record is opened only after the unposted-work check allows sales.
  loop.guard = [] { return sales::unposted_work_allows_sales(false, false) && open_terminal_record(); };
  loop.pass_start = [] {
    put_var("XTIPO_DOC", Value::str("  "));
    const Value mode = runner::ESTATICA("xRecargoPV");
    // The VAT mode comes from the stored xRecargoPV; when that is missing or empty, mode "1"
    // (prices without VAT) is used.
    put_var("XRECARGO", mode.is_str() && !mode.s().empty() ? mode : Value::str("1"));
    // Counter 2 gives the first proposal; ZQENCPOS proposes again from the terminal's own counter.
    propose_ticket_number(2);
    last_used_at_terminal();
  };
  // The lambda holds either the given dialog or run_ticket_dialog when none was given.
  loop.dialog = [run = dialog ? std::move(dialog) : std::function<bool()>(run_ticket_dialog)] {
    if (run()) return true;
    put_var("NVECESLOOP", Value::integer(static_cast<int64_t>(xb::var_number("NVECESLOOP")) + 1));
    return false;
  };
  sales::run_document_loop(loop);
}

void ZQGESFAC1() {
  if (ui::may_run(sales::kPointOfSaleOption)) run_ticket_loop();
}

void register_loop_functions() {
  xb::register_functions({
      {"ZQGESFAC1",
       [](xb::Args&) {
         ZQGESFAC1();
         return Value();
       }},
  });
}

}  // namespace pos
