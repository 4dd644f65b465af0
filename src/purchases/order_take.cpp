/*
 * Copies the open lines of a third party's orders into the document being entered, each with the
 * quantity still open. REC_PEDIDO, called from the item field, runs take_open_orders. That opens
 * the orders as TOMAPED on PROV_CLI and leaves out the order lines the document already holds,
 * found through order_lines_held. The user then chooses through the list script that pick_lines
 * runs over the TEMPO2 pick table, and take_order_lines appends each chosen line. LISTA_PEDIDO
 * ties each work line to its order line in 16-character entries: '$', the work record in 7 digits,
 * '@', the order record in 7 digits; LEN_PEDIDO counts them. Publics changed only for the script's
 * sake are restored afterwards.
 */
#include "purchases/order_take.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/focused_field.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "sales/delivery_dialog.h"
#include "sales/document_totals.h"
#include "sales/function_keys.h"
#include "sales/invoice_dialog.h"
#include "sales/line_totals.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

constexpr const char* kOrdersAlias = "TOMAPED";
constexpr const char* kPickName = "Tempo2.dbf";
constexpr const char* kPickAlias = "TEMPO2";
constexpr double kNoOrder = 9999999.99;  // CANT_PEDID / XPEDIDO of a line from no order

// Quantities compared in hundredths: 10 - 4 - 6 must read as nothing open.
int64_t hundredths(double v) { return std::llround(v * 100); }

// A field that is missing or not numeric reads as 0.
double number_of(dbf::WorkArea& a, const char* field) {
  const Value v = common::field_value(a, field);
  return v.is_num() ? v.n() : 0;
}

// What an order line still has open, in hundredths: nothing once it was
// supplied whole, or more than whole (a line received twice before the
// reception was checked offers no negative quantity).
int64_t open_of(dbf::WorkArea& orders) {
  // For example, ordered 10 and supplied 4 leave 600 hundredths. Ordered 10 with 12 supplied would
  // give -200 and yields 0 instead, as does ordered -5 with -7 supplied.
  const int64_t ordered = hundredths(number_of(orders, "CANTIDAD"));
  const int64_t open = ordered - hundredths(number_of(orders, "SUPLIDO"));
  return (ordered > 0 && open < 0) || (ordered < 0 && open > 0) ? 0 : open;
}

std::string seven_digits(uint32_t n) {
  char b[16];
  // Record 42 becomes "0000042", the width the list entries need.
  std::snprintf(b, sizeof b, "%07u", n);
  return b;
}

// A public restored to what it held when the scope ends.
class SavedVar {
 public:
  // The new value is published at once and the old one put back by the destructor, also when the
  // scope ends by an exception. Copying is barred, so the restore happens only once.
  SavedVar(const char* name, Value now) : name_(name), was_(xb::get_var(name)) { common::PUBLICA(name_, now); }
  ~SavedVar() { common::PUBLICA(name_, was_); }
  SavedVar(const SavedVar&) = delete;
  SavedVar& operator=(const SavedVar&) = delete;

 private:
  const char* name_;
  Value was_;
};

// The order lines the list returned: "$" + record in 7 digits each, kept
// only when they were offered (the list's script is data outside the
// program).
std::vector<uint32_t> chosen_lines(const std::vector<uint32_t>& offered) {
  std::vector<uint32_t> out;
  const std::string list = xb::var_text("LA_LISTA");
  // The list is read in steps of 8 characters; an entry without '$', or a trailing part shorter
  // than 8, is skipped. For example, "$0000042$0000042" yields 42 once, and only if 42 was
  // offered.
  for (size_t at = 0; at + 8 <= list.size(); at += 8) {
    if (list[at] != '$') continue;
    const auto r = static_cast<uint32_t>(std::atol(list.substr(at + 1, 7).c_str()));
    if (std::find(offered.begin(), offered.end(), r) != offered.end() &&
        std::find(out.begin(), out.end(), r) == out.end())
      out.push_back(r);
  }
  return out;
}

