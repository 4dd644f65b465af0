#include "sales/annulment.h"

#include <optional>
#include <string>

#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "ui/alert.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

bool confirmed(const std::string& what) {
  ui::AlertOptions o;
  o.message = "Seguro desea anular " + what + " ?";
  o.buttons = {"  &No  ", "  &Si  "};
  o.title = "Atención.....";
  return ui::ALERT(o) == 2;
}

// The one line of an annulled document, written by field name.
void append_annulled_line(dbf::WorkArea& b) {
  common::append_record(b);
  auto put = [&b](const char* field, const Value& v) { (void)common::put_field(b, field, v); };
  put("PROV_CLI", xb::get_var("XPROV_CLI"));
  put("NO_PARTE", Value::str("ANULADA"));
  put("TIPO", xb::get_var("XTIPO"));
  put("NUMERO", xb::get_var("XNUMERO"));
  const Value date = xb::get_var("XEMISION");
  put("FECHA_TRA", date.is_date() ? date : Value::date(xb::today()));
  put("NPEDIDO", Value::str(""));
  put("ORDEN_PROD", Value::str(xb::var_text("XORDEN_PROD")));
  put("DESC", Value::integer(0));
  put("CANTIDAD", Value::integer(1));
  put("COSTO_TOT", Value::integer(0));
  put("PRECI_TOT", Value::integer(0));
  put("BULTOS", Value::integer(0));
  put("MARCA", Value::logical(false));
  put("IVA", Value::str(" "));
  put("CONSUMO", Value::integer(0));
  put("CANT_PEDID", Value::integer(0));
  put("FECHA", Value::str(xb::day_to_dtos(xb::today())));
  put("HORA", xb::call_function("TIME"));
  put("BODEGA", Value::str(xb::var_text("MBODEGA")));
  b.commit();
  b.unlock_all();
}

}  // namespace

void clear_work_lines(dbf::WorkArea& buffer) {
  try {
    buffer.zap();
    return;
  } catch (const dbf::DbfError&) {
    // Opened shared after all: each line goes, and the pack waits for the
    // table's next exclusive open.
  }
  for (buffer.go_top(); !buffer.eof(); buffer.skip(1)) {
    runner::lock_record_waiting(buffer, buffer.recno());
    buffer.delete_record();
  }
  buffer.unlock_all();
  buffer.commit();
  buffer.go_top();
}

bool ANULAFAC(bool ticked) {
  dbf::WorkArea* buffer = dbf::workareas().area_with_alias("BUFFER");
  if (!ticked) {
    runner::ESTATICA("Anulada", Value::logical(false));
    if (buffer) clear_work_lines(*buffer);
    return false;
  }
  // The question and the supervisor's approval (a routine by name) run
  // what they like before the lines go: the work table stays open.
  std::optional<dbf::AreaHold> held;
  if (buffer) held.emplace(*buffer, "ANULAFAC");
  const bool delivery_note = xb::upper_text(xb::var_text("WFORMA")) == "ALB";
  if (!confirmed(delivery_note ? "Remisión" : "Factura")) return false;
  if (xb::var_flag("LPTOVTA") && !xb::call_function("LGETPASSUPP", {Value::str("04")}).l()) return false;
  runner::ESTATICA("Anulada", Value::logical(true));
  if (buffer) {
    clear_work_lines(*buffer);
    append_annulled_line(*buffer);
  }
  return true;
}

void register_annulment_functions() {
  xb::register_functions({
      // The box's state comes as the argument or, from the dialog, in
      // LANULAFAC, which then shows what the box holds afterwards.
      {"ANULAFAC",
       [](xb::Args& a) {
         const Value given = xb::arg(a, 0);
         const bool shown = ANULAFAC(given.is_logical() ? given.l() : xb::var_flag("LANULAFAC"));
         common::assign_or_publish("LANULAFAC", Value::logical(shown));
         return Value::logical(shown);
       }},
  });
}

}  // namespace sales
