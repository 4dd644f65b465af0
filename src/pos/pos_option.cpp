#include "pos/pos_option.h"

#include <utility>

#include "common/variables.h"
#include "pos/pos_loop.h"
#include "runner/keyed_store.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace pos {

namespace {

using xb::Value;

void put_var(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

}  // namespace

void ZQGES42A() {
  if (!ui::may_run("ZQGES42A")) return;
  xb::PrivateFrame frame("ZQGES42A");
  for (const char* name : {"NSUMDOCI", "NSUMIVAT", "NSUMGTOT", "LCANCTODO", "NLAFACP"}) frame.declare(name);
  // The running option as the area's routines read it: the stock shown
  // nets the inventory's pending movements (G_APL "GES"), and the print
  // formats are those of option code "GES42A".
  frame.declare("G_APL", Value::str("GES"));
  frame.declare("N_MENU", Value::integer(4));
  frame.declare("OPCION", Value::integer(2));
  frame.declare("MODULO", Value::str("ZQGES42A"));
  for (const char* total : {"NSUMDOCI", "NSUMIVAT", "NSUMGTOT"}) put_var(total, Value::num(0, 18, 2));
  runner::ESTATICA("_nTot_fac", Value::logical(false));
  put_var("NSUMPRVND", Value::num(0, 18, 2));
  put_var("LMODIFITEM", Value::logical(false));
  put_var("LPTOVTA", Value::logical(true));
  put_var("PEDIDO", Value::logical(false));
  put_var("XGNUMPTO", Value::str(xb::var_text("G_CAMINO") + "NUMPTO.MEM"));
  put_var("FILTRO", Value::str("TIPO=UPPER(TIPO)"));
  put_var("WFORMA", Value::str("FAC"));
  put_var("LCANCTODO", Value::logical(false));
  put_var("NLAFACP", Value::integer(0));
  ZQGESFAC1();
  put_var("LPTOVTA", Value::logical(false));
}

void register_option_functions() {
  xb::register_functions({
      {"ZQGES42A",
       [](xb::Args&) {
         ZQGES42A();
         return Value();
       }},
  });
}

}  // namespace pos
