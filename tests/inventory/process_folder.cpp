/*
 * Builds and reads back the sample company's inventory files for the process tests. SetUp declares
 * the public variables the processes read. fresh_files restores the company folder from the copy
 * in the build's program folder. add_moved writes movement lines through an open that carries the
 * period's bags, so its indexes follow the new records. The readers each open one table in a new
 * work area under their own alias, skip deleted records, find an item's balance row by its
 * position in the master file, and close the area when done.
 */
#include "inventory/process_folder.h"

#include <filesystem>

#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "inventory/balance_record.h"
#include "inventory/item_tables.h"
#include "migration/migration.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventorytest {

using xb::Value;
namespace fs = std::filesystem;

namespace {

// Opens `path` under `alias` in a new work area; the caller closes the returned area by its
// number.
dbf::WorkArea& open_area(const std::string& path, const char* alias) {
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::OpenOptions o;
  o.new_area = true;
  return W.open(path, alias, o);
}

// A field the table lacks reads as an empty string, so it never equals an item code.
std::string text(dbf::WorkArea& w, const char* f) {
  const int i = w.field_index(f);
  return i < 0 ? std::string() : xb::rtrim_text(w.get(i).s());
}

}  // namespace

// Kind P, January 2026 dates, and blank XFNUMCOM and LOCK are declared before open_items runs;
// close_all then leaves each test starting with no area open.
void ProcessTest::SetUp() {
  ItemTest::SetUp();
  xb::declare_public("G_TIPINV", Value::str("P"), true);
  xb::declare_public("G_FECHA", Value::str("31-01-2026"), true);
  xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
  xb::declare_public("XFNUMCOM", Value::str(""), true);
  xb::declare_public("LOCK", Value(), true);
  open_items();
  dbf::workareas().close_all();
}

void ProcessTest::fresh_files() {
  dbf::workareas().close_all();
  // The old copy is removed first, because a recursive copy errors on files that already exist.
  fs::remove_all(folder.file("PRUEBA"));
  fs::copy(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA", folder.file("PRUEBA"), fs::copy_options::recursive);
  // ZQCTL.ORG lies outside PRUEBA and set_kind changes it, so it is overwritten from the shipped
  // copy.
  for (const char* f : {"ZQCTL.ORG"})
    fs::copy_file(std::string(ZQ_BINARY_DIR) + "/program/" + f, folder.file(f), fs::copy_options::overwrite_existing);
  open_items();
  dbf::workareas().close_all();
}

void ProcessTest::add_moved(const std::string& period, const std::vector<Moved>& lines) {
  const std::string path = folder.file("PRUEBA/ZQTRAINV." + period);
  // A missing movement file is made from the ZQtrainv.org structure, and the period's balance
  // files are copied from period 01's when absent.
  if (!fs::exists(path)) common::CREA_FIC(Value::str("ZQtrainv.org"), path);
  for (const char* base : {"ZQDAAINV", "ZQDAABOD"}) {
    const std::string to = folder.file(std::string("PRUEBA/") + base + "." + period);
    if (!fs::exists(to)) fs::copy_file(folder.file(std::string("PRUEBA/") + base + ".01"), to);
  }
  std::vector<std::string> bags, keys;
  // Each entry of kMovementBags gives a bag path and its key at the same position, as open_table
  // takes them.
  for (const inventory::BagKey& b : inventory::kMovementBags) {
    bags.push_back(folder.file(std::string("PRUEBA/") + b.bag + "." + period));
    keys.push_back(b.key);
  }
  ASSERT_TRUE(inventory::open_table(path, "PONERMOV", bags, keys));
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& w = *W.area(W.find_alias("PONERMOV"));
  W.select(w.number());
  // Period 00 means December 2025 and any other is that month of 2026: for "02" with day 15,
  // FECHA_TRA is 15 Feb 2026 and FECHA is "20260215".
  const int month = std::atoi(period.c_str()) == 0 ? 12 : std::atoi(period.c_str());
  const int year = std::atoi(period.c_str()) == 0 ? 2025 : 2026;
  for (const Moved& l : lines) {
    ASSERT_TRUE(w.append_blank());
    auto put = [&](const char* f, Value v) { w.put(w.field_index(f), v); };
    put("TIPO", Value::str(l.kind));
    put("NUMERO", Value::str(l.number));
    put("NO_PARTE", Value::str(l.item));
    put("BODEGA", Value::str(l.warehouse));
    put("CANTIDAD", Value::num(l.quantity, -1, 2));
    put("COSTO_TOT", Value::num(l.cost, -1, 2));
    put("PRECI_TOT", Value::num(l.price, -1, 2));
    put("FECHA_TRA", Value::date(xb::ymd_to_day(year, month, l.day)));
    put("PROV_CLI", Value::str("00000"));
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, l.day);
    put("FECHA", Value::str(date));
    put("HORA", Value::str(l.stamp));
    put("TRNSF", Value::logical(l.transfer));
    put("LCONTB", Value::logical(l.accounted));
    put("PROD_FIN", Value::str(l.prod_fin));
    put("NO_ITM_PRD", Value::str(l.no_itm_prd));
    put("ART_AJUST", Value::str(l.art_ajust));
    put("ORDEN_PROD", Value::str(l.orden_prod));
    put("NPEDIDO", Value::str(l.npedido));
    put("CSTI_PRD", Value::num(l.csti_prd, -1, 2));
    put("BULTOS", Value::num(l.bultos, -1, 2));
    w.flush_record();
  }
  // Records are flushed one by one and committed once, before the area is closed.
  w.commit();
  W.close(w.number());
}

