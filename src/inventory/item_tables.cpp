/*
 * Locates, migrates and opens the company's inventory tables. Path functions build file names from
 * the company's table-path variables. The per-period names take the period in G_PERIODO, or "01"
 * when it is empty. Item lookups seek the code in SoloNuPart or DFAINV, then restore the selected
 * area and the area's record. The five open_ functions all go through open_table, which first
 * closes any earlier area under the same alias. bring_item_tables_up_to_date applies the templates
 * to the tables it finds and seeds a missing current stock table from an earlier period.
 */
#include "inventory/item_tables.h"

#include <algorithm>
#include <filesystem>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "data/new_tables.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// var_text gives "" for an unset or non-text G_PERIODO, so that case also falls back to "01".
std::string period() {
  const std::string p = var_text("G_PERIODO");
  return p.empty() ? "01" : p;
}

// The default name carries the current period's extension, for example "ZQDAAINV.01", and
// period_file_of turns it into the file of period `p`.
std::string per_period(const char* var, const char* file, const std::string& p) {
  return accounting::period_file_of(common::company_table(var, (std::string(file) + "." + period()).c_str()), p);
}

bool exists(const std::string& path) { return std::filesystem::exists(dbf::resolve_file(path, ".dbf")); }

// Callers pass only 0 to 13: 7 gives "07" and 13 gives "13".
std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

}  // namespace