// Runs the list of open lines over the pick table and returns the lines
// chosen (none when cancelled).
std::vector<uint32_t> pick_lines(dbf::WorkArea& orders, const std::vector<uint32_t>& offered, bool purchase,
                                 const std::string& code) {
  const int previous = W().selected();
  std::vector<uint32_t> chosen;
  {
    SavedVar area("G_APL", Value::str("PED"));
    SavedVar title("TITULO",
                   Value::str(std::string(" Pedidos Pendientes del ") + (purchase ? "Proveedor" : "Cliente") + " " + code));
    // LCANCSELE starts true, so a script that ends without clearing it counts as cancelled and
    // nothing is taken.
    common::assign_or_publish("LA_LISTA", Value::str(""));
    common::assign_or_publish("N_OBJ", Value::integer(0));
    common::assign_or_publish("LCANCSELE", Value::logical(true));
    // The pick table is built from the offered lines before the script runs and dropped after it.
    // When the script throws, the caller drops the table instead.
    accounting::open_pick_table(orders, offered, kPickName, kPickAlias);
    runner::EJECUTAR("ZQventa.ZQ");
    if (!xb::var_flag("LCANCSELE")) chosen = chosen_lines(offered);
    accounting::drop_pick_table(kPickName, kPickAlias);
  }
  // The caller's selected area comes back after the publics are restored, whatever the script
  // selected.
  W().select(previous);
  return chosen;
}

// The remaining quantity, cost and price of an order line, as a line of
// the document.
void append_taken_line(dbf::WorkArea& orders, dbf::WorkArea& work, double remaining, bool delivery_note) {
  const double ordered = number_of(orders, "CANTIDAD");
  // An order quantity of 0 is divided as 1. For example, 10 ordered at a cost of 250 with 4
  // remaining gives a cost of 100.
  const double per = ordered == 0 ? 1 : ordered;
  auto text = [&](const char* f) { return common::field_value(orders, f); };
  // The amounts are rounded as every amount of the document is; a sale's
  // cost is no amount of the document and keeps its cents.
  const bool purchase = xb::upper_text(xb::alltrim_text(xb::var_text("XAPL"))) == "CMP";
  const double cost = number_of(orders, "COSTO_TOT") / per * remaining;
  const double price = number_of(orders, "PRECI_TOT") / per * remaining;
  // A blank order date or time is replaced by today's date and the current time.
  const std::string fecha = common::field_trimmed(orders, "FECHA");
  const std::string hora = common::field_trimmed(orders, "HORA");
  // The line is appended before its fields are filled. A field whose value is nil is left as
  // appended, and a failed put is ignored.
  common::append_record(work);
  // ORDEN_PROD keeps the order's NUMERO while NPEDIDO is left blank. BULTOS is 1 for a delivery
  // note and 0 otherwise, and CANT_PEDID repeats the quantity taken.
  const std::pair<const char*, Value> fields[] = {
      {"PROV_CLI", xb::get_var("XPROV_CLI")},
      {"NO_PARTE", text("NO_PARTE")},
      {"TIPO", xb::get_var("XTIPO")},
      {"NUMERO", xb::get_var("XNUMERO")},
      {"FECHA_TRA", xb::get_var("XEMISION")},
      {"NPEDIDO", Value::str("")},
      {"ORDEN_PROD", text("NUMERO")},
      {"DESC", text("DESC")},
      {"CANTIDAD", Value::num(remaining, 14, 2)},
      {"COSTO_TOT", Value::num(purchase ? sales::round_money(cost) : xb::round_decimal(cost, 2), 16, 2)},
      {"PRECI_TOT", Value::num(sales::round_money(price), 16, 2)},
      {"BULTOS", Value::num(delivery_note ? 1 : 0, 10, 2)},
      {"MARCA", Value::logical(false)},
      {"IVA", text("IVA")},
      {"CONSUMO", text("CONSUMO")},
      {"CANT_PEDID", Value::num(remaining, 12, 2)},
      {"FECHA", Value::str(fecha.empty() ? xb::day_to_dtos(xb::today()) : fecha)},
      {"HORA", Value::str(hora.empty() ? xb::time_text() : hora)},
      {"BODEGA", text("BODEGA")},
  };
  for (const auto& [name, v] : fields)
    if (!v.is_nil()) (void)common::put_field(work, name, v);
  // Committed once, after all the fields are written.
  work.commit();
}

}  // namespace

