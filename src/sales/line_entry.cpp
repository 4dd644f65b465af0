#include "sales/line_entry.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "common/company_table.h"
#include "common/container_members.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "inventory/balance_record.h"
#include "inventory/borrowed_area.h"
#include "inventory/cost_engine.h"
#include "inventory/item_tables.h"
#include "inventory/line_checks.h"
#include "inventory/stock_pending.h"
#include "inventory/warehouse_stock.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "sales/document_rows.h"
#include "sales/document_totals.h"
#include "sales/free_text_line.h"
#include "sales/line_totals.h"
#include "sales/new_card_keys.h"
#include "ui/alert.h"
#include "ui/grid_stabilise.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kNotInMaster = "Artículo no registrado.";

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
void set_text(const char* name, const std::string& text) { set_var(name, Value::str(text)); }
void set_number(const char* name, double v, int width, int dec) { set_var(name, Value::num(v, width, dec)); }

std::string raw_text(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? v.s() : std::string();
}
std::string trimmed(const char* name) { return xb::alltrim_text(raw_text(name)); }
std::string kind() { return xb::upper_text(trimmed("XTIPO")); }
bool is_return() { return is_return_kind(kind()); }
// An item code as the lines compare it: its first 15 characters, trimmed.
std::string item_key(const std::string& code) {
  return xb::alltrim_text(code.substr(0, inventory::kItemCodeWidth));
}

double number(dbf::WorkArea& w, const char* field) { return line_number(w, field); }

// The entry stamp of a new line, taken when the item is typed.
std::string today_stamp() { return xb::day_to_dtos(xb::today()); }
std::string time_stamp() {
  const Value t = xb::call_function("TIME");
  return t.is_str() ? t.s() : std::string();
}
void stamp_when_empty() {
  if (trimmed("MFECHA").empty()) set_text("MFECHA", today_stamp());
  if (trimmed("MHORA").empty()) set_text("MHORA", time_stamp());
}

// STR(n, width, 2) as the messages show figures.
std::string str2(double n, int width) {
  const Value v = xb::call_function("STR", {Value::num(n), Value::integer(width), Value::integer(2)});
  return v.is_str() ? v.s() : std::string();
}

// The item's own figures from its master and balance records.
struct ItemFigures {
  std::string code, name, vat, unit, family;
  double consumption = 0, minimum = 0, price = 0;
  bool composite = false;
  inventory::ItemBalance balance;
};

// The master record `record` (DFAINV) and its balance record (DAAINV, the
// same record number) as TVALFAC reads them; `level` chooses the price.
ItemFigures read_item(inventory::BorrowedArea& master, uint32_t record, const std::string& level) {
  ItemFigures f;
  dbf::WorkArea& m = master.area();
  const uint32_t was = m.recno();
  m.go_to(record);
  f.code = common::field_text(m, "NO_PARTE");
  f.name = common::field_text(m, "NOMBRE");
  f.vat = common::field_text(m, "IVA");
  f.unit = common::field_text(m, "UNIDAD");
  f.family = common::field_text(m, "GRUPFAM");
  f.consumption = number(m, "CONSUMO");
  f.minimum = number(m, "EXMIN");
  f.composite = common::field_flag(m, "COMPUESTO");
  const std::string l = level.empty() || level[0] < 'A' || level[0] > 'D' ? "A" : level.substr(0, 1);
  f.price = number(m, ("PRECIO_" + l).c_str());
  m.go_to(was);
  inventory::BorrowedArea balances("DAAINV", inventory::balances_path(), inventory::open_item_balances);
  if (balances && record <= balances.area().record_count()) {
    balances.area().go_to(record);
    f.balance = inventory::read_balance(balances.area());
  }
  return f;
}

// What the other documents waiting in the pending tables will move of the
// item, leaving out the one in the dialog; read afresh, so a line another
// terminal saved a moment ago counts.
double pending_quantity(const std::string& code) {
  double sum = 0;
  for (const inventory::PendingInWarehouse& p : inventory::pending_stock_of_item(code)) sum += p.quantity;
  return xb::round_decimal(sum, 2);
}

