#include "sales/delivery_option.h"

#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "sales/delivery_loop.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace sales {

namespace {

using xb::Value;

void put_var(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

}  // namespace

void ZQGES43() {
  if (!ui::may_run("ZQGES43")) return;
  xb::PrivateFrame frame("ZQGES43");
  for (const char* name : {"LCANCTODO", "LANULAFAC", "LPREGUNTA", "XUNIDAD"}) frame.declare(name);
  put_var("XUNIDAD", Value::str(std::string(15, ' ')));
  // The running option as the area's routines read it: the stock shown
  // nets the inventory's pending movements, and the print formats are
  // those of option code "GES43".
  frame.declare("G_APL", Value::str("GES"));
  frame.declare("N_MENU", Value::integer(4));
  frame.declare("OPCION", Value::integer(3));
  frame.declare("MODULO", Value::str("ZQGES43"));
  put_var("PEDIDO", Value::logical(false));
  put_var("FACTURA", Value::logical(false));
  put_var("XFNUMALB", Value::str(xb::var_text("G_CAMINO") + "NUMALB.MEM"));
  put_var("FILTRO", Value::str("Tipo=Upper(Tipo)"));
  put_var("WFORMA", Value::str("ALB"));
  for (const char* flag : {"LCANCTODO", "LANULAFAC", "LPREGUNTA"}) put_var(flag, Value::logical(false));
  run_document_loop(delivery_note_loop());
  dbf::workareas().close_all();
  common::ZQMENSAJ(xb::var_text("MEN1"));
}

void register_delivery_option_functions() {
  xb::register_functions({
      {"ZQGES43", [](xb::Args&) {
         ZQGES43();
         return Value();
       }},
  });
}

}  // namespace sales
