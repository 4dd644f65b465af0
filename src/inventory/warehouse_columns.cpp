#include "inventory/warehouse_columns.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "accounting/balance_append.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "migration/migration.h"
#include "runner/net.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kReader = "CUADRABOD";
constexpr const char* kStock = "DAABOD";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// The trimmed values of `field` in the live records of a table.
std::vector<std::string> column_of(const std::string& path, const char* field) {
  std::vector<std::string> out;
  if (!open_table(path, kReader, {}, {})) return out;
  dbf::WorkArea& t = *W().area(W().find_alias(kReader));
  dbf::AreaSelect here(W(), t.number());
  for (t.go_top(); !t.eof(); t.skip(1)) {
    if (t.deleted()) continue;
    const Value v = common::field_value(t, field);
    if (v.is_str() && !xb::alltrim_text(v.s()).empty()) out.push_back(xb::rtrim_text(v.s()));
  }
  close_alias(kReader);
  return out;
}

// The table's structure with a column for every warehouse it lacks; the
// same structure when none is missing.
Value structure_with_columns(const std::string& path, const std::vector<std::string>& warehouses, bool& changed) {
  changed = false;
  std::vector<Value> rows;
  if (!open_table(path, kReader, {}, {})) return Value();
  dbf::WorkArea& t = *W().area(W().find_alias(kReader));
  std::set<std::string> names;
  for (const auto& f : t.fields()) {
    names.insert(f.name);
    rows.push_back(Value::array({Value::str(f.name), Value::str(std::string(1, f.type)), Value::integer(f.width),
                                 Value::integer(f.dec)}));
  }
  close_alias(kReader);
  for (const auto& code : warehouses) {
    const std::string name = "BOD" + xb::upper_text(xb::alltrim_text(code));
    if (names.count(name)) continue;
    names.insert(name);
    changed = true;
    rows.push_back(Value::array({Value::str(name), Value::str("N"), Value::integer(14), Value::integer(2)}));
  }
  return Value::array(rows);
}

// A row at zero for each item the period's table lacks.
void add_missing_rows(const std::string& path, const std::string& bag, const std::vector<std::string>& items) {
  if (!open_table(path, kStock, {bag}, {"NO_PARTE"})) throw dbf::DbfError("No se pudo abrir " + path);
  dbf::WorkArea& s = *W().area(W().find_alias(kStock));
  dbf::AreaSelect here(W(), s.number());
  std::set<std::string> held;
  for (uint32_t r = 1; r <= s.record_count(); ++r) {
    s.go_to(r);
    if (!s.deleted()) held.insert(xb::rtrim_text(common::field_value(s, "NO_PARTE").s()));
  }
  for (const auto& item : items) {
    std::string key = item;
    key.resize(15, ' ');
    if (held.count(xb::rtrim_text(item))) continue;
    if (!runner::APPENDLOCK(true)) throw dbf::DbfError("No se pudo agregar a " + path);
    common::put_field(s, "NO_PARTE", Value::str(key));
    s.commit();
    s.unlock_all();
  }
  close_alias(kStock);
}

}  // namespace

bool CUADRABOD() {
  const int previous = W().selected();
  const bool was_open = W().find_alias(kStock) != 0;
  close_alias(kStock);
  bool done = false;
  try {
    const auto warehouses = column_of(common::company_table("ZQBOD", "ZQBOD.DBF"), "CODBOD");
    const auto items = column_of(item_master_path(), "NO_PARTE");
    for (int p = 0; p <= 13; ++p) {
      const std::string nn = two_digits(p);
      const std::string path = stock_path(nn);
      if (!std::filesystem::exists(dbf::resolve_file(path, ".dbf"))) continue;
      bool changed = false;
      const Value structure = structure_with_columns(path, warehouses, changed);
      if (changed) common::CREA_FIC(structure, path);
      const std::string bag = accounting::period_file_of(
          common::company_table("ZQDABOX1", ("ZQDABOX1." + nn).c_str()), nn);
      add_missing_rows(path, bag, items);
    }
    done = true;
  } catch (const dbf::DbfError& e) {
    close_alias(kStock);
    common::report_failure("CUADRABOD", std::string("No se pudo cuadrar la existencia por bodegas: ") + e.what());
  }
  if (was_open) open_stock();
  W().select(previous);
  return done;
}

void register_warehouse_columns() {
  xb::register_functions({{"CUADRABOD", [](xb::Args&) { return Value::logical(CUADRABOD()); }}});
}

}  // namespace inventory
