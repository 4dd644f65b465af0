// The commercial documents' card checks and the rebuild of the card lookup
// table, on the sample company: its customer card C 1.3.05.05 + 00012 and
// supplier card P 2.2.05.05 + 00013, both on balance record 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cards/card_lookup_rebuild.h"
#include "cards/commercial_validators.h"
#include "common/card_picker.h"
#include "common/company_folder.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "ui/main_window.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Fixture for the sample company with the helper layers, period 01 as both current and last
// period, no network wait, and every message the program would show collected into `messages`.
class CommercialValidatorsTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    testsupport::start_helper_layers();
    CompanyTest::SetUp();
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_ULTPER", Value::str("01"), true);
    xb::call_function("WAITRED", {Value::integer(0)});
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
    ASSERT_TRUE(common::ZQABRE());
    // Each output variable of the checks starts as "sin tocar", so a test can tell a variable the
    // check left alone from one it wrote, as with XRECARGO and XMODCLI when a document is changed.
    for (const char* v : {"XAPU_DAA", "XNOM_PROV_CLI", "XRECARGO", "XMODCLI", "XNOM_DPTO"})
      xb::declare_public(v, Value::str("sin tocar"), true);
    // Clears the last key so no earlier Esc makes CHECK_CXC refuse a card it finds; the Esc case
    // in the terms test shows the last key decides that.
    xb::set_last_key(0);
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  static void set(const char* name, const std::string& text) { xb::declare_public(name, Value::str(text), true); }
  // Strings are right-trimmed and numbers cut to a whole long, so a balance record of 4 reads "4";
  // any other kind of value, such as a logical, reads "?".
  static std::string text(const char* name) {
    const Value v = xb::get_var(name);
    return v.is_str() ? xb::rtrim_text(v.s()) : v.is_num() ? std::to_string(static_cast<long>(v.n())) : "?";
  }

  // Each live row of a table as "field1|field2|...", in record order.
  std::vector<std::string> rows_of(const std::string& file, std::initializer_list<const char*> fields) {
    // Opens the table in a new area and reselects the caller's area afterwards, so reading rows
    // never moves the area a check under test works on.
    std::vector<std::string> out;
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = W.open(folder.file(file), "LEER", o);
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (w.deleted()) continue;
      std::string row;
      for (const char* f : fields) {
        const Value v = w.get(w.field_index(f));
        if (!row.empty()) row += "|";
        // Numbers go through std::to_string, which gives six decimals, so a SALDO of 1234.56 reads
        // "1234.560000" in the expected rows.
        row += v.is_str() ? xb::alltrim_text(v.s()) : xb::alltrim_text(std::to_string(v.n()));
      }
      out.push_back(row);
    }
    W.close(w.number());
    W.select(previous);
    return out;
  }

  // Writes fields of record `recno` (0 appends one) of a company table,
  // keeping its bag up to date.
  void write_record(const std::string& file, uint32_t recno, std::initializer_list<std::pair<const char*, Value>> values,
                    const std::string& bag = {}) {
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::OpenOptions o;
    o.new_area = true;
    // The table is opened unshared, so any other area holding the same file must be closed first;
    // the department test calls close_all before writing the card for that reason.
    o.shared = false;
    dbf::WorkArea& w = W.open(folder.file(file), "ESCRIBIR", o);
    // With the bag in the order list, the key of an appended card is added to the index, so a
    // later seek on the key finds it.
    if (!bag.empty()) w.order_list_add(folder.file(bag));
    // A recno of 0 appends a blank record; any other number overwrites fields of that record.
    if (recno == 0) ASSERT_TRUE(w.append_blank());
    else w.go_to(recno);
    for (const auto& [f, v] : values) w.put(w.field_index(f), v);
    w.commit();
    W.close(w.number());
    W.select(previous);
  }

  std::vector<std::string> messages;
};

