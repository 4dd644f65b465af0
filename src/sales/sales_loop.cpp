/*
 * Runs the commercial document loop. run_document_loop first checks the VAT table, the document
 * alert, any left-over posting run and the unposted-work guard. It then repeats one pass per
 * document: each pass clears the dialog's variables, reopens the work, pending-line and header
 * tables, and runs the dialog. After a save, a pass prints the document and asks for another. The
 * loop's variables live in a private frame, and every exit from the pass loop goes through
 * leave_loop. ZQGESFAC picks the module name from its caller and runs the loop with the defaults.
 */
#include "sales/sales_loop.h"

#include <string>
#include <vector>

#include "common/company_table.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/f4_lookup.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "data/read_only_table.h"
#include "dbf/dbf_header.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/timer.h"
#include "reports/viewer/report_windows.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "sales/document_rights.h"
#include "sales/posting_settle.h"
#include "sales/work_files.h"
#include "terminal/terminal_params.h"
#include "ui/alert.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void put_var(std::string_view name, Value v) { common::assign_or_publish(name, std::move(v)); }
void set_output(const char* member, bool on) { common::set_container_member("OAP99", member, Value::logical(on)); }

Value blanks(size_t n) { return Value::str(std::string(n, ' ')); }
// Amounts start as numbers 18 wide with 2 decimals.
Value zero() { return Value::num(0, 18, 2); }

// Uses G_FECHA when it is a date, or converts it when it is non-blank text; otherwise today.
Value working_date() {
  const Value g = xb::get_var("G_FECHA");
  if (g.is_date()) return g;
  if (g.is_str() && !xb::alltrim_text(g.s()).empty()) return Value::date(xb::text_to_day(g.s()));
  return Value::date(xb::today());
}

// The comparison is case-sensitive, so only a lowercase "p" counts.
bool perpetual_company() { return xb::alltrim_text(xb::var_text("G_TIPINV")) == "p"; }

void tell(const char* text) {
  ui::AlertOptions o;
  o.message = text;
  o.title = "Atención.....";
  ui::ALERT(o);
}

// A live inventory movement of an entry kind ("E...") waits in ZQPDTINV.
bool inventory_entries_pending() {
  // The file is read directly rather than through a work area, so this check opens and moves
  // nothing the loop uses.
  const data::ReadOnlyTable t = data::open_read_only(dbf::resolve_file(common::company_table("ZQPDTINV", "ZQPDTINV.DBF"), ".dbf"));
  // A company without the table has no entries waiting.
  if (t.state == data::ReadOnlyTable::State::Missing) return false;
  if (t.state == data::ReadOnlyTable::State::Unreadable) {
    // What cannot be read cannot be cleared: told, and counted as waiting.
    data::tell_if_unreadable(t, "ZQGESFAC");
    return true;
  }
  const int kind = t.table->header().field_index("TIPO");
  if (kind < 0) return false;
  const dbf::FieldDesc& field = t.table->fields()[static_cast<size_t>(kind)];
  std::string image;
  const uint32_t n = t.table->refresh_count();
  for (uint32_t r = 1; r <= n; ++r) {
    // A first byte of '*' is the dBASE deletion flag, so deleted records are skipped, as are
    // unread or empty ones.
    if (!t.table->read_record(r, image) || image.empty() || image[0] == '*') continue;
    const Value v = dbf::decode_field(field, image.data(), nullptr);
    // The first live record whose TIPO starts with an uppercase E ends the scan.
    if (v.is_str() && !v.s().empty() && v.s()[0] == 'E') return true;
  }
  return false;
}

// A purchase line ("C...") among the pending lines, on their TIPO+NUMERO
// order.
bool purchases_pending() {
  const int n = W().find_alias(kPendingLinesAlias);
  // find_alias gives 0 when the pending lines are not open; then nothing counts as waiting.
  if (!n) return false;
  dbf::WorkArea& p = *W().area(n);
  dbf::AreaSelect here(W(), n);
  p.seek(Value::str("C"), true);
  // Only the record the seek lands on is checked. It counts when it is live and its TIPO starts
  // with C.
  const bool found = !p.eof() && !p.deleted() && common::field_value(p, "TIPO").s().rfind('C', 0) == 0;
  // The lines are rewound for whatever reads them next.
  p.go_top();
  return found;
}

