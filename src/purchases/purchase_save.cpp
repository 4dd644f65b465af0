#include "purchases/purchase_save.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/stock_pending.h"
#include "kit/msgbox.h"
#include "purchases/number_check.h"
#include "purchases/order_take.h"
#include "purchases/price_history.h"
#include "purchases/purchase_rights.h"
#include "purchases/purchase_totals.h"
#include "purchases/serial_numbers.h"
#include "purchases/totals_routines.h"
#include "sales/document_rows.h"
#include "sales/document_save_record.h"
#include "sales/document_write.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using sales::Row;
using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kRoutine = "ZQTPRCMP";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string table_path(const char* var, const char* file) { return common::company_table(var, file); }
std::string bag_path(const char* var, const char* file) {
  const std::string named = xb::alltrim_text(xb::var_text(var));
  return named.empty() ? xb::var_text("G_CAMINO") + file : named;
}
std::string pending_lines_path() { return table_path("ZQPDTGIN", "ZQPDTGIN.DBF"); }

bool is_order() { return xb::var_flag("PEDIDO"); }
bool is_return(const std::string& kind) { return xb::upper_text(kind) == "CD"; }

Value text_of(std::initializer_list<const char*> names) {
  const Value v = sales::first_variable(names);
  return Value::str(v.is_str() ? v.s() : std::string());
}
Value date_of(std::initializer_list<const char*> names) {
  const Value v = sales::first_variable(names);
  return v.is_date() ? v : Value::date(0);
}
Value money(double x) { return Value::num(x, 16, 2); }

std::string supplier() { return xb::alltrim_text(text_of({"XPROV_CLI", "XPROVEEDOR", "MPROVEEDOR"}).s()); }

void tell_not_saved(const std::string& why) {
  common::report_failure(kRoutine, "La compra no se registró; nada se grabó." + (why.empty() ? "" : "\n" + why));
}
// A table the save must hold and could not: held by another terminal, a
// plain message.
void tell_not_saved(const sales::HeldTable& t) { sales::tell_not_held(t, kRoutine, "La compra no se registró; nada se grabó."); }

// The header in the order of the purchase headers' structure.
Row header_row(const std::string& kind, const std::string& number, const PurchaseTotals& t, char mode,
               double charges) {
  Row r = {
      {"NUMERO", Value::str(number)},
      {"TIPO", Value::str(kind)},
      {"EMISION", date_of({"XEMISION", "MEMISION"})},
      {"VENCE", date_of({"XVENCE", "MVENCE"})},
      {"CTA_CXP", text_of({"XCTA_CXP", "MCTA_CXP"})},
      {"PROVEEDOR", Value::str(supplier())},
      {"TOTAL_CMP", money(t.total)},
  };
  const char* letters[] = {"A", "B", "C", "D"};
  for (int c = 0; c < 4; ++c) r.push_back({std::string("TOT_") + letters[c], money(t.vat[c])});
  r.push_back({"RECARGO", Value::str(std::string(1, mode))});
  for (int c = 0; c < 4; ++c) r.push_back({std::string("IBASE_") + letters[c], money(t.base[c])});
  r.push_back({"CTA_COMPRA", text_of({"XCTA_COMPRA", "MCTA_COMPRA"})});
  r.push_back({"DP_COMPRA", text_of({"XDP_COMPRA", "MDP_COMPRA"})});
  r.push_back({"TIPO_DOC", text_of({"XTIPO_DOC", "MTIPO_DOC"})});
  r.push_back({"NUM_DOC", text_of({"XNUM_DOC", "MNUM_DOC"})});
  r.push_back({"PAGO", Value::str("")});
  r.push_back({"RET_ENT", money(t.income_withholding)});
  r.push_back({"RET_CAR", money(t.charges_withholding)});
  r.push_back({"TOTCARGO", money(charges)});
  r.push_back({"CONSUMO", money(mode == '2' ? t.consumption : 0)});
  r.push_back({"RETEIVA", money(t.vat_withholding)});
  r.push_back({"RETEICA", money(t.ica_withholding)});
  r.push_back({"BODEGA", text_of({"XBODEGA", "MBODEGA"})});
  return r;
}