void ProcessTest::each_line(const std::string& period, const std::function<void(dbf::WorkArea&)>& fn) {
  const std::string path = folder.file("PRUEBA/ZQTRAINV." + period);
  // A period with no movement file never calls fn.
  if (!fs::exists(path)) return;
  dbf::WorkArea& w = open_area(path, "LEERMOV");
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    if (!w.deleted()) fn(w);
  }
  dbf::workareas().close(w.number());
}

std::vector<double> ProcessTest::costs_of(const std::string& period, const std::string& item) {
  std::vector<double> out;
  each_line(period, [&](dbf::WorkArea& w) {
    // Costs come back in record order, one per live line of the item.
    if (text(w, "NO_PARTE") == item) out.push_back(w.get(w.field_index("COSTO_TOT")).n());
  });
  return out;
}

// The master file's 1-based position of the item, which is also its row in the balance files; 0
// when the item is not listed.
uint32_t ProcessTest::record_of(const std::string& item) {
  const auto codes = codes_of("PRUEBA/ZQDFAINV.DBF");
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == item) return static_cast<uint32_t>(i + 1);
  return 0;
}

inventory::ItemBalance ProcessTest::balance_of(const std::string& period, const std::string& item) {
  dbf::WorkArea& w = open_area(folder.file("PRUEBA/ZQDAAINV." + period), "LEERSAL");
  w.go_to(record_of(item));
  const inventory::ItemBalance b = inventory::read_balance(w);
  dbf::workareas().close(w.number());
  return b;
}

double ProcessTest::balance_field(const std::string& period, const std::string& item, const char* field) {
  dbf::WorkArea& w = open_area(folder.file("PRUEBA/ZQDAAINV." + period), "LEERSAL");
  w.go_to(record_of(item));
  const double v = w.get(w.field_index(field)).n();
  dbf::workareas().close(w.number());
  return v;
}

// Sums BOD<warehouse> over every live row of the item. For warehouse "01" it reads BOD01. It gives
// 0 when the item has no row or the column does not exist.
double ProcessTest::stock_cell(const std::string& period, const std::string& item, const std::string& warehouse) {
  dbf::WorkArea& w = open_area(folder.file("PRUEBA/ZQDAABOD." + period), "LEERBOD");
  double v = 0;
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    if (!w.deleted() && text(w, "NO_PARTE") == item && w.field_index("BOD" + warehouse) >= 0)
      v += w.get(w.field_index("BOD" + warehouse)).n();
  }
  dbf::workareas().close(w.number());
  return v;
}

// Keeps G_TIPINV and the control record's TIP_INV equal; record 1 is locked before it is written.
void ProcessTest::set_kind(const std::string& kind) {
  xb::declare_public("G_TIPINV", Value::str(kind), true);
  dbf::WorkArea& c = open_area(folder.file("ZQCTL.ORG"), "CTLKIND");
  c.go_to(1);
  ASSERT_TRUE(c.lock_record(1));
  c.put(c.field_index("TIP_INV"), Value::str(kind));
  c.commit();
  dbf::workareas().close(c.number());
}

void ProcessTest::set_balance(const std::string& period, const std::string& item, const char* field, double value) {
  put_number("PRUEBA/ZQDAAINV." + period, record_of(item), field, value);
}

std::vector<std::string> ProcessTest::company_files() {
  std::vector<std::string> out;
  // Only file names, not recursive, in whatever order the directory lists them.
  for (const auto& e : fs::directory_iterator(folder.file("PRUEBA"))) out.push_back(e.path().filename().string());
  return out;
}

}  // namespace inventorytest