// The variables every pass starts from: the dialog, the line routines and
// the save read and set them.
void clear_pass_variables(const std::string& kind) {
  // Sets six commissions of each kind, COMI_0..COMI_5 and COMI_RDES0..COMI_RDES5.
  for (int i = 0; i <= 5; ++i) {
    put_var("COMI_" + std::to_string(i), zero());
    put_var("COMI_RDES" + std::to_string(i), zero());
  }
  put_var("LIN", Value::integer(0));
  put_var("LEN_PEDIDO", Value::integer(0));
  put_var("LISTA_PEDIDO", Value::str(""));
  // The option's kind wins; failing that, PEDIDO chooses the lowercase kind.
  put_var("XTIPO", Value::str(!kind.empty() ? kind : xb::var_flag("PEDIDO") ? "fc" : "FC"));
  put_var("XEMISION", working_date());
  put_var("XFECHA_TRA", working_date());
  put_var("XVENCE", Value::date(0));
  put_var("XPROV_CLI", blanks(5));
  // Text fields start as blanks of their entry width, for example 25 for an address line and 15
  // for a phone or an account.
  for (const char* address : {"XDIREC1", "XDIREC2", "XDIREC3"}) put_var(address, blanks(25));
  for (const char* fifteen : {"XDIREC4", "XTLF1", "XTLF2", "XCTA_CXC", "XCTA_VENTA", "XCTA_EFEC"})
    put_var(fifteen, blanks(15));
  put_var("XNO_PARTE", blanks(40));
  put_var("XOBSERV1", blanks(57));
  for (const char* name : {"XNOMBRE", "XDESCRIP"}) put_var(name, blanks(40));
  put_var("XTIPO_DOC", blanks(2));
  put_var("XNUM_DOC", blanks(10));
  put_var("XPAGO", blanks(8));
  put_var("XORDEN_PROD", blanks(8));
  put_var("XDP_VENTA", blanks(5));
  put_var("XBODEGA", blanks(2));
  put_var("XCOD_EFEC", blanks(12));
  put_var("XMOD_PRECIO", Value::str("A"));
  put_var("XIVA_ART", blanks(1));
  for (const char* amount :
       {"XTOTAL_FAC", "XTOTAL_PAR", "XTOT_PAR3", "XDESCUENTO", "XIMPUESTO", "XFLETE", "XRETEFAVOR", "XRETIVA",
        "XRETICA", "XCONSUMO", "XTOT_A", "XTOT_B", "XTOT_C", "XTOT_D", "XTOT_AS", "XTOT_BS", "XTOT_CS", "XTOT_DS",
        "BASE_A", "BASE_B", "BASE_C", "BASE_D", "XPRECIO", "XCOSTO", "XDESC", "XSALDO", "XEXACT", "XDISPON",
        "XBULTOS", "NSUMDOCI", "NSUMIVAT", "NSUMGTOT"})
    put_var(amount, zero());
  // This is the same no-order quantity that copy_pending_lines writes into CANT_PEDID.
  put_var("XPEDIDO", Value::num(9999999.99, 12, 2));
  put_var("XMARCA", Value::logical(false));
  put_var("XRECARGO", Value::str("1"));
  put_var("XPERGIRO", Value::integer(30));
  put_var("XNUMGIRO", Value::integer(1));
  put_var("XINTERES", Value::num(0, 6, 2));
  put_var("XSERIE", Value::str("A"));
  put_var("XMODCLI", Value::str("A"));
  put_var("XCANTIDAD", Value::num(1, 14, 2));
  put_var("XCOD_INT", blanks(15));
  put_var("MODIFICA", Value::logical(false));
  put_var("LMODIFDOCM", Value::logical(false));
  put_var("HUBO_ALB", Value::logical(false));
  put_var("VTIPO", blanks(2));
  put_var("VNUMERO", blanks(8));
}

// The names the loop keeps private to the option that runs it.
const char* const kLoopPrivates[] = {
    "LMUESTRAPEND", "LCREDCONT", "MXORDEN_PROD", "ZQWO1GES", "XAPL", "CTA_APLICA", "DPTO_APLICA", "REGISTRADO",
    "LIN", "LEN_PEDIDO", "LISTA_PEDIDO", "XTIPO", "XNUMERO", "XEMISION", "XFECHA_TRA", "XVENCE", "XPROV_CLI",
    "XDIREC1", "XDIREC2", "XDIREC3", "XDIREC4", "XTLF1", "XTLF2", "XCTA_CXC", "XCTA_VENTA", "XCTA_EFEC",
    "XNO_PARTE", "XOBSERV1", "XNOMBRE", "XDESCRIP", "XTIPO_DOC", "XNUM_DOC", "XPAGO", "XORDEN_PROD", "XDP_VENTA",
    "XBODEGA", "XCOD_EFEC", "XMOD_PRECIO", "XIVA_ART", "XTOTAL_FAC", "XTOTAL_PAR", "XTOT_PAR3",
    "XDESCUENTO", "XIMPUESTO", "XFLETE", "XRETEFAVOR", "XRETIVA", "XRETICA", "XCONSUMO", "XTOT_A", "XTOT_B",
    "XTOT_C", "XTOT_D", "XTOT_AS", "XTOT_BS", "XTOT_CS", "XTOT_DS", "BASE_A", "BASE_B", "BASE_C", "BASE_D",
    "XPRECIO", "XCOSTO", "XDESC", "XSALDO", "XEXACT", "XDISPON", "XBULTOS", "NSUMDOCI", "NSUMIVAT", "NSUMGTOT",
    "XPEDIDO", "XMARCA", "XRECARGO", "XPERGIRO", "XNUMGIRO", "XINTERES", "XSERIE", "XMODCLI", "XCANTIDAD",
    "XCOD_INT", "MODIFICA", "LMODIFDOCM", "HUBO_ALB", "VTIPO", "VNUMERO"};

