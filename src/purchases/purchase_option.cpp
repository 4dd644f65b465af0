#include "purchases/purchase_option.h"

#include <string>
#include <utility>

#include "common/container_members.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "purchases/purchase_rights.h"
#include "purchases/purchase_tables.h"
#include "runner/keyed_store.h"
#include "sales/work_files.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace purchases {

namespace {

using xb::Value;

void put_var(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

bool run_purchase_dialog_by_name() {
  xb::Args args{Value::logical(false)};
  xb::call_function("DLGASTCMP", args);
  return args[0].is_logical() && args[0].l();
}

// What the purchase dialog, its lines and its summary share beside the
// sales loop's variables: private to the option that runs them.
const char* const kPurchasePrivates[] = {
    "LCANCTODO", "LPREGUNTA", "COMPRA", "XUNIDAD", "XCTA_CXP", "XCTA_COMPRA", "XDP_COMPRA", "XTOTAL_CMP",
    "XRET_ENT", "XRET_CAR", "XTOTCARGO", "XRETEIVA", "XRETICA", "MCTA_CXP", "MCTA_COMPRA", "MDP_COMPRA",
    "MPROVEEDOR", "XNOM_PROV_CLI", "XNOM_DPTO", "SI_ES_SERI"};

}  // namespace

sales::DocumentLoop purchase_loop(std::function<bool()> dialog) {
  sales::DocumentLoop loop;
  loop.module = xb::var_flag("PEDCOMP") ? "GES44" : "GES41";
  loop.dialog = dialog ? std::move(dialog) : std::function<bool()>(run_purchase_dialog_by_name);
  loop.kind = xb::var_flag("PEDIDO") ? "cc" : "CC";
  loop.application = "CMP";
  loop.open_headers = [](const std::string& filter, bool) { return open_purchase_headers(filter); };
  loop.mark_printed = false;
  // Purchases post the very work the sales warn about; the loop only packs
  // the pending lines once, and gives up when it cannot.
  loop.guard = [] { return sales::open_pending_lines_packed(); };
  loop.lines_shared = true;
  return loop;
}

void ZQGESCMP() {
  if (!may_write_purchase_document()) return;
  sales::run_document_loop(purchase_loop());
  put_var("XAPL", Value::str("GES"));
}

namespace {

// The purchase invoice option (`order` false) or the purchase order one:
// their flags, number memory and print module, the purchase loop between.
void run_purchase_option(const char* routine, bool order) {
  if (!ui::may_run(routine)) return;
  xb::PrivateFrame frame(routine);
  for (const char* name : kPurchasePrivates) frame.declare(name);
  put_var("XUNIDAD", Value::str(std::string(15, ' ')));
  // The packaging customer's lines carry a presentation beside the unit.
  if (!order && common::special_customer_is("VERONDAL.DLL")) {
    for (const char* name : {"XEMBAL", "XQXPRS", "CPRSVTA"}) frame.declare(name);
    put_var("XEMBAL", Value::str(std::string(4, ' ')));
    put_var("XUNIDAD", Value::str(std::string(4, ' ')));
    put_var("XQXPRS", Value::integer(0));
    put_var("CPRSVTA", Value::str(""));
  }
  // The running option as the area's routines read it: the stock shown
  // nets the inventory's pending movements, and the print formats are
  // those of option code "GES41" or "GES44".
  frame.declare("G_APL", Value::str("GES"));
  frame.declare("N_MENU", Value::integer(4));
  frame.declare("OPCION", Value::integer(order ? 4 : 1));
  frame.declare("MODULO", Value::str(routine));
  if (order) common::ZQMENSAJ(xb::var_text("MEN3"));
  runner::ESTATICA("_nTot_fac", Value::logical(true));
  put_var("XFNUMDOC", Value::str(xb::var_text("G_CAMINO") + (order ? "NUMPCMP.MEM" : "NUMCMP.MEM")));
  put_var("PEDIDO", Value::logical(order));
  put_var("PEDCOMP", Value::logical(order));
  put_var("FILTRO", Value::str(order ? "TIPO=LOWER(TIPO)" : "TIPO=UPPER(TIPO)"));
  put_var("WFORMA", Value::str("CMP"));
  put_var("COMPRA", Value::logical(!order));
  put_var("SI_ES_SERI", Value::logical(false));
  for (const char* flag : {"LCANCTODO", "LPREGUNTA"}) put_var(flag, Value::logical(false));
  ZQGESCMP();
  put_var("COMPRA", Value::logical(false));
  put_var("PEDCOMP", Value::logical(false));
  put_var("PEDIDO", Value::logical(false));
  runner::ESTATICA("_nTot_fac", Value::logical(false));
  dbf::workareas().close_all();
  common::ZQMENSAJ(xb::var_text("MEN1"));
}

}  // namespace

void ZQGES41() { run_purchase_option("ZQGES41", false); }

void ZQGES44() { run_purchase_option("ZQGES44", true); }

void register_purchase_option_functions() {
  xb::register_functions({
      {"ZQGES41", [](xb::Args&) { ZQGES41(); return Value(); }},
      {"ZQGES44", [](xb::Args&) { ZQGES44(); return Value(); }},
      {"ZQGESCMP", [](xb::Args&) { ZQGESCMP(); return Value(); }},
  });
}

}  // namespace purchases