// The item master for telling charge items from goods, opened for the
// save when the dialog has not left it open.
struct ItemMaster {
  bool opened = false;
  ItemMaster() {
    if (!W().find_alias("SoloNuPart") && !W().find_alias("DFAINV")) opened = inventory::open_item_master();
  }
  ~ItemMaster() {
    if (opened) inventory::close_alias("DFAINV");
  }
};

// The pending headers opened with both their bags (on NUMERO and on
// TIPO+NUMERO) when no area holds them: the number check seeks kind and
// number through the second, which a save through the first alone would
// leave stale. Nothing when an area holds them already or they do not
// open (the save's own open then tells why).
std::unique_ptr<common::OpenedTable> headers_with_bags() {
  const std::string path = xb::resolve_path(table_path("ZQPDTCMP", "ZQPDTCMP.DBF"));
  std::error_code ec;
  for (int n : W().used_areas())
    if (dbf::WorkArea* a = W().area(n); a && std::filesystem::equivalent(a->table().path(), path, ec)) return nullptr;
  auto t = std::make_unique<common::OpenedTable>(path, "ZQCMPHDR");
  if (!t->ok()) return nullptr;
  for (const std::string& bag : {bag_path("ZQPDCPX1", "ZQPDCPX1.CDX"), bag_path("ZQPDCPX2", "ZQPDCPX2.CDX")})
    if (std::filesystem::exists(xb::resolve_path(bag), ec)) t->area().order_list_add(xb::resolve_path(bag));
  return t;
}

// Whether a posted order (ZQPEDCP, opened as the number check's history)
// or a pending header in `pending` has `kind` and `number`.
bool order_number_taken(const std::string& kind, const std::string& number, dbf::WorkArea& pending) {
  if (holds_purchase(pending, kind, number)) return true;
  dbf::WorkArea* posted = W().area_with_alias("TRACMP");
  if (!posted) {
    const int previous = W().selected();
    if (open_purchase_history()) posted = W().area_with_alias("TRACMP");
    W().select(previous);
  }
  return posted && holds_purchase(*posted, kind, number);
}

// Quantities an order line received from one purchase, by its order number
// and item, in hundredths.
using Received = std::map<std::pair<std::string, std::string>, int64_t>;

int64_t hundredths(double v) { return std::llround(v * 100); }

// A line that recorded a reception: marked, with the order it came from
// (a line of a delivery note or production order names no order).
bool received_line(bool marked, const std::string& order, const std::string& origin) {
  return marked && !xb::alltrim_text(order).empty() && xb::alltrim_text(origin).empty();
}

void count_received(Received& r, const std::string& order, const std::string& item, double quantity) {
  r[{xb::alltrim_text(order), xb::alltrim_text(item).substr(0, inventory::kItemCodeWidth)}] += hundredths(quantity);
}

// What the purchase's pending lines `old` had received.
Received received_by_lines(dbf::WorkArea& lines, const std::vector<sales::OldRow>& old) {
  Received r;
  dbf::AreaSelect here(W(), lines.number());
  for (const sales::OldRow& o : old) {
    lines.go_to(o.recno);
    if (received_line(common::field_flag(lines, "MARCA"), common::field_text(lines, "ORDEN_PROD"),
                      common::field_text(lines, "NPEDIDO")))
      count_received(r, common::field_text(lines, "ORDEN_PROD"), common::field_text(lines, "NO_PARTE"),
                     common::field_value(lines, "CANTIDAD").n());
  }
  return r;
}

// What the rows being written receive through lines already received
// when the purchase was saved before (those F7 took now are linked by
// LISTA_PEDIDO and not yet marked).
Received received_by_rows(const std::vector<Row>& rows) {
  Received r;
  for (const Row& row : rows)
    if (received_line(sales::get_field(row, "MARCA").l(), sales::get_field(row, "ORDEN_PROD").s(),
                      sales::get_field(row, "NPEDIDO").s()))
      count_received(r, sales::get_field(row, "ORDEN_PROD").s(), sales::get_field(row, "NO_PARTE").s(),
                     sales::get_field(row, "CANTIDAD").n());
  return r;
}