TEST_F(CommercialValidatorsTest, CustomerAndSupplierCardOfADocument) {
  struct Case {
    const char* area;
    const char* doc_kind;
    const char* card_kind;
    const char* account;
    const char* party;
    bool passes;
    // Read only when `passes` is false, and `name` and `balance_record` only when it is true.
    const char* status;  // the status line after a refusal
    const char* name;    // XNOM_PROV_CLI after a pass
    const char* balance_record;
  } cases[] = {
      // Cash documents need no account; the name is still filled.
      {"GES", "CE", "C", "", "00012", true, "", "CLIENTE DE PRUEBA LTDA", "sin tocar"},
      {"GES", "fh", "C", "", "00012", true, "", "CLIENTE DE PRUEBA LTDA", "sin tocar"},
      {"GES", "FE", "P", "", "00013", true, "", "PROVEEDOR DE PRUEBA S.A.", "sin tocar"},
      // Credit documents, and cash ones outside the commercial area, do.
      {"GES", "FC", "C", "", "00012", false, "Debe introducir un código contable de Cuentas por Cobrar", "", ""},
      {"GES", "CC", "P", "", "00013", false, "Debe introducir un código contable de Cuentas por Pagar", "", ""},
      {"CON", "CE", "C", "", "00012", false, "Debe introducir un código contable de Cuentas por Cobrar", "", ""},
      {"GES", "FC", "C", "1.3.05.05", " ", false, "Debe introducir un código", "", ""},
      // The cards of the sample.
      {"GES", "FC", "C", "1.3.05.05", "00012", true, "", "CLIENTE DE PRUEBA LTDA", "1"},
      {"GES", "CC", "P", "2.2.05.05 ", "00013", true, "", "PROVEEDOR DE PRUEBA S.A.", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + c.doc_kind + " " + c.card_kind + " [" + c.account + "] " + c.party);
    // Resets the two variables a passing check fills, so a value left by the previous case cannot
    // be mistaken for this case's "sin tocar".
    for (const char* v : {"XAPU_DAA", "XNOM_PROV_CLI"}) set(v, "sin tocar");
    set("G_APL", c.area);
    set("XTIPO", c.doc_kind);
    set("CTA_APLICA", c.card_kind);
    // Emptied first, so a refusal's status text is known to come from this call.
    ui::set_status_text("");
    EXPECT_EQ(cards::CHECK_CXC(c.account, c.party), c.passes);
    if (c.passes) {
      EXPECT_EQ(xb::alltrim_text(text("XNOM_PROV_CLI")), c.name);
      EXPECT_EQ(text("XAPU_DAA"), c.balance_record);
    } else {
      EXPECT_EQ(ui::status_text(), c.status);
    }
  }
}

TEST_F(CommercialValidatorsTest, ANewDocumentTakesTheCardsTermsAChangedOneKeepsItsOwn) {
  // Gives the customer card's balance record 1 of period 01 the terms that a new document should
  // copy.
  write_record("PRUEBA/ZQDAACOB.01", 1, {{"RECARGO", Value::str("3")}, {"MODCLI", Value::str("C")}});
  set("G_APL", "GES");
  set("XTIPO", "FC");
  set("CTA_APLICA", "C");
  // With MODIFICA true the document is being changed, so the card's terms stay out of XRECARGO and
  // XMODCLI; with false, at 661, they are copied in.
  xb::declare_public("MODIFICA", Value::logical(true), true);
  ASSERT_TRUE(cards::CHECK_CXC("1.3.05.05", "00012"));
  EXPECT_EQ(text("XRECARGO"), "sin tocar");
  EXPECT_EQ(text("XMODCLI"), "sin tocar");
  xb::declare_public("MODIFICA", Value::logical(false), true);
  ASSERT_TRUE(cards::CHECK_CXC("1.3.05.05", "00012"));
  EXPECT_EQ(text("XRECARGO"), "3");
  EXPECT_EQ(text("XMODCLI"), "C");
  // The card is found, but the user left the field with Esc.
  xb::set_last_key(xb::K_ESC);
  // The card exists, yet the check refuses because Esc is the last key.
  EXPECT_FALSE(cards::CHECK_CXC("1.3.05.05", "00012"));
}

TEST_F(CommercialValidatorsTest, AMissingCardTheUserMayNotAddIsRefusedAndNothingWritten) {
  set("G_APL", "GES");
  set("XTIPO", "FC");
  set("CTA_APLICA", "C");
  const auto before = rows_of("PRUEBA/ZQMAE.DBF", {"APLICA", "CODIGO"});
  // Without the cards' right the card add does not open.
  EXPECT_FALSE(cards::CHECK_CXC("1.3.05.05", "00013"));
  EXPECT_EQ(rows_of("PRUEBA/ZQMAE.DBF", {"APLICA", "CODIGO"}), before);
}

