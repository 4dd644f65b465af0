/*
 * Builds the supplier price history rows that a purchase save writes, and writes one row right
 * away for the work table's current line. price_history_write keeps the last line of each item in
 * the order the items first appear. It scans the history from top to bottom for the supplier's
 * live rows of those items, which become old rows, and emits one new row per item keyed on
 * PROV_CLI. ACTUBASPREPRV passes it the single current BUFFER line and writes the result itself
 * rather than through a save record. Both return the history area to its former record when that
 * record still exists.
 */
#include "purchases/price_history.h"

#include <map>
#include <memory>

#include "common/account_lookups.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "dbf/index_bag.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "purchases/purchase_rights.h"
#include "runner/net.h"
#include "sales/document_rows.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

// A value that is not a string reads as empty text.
std::string trimmed(const Value& v) { return v.is_str() ? xb::alltrim_text(v.s()) : std::string(); }
// A value that is not a number reads as 0, so a missing quantity or cost counts as zero.
double number(const Value& v) { return v.is_num() ? v.n() : 0; }

}  // namespace

double unit_cost(double cost, double quantity) {
  // For example, cost 100 over quantity 3 gives 33.33. A zero quantity gives 0 instead of a
  // division by zero.
  return quantity == 0 ? 0 : xb::round_decimal(cost / quantity, 2);
}

sales::TableWrite price_history_write(dbf::WorkArea& history, const std::string& supplier,
                                      const std::string& supplier_name, const std::vector<sales::Row>& lines) {
  const std::string who = xb::alltrim_text(supplier);
  // The table, its key field and the trimmed supplier; the old-row and new-row lists start empty.
  sales::TableWrite t{&history, "PROV_CLI", who, {}, {}, {}, {}};
  // The last line of an item is its last purchase; in line order.
  std::map<std::string, size_t> at;
  std::vector<const sales::Row*> last;
  for (const sales::Row& line : lines) {
    const std::string item = trimmed(sales::get_field(line, "NO_PARTE"));
    if (item.empty()) continue;
    // A repeated item points its slot at the later line but keeps its first position: lines A, B,
    // A give rows for the second A, then B.
    if (auto it = at.find(item); it != at.end()) last[it->second] = &line;
    else {
      at[item] = last.size();
      last.push_back(&line);
    }
  }
  // No line has an item: the write is empty and the history is not read.
  if (last.empty()) return t;

  // The rows they replace, and the names those rows keep: scanned whole,
  // as a save must not trust a bag another opener may have left stale.
  std::map<std::string, std::string> names;
  {
    dbf::AreaSelect here(dbf::workareas(), history.number());
    const uint32_t was = history.recno();
    const int order = history.order();
    // Order 0 walks the records in physical order, so the scan does not depend on any index.
    history.set_order(0);
    for (history.go_top(); !history.eof(); history.skip(1)) {
      if (history.deleted() || common::field_trimmed(history, "PROV_CLI") != who) continue;
      const std::string item = common::field_trimmed(history, "NO_PARTE");
      if (!at.count(item)) continue;
      t.old.push_back({history.recno(), who});
      // emplace keeps the name of the first live row found for an item, but every matching row is
      // still listed as old.
      names.emplace(item, common::field_value(history, "EMPRESA").s());
    }
    history.set_order(order);
    // The record is restored only when it is still a valid record number, for example not when the
    // area stood at end of file.
    if (was >= 1 && was <= history.record_count()) history.go_to(was);
  }
  for (const sales::Row* line : last) {
    const std::string item = trimmed(sales::get_field(*line, "NO_PARTE"));
    const double quantity = number(sales::get_field(*line, "CANTIDAD"));
    const double cost = number(sales::get_field(*line, "COSTO_TOT"));
    const auto name = names.find(item);
    // A FECHA_TRA that is not a date is written as Value::date(0).
    const Value date = sales::get_field(*line, "FECHA_TRA");
    t.rows.push_back({
        {"NO_PARTE", Value::str(item)},
        {"PROV_CLI", Value::str(who)},
        {"EMPRESA", Value::str(name != names.end() ? name->second : supplier_name)},
        {"TIP", Value::str(trimmed(sales::get_field(*line, "TIPO")))},
        {"NUMERO", Value::str(trimmed(sales::get_field(*line, "NUMERO")))},
        {"EMISION", date.is_date() ? date : Value::date(0)},
        {"CANTIDAD", Value::num(quantity, 14, 2)},
        {"COSTO_UNI", Value::num(unit_cost(cost, quantity), 16, 2)},
        {"DESC", Value::num(number(sales::get_field(*line, "DESC")), 6, 2)},
    });
  }
  return t;
}