bool work_has_received_lines(dbf::WorkArea& work) {
  dbf::AreaSelect here(W(), work.number());
  const uint32_t was = work.recno();
  bool any = false;
  for (work.go_top(); !work.eof() && !any; work.skip(1))
    any = !work.deleted() && received_line(common::field_flag(work, "MARCA"), common::field_text(work, "ORDEN_PROD"),
                                           common::field_text(work, "NPEDIDO"));
  if (was >= 1 && was <= work.record_count()) work.go_to(was);
  return any;
}

// A changed purchase's received quantities moved by their difference: for
// each order and item, what the rows receive now less what the old lines
// had received, added to (or given back from) the supplier's order line of
// that order and item that can take it. False, with the supply's refusal,
// when more is received than the line still has open.
bool receive_differences(dbf::WorkArea& orders, const std::string& supplier, const Received& before,
                         const Received& now, sales::OrderSupply& supply) {
  std::map<std::pair<std::string, std::string>, int64_t> change;
  for (const auto& [key, q] : now) change[key] += q;
  for (const auto& [key, q] : before) change[key] -= q;
  const std::string who = xb::padr_text(xb::alltrim_text(supplier), 5);
  dbf::AreaSelect here(W(), orders.number());
  const int order = orders.order();
  orders.set_order(0);
  bool ok = true;
  for (const auto& [key, q] : change) {
    if (q == 0) continue;
    std::vector<uint32_t> lines;
    for (orders.go_top(); !orders.eof(); orders.skip(1))
      if (!orders.deleted() && common::field_text(orders, "PROV_CLI") == who &&
          offered_kind(common::field_text(orders, "TIPO"), true) &&
          xb::alltrim_text(common::field_text(orders, "NUMERO")) == key.first &&
          xb::alltrim_text(common::field_text(orders, "NO_PARTE")).substr(0, inventory::kItemCodeWidth) == key.second)
        lines.push_back(orders.recno());
    // The first line that can take it; told by the first when none can.
    sales::OrderSupply trial = supply;
    bool taken = false;
    for (uint32_t line : lines)
      if (trial.add(orders, line, static_cast<double>(q) / 100)) {
        taken = true;
        break;
      }
    if (taken) {
      supply = std::move(trial);
    } else if (q > 0) {
      if (!lines.empty()) (void)supply.add(orders, lines.front(), static_cast<double>(q) / 100);
      if (supply.refusal.empty())
        supply.refusal = "El pedido " + key.first + " ya no tiene el artículo " + key.second + " pendiente.";
      ok = false;
      break;
    }
    // Nothing to give back to (the order was purged): nothing to do.
  }
  orders.set_order(order);
  return ok;
}

}  // namespace

int purchase_counter(bool order) { return order ? 7 : 6; }

