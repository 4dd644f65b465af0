#include "inventory/warehouse_columns.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "dbf/engine_error.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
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

// The bag on NO_PARTE keys every live row exactly once: rebuilt from the
// table when it does not (a row appended without it, as an item add once
// did, is missed by every seek). True when it had to be.
bool rekey_when_wrong(const std::string& path, const std::string& bag) {
  const std::string table = dbf::resolve_file(path, ".dbf"), index = dbf::resolve_file(bag, ".cdx");
  if (!std::filesystem::exists(index) || dbf::check_table(table, {index}).empty()) return false;
  runner::INDEXAU(table, index, "NO_PARTE");
  // The rebuild needs the table alone; another terminal holding it leaves
  // the bag as it was.
  if (!dbf::check_table(table, {index}).empty())
    throw dbf::DbfError("el índice " + index + " no tiene todas las filas de " + table +
                        " y no se pudo reconstruir: otra terminal tiene la tabla en uso");
  return true;
}

// One row per item: the rows of an item beyond its first are added into the
// first, warehouse by warehouse, and deleted (the stock script added to
// whichever row its seek found). The items that had more than one.
std::vector<std::string> merge_repeated_rows(dbf::WorkArea& s) {
  std::vector<std::string> merged;
  dbf::AreaSelect here(W(), s.number());
  std::vector<int> columns;
  for (size_t i = 0; i < s.fields().size(); ++i)
    if (s.fields()[i].type == 'N') columns.push_back(static_cast<int>(i));
  s.set_order(1);
  uint32_t first = 0;
  std::string item;
  std::vector<uint32_t> repeats;
  auto fold = [&] {
    if (repeats.empty()) return;
    if (!runner::LOCKF(true)) throw dbf::DbfError("No se pudo bloquear " + s.table().path());
    s.go_to(first);
    std::vector<double> sums;
    for (int c : columns) sums.push_back(common::field_value(s, c).n());
    for (uint32_t r : repeats) {
      s.go_to(r);
      for (size_t k = 0; k < columns.size(); ++k) sums[k] += common::field_value(s, columns[k]).n();
      s.delete_record();
      s.flush_record();
    }
    s.go_to(first);
    for (size_t k = 0; k < columns.size(); ++k) {
      const dbf::FieldDesc& f = s.fields()[static_cast<size_t>(columns[k])];
      s.put(columns[k], Value::num(xb::round_decimal(sums[k], f.dec), f.width, f.dec));
    }
    s.commit();
    s.unlock_all();
    merged.push_back(item);
  };
  std::vector<std::pair<std::string, uint32_t>> rows;  // item, record, in key order
  for (s.go_top(); !s.eof(); s.skip(1))
    if (!s.deleted()) rows.emplace_back(xb::rtrim_text(common::field_value(s, "NO_PARTE").s()), s.recno());
  for (const auto& [code, recno] : rows) {
    if (first && code == item) {
      repeats.push_back(recno);
      continue;
    }
    fold();
    first = recno;
    item = code;
    repeats.clear();
  }
  fold();
  return merged;
}

// What squaring mended in one period's table, for the user.
struct Mended {
  bool rekeyed = false;
  std::vector<std::string> merged;
};

// The period's rows keyed and made one per item, and a row at zero added
// for each item the table lacks.
Mended square_rows(const std::string& path, const std::string& bag, const std::vector<std::string>& items) {
  Mended mended;
  mended.rekeyed = rekey_when_wrong(path, bag);
  if (!open_table(path, kStock, {bag}, {"NO_PARTE"})) throw dbf::DbfError("No se pudo abrir " + path);
  dbf::WorkArea& s = *W().area(W().find_alias(kStock));
  dbf::AreaSelect here(W(), s.number());
  mended.merged = merge_repeated_rows(s);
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
  return mended;
}

// The repairs, one line each, as the user is told them.
std::string mended_text(const std::string& period, const Mended& m) {
  std::string t;
  if (m.rekeyed) t += "Período " + period + ": el índice por artículo no correspondía a la tabla; se reconstruyó.\n";
  for (const std::string& item : m.merged)
    t += "Período " + period + ": el artículo " + item +
         " tenía varias filas; quedó en una, con la suma de cada bodega.\n";
  return t;
}

}  // namespace

bool CUADRABOD() {
  const int previous = W().selected();
  const bool was_open = W().find_alias(kStock) != 0;
  close_alias(kStock);
  bool done = false;
  std::string told;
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
      told += mended_text(nn, square_rows(path, stock_bag_path(nn), items));
    }
    done = true;
  } catch (const dbf::DbfError& e) {
    close_alias(kStock);
    common::report_failure("CUADRABOD", std::string("No se pudo cuadrar la existencia por bodegas: ") + e.what() +
                                            (told.empty() ? "" : "\nAntes se reparó:\n" + told));
    told.clear();
  }
  if (!told.empty()) kit::msg_alert("Se reparó la existencia por bodegas:\n" + told, "Atención.....");
  if (was_open) open_stock();
  W().select(previous);
  return done;
}

void register_warehouse_columns() {
  xb::register_functions({{"CUADRABOD", [](xb::Args&) { return Value::logical(CUADRABOD()); }}});
}

}  // namespace inventory
