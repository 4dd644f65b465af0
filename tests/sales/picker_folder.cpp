/*
 * Builds the fixture for the picker tests. SetUp declares the publics the invoice option reads and
 * replaces LGETPASSUPP with a function that records each code it is asked with and returns
 * approvals().answer. It also keeps the text of each window no ScriptedUser answered in
 * `unanswered`. add_row is the one writer behind add_header and add_line: it opens a PRUEBA table
 * in area 0, appends and fills a single record, closes it and restores the caller's selected area.
 * open_pending reopens the pending tables the way the picker does, while rows_of and live_rows
 * read a table file directly and skip deleted records.
 */
#include "sales/picker_folder.h"

#include <filesystem>

#include "common/company_table.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "sales/pending_picker.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace salestest {

using xb::Value;

// A function-local static, so the registered lambda, which captures nothing, reaches the same
// object in every test; SetUp resets it to its defaults.
Approvals& approvals() {
  static Approvals a;
  return a;
}

void PickerTest::SetUp() {
  CompanyTest::SetUp();
  xb::declare_public("G_PERIODO", Value::str("01"), true);
  xb::call_function("WAITRED", {Value::integer(0)});
  // The shell's approval dialog is not in this test program.
  xb::register_function("LGETPASSUPP", [](xb::Args& a) {
    approvals().codes.push_back(xb::arg(a, 0).s());
    return Value::logical(approvals().answer);
  });
  // Reset after registering, so each test starts with answer true and no recorded codes; a test
  // that wants a refusal sets answer false itself.
  approvals() = {};
  // All of these start false so each test turns on only the option it exercises, while FACTURA
  // below is true and selects the invoice option.
  for (const char* flag : {"PEDIDO", "COTIZ", "MODIFICA", "LPTOVTA", "LPARMMLFAC"})
    xb::declare_public(flag, Value::logical(false), true);
  xb::declare_public("FACTURA", Value::logical(true), true);
  xb::declare_public("LMUESTRAPEND", Value::logical(true), true);
  xb::declare_public("_MODELI", Value::logical(true), true);
  xb::declare_public("NLAFAC", Value::integer(0), true);
  xb::declare_public("LCANCTODO", Value::logical(false), true);
  xb::declare_public("AMULTIFAC", Value::array(std::vector<Value>{}), true);
  xb::declare_public("WFORMA", Value::str("FAC"), true);
  for (const char* v : {"XTIPO", "XNUMERO", "XPROV_CLI", "MBODEGA", "XORDEN_PROD"})
    xb::declare_public(v, Value::str(""), true);
  xb::declare_public("XEMISION", Value::date(xb::text_to_day("15-01-2026")), true);
  // The handler captures `this`, so TearDown clears it before the fixture is destroyed.
  kit::set_unattended_handler([this](const std::string& d) { unanswered.push_back(d); });
}

void PickerTest::TearDown() {
  kit::set_unattended_handler(nullptr);
  CompanyTest::TearDown();
}

// Selects area 0 for the open and restores the previous selection afterwards, so filling a table
// never changes which area the test has selected.
void PickerTest::add_row(const std::string& file, const Fields& fields) {
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  W.select(0);
  dbf::WorkArea& w = W.open(folder.file("PRUEBA/" + file), "FILL", {true, false, false});
  ASSERT_TRUE(w.append_blank(false));
  for (const auto& [name, v] : fields) {
    const int i = w.field_index(name);
    // An unknown field name fails here and returns from this helper before any put; the test
    // itself goes on.
    ASSERT_GE(i, 0) << file << " " << name;
    w.put(i, v);
  }
  w.commit();
  // Closed at once, so the record is on file before the code under test opens the table itself.
  W.close(w.number());
  W.select(previous);
}

// Every header gets customer 00012, total 2160, TOT_A 160, RECARGO "1" and family FVT; the picker
// test expects these back in XPROV_CLI, NSUMGTOT, NSUMIVAT and XRECARGO.
void PickerTest::add_header(const char* kind, const char* number, bool printed, double income_withheld) {
  add_row("ZQPDTFAC.DBF", {{"TIPO", Value::str(kind)},
                           {"NUMERO", Value::str(number)},
                           {"EMISION", Value::date(xb::text_to_day("15-01-2026"))},
                           {"CLIENTE", Value::str("00012")},
                           {"TOTAL_FAC", Value::num(2160, 16, 2)},
                           {"TOT_A", Value::num(160, 16, 2)},
                           {"RECARGO", Value::str("1")},
                           {"RETEFAVOR", Value::num(income_withheld, 16, 2)},
                           {"ALBARAN", Value::logical(false)},
                           {"GES", Value::str("FVT")},
                           {"OBSERV1", Value::str("ENTREGA EN BODEGA")},
                           {"LIMPRE", Value::logical(printed)}});
}

void PickerTest::add_line(const char* kind, const char* number, const char* item, double quantity,
                          const char* order) {
  // MARCA is true only when an order is given, e.g. add_line(..., 2) with no order writes MARCA
  // false and PRECI_TOT 2 × 100 = 200.
  const bool tied = *order != '\0';
  add_row("ZQPDTGIN.DBF", {{"PROV_CLI", Value::str("00012")},
                           {"NO_PARTE", Value::str(item)},
                           {"TIPO", Value::str(kind)},
                           {"NUMERO", Value::str(number)},
                           {"ORDEN_PROD", Value::str(order)},
                           {"CANTIDAD", Value::num(quantity, 14, 2)},
                           {"PRECI_TOT", Value::num(quantity * 100, 16, 2)},
                           {"MARCA", Value::logical(tied)}});
}

void PickerTest::open_pending() { ASSERT_TRUE(sales::reopen_pending_tables(sales::pending_family())); }

// Reads the file directly, record by record, rather than through a work area, so it sees what has
// been written regardless of what the areas have open.
std::vector<Fields> PickerTest::rows_of(const std::string& file, const std::vector<const char*>& names) {
  std::vector<Fields> out;
  auto t = dbf::Table::open(folder.file("PRUEBA/" + file), true, true);
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    // Skips records that cannot be read and those whose first byte is the dBase deletion mark '*'.
    if (!t->read_record(r, image) || image[0] == '*') continue;
    Fields row;
    for (const char* name : names) {
      const int i = t->header().field_index(name);
      // Decodes each requested field from the raw record image; with an empty `names` every row is
      // empty, which is how live_rows counts records.
      row.emplace_back(name, dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr));
    }
    out.push_back(std::move(row));
  }
  return out;
}

size_t PickerTest::live_rows(const std::string& file) { return rows_of(file, {}).size(); }

}  // namespace salestest