bool save_purchase_document() {
  if (!may_write_purchase_document()) return false;
  const int buffer_area = W().find_alias("BUFFER");
  if (!buffer_area) {
    tell_not_saved("No está abierta el área de trabajo de la compra.");
    return false;
  }
  dbf::WorkArea& buffer = *W().area(buffer_area);
  const int previous = W().selected();
  const std::string kind = sales::document_kind();

  // The totals as stored, from the lines with the summary's rates.
  std::vector<PurchaseLine> work;
  {
    ItemMaster items;
    dbf::AreaSelect here(W(), buffer.number());
    work = read_purchase_lines(buffer);
  }
  if (is_return(kind))
    for (PurchaseLine& l : work) {
      l.cost = -std::fabs(l.cost);
      l.quantity = -std::fabs(l.quantity);
    }
  const PurchaseTotalsParams params = purchase_params_from_memvars();
  const PurchaseTotals totals = compute_purchase_totals(sum_purchase_lines(work, params.decimals), params);
  W().select(previous);
  // Goods received free are a purchase all the same: one worth 0 is stored
  // whole, with its header; one without lines is not stored.
  if (work.empty()) {
    kit::msg_alert("La compra no tiene líneas: no se registra.", kTitle);
    return false;
  }
  const bool changing = xb::var_flag("MODIFICA");
  const std::string old_kind = changing ? xb::var_text("VTIPO") : kind;
  const std::string old_number = changing ? xb::var_text("VNUMERO") : std::string();
  const bool order = is_order();

  // The pending lines' lock first: saves of every terminal queue on it, and
  // a save another one left cut short is settled before this one.
  sales::HeldTable lines(pending_lines_path(), bag_path("ZQPDGIX1", "ZQPDGIX1.CDX"));
  if (!lines.ok()) {
    tell_not_saved(lines);
    return false;
  }
  const sales::DocumentSettleResult before = sales::settle_document_save(pending_lines_path());
  sales::tell_document_settled(before);
  if (before.what == sales::DocumentSettled::Failed) return false;
  const std::unique_ptr<common::OpenedTable> own_headers = headers_with_bags();
  sales::HeldTable headers(table_path("ZQPDTCMP", "ZQPDTCMP.DBF"), bag_path("ZQPDCPX1", "ZQPDCPX1.CDX"));
  if (!headers.ok()) {
    tell_not_saved(headers);
    return false;
  }
  // A changed purchase moves what its received lines gave their order
  // lines by the difference: the orders are held when it had or has any.
  const std::vector<sales::OldRow> old_lines =
      changing ? sales::rows_of(lines.area(), "TIPO", old_kind, "NUMERO", old_number) : std::vector<sales::OldRow>{};
  const Received received_before = received_by_lines(lines.area(), old_lines);
  const bool receives = !received_before.empty() || (changing && work_has_received_lines(buffer));
  std::unique_ptr<sales::HeldTable> orders, prices;
  if (receives || !xb::alltrim_text(xb::var_text("LISTA_PEDIDO")).empty()) {
    orders = std::make_unique<sales::HeldTable>(table_path("ZQTRAPED", "ZQTRAPED.DBF"), std::string());
    if (!orders->ok()) {
      tell_not_saved(*orders);
      return false;
    }
  }
  if (!order) {
    prices = std::make_unique<sales::HeldTable>(inventory::supplier_prices_path(), bag_path("ZQPREPRX", "ZQPREPRX.CDX"));
    if (!prices->ok()) {
      tell_not_saved(*prices);
      return false;
    }
  }

  // The serial numbers captured go into the company's serial table with
  // the purchase, or not at all.
  std::unique_ptr<sales::HeldTable> serials;
  if (!order && xb::var_flag("SI_ES_SERI")) {
    if (const common::Done made = prepare_serial_table(); !made) {
      tell_not_saved(made.why);
      return false;
    }
    serials = std::make_unique<sales::HeldTable>(serial_table_path(), std::string());
    if (!serials->ok()) {
      tell_not_saved(*serials);
      return false;
    }
  }

  // The number, under the counter's lock until the purchase is in: an
  // invoice keeps the number typed and the counter follows it; an order
  // takes the counter's; a return or a changed document keeps its own.
  const int slot = purchase_counter(order);
  auto claim = std::make_unique<common::NumberClaim>(slot);
  if (!claim->ok()) {
    W().select(previous);
    tell_not_saved("No se pudo tomar el número del consecutivo.");
    return false;
  }
  std::string number = claim->advances() ? claim->number() : xb::var_text("XNUMERO");
  number = xb::padr_text(number, 8);
  if (xb::alltrim_text(number).empty()) {
    W().select(previous);
    tell_not_saved("La compra no tiene número.");
    return false;
  }
  // An order takes the counter's number: one another order already has (a
  // counter set back) would merge the two orders' lines, so nothing is
  // written until the counter is put right.
  if (order && claim->advances() && order_number_taken(kind, number, headers.area())) {
    W().select(previous);
    tell_not_saved("El consecutivo de pedidos de compra da el número " + xb::alltrim_text(number) +
                   ", que ya tiene otro pedido " + kind + ".\nRevise el consecutivo de documentos.");
    return false;
  }
  common::StatusText status(std::string(order ? "Grabando Pedido de Compra No. " : "Grabando Factura de Compra No. ") +
                            number);

  sales::DocumentWrite doc;
  doc.name = kind + " " + xb::alltrim_text(number);
  try {
    std::vector<uint32_t> recnos;
    sales::TableWrite line_write{&lines.area(), "NUMERO", number, {}, {}, {}, {}};
    line_write.rows = sales::line_rows(buffer, lines.area(), number, '1', recnos);
    // The other charges go into the goods' costs; a return's quantities
    // and costs are stored negative whatever sign they were typed with.
    const std::vector<double> costs = costs_with_charges(work, params.charges);
    const std::string who = supplier();
    for (size_t i = 0; i < line_write.rows.size(); ++i) {
      Row& r = line_write.rows[i];
      double cost = i < costs.size() ? costs[i] : sales::get_field(r, "COSTO_TOT").n();
      double quantity = sales::get_field(r, "CANTIDAD").n();
      if (is_return(kind)) {
        cost = -std::fabs(cost);
        quantity = -std::fabs(quantity);
      }
      sales::set_field(r, "COSTO_TOT", money(cost));
      sales::set_field(r, "CANTIDAD", Value::num(quantity, 14, 2));
      if (xb::alltrim_text(sales::get_field(r, "PROV_CLI").s()).empty()) sales::set_field(r, "PROV_CLI", Value::str(who));
    }
    line_write.old = old_lines;
    sales::TableWrite header_write{&headers.area(), "NUMERO", number,
                                   {header_row(kind, number, totals, params.mode, params.charges)}, {}, {}, {}};
    if (changing) header_write.old = sales::rows_of(headers.area(), "TIPO", old_kind, "NUMERO", old_number);
    if (orders) {
      // Under the orders' lock, each order line's open quantity read again:
      // a reception another terminal registered meanwhile is not taken twice.
      sales::TableWrite t{&orders->area(), "NUMERO", number, {}, {}, {}, {}};
      sales::OrderSupply supply;
      const Received received_now = received_by_rows(line_write.rows);
      if (!receive_differences(orders->area(), who, received_before, received_now, supply) ||
          !sales::order_links(orders->area(), line_write.rows, recnos, supply, false)) {
        W().select(previous);
        kit::msg_stop(supply.refusal, kTitle);
        return false;
      }
      t.adds = std::move(supply.adds);
      doc.tables.push_back(std::move(t));
    }
    if (prices) {
      std::string name = common::BUSNOMDI(who);
      if (name == common::kPartyNotFound) name.clear();
      sales::TableWrite t = price_history_write(prices->area(), who, xb::rtrim_text(name), line_write.rows);
      if (!t.rows.empty()) doc.tables.push_back(std::move(t));
    }
    if (serials) {
      sales::TableWrite t = serial_table_write(serials->area(), recnos, kind, number, date_of({"XEMISION", "MEMISION"}),
                                               who, changing, old_kind, old_number);
      if (!t.rows.empty() || !t.old.empty()) doc.tables.push_back(std::move(t));
    }
    doc.tables.insert(doc.tables.begin(), std::move(header_write));
    doc.tables.insert(doc.tables.begin(), std::move(line_write));
  } catch (const std::exception& e) {
    W().select(previous);
    tell_not_saved(e.what());
    return false;
  }
  if (claim->advances()) doc.counters.push_back({slot, claim->counter(), claim->next()});
  if (!changing) {
    doc.memory_file = xb::var_text("XFNUMDOC");
    doc.memory_number = number;
  }

  const sales::DocumentWriteEnd end = sales::write_or_settle_document(
      pending_lines_path(), doc, [&] { if (claim->advances()) claim->advance(); }, [&] { claim.reset(); });
  if (end.write_failed && end.saved)
    common::report_failure(kRoutine, "Falló una escritura al grabar la compra:\n" + end.failure +
                                         "\nLa compra se terminó de grabar.");
  else if (!end.saved)
    tell_not_saved(end.failure);
  claim.reset();
  W().select(previous);
  if (!end.saved) return false;
  if (serials) {
    serials.reset();
    close_serial_work();
    common::assign_or_publish("SI_ES_SERI", Value::logical(false));
  }
  common::assign_or_publish("XNUMERO", Value::str(number));
  if (!changing) common::assign_or_publish("VNUMERO", Value::str(number));
  return true;
}

}  // namespace purchases