// The stock display of PONESTOCK for the line's item; the dialog's own
// figures (XCOSTO, XDISPON) stay as TVALFAC computed them.
void show_stock(const std::string& code) {
  const Value cost = xb::get_var("XCOSTO"), to_buy = xb::get_var("XDISPON");
  set_text("MNO_PARTE", code);
  inventory::PONESTOCK();
  set_var("XCOSTO", cost);
  set_var("XDISPON", to_buy);
}

bool ask_to_sell_unknown(const std::string& name) {
  kit::beep();
  ui::AlertOptions o;
  o.message = name + ";" + "Desea continuar ?";
  o.buttons = {" No ", " Si "};
  o.title = kTitle;
  return ui::ALERT(o) == 2;
}

void load_item(const ItemFigures& f) {
  set_var("NO_IN_INV", Value::logical(false));
  set_number("XCONSUMO", f.consumption, 12, 2);
  set_var("XCOMPUESTO", Value::logical(f.composite));
  set_text("XDESCRIP", f.name);
  set_text("XUNIDAD", f.unit);
  set_text("MGRUPFAM", f.family);
  if (xb::var_number("MENUH") == 1) set_number("XPRECIO", f.price, 17, 2);
  set_text("XIVA_ART", xb::lower_text(f.vat));
  set_text("MIVA", xb::lower_text(f.vat));
  const double on_hand = f.balance.entra_act - f.balance.salid_act;
  const double stock = xb::round_decimal(pending_quantity(f.code) + on_hand, 2);
  set_number("XEXACT", stock, 14, 2);
  set_number("XDISPON", f.minimum == 0 ? 0 : std::max(0.0, f.minimum - stock + f.balance.pedact_vta), 14, 2);
  runner::EJECUTAR("ZQexibod");
  const double unit_cost = stock > 0 ? inventory::DIV_ZERO(f.balance.costo_act, on_hand) : f.balance.ult_costo;
  set_number("XCOSTO", xb::round_decimal(unit_cost, 4), 17, 4);
}

// The line's position among the live lines, as the grid counts them.
uint32_t live_position(dbf::WorkArea& b) {
  const uint32_t at = b.recno();
  uint32_t n = 0;
  for (b.go_top(); !b.eof(); b.skip(1)) {
    if (!b.deleted()) ++n;
    if (b.recno() == at) break;
  }
  b.go_to(at);
  return n;
}

void put(dbf::WorkArea& b, const char* field, const Value& v) { (void)common::put_field(b, field, v); }

// A line the special customer's production orders invoice: its quantity
// and its presence belong to the order.
bool production_order_line(const std::string& origin, const std::string& order) {
  return origin == "Ord_ProI" && !order.empty() && common::special_customer_is("BELUMAR.DLL");
}

// What GRABAITEMFAC computed for the line.
struct LineValues {
  double quantity, cost, amount;
  std::string vat_class;
};

void put_line_fields(dbf::WorkArea& b, bool appended, const LineValues& v, const EntryStamp& stamp) {
  put(b, "PROV_CLI", xb::get_var("XPROV_CLI"));
  put(b, "NO_PARTE", Value::str(raw_text("XNO_PARTE")));
  put(b, "TIPO", xb::get_var("XTIPO"));
  put(b, "NUMERO", xb::get_var("XNUMERO"));
  put(b, "FECHA_TRA", xb::get_var("XEMISION"));
  if (appended) put(b, "NPEDIDO", Value::str(""));
  put(b, "ORDEN_PROD", xb::get_var("XORDEN_PROD"));
  put(b, "DESC", Value::num(xb::var_number("XDESC")));
  put(b, "CANTIDAD", Value::num(v.quantity));
  put(b, "COSTO_TOT", Value::num(v.cost));
  put(b, "PRECI_TOT", Value::num(v.amount));
  put(b, "BULTOS", Value::num(xb::var_number("XBULTOS")));
  put(b, "MARCA", Value::logical(xb::var_flag("XMARCA")));
  put(b, "IVA", Value::str(v.vat_class));
  put(b, "CONSUMO", Value::num(xb::var_number("XCONSUMO")));
  put(b, "CANT_PEDID", Value::num(xb::var_number("XPEDIDO")));
  put(b, "FECHA", Value::str(stamp.date));
  put(b, "HORA", Value::str(stamp.time));
  put(b, "BODEGA", xb::get_var("MBODEGA"));
  put(b, "GRUPFAM", xb::get_var("MGRUPFAM"));
  // The packaging of the special customer's presentation rule.
  if (common::special_customer_is("VERONDAL.DLL")) put(b, "EMBAL", xb::get_var("CPRSVTA"));
}

}  // namespace