bool offered_kind(const std::string& kind, bool purchase) {
  static const char* const kPurchase[] = {"cc", "ce", "cd"};
  static const char* const kSales[] = {"fe", "fc", "fh", "fl", "ft", "fd"};
  const std::string k = xb::alltrim_text(kind);
  // Only blanks are trimmed and case is not folded, so an upper-case "CC" is not offered.
  if (purchase) return std::any_of(std::begin(kPurchase), std::end(kPurchase), [&](const char* p) { return k == p; });
  return std::any_of(std::begin(kSales), std::end(kSales), [&](const char* p) { return k == p; });
}

std::vector<uint32_t> open_order_lines(dbf::WorkArea& orders, const std::string& third_party, bool purchase,
                                       const std::vector<uint32_t>& held) {
  std::vector<uint32_t> out;
  // The third-party code is trimmed and padded to 5. The seek and the stop below rely on the area
  // being ordered on PROV_CLI, as take_open_orders opens it.
  const std::string key = xb::padr_text(xb::alltrim_text(third_party), 5);
  dbf::AreaSelect here(W(), orders.number());
  const uint32_t was = orders.recno();
  for (bool found = orders.seek(Value::str(key), false); found && !orders.eof(); orders.skip(1)) {
    // One party's rows lie together on that order, so the first row of another party ends the
    // walk.
    if (common::field_text(orders, "PROV_CLI") != key) break;
    // Deleted lines, kinds not offered, closed lines and lines the document already holds are
    // skipped, but the walk goes on.
    if (orders.deleted() || !offered_kind(common::field_text(orders, "TIPO"), purchase)) continue;
    if (open_of(orders) == 0) continue;
    if (std::find(held.begin(), held.end(), orders.recno()) != held.end()) continue;
    out.push_back(orders.recno());
  }
  orders.go_to(was);
  return out;
}

std::vector<uint32_t> order_lines_held(dbf::WorkArea& work) {
  std::vector<uint32_t> out;
  const std::string list = xb::var_text("LISTA_PEDIDO");
  const uint32_t was = work.recno();
  for (size_t at = 0; at + 16 <= list.size(); at += 16) {
    const auto line = static_cast<uint32_t>(std::atol(list.substr(at + 1, 7).c_str()));
    const auto order = static_cast<uint32_t>(std::atol(list.substr(at + 9, 7).c_str()));
    // A work line that is out of range or deleted frees its order line, so that line is offered
    // again.
    if (line < 1 || line > work.record_count()) continue;
    work.go_to(line);
    if (!work.deleted()) out.push_back(order);
  }
  // The record is restored only when it was a real record.
  if (was >= 1 && was <= work.record_count()) work.go_to(was);
  return out;
}

int take_order_lines(dbf::WorkArea& orders, dbf::WorkArea& work, const std::vector<uint32_t>& chosen,
                     bool delivery_note) {
  int taken = 0;
  std::string list = xb::var_text("LISTA_PEDIDO");
  const uint32_t was = orders.recno();
  for (const uint32_t r : chosen) {
    // A choice that is out of range, or was deleted meanwhile, is skipped.
    if (r < 1 || r > orders.record_count()) continue;
    orders.go_to(r);
    if (orders.deleted()) continue;
    // Read again: another terminal may have received it since the list.
    const int64_t open = open_of(orders);
    if (open == 0) continue;
    // Converts the open hundredths back to units: 600 becomes 6.00.
    append_taken_line(orders, work, static_cast<double>(open) / 100, delivery_note);
    // Each taken line adds one 16-character entry; for example, work record 7 taken from order
    // record 42 adds "$0000007@0000042".
    list += "$" + seven_digits(work.recno()) + "@" + seven_digits(r);
    ++taken;
  }
  orders.go_to(was);
  common::assign_or_publish("LISTA_PEDIDO", Value::str(list));
  // LEN_PEDIDO is the number of whole entries in the list.
  common::assign_or_publish("LEN_PEDIDO", Value::integer(static_cast<long long>(list.size() / 16)));
  return taken;
}