bool ACTUBASPREPRV() {
  // The supplier's prices are written by the purchase that owns the line.
  if (!may_write_purchase_document()) return false;
  dbf::WorkArea* b = dbf::workareas().area_with_alias("BUFFER");
  // A missing work table, or one at end of file or on a deleted line, gives nothing to write, and
  // that counts as success.
  if (!b || b->eof() || b->deleted()) return true;
  sales::Row line;
  {
    dbf::AreaSelect here(dbf::workareas(), b->number());
    line = sales::row_at(*b);
  }
  std::string who = trimmed(sales::get_field(line, "PROV_CLI"));
  // A line without its own supplier falls back to the dialog's supplier variable.
  if (who.empty()) who = xb::alltrim_text(xb::var_text("XPROV_CLI"));
  if (who.empty() || trimmed(sales::get_field(line, "NO_PARTE")).empty()) return true;

  std::string failure;
  dbf::WorkArea* area = dbf::workareas().area_with_alias("PrecxProv");
  std::unique_ptr<sales::HeldTable> held;
  // When no area is open under the alias PrecxProv, the table is opened here with its index bag
  // under G_CAMINO; held owns that opening for the rest of the call.
  if (!area) {
    const std::string bag = xb::var_text("G_CAMINO") + "ZQPREPRX.CDX";
    held = std::make_unique<sales::HeldTable>(inventory::supplier_prices_path(), bag, false);
    if (held->ok()) area = &held->area();
    else failure = held->why();
  }
  if (area) {
    std::string name = common::BUSNOMDI(who);
    // The not-found marker is cleared, so a new row for an unknown supplier gets an empty name.
    if (name == common::kPartyNotFound) name.clear();
    const sales::TableWrite t = price_history_write(*area, who, xb::rtrim_text(name), {line});
    dbf::WorkArea& h = *area;
    dbf::AreaSelect here(dbf::workareas(), h.number());
    const uint32_t was = h.recno();
    try {
      uint32_t at = 0;
      if (!t.old.empty()) {
        // The row is rewritten in place at the first old row found, under that record's lock.
        at = t.old.front().recno;
        runner::lock_record_waiting(h, at);
        h.go_to(at);
      } else {
        // A failed append is raised as DbfError so that it ends up in the same report as a failed
        // write.
        if (!h.append_blank(false)) throw dbf::DbfError("No se pudo agregar el registro de precios del proveedor.");
        at = h.recno();
      }
      for (const sales::FieldValue& f : t.rows.front())
        if (const int i = h.field_index(f.name); i >= 0) h.put(i, f.value);
      h.commit();
      h.unlock_record(at);
    } catch (const dbf::DbfError& e) {
      // On any error, all locks are released before the failure is reported.
      h.unlock_all();
      failure = e.what();
    }
    if (was >= 1 && was <= h.record_count()) h.go_to(was);
  }
  if (failure.empty()) return true;
  common::report_failure("ACTUBASPREPRV", "No se grabó el precio del proveedor " + who + ":\n" + failure);
  return false;
}

void register_price_history_routines() {
  // Exposed to the scripts as a function that returns a logical value.
  xb::register_functions({{"ACTUBASPREPRV", [](xb::Args&) { return Value::logical(ACTUBASPREPRV()); }}});
}

}  // namespace purchases