bool on_live_line(dbf::WorkArea& b) { return !b.eof() && b.recno() > 0 && !b.deleted(); }

bool write_work_line(dbf::WorkArea& lines, uint32_t record, const std::function<void(dbf::WorkArea&)>& fill,
                     const std::string& operation, const std::string& what) {
  dbf::AreaSelect here(W(), lines.number());
  bool appended = false;
  try {
    if (record) {
      lines.go_to(record);
      runner::lock_record_waiting(lines, record);
    } else {
      common::append_record(lines);
      appended = true;
    }
    fill(lines);
    lines.commit();
    lines.unlock_all();
    return true;
  } catch (const dbf::DbfError& e) {
    try {
      if (appended) {
        lines.delete_record();
        lines.commit();
      }
      lines.unlock_all();
    } catch (const dbf::DbfError&) {
      // The disk refuses the take-back too: the line stays marked in memory.
    }
    common::report_failure(operation, "No se pudo grabar " + what + ": " + e.what());
    return false;
  }
}

namespace {

// The figures and origin of the line being typed, as a new line starts.
void reset_line_figures() {
  set_number("XCANTIDAD", 1, 14, 2);
  set_number("XPRECIO", 0, 17, 2);
  set_number("XCOSTO", 0, 17, 4);
  set_number("XDESC", 0, 6, 2);
  // A line typed next comes from no order: with 0 here every quantity
  // would pass the remaining order.
  set_number("XPEDIDO", kNoOrder, 12, 2);
  set_number("XBULTOS", 0, 10, 2);
  set_var("XMARCA", Value::logical(false));
  set_text("XNPEDIDO", "");
  // A new line is stamped when its item is typed, not with the last
  // line's or document's stamp.
  set_text("MFECHA", "");
  set_text("MHORA", "");
}

}  // namespace

void ZQTDFFAC() {
  set_text("XNO_PARTE", std::string(40, ' '));
  set_text("XIVA_ART", "A");
  set_text("MIVA", "A");
  reset_line_figures();
}

void ENCERAVARFAC() {
  set_text("XNO_PARTE", std::string(15, ' '));
  set_text("XIVA_ART", " ");
  set_text("MIVA", " ");
  set_text("XUNIDAD", std::string(15, ' '));
  set_text("XDESCRIP", "");
  set_text("MGRUPFAM", "");
  set_number("XPRECI_TOT", 0, 16, 2);
  set_var("NO_IN_INV", Value::logical(false));
  reset_line_figures();
}

bool TVALFAC() {
  std::string typed = trimmed("XNO_PARTE");
  if (typed.empty()) return false;
  inventory::BorrowedArea master("DFAINV", inventory::item_master_path(), inventory::open_item_master);
  uint32_t record = master ? inventory::find_item(typed.substr(0, inventory::kItemCodeWidth)) : 0;
  if (!record) {
    const std::string code = inventory::SEEKCDBRR(typed);
    if (code != typed && master) {
      record = inventory::find_item(code);
      if (record) set_text("XNO_PARTE", xb::padr_text(code, 40));
    }
  }
  if (!record) {
    set_var("NO_IN_INV", Value::logical(true));
    // An item outside the inventory has no family: the last item's must not
    // be written on its line.
    set_text("MGRUPFAM", "");
    set_number("XEXACT", 0, 14, 2);
    set_text("XDESCRIP", kNotInMaster);
    if (!ask_to_sell_unknown(kNotInMaster)) return false;
    stamp_when_empty();
    return true;
  }
  const ItemFigures f = read_item(master, record, xb::upper_text(trimmed("XMODCLI")));
  {
    // The stock script runs with the borrowed master still to be put back.
    std::optional<dbf::AreaHold> held;
    if (master) held.emplace(master.area(), "TVALFAC");
    load_item(f);
  }
  stamp_when_empty();
  show_stock(f.code);
  return true;
}