TEST_F(CommercialValidatorsTest, DepartmentOfADocument) {
  // A salesperson card of 00013 on the sales account, balance record 4.
  dbf::workareas().close_all();
  // Writes the salesperson card straight into ZQMAE with its bag; ZQABRE then runs again because
  // close_all closed the company's tables.
  write_record("PRUEBA/ZQMAE.DBF", 0,
               {{"APLICA", Value::str("V")}, {"CODIGO", Value::str("4.1.35.0500013")},
                {"APU_DAA", Value::integer(4)}, {"APU_DIR", Value::str("00013")}},
               "PRUEBA/ZQMAEX1.CDX");
  ASSERT_TRUE(common::ZQABRE());
  set("DPTO_APLICA", "V");
  struct Case {
    const char* account;
    const char* department;
    bool passes;
    const char* told;  // a message box or the status line
  } cases[] = {
      {"", "", true, ""},
      {"", "00012", true, ""},
      {"", "99999", false, "Departamento no existente"},
      {"4.1.35.05", "", false, "Debe introducir un código"},
      {"4.1.35.05", "00013", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.account + "] " + c.department);
    messages.clear();
    ui::set_status_text("");
    EXPECT_EQ(cards::CHECK_DPTO(c.account, c.department), c.passes);
    // A message box wins over the status line. An empty expected text is found at position 0, so
    // the passing cases check only the return value.
    const std::string told = messages.empty() ? ui::status_text() : messages.back();
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
  }
  EXPECT_EQ(text("XAPU_DAA"), "4");
  EXPECT_EQ(text("XNOM_DPTO"), "PROVEEDOR DE PRUEBA S.A.");
  // A card that does not exist goes to the department card's add, which
  // this build may not have: the check then fails and says why.
  messages.clear();
  // Runs only when no ZQINCGES routine is registered, since with one the add dialog would open.
  if (!xb::function_exists("ZQINCGES")) {
    EXPECT_FALSE(cards::CHECK_DPTO("4.1.35.05", "00012"));
    ASSERT_FALSE(messages.empty());
  }
}

TEST_F(CommercialValidatorsTest, TheLookupTableRebuildReplacesOneKindOnly) {
  write_record("PRUEBA/ZQDAACOB.01", 1, {{"SALDO", Value::num(1234.56, 18, 2)}});
  write_record("PRUEBA/ZQDAAPAG.01", 1, {{"SALDO", Value::num(-50, 18, 2)}});
  {
    // A stale customer row (a card since removed) and a supplier row.
    const int n = common::open_card_lookup_table(false);
    dbf::WorkArea& w = *dbf::workareas().area(n);
    for (const char* r : {"C|1.3.05.05|99999", "P|2.2.05.05|00013"}) {
      ASSERT_TRUE(w.append_blank());
      const std::string s = r;
      w.put(w.field_index("APLICA"), Value::str(s.substr(0, 1)));
      w.put(w.field_index("CODCONT"), Value::str(s.substr(2, 9)));
      w.put(w.field_index("CLAVE"), Value::str(s.substr(12)));
    }
    w.commit();
    dbf::workareas().close(n);
  }
  const auto f4 = [this] { return rows_of("PRUEBA/F4DIREC.DBF", {"APLICA", "CODCONT", "CLAVE", "NOMBRE", "NIT", "SALDO"}); };
  // Rebuilding "COB" drops the stale customer row and appends the sample's customer card, with its
  // name, NIT and balance. The supplier row stays untouched, blank name and zero balance, ahead of
  // it.
  ASSERT_TRUE(cards::ACTUALIZBASE("COB"));
  EXPECT_EQ(f4(), (std::vector<std::string>{"P|2.2.05.05|00013|||0.000000",
                                            "C|1.3.05.05|00012|CLIENTE DE PRUEBA LTDA|800123456-7|1234.560000"}));
  // "P" is accepted like the area code "COB". It replaces the supplier rows with the sample's two
  // suppliers, and "BAN" appends a bank row with no key.
  ASSERT_TRUE(cards::ACTUALIZBASE("P"));
  ASSERT_TRUE(cards::ACTUALIZBASE("BAN"));
  EXPECT_EQ(f4(), (std::vector<std::string>{
                      "C|1.3.05.05|00012|CLIENTE DE PRUEBA LTDA|800123456-7|1234.560000",
                      "P|2.2.05.05|00013|PROVEEDOR DE PRUEBA S.A.|890987654-3|-50.000000",
                      "P|2.2.05.05|00015|DISTRIBUIDORA ANDINA S.A.S.|900456789-1|0.000000",
                      "B|1.1.10.05||||0.000000"}));
  // A kind outside those handled returns false.
  EXPECT_FALSE(cards::ACTUALIZBASE("X"));
}

TEST_F(CommercialValidatorsTest, ARebuildWhileAnotherHoldsTheTableChangesNothingAndSaysSo) {
  ASSERT_TRUE(cards::ACTUALIZBASE("C"));
  const auto before = rows_of("PRUEBA/F4DIREC.DBF", {"APLICA", "CLAVE"});
  // This process holding the table in its own area is enough for the rebuild to report another
  // station and leave the rows as they were.
  const int held = common::open_card_lookup_table();
  messages.clear();
  EXPECT_FALSE(cards::ACTUALIZBASE("C"));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("otra estaci"), std::string::npos) << messages.back();
  dbf::workareas().close(held);
  EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", {"APLICA", "CLAVE"}), before);
}

}  // namespace