// Returns true only for the first button.
bool ask_another_document() {
  ui::AlertOptions o;
  o.message = kAnotherDocument;
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención......";
  return ui::ALERT(o) == 1;
}

bool run_dialog_by_name() {
  // Passes one logical argument that starts false, and reads the dialog's answer back from it.
  // Anything but a logical true counts as staying.
  xb::Args args{Value::logical(false)};
  xb::call_function("DLGASTFAC", args);
  return args[0].is_logical() && args[0].l();
}

void leave_loop() {
  // F3, F4 and F7 to F12 lose whatever the dialog bound to them.
  for (int key : {xb::K_F3, xb::K_F4, xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F10, xb::K_F11, xb::K_F12})
    xb::set_key(key, Value());
  (void)common::ZQABRE();
  // The work buffer is closed before the document record is erased. ZQABRE's result is ignored
  // here.
  close_work_buffer();
  erase_document_record();
  runner::ESTATICA("Anulada", Value::logical(false));
  put_var("_ME", Value());
  put_var("_MP", Value());
}

bool report_window_open() { return viewer::CHECKWININF() || viewer::EXISTEWIND(); }

}  // namespace

bool unposted_work_allows_sales(bool always_stop, bool pack) {
  // Inventory entries are checked first because they need no open table. The purchase check needs
  // the pending lines that the next step opens.
  if (inventory_entries_pending()) {
    tell(kEntriesPending);
    if (always_stop || perpetual_company()) return false;
  }
  // If the pending lines cannot be opened, the option stops without giving the purchase warning.
  if (!(pack ? open_pending_lines_packed() : open_pending_lines(false))) return false;
  if (purchases_pending()) {
    tell(kPurchasesPending);
    if (always_stop || perpetual_company()) return false;
  }
  return true;
}

common::Done mark_printed(const std::string& kind, const std::string& number) {
  // Scans the header table in record order for the first record whose TIPO and NUMERO, as read,
  // equal the padded key. For example, "FC" and "123" match "FC123" followed by five blanks.
  const std::string path = common::company_table("ZQPDTFAC", "ZQPDTFAC.DBF");
  common::OpenedTable headers(path, "MARCAIMP");
  if (!headers.ok()) return common::Done::failed("No se pudo abrir " + path + " para marcar la factura impresa.");
  dbf::WorkArea& h = headers.area();
  const std::string key = xb::padr_text(kind, 2) + xb::padr_text(number, 8);
  try {
    for (h.go_top(); !h.eof(); h.skip(1)) {
      if (common::field_value(h, "TIPO").s() + common::field_value(h, "NUMERO").s() != key) continue;
      // Waits for the record lock. The flag is committed and the lock released before success is
      // returned.
      runner::lock_record_waiting(h, h.recno());
      common::put_field(h, "LIMPRE", Value::logical(true));
      h.commit();
      h.unlock_all();
      return {};
    }
  } catch (const std::exception& e) {
    // Any exception from the lock, the write or the commit releases the locks and becomes a
    // failure that names the document.
    h.unlock_all();
    return common::Done::failed("No se pudo marcar impresa la factura " + kind + " " + xb::alltrim_text(number) +
                                ": " + e.what());
  }
  // Reached only when no header matched.
  return common::Done::failed("La factura " + kind + " " + xb::alltrim_text(number) +
                              " no está en el pendiente; no se marcó impresa.");
}