double stock_left_for_line(uint32_t editing) {
  const std::string item = item_key(raw_text("XNO_PARTE"));
  double taken = 0;
  if (dbf::WorkArea* b = work_lines()) {
    dbf::AreaSelect here(W(), b->number());
    const uint32_t at = b->recno();
    const uint32_t in_hand = editing ? editing : (xb::var_number("MENUH") == 2 && on_live_line(*b) ? at : 0);
    for (b->go_top(); !b->eof(); b->skip(1)) {
      if (b->deleted() || b->recno() == in_hand) continue;
      if (item_key(common::field_text(*b, "NO_PARTE")) == item) taken += number(*b, "CANTIDAD");
    }
    b->go_to(at);
  }
  return xb::round_decimal(xb::var_number("XEXACT") - taken, 2);
}

bool stock_shortage_accepted(int option, bool invoice_may_exceed, bool pos_may_exceed) {
  if (option == 32) return invoice_may_exceed;
  if (option == 37) return pos_may_exceed;
  return true;
}

bool TVALCANFAC() {
  double quantity = xb::var_number("XCANTIDAD");
  if (quantity > kMaxQuantity) {
    kit::msg_stop("Cantidad excede límite.", kTitle);
    return false;
  }
  const bool in_inventory = !xb::var_flag("NO_IN_INV");
  if ((quantity == 0 && in_inventory) || xb::last_key() == xb::K_ESC) return false;
  if (!is_return()) {
    // A delivery note's line has no order behind it (its quantity is the
    // note's and cannot change), whatever CANT_PEDID says.
    const double remaining = xb::var_number("XPEDIDO");
    if (quantity > remaining && trimmed("XNPEDIDO") != kFromDeliveryNote) {
      kit::msg_stop("La cantidad sobrepasa el pedido remanente (" + str2(remaining, 8) + ") de este artículo", kTitle);
      return false;
    }
    // What is left for this line: the other lines of the item take their
    // share of the stock first.
    const double stock = in_inventory ? stock_left_for_line() : 0;
    if (in_inventory && quantity > stock) {
      kit::msg_alert("PRECAUCION: \n\nCantidad mayor que la existencia actual.\n\nStock en Bodega  [" +
                         raw_text("MBODEGA") + "]:   " + xb::alltrim_text(str2(stock, 14)) + "\n\n",
                     kTitle);
      if (!stock_shortage_accepted(static_cast<int>(xb::var_number("CLAVPASS")), xb::var_flag("LPARMINFAC"),
                                   xb::var_flag("LPARMINPOS")))
        return false;
    }
  }
  // A line a delivery note brought keeps the note's quantity even when the
  // note gave it no boxes.
  const bool tied =
      xb::var_number("XBULTOS") != 0 || xb::var_flag("XMARCA") || trimmed("XNPEDIDO") == kFromDeliveryNote;
  const bool changed = xb::var_number("MENUH") == 2 && quantity != xb::var_number("YCANTIDAD");
  if (tied && changed) {
    kit::msg_stop("No se puede modificar la cantidad remisionada", kTitle);
    return false;
  }
  if (changed && production_order_line(trimmed("XNPEDIDO"), trimmed("XORDEN_PROD"))) {
    kit::msg_stop("No se puede modificar la cantidad sobre O.P. a facturar", kTitle);
    return false;
  }
  if (is_return()) {
    quantity = -std::fabs(quantity);
    set_number("XCANTIDAD", quantity, 14, 2);
  }
  return true;
}