std::string var_text(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

namespace {

// The area codes are sought in, positioned on `code` (found or not).
dbf::WorkArea* seek_item(const std::string& code, bool& found) {
  found = false;
  int n = W().find_alias("SoloNuPart");
  if (!n) n = W().find_alias("DFAINV");
  if (!n) return nullptr;
  dbf::WorkArea* w = W().area(n);
  // The key is the trimmed, upper-cased code padded to 15 characters: " ab " is sought as "AB"
  // followed by 13 spaces.
  std::string key = xb::upper_text(xb::alltrim_text(code));
  key.resize(15, ' ');
  const int order = w->order();
  // Order 1 is the code order, since open_item_master lists NO_PARTE first. The caller's order is
  // restored right after the seek, and the record stays where the seek left it.
  w->set_order(1);
  found = w->seek(Value::str(key), false);
  w->set_order(order);
  return w;
}

struct Found {
  uint32_t record = 0;
  std::string name;
  std::string unit;
  std::string vat;
  std::string location;
};

// The area is selected for the seek and then returned to its record and to the caller's selection.
// When the code is not found, every member of Found stays empty and the record is 0.
Found item_lookup(const std::string& code) {
  const int previous = W().selected();
  int n = W().find_alias("SoloNuPart");
  if (!n) n = W().find_alias("DFAINV");
  Found f;
  if (n) {
    dbf::WorkArea* w = W().area(n);
    W().select(n);
    const uint32_t was = w->recno();
    bool found = false;
    seek_item(code, found);
    // NOMBRE and UNIDAD are right-trimmed; IVA and UBIC_FIS come back as field_text gives them.
    if (found)
      f = {w->recno(), xb::rtrim_text(common::field_value(*w, "NOMBRE").s()),
           xb::rtrim_text(common::field_value(*w, "UNIDAD").s()), common::field_text(*w, "IVA"),
           common::field_text(*w, "UBIC_FIS")};
    w->go_to(was);
  }
  W().select(previous);
  return f;
}

}  // namespace

// Each accessor does its own seek, so reading several fields of one item costs one seek per field.
uint32_t find_item(const std::string& code) { return item_lookup(code).record; }

std::string item_name(const std::string& code) { return item_lookup(code).name; }

std::string item_unit(const std::string& code) { return item_lookup(code).unit; }

std::string item_vat_class(const std::string& code) { return item_lookup(code).vat; }

std::string item_location(const std::string& code) { return item_lookup(code).location; }

void write_item_image(dbf::WorkArea& w) {
  for (const auto& f : w.fields()) {
    // The image variable of NOMBRE is MNOMBRE. Fields with no image variable keep their stored
    // value.
    const std::string var = "M" + f.name;
    if (!xb::var_exists(var)) continue;
    Value v = xb::get_var(var);
    // For a logical edited as text, "S" (after trimming) stores true and any other text stores
    // false.
    if (f.type == 'L' && v.is_str()) v = Value::logical(xb::alltrim_text(v.s()) == "S");
    common::put_field(w, f.name.c_str(), v);
  }
}

std::string item_master_path() { return common::company_table("ZQDFAINV", "ZQDFAINV.DBF"); }
std::string balances_path() { return balances_path(period()); }
std::string balances_path(const std::string& p) { return per_period("ZQDAAINV", "ZQDAAINV", p); }
std::string stock_path() { return stock_path(period()); }
std::string stock_path(const std::string& p) { return per_period("ZQDAABOD", "ZQDAABOD", p); }
std::string stock_bag_path() { return stock_bag_path(period()); }
std::string stock_bag_path(const std::string& p) { return per_period("ZQDABOX1", "ZQDABOX1", p); }
std::string movements_path(const std::string& p) { return per_period("ZQTRAINV", "ZQTRAINV", p); }
std::string movements_bag_path(const char* bag, const std::string& p) { return per_period(bag, bag, p); }
std::string balances_bag_path(const std::string& p) { return per_period("ZQDAAINX", "ZQDAAINX", p); }
std::string order_history_path() { return common::company_table("ZQTRAPED", "ZQTRAPED.DBF"); }
std::string delivery_headers_path() { return common::company_table("ZQTRAALB", "ZQTRAALB.DBF"); }

std::vector<std::string> periods_between(const std::string& from, const std::string& to) {
  std::vector<std::string> out;
  // Both bounds are clamped to the range 0..13, and atoi reads a non-number as 0. From "02" to
  // "04" gives "02", "03", "04"; a `from` past `to` gives an empty list.
  const int last = std::min(13, std::atoi(to.c_str()));
  for (int p = std::max(0, std::atoi(from.c_str())); p <= last; ++p) out.push_back(two_digits(p));
  return out;
}

std::string components_path() { return common::company_table("ZQCOMINV", "ZQCOMINV.DBF"); }
std::string product_lines_path() { return common::company_table("GRUPROD", "GRUPROD.DBF"); }
std::string pending_path() { return common::company_table("ZQPDTINV", "ZQPDTINV.DBF"); }
std::string warehouses_path() { return common::company_table("ZQBOD", "ZQBOD.DBF"); }
std::string supplier_prices_path() { return common::company_table("ZQPREPRV", "ZQPREPRV.DBF"); }

accounting::PeriodBalances item_balances() {
  return {balances_path(), balances_bag_path(period()), "", "Incluyendo artículos en período ",
          "No se incluyó el artículo."};
}

namespace {

// The current period's stock table, missing: a copy of the nearest earlier
// period's whole (its warehouse columns are not in the template), written
// under a work name and renamed into place; from the template only when no
// earlier period has one.
template <class Migrate>
void make_stock_table(Migrate migrate) {
  const std::string to = dbf::resolve_file(stock_path(), ".dbf");
  // The search runs from the period before the current one down to "00" and takes the first stock
  // table that exists.
  for (int p = std::atoi(period().c_str()) - 1; p >= 0; --p) {
    const std::string from = dbf::resolve_file(stock_path(two_digits(p)), ".dbf");
    if (!std::filesystem::exists(from)) continue;
    data::remove_leftover_work_files(to);
    const std::string work = data::work_name(to);
    std::error_code ec;
    std::filesystem::copy_file(from, work, std::filesystem::copy_options::overwrite_existing, ec);
    try {
      // A copy failure is thrown inside the try so that the same catch both removes the work file
      // and reports the failure.
      if (ec) throw dbf::DbfError("No se puede copiar " + from + ": " + dbf::os_reason(ec.value()), ec.value());
      // The copy is opened and synced before it takes the final name.
      dbf::Table::open(work, false, false)->sync();
      data::rename_into_place(work, to);
    } catch (const dbf::DbfError& e) {
      std::filesystem::remove(work, ec);
      common::report_failure("INVENTARIO", std::string("No se hizo la existencia por bodegas del período: ") + e.what());
    }
    // The function returns after the nearest earlier period whether the copy worked or not; the
    // template is used only when no earlier period has a stock table.
    return;
  }
  migrate("ZQdaabod.org", stock_path());
}

}  // namespace

void bring_item_tables_up_to_date() {
  // Each table goes through CREA_FIC with its template. The master, components, product lines and
  // ZQWOR10 are passed even when missing; the pending and per-period files are passed only when
  // they exist.
  auto migrate = [](const char* templ, const std::string& target) {
    common::CREA_FIC(Value::str(templ), target);
  };
  migrate("ZQdfainv.org", item_master_path());
  migrate("ZQcominv.org", components_path());
  migrate("ZQGRUPRD.org", product_lines_path());
  migrate("ZQwor10.org", common::company_table("ZQWOR10", "ZQWOR10.DBF"));
  if (exists(pending_path())) migrate("ZQtrainv.org", pending_path());
  for (int p = 0; p <= 13; ++p) {
    const std::string nn = two_digits(p);
    if (exists(balances_path(nn))) migrate("ZQdaainv.org", balances_path(nn));
    if (exists(movements_path(nn))) migrate("ZQtrainv.org", movements_path(nn));
  }
  // A stock table is made only for a current period that has balances and no stock table; an
  // existing stock table is never passed to the migration.
  if (exists(balances_path()) && !exists(stock_path())) make_stock_table(migrate);
}

bool open_table(const std::string& path, const char* alias, const std::vector<std::string>& bags,
                const std::vector<std::string>& keys) {
  // Closing any earlier area under this alias first ensures the alias names only one area.
  close_alias(alias);
  const int previous = W().selected();
  // Selecting area 0 lets DBUSE open the table in a free area rather than over the caller's area.
  W().select(0);
  runner::DbUseArgs a;
  a.file = path;
  a.alias = alias;
  std::vector<Value> b, k;
  for (const auto& s : bags) b.push_back(Value::str(s));
  for (const auto& s : keys) k.push_back(Value::str(s));
  a.bags = Value::array(b);
  a.keys = Value::array(k);
  const bool ok = runner::DBUSE(a);
  // The order is set to 1 and the area moved to the top only when bags were given.
  if (ok && !bags.empty()) {
    dbf::WorkArea* w = W().current();
    w->set_order(1);
    w->go_top();
  }
  // The caller's area is selected again even when the open failed.
  W().select(previous);
  return ok;
}

bool open_item_master() {
  return open_table(item_master_path(), "DFAINV",
                    {common::company_table("ZQDFINX1", "ZQDFINX1.CDX"), common::company_table("ZQDFINX2", "ZQDFINX2.CDX"),
                     common::company_table("ZQDFINX3", "ZQDFINX3.CDX"), common::company_table("ZQDFIBX1", "ZQDFIBX1.CDX")},
                    {"NO_PARTE", "CODIGO+NO_PARTE", "NOMBRE", "UPPER(CODBRR)"});
}

bool open_item_balances() {
  // The key STR(RECNO(),5,0) orders the balances by record number, keeping record n aligned with
  // master record n.
  return open_table(balances_path(), "DAAINV", {per_period("ZQDAAINX", "ZQDAAINX", period())}, {"STR(RECNO(),5,0)"});
}

bool open_stock() {
  return open_table(stock_path(), "DAABOD", {stock_bag_path()}, {"NO_PARTE"});
}

bool open_components() {
  return open_table(components_path(), "COMINV",
                    {common::company_table("ZQCOINX1", "ZQCOINX1.CDX"), common::company_table("ZQCOINX2", "ZQCOINX2.CDX")},
                    {"NO_PARTE", "CODART"});
}

bool open_warehouses() {
  return open_table(warehouses_path(), "BOD", {common::company_table("ZQBODX1", "ZQBODX1.CDX")}, {"CODBOD"});
}

void close_alias(const char* alias) {
  if (const int n = W().find_alias(alias)) W().close(n);
}

}  // namespace inventory