OrderTake take_open_orders() {
  // Nothing is offered when MENUH is 2, while entering an order (PEDIDO), or while YA_HELP shows
  // this routine is already running.
  if (xb::var_number("MENUH") == 2 || xb::var_flag("PEDIDO") || xb::var_flag("YA_HELP")) return OrderTake::NotHere;
  dbf::WorkArea* work = sales::work_lines();
  if (!work) return OrderTake::NotHere;
  // YA_HELP stays true while the orders are taken, so a nested call returns NotHere; it goes back
  // to its old value afterwards.
  SavedVar help("YA_HELP", Value::logical(true));
  const bool purchase = xb::upper_text(xb::alltrim_text(xb::var_text("XAPL"))) == "CMP";
  const bool delivery_note = sales::running_option() == sales::DocumentOption::DeliveryNote;
  const std::string code = xb::alltrim_text(xb::var_text("XPROV_CLI"));
  const int previous = W().selected();

  const std::string path = common::company_table("ZQTRAPED", "ZQTRAPED.DBF");
  std::vector<uint32_t> chosen;
  int taken = 0;
  // Without the orders file, the user is told the party has no orders.
  if (xb::is_file(xb::resolve_path(path))) {
    // The orders are opened through ZQTRPEX2 on PROV_CLI, the order open_order_lines seeks on.
    if (!inventory::open_table(path, kOrdersAlias, {common::company_table("ZQTRPEX2", "ZQTRPEX2.CDX")}, {"PROV_CLI"})) {
      W().select(previous);
      return OrderTake::Failed;
    }
    dbf::WorkArea& orders = *W().area_with_alias(kOrdersAlias);
    const std::vector<uint32_t> offered = open_order_lines(orders, code, purchase, order_lines_held(*work));
    // With nothing open to offer, the table is closed and the user is told before any list is
    // shown.
    if (offered.empty()) {
      inventory::close_alias(kOrdersAlias);
      W().select(previous);
      kit::msg_info(code + " no tiene pedidos asignados", "Atención.....");
      return OrderTake::NoLines;
    }
    try {
      // The list is a script: the orders and the document's lines stay
      // open under it.
      const dbf::AreaHold held_orders(orders, "REC_PEDIDO"), held_lines(*work, "REC_PEDIDO");
      chosen = pick_lines(orders, offered, purchase, code);
      taken = take_order_lines(orders, *work, chosen, delivery_note);
    } catch (const std::exception& e) {
      accounting::drop_pick_table(kPickName, kPickAlias);
      inventory::close_alias(kOrdersAlias);
      W().select(previous);
      common::report_failure("REC_PEDIDO", std::string("No se pudieron tomar los pedidos.\n") + e.what());
      return OrderTake::Failed;
    }
    inventory::close_alias(kOrdersAlias);
  } else {
    kit::msg_info(code + " no tiene pedidos asignados", "Atención.....");
    return OrderTake::NoLines;
  }
  W().select(previous);
  // Nothing taken covers both a cancelled list and chosen lines that were found closed when read
  // again.
  if (taken == 0) return OrderTake::Cancelled;
  // The next typed line comes from no order.
  common::assign_or_publish("XPEDIDO", Value::num(kNoOrder, 12, 2));
  common::assign_or_publish("XCANTIDAD", Value::num(0, 14, 2));
  // PEDVTA marks a delivery note that took order lines.
  if (delivery_note) common::assign_or_publish("PEDVTA", Value::logical(true));
  // The document's lines are refreshed so the taken ones show.
  sales::refresh_document_lines();
  return OrderTake::Taken;
}

OrderTake REC_PEDIDO() {
  // Runs only while the item field XNO_PARTE has focus, compared in upper case; anywhere else the
  // result is NotHere.
  if (xb::upper_text(kit::focused_field().var) != "XNO_PARTE") return OrderTake::NotHere;
  return take_open_orders();
}

void register_order_take_routines() {
  xb::register_functions({
      {"REC_PEDIDO", [](xb::Args&) { return Value::logical(REC_PEDIDO() == OrderTake::Taken); }},
  });
}

}  // namespace purchases