bool save_work_line(uint32_t editing, const LineFigures& figures, const std::function<bool()>& accepted,
                    const std::function<void(dbf::WorkArea&, bool appended, const EntryStamp&)>& fill,
                    const std::string& operation) {
  dbf::WorkArea* b = work_lines();
  if (!b) return false;
  // The line script (`accepted`) runs while the line is half taken into
  // the totals: the work table stays open under it whatever it does.
  const dbf::AreaHold held(*b, operation);
  dbf::AreaSelect here(W(), b->number());
  const bool changing = editing != 0 || xb::var_number("MENUH") == 2;
  uint32_t record = 0;
  EntryStamp stamp{trimmed("MFECHA"), trimmed("MHORA")};
  const RunningTotals before = running_totals();
  if (changing) {
    if (editing) b->go_to(editing);
    if (!on_live_line(*b)) return false;
    record = b->recno();
    add_line_to_totals(figures_of_record(*b, "PRECI_TOT", figures.mode), -1);
    // The entry stamp is the line's first save.
    if (!common::field_trimmed(*b, "FECHA").empty()) stamp.date = common::field_trimmed(*b, "FECHA");
    if (!common::field_trimmed(*b, "HORA").empty()) stamp.time = common::field_trimmed(*b, "HORA");
  }
  if (stamp.date.empty()) stamp.date = today_stamp();
  if (stamp.time.empty()) stamp.time = time_stamp();
  add_line_to_totals(figures, 1);
  if (accepted && !accepted()) {
    set_running_totals(before);
    return false;
  }
  if (!write_work_line(*b, record, [&](dbf::WorkArea& w) { fill(w, record == 0, stamp); }, operation,
                       "el renglón")) {
    set_running_totals(before);
    return false;
  }
  return true;
}

bool GRABAITEMFAC(uint32_t editing) {
  const double quantity = xb::var_number("XCANTIDAD");
  const double cost = xb::round_decimal(xb::var_number("XCOSTO") * quantity, 2);
  // The line's amount is rounded as every amount of the document is, so the
  // lines add up to the totals the summary shows.
  const double amount = round_money(quantity * xb::var_number("XPRECIO") * (1 - xb::var_number("XDESC") / 100));
  if (!std::isfinite(cost) || !std::isfinite(amount) || std::fabs(cost) > kMaxLineAmount ||
      std::fabs(amount) > kMaxLineAmount) {
    kit::msg_stop("Total del renglón excede límite.", kTitle);
    return false;
  }
  const std::string vat_class = xb::upper_text(trimmed("MIVA"));
  // The line script sees the amount it is asked about.
  set_number("XPRECI_TOT", amount, 16, 2);
  const auto script_accepts = [] {
    runner::EJECUTAR("zqRenglo");
    return !xb::var_flag("LPARMEXCUP") || xb::var_flag("LSLTRNGFAC");
  };
  const LineValues values{quantity, cost, amount, vat_class};
  if (!save_work_line(
          editing, line_figures(amount, vat_class, document_vat_mode(), xb::var_number("XCONSUMO") * quantity),
          script_accepts,
          [&](dbf::WorkArea& w, bool appended, const EntryStamp& stamp) { put_line_fields(w, appended, values, stamp); },
          "GRABAITEMFAC"))
    return false;
  ENCERAVARFAC();
  return true;
}

