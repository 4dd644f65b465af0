#include "sales/sales_options.h"

#include "common/container_members.h"
#include "common/variables.h"
#include "runner/keyed_store.h"
#include "sales/sales_loop.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace sales {

namespace {

using xb::Value;

void put_var(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

}  // namespace

void ZQGES42() {
  if (!ui::may_run("ZQGES42")) return;
  xb::PrivateFrame frame("ZQGES42");
  for (const char* name : {"LCANCTODO", "LVTAPLAZOS", "LHAYSERIE", "NCUOTAINIC", "NLAFAC", "LPREGUNTA", "XUNIDAD"})
    frame.declare(name);
  // The packaging customer's lines carry a presentation beside the unit.
  const bool packaging = common::special_customer_is("VERONDAL.DLL");
  put_var("XUNIDAD", Value::str(std::string(packaging ? 4 : 15, ' ')));
  if (packaging) {
    for (const char* name : {"XEMBAL", "XQXPRS", "CPRSVTA"}) frame.declare(name);
    put_var("XEMBAL", Value::str(std::string(4, ' ')));
    put_var("XQXPRS", Value::integer(0));
    put_var("CPRSVTA", Value::str(""));
  }
  // The running option as the area's routines read it: the stock shown
  // nets the inventory's pending movements (G_APL "GES"), and the print
  // formats are those of option code "GES42".
  frame.declare("G_APL", Value::str("GES"));
  frame.declare("N_MENU", Value::integer(4));
  frame.declare("OPCION", Value::integer(2));
  frame.declare("MODULO", Value::str("ZQGES42"));
  runner::ESTATICA("_nTot_fac", Value::logical(true));
  put_var("PEDIDO", Value::logical(false));
  put_var("XFNUMFAC", Value::str(xb::var_text("G_CAMINO") + "NUMFAC.MEM"));
  put_var("FILTRO", Value::str("TIPO=UPPER(TIPO)"));
  put_var("WFORMA", Value::str("FAC"));
  put_var("FACTURA", Value::logical(true));
  for (const char* flag : {"LCANCTODO", "LVTAPLAZOS", "LHAYSERIE", "LPREGUNTA"}) put_var(flag, Value::logical(false));
  put_var("NCUOTAINIC", Value::num(0, 18, 2));
  put_var("NLAFAC", Value::integer(0));
  run_document_loop({"GES42", {}});
  put_var("FACTURA", Value::logical(false));
  runner::ESTATICA("_nTot_fac", Value::logical(false));
}

namespace {

// The order and quotation options: the invoice's dialog and save over
// lower-case kinds, numbered from their own counters (the save reads
// PEDIDO and COTIZ) into NUMPFAC.MEM, their pending headers of family
// "PED" or "COT".
void run_order_option(const char* routine, bool quotation) {
  if (!ui::may_run(routine)) return;
  xb::PrivateFrame frame(routine);
  for (const char* name : {"LCANCTODO", "LVTAPLAZOS", "LHAYSERIE", "NCUOTAINIC", "NLAFAC", "LPREGUNTA", "XUNIDAD"})
    frame.declare(name);
  put_var("XUNIDAD", Value::str(std::string(15, ' ')));
  frame.declare("G_APL", Value::str("GES"));
  frame.declare("N_MENU", Value::integer(4));
  // Quotations are option 17 of the print formats' module GES4H: their
  // dialog is titled "Cotización".
  frame.declare("OPCION", Value::integer(quotation ? 17 : 5));
  frame.declare("MODULO", Value::str(quotation ? "ZQGES4H" : "ZQGES45"));
  const char* own_flag = quotation ? "COTIZ" : "PEDVTA";
  runner::ESTATICA("_nTot_fac", Value::logical(true));
  put_var("PEDIDO", Value::logical(true));
  put_var("LEN_PEDIDO", Value::integer(0));
  put_var("PEDVTA", Value::logical(false));
  put_var("COTIZ", Value::logical(false));
  put_var(own_flag, Value::logical(true));
  put_var("FACTURA", Value::logical(false));
  put_var("XFNUMFAC", Value::str(xb::var_text("G_CAMINO") + "NUMPFAC.MEM"));
  put_var("FILTRO", Value::str("TIPO=LOWER(TIPO)"));
  put_var("WFORMA", Value::str("PVE"));
  for (const char* flag : {"LCANCTODO", "LVTAPLAZOS", "LHAYSERIE", "LPREGUNTA"}) put_var(flag, Value::logical(false));
  put_var("NCUOTAINIC", Value::num(0, 18, 2));
  put_var("NLAFAC", Value::integer(0));
  run_document_loop({quotation ? "GES4H" : "GES45", {}});
  put_var(own_flag, Value::logical(false));
  put_var("PEDIDO", Value::logical(false));
  runner::ESTATICA("_nTot_fac", Value::logical(false));
}

}  // namespace

void ZQGES45() { run_order_option("ZQGES45", false); }

void ZQGES45A() { run_order_option("ZQGES45A", true); }

void register_sales_option_functions() {
  xb::register_functions({
      {"ZQGES42", [](xb::Args&) {
         ZQGES42();
         return Value();
       }},
      {"ZQGES45", [](xb::Args&) {
         ZQGES45();
         return Value();
       }},
      {"ZQGES45A", [](xb::Args&) {
         ZQGES45A();
         return Value();
       }},
      {"ZQGESFAC", [](xb::Args&) {
         ZQGESFAC();
         return Value();
       }},
  });
}

}  // namespace sales