void print_saved_document(const std::string& module, bool mark) {
  put_var("LESFACNOR", Value::logical(true));
  put_var("LIMPRIMIO", Value::logical(false));
  (void)common::ZQABRE();
  // The formats name the lines' items (BUSNOMIN); an item master that
  // cannot be opened leaves them unnamed, the document still printed.
  if (W().find_alias("DFAINV") == 0) (void)inventory::open_item_master();
  // While the script runs, LNOWAITINF and the OAP99 flags lNoCrit and lNoParar are on, and cModulo
  // names the option for the formats. All three flags are cleared right after.
  put_var("LNOWAITINF", Value::logical(true));
  set_output("lNoCrit", true);
  set_output("lNoParar", true);
  common::set_container_member("OAP99", "cModulo", Value::str(module));
  runner::EJECUTAR("zqLlamag");
  // Every work area is closed after the print, and the next pass reopens the tables it needs.
  W().close_all();
  put_var("LNOWAITINF", Value::logical(false));
  set_output("lNoCrit", false);
  set_output("lNoParar", false);
  // As every area's printing does, the loop goes on once this terminal's
  // viewer no longer shows the document.
  if (report_window_open()) {
    kit::Timer tick(100, [] {});
    tick.start();
    kit::wait_until([] { return !report_window_open(); });
  }
  // The document is marked only when the script set LIMPRIMIO. A failure to mark is reported, not
  // raised, and the loop goes on.
  if (mark && xb::var_flag("LIMPRIMIO")) {
    const common::Done marked = mark_printed(xb::var_text("XTIPO"), xb::var_text("XNUMERO"));
    if (!marked) common::report_failure("ZQGESFAC", marked.why);
  }
  put_var("LIMPRIMIO", Value::logical(false));
  put_var("LESFACNOR", Value::logical(false));
}

void run_document_loop(const DocumentLoop& how) {
  xb::PrivateFrame frame("ZQGESFAC");
  for (const char* name : kLoopPrivates) frame.declare(name);
  put_var("LMUESTRAPEND", Value::logical(true));
  put_var("LCREDCONT", Value::logical(false));
  put_var("MXORDEN_PROD", blanks(8));
  put_var("XNUMERO", Value::str(how.first_number));
  {
    common::StatusText status(xb::var_text("MEN3"));
    common::CREA_IVA();
  }
  // A refused document alert ends the option before any table is opened.
  if (!common::ALERTDOC()) return;
  // A CONFORME left at "N" by an earlier option must not read as this
  // option's refusal.
  put_var("CONFORME", Value::str("S"));
  // What a killed posting run took is finished before anything is listed.
  if (!settle_posting_run() || (how.guard ? !how.guard() : !unposted_work_allows_sales(how.unposted_work_stops))) {
    W().close_all();
    return;
  }
  put_var("XAPL", Value::str(how.application));
  put_var("CTA_APLICA", Value::str("C"));
  put_var("DPTO_APLICA", Value::str("V"));
  put_var("REGISTRADO", Value::logical(true));
  common::bind_lookup_key();
  const std::string filter = xb::var_text("FILTRO");
  // The option's own opener gets the FILTRO read once per run and whether this is the first pass.
  // The default opens the sales headers with the filter alone.
  const auto open_headers = [&](bool first) {
    return how.open_headers ? how.open_headers(filter, first) : open_pending_headers(filter);
  };
  // The first pass relies on the settle above; later passes settle again before the pending lines
  // reopen. Any table or settle failure ends the loop.
  for (bool first = true;; first = false) {
    clear_pass_variables(how.kind);
    put_var("ZQWO1GES", Value::str(work_table_path()));
    if (!prepare_work_table() || !common::ZQABRE() || (!first && !settle_posting_run()) ||
        !open_pending_lines(!how.lines_shared) || !open_headers(first))
      break;
    // lPrint and LPREGUNTA are reset before each dialog, so only this pass's save can ask for a
    // print or for another document.
    set_output("lPrint", false);
    put_var("LPREGUNTA", Value::logical(false));
    put_var("MENUH", Value::integer(1));
    if (how.pass_start) how.pass_start();
    const bool leave = how.dialog ? how.dialog() : run_dialog_by_name();
    if (leave) break;
    // The document is printed only when the option prints and the dialog left lPrint as a logical
    // true.
    if (how.prints && common::container_member("OAP99", "lPrint").is_logical() &&
        common::container_member("OAP99", "lPrint").l())
      print_saved_document(how.module, how.mark_printed);
    if (how.asks_another && xb::var_flag("LPREGUNTA")) {
      // No ends the run; yes shows the pending list again on the next pass.
      if (!ask_another_document()) break;
      put_var("LMUESTRAPEND", Value::logical(true));
    }
  }
  // Every break from the pass loop ends here, but the early returns above skip it.
  leave_loop();
}

void ZQGESFAC() {
  // Without the right to write a sales document, nothing runs.
  if (!may_write_sales_document()) return;
  // The option that runs the loop names it: ZQGES42 prints as "GES42".
  std::string module = "GES42";
  // Walks the callers outward from level 1. The first whose name starts with ZQGES4 gives the
  // module without its first two letters, for example ZQGES43 gives GES43; if none is found, GES42
  // stays.
  for (int level = 1; level < xb::call_depth(); ++level) {
    const std::string caller = xb::upper_text(xb::proc_name(level));
    if (caller.rfind("ZQGES4", 0) == 0) {
      module = caller.substr(2);
      break;
    }
  }
  // Every other field keeps the defaults that DocumentLoop declares.
  run_document_loop({module, {}});
}

}  // namespace sales