uint32_t MODIITEMFAC() {
  dbf::WorkArea* b = work_lines();
  if (!b) return 0;
  dbf::AreaSelect here(W(), b->number());
  if (!on_live_line(*b)) return 0;
  const std::string code = common::field_text(*b, "NO_PARTE");
  const double quantity = number(*b, "CANTIDAD");
  const double desc = number(*b, "DESC");
  set_text("XNO_PARTE", xb::padr_text(code, 40));
  const bool known = inventory::find_item(xb::alltrim_text(code).substr(0, inventory::kItemCodeWidth)) != 0;
  set_var("NO_IN_INV", Value::logical(!known));
  set_text("XDESCRIP", known ? inventory::item_name(xb::alltrim_text(code)) : std::string(kNotInMaster));
  set_text("XIVA_ART", common::field_text(*b, "IVA"));
  set_text("MIVA", common::field_text(*b, "IVA"));
  set_text("XUNIDAD", known ? inventory::item_unit(xb::alltrim_text(code)) : std::string());
  set_text("MBODEGA", common::field_text(*b, "BODEGA"));
  set_number("XCANTIDAD", quantity, 14, 2);
  // Back from the line's amount; a line of quantity 0 (or a 100 % discount)
  // shows 0 rather than a division by zero.
  set_number("XPRECIO", inventory::DIV_ZERO(number(*b, "PRECI_TOT"), quantity * (1 - desc / 100)), 17, 2);
  set_number("XDESC", desc, 6, 2);
  set_number("XCOSTO", inventory::DIV_ZERO(number(*b, "COSTO_TOT"), quantity), 17, 4);
  set_number("XPEDIDO", number(*b, "CANT_PEDID"), 12, 2);
  set_var("XORDEN_PROD", common::field_value(*b, "ORDEN_PROD"));
  set_text("XNPEDIDO", common::field_text(*b, "NPEDIDO"));
  set_number("XBULTOS", number(*b, "BULTOS"), 10, 2);
  set_var("XMARCA", Value::logical(common::field_flag(*b, "MARCA")));
  set_number("XCONSUMO", number(*b, "CONSUMO"), 12, 2);
  set_text("MGRUPFAM", common::field_text(*b, "GRUPFAM"));
  set_text("MFECHA", common::field_text(*b, "FECHA"));
  set_text("MHORA", common::field_text(*b, "HORA"));
  set_number("YCANTIDAD", quantity, 14, 2);
  return b->recno();
}

bool delete_work_line(kit::DataGrid* grid, TiedLines tied, const char* amount_field, char mode) {
  dbf::WorkArea* b = work_lines();
  if (!b) return false;
  dbf::AreaSelect here(W(), b->number());
  if (!on_live_line(*b)) {
    kit::beep();
    return false;
  }
  if (production_order_line(common::field_trimmed(*b, "NPEDIDO"), common::field_trimmed(*b, "ORDEN_PROD"))) {
    kit::msg_stop("No se puede elimar registros correspondientes a O.P.'s a facturar", kTitle);
    return false;
  }
  if (tied == TiedLines::OrderRefused && common::field_flag(*b, "MARCA")) {
    kit::msg_stop("No se puede eliminar un renglón tomado de un pedido", kTitle);
    return false;
  }
  if (tied == TiedLines::Refused && (number(*b, "BULTOS") != 0 || common::field_flag(*b, "MARCA") ||
                      common::field_trimmed(*b, "NPEDIDO") == kFromDeliveryNote)) {
    kit::msg_stop("No se puede elimar registros correspondientes a Remisiones", kTitle);
    return false;
  }
  kit::beep();
  if (!ui::confirm_delete_record("Atención....")) return false;
  const uint32_t record = b->recno();
  const uint32_t position = live_position(*b);
  const LineFigures gone = figures_of_record(*b, amount_field, mode);
  try {
    runner::lock_record_waiting(*b, record);
    b->delete_record();
    b->commit();
    b->unlock_all();
  } catch (const dbf::DbfError& e) {
    b->unlock_all();
    common::report_failure("Eliminar", std::string("No se pudo borrar el renglón: ") + e.what());
    return false;
  }
  add_line_to_totals(gone, -1);
  set_var("NREGLBX", Value::integer(position));
  if (grid) ui::stand_after_delete(*grid, *b, position);
  return true;
}

void register_line_entry_functions() {
  xb::register_functions({
      {"ZQTDFFAC", [](xb::Args&) { ZQTDFFAC(); return Value(); }},
      {"ENCERAVARFAC", [](xb::Args&) { ENCERAVARFAC(); return Value(); }},
      {"TVALFAC", [](xb::Args&) { return Value::logical(TVALFAC()); }},
      {"TVALCANFAC", [](xb::Args&) { return Value::logical(TVALCANFAC()); }},
      {"GRABAITEMFAC", [](xb::Args&) { return Value::logical(GRABAITEMFAC()); }},
      {"MODIITEMFAC", [](xb::Args&) { return Value::integer(MODIITEMFAC()); }},
  });
}

void register_lines_functions() {
  register_line_entry_functions();
  register_free_text_functions();
  register_new_card_functions();
}

}  // namespace sales
