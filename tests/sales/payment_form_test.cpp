// The payment form of a down payment: what is paid, owed and given back,
// the change row of a cash overpayment, a form that stays open while money
// is owed, a changed document's recorded payments copied into the form with
// the company table left untouched, and the entry routines by name.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "migration/migration.h"
#include "sales/payment_form.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

TEST(PaymentState, PaidOwedAndChange) {
  const struct {
    sales::Cents due, paid, balance, change;
  } cases[] = {{30000, 50000, 0, 20000}, {30000, 10000, 20000, 0}, {30000, 30000, 0, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    const sales::PaymentState s = sales::payment_state(c.due, c.paid);
    EXPECT_EQ(s.paid, c.paid);
    EXPECT_EQ(s.balance, c.balance) << c.due << " " << c.paid;
    EXPECT_EQ(s.change, c.change) << c.due << " " << c.paid;
    EXPECT_EQ(s.settled(), c.balance == 0);
  }
}

// One payment row as the tests read it back: kind|issuer|number|amount.
using Rows = std::vector<std::string>;

Rows rows_of(const std::string& path, const std::string& number = {}) {
  Rows rows;
  auto t = dbf::Table::open(path, true, true);
  std::string rec;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    if (!t->read_record(r, rec) || rec[0] == '*') continue;
    auto field = [&](const char* name) {
      for (const dbf::FieldDesc& f : t->fields())
        if (f.name == name) return dbf::decode_field(f, rec.data(), nullptr);
      return Value();
    };
    if (!number.empty() && field("NUMERO").s() != number) continue;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", field("VALOR_PAGO").n());
    rows.push_back(xb::alltrim_text(field("TIPO_DOC").s()) + "|" + xb::alltrim_text(field("EMISOR").s()) + "|" +
                   xb::alltrim_text(field("NUM_EMISOR").s()) + "|" + amount);
  }
  return rows;
}

class PaymentForm : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    kit::set_unattended_handler([this](const std::string& d) { unexpected.push_back(d); });
    const std::pair<const char*, Value> vars[] = {
        {"XTIPO", Value::str("FL")},          {"XNUMERO", Value::str("00000007")},
        {"XEMISION", Value::date(xb::ymd_to_day(2026, 1, 31))},
        {"XTOTAL_FAC", Value::num(1000, 14, 2)}, {"NCUOTAINIC", Value::num(300, 14, 2)},
        {"MDP_VENTA", Value::str("00101")},   {"MODIFICA", Value::logical(false)},
        {"VTIPO", Value::str("  ")},          {"VNUMERO", Value::str("        ")}};
    for (const auto& [name, v] : vars) {
      xb::declare_public(name, v, true);
      names.push_back(name);
    }
  }
  void TearDown() override {
    for (const char* n : names) xb::release_var(n);
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }
  std::string scratch() const { return folder.file("PRUEBA/00000001.001/temporpg.dbf"); }
  // Two banks and a card issuer.
  void write_issuers() {
    const std::string path = folder.file("PRUEBA/ZQemisor.dbf");
    dbf::Table::create(path, {{"TIPO", 'C', 2, 0, 0}, {"EMISOR", 'C', 12, 0, 0}});
    auto t = dbf::Table::open(path, false, false);
    for (auto [kind, name] : {std::pair{"BC", "BANCO UNO"}, {"TC", "TARJETA AZUL"}, {"BC", "BANCO DOS"}}) {
      std::string rec = t->blank_record();
      dbf::encode_field(t->fields()[0], rec.data(), Value::str(kind));
      dbf::encode_field(t->fields()[1], rec.data(), Value::str(name));
      t->append(rec);
    }
  }

  std::vector<const char*> names;
  std::vector<std::string> unexpected;
};

TEST_F(PaymentForm, CashAboveTheDownPaymentLeavesItsChange) {
  kit::ScriptedUser user;
  user.on("Dlg_FormPag1").see("300.00").set(116, "500").press("200");
  EXPECT_TRUE(sales::FORMAPAGO());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_EQ(rows_of(scratch()), (Rows{"EF|EFECTIVO||500.00", "EF|CAMBIO||-200.00"}));
  // The rows name the document and its salesperson.
  auto t = dbf::Table::open(scratch(), true, true);
  std::string rec;
  ASSERT_TRUE(t->read_record(1, rec));
  EXPECT_NE(rec.find("FL00000007"), std::string::npos);
  EXPECT_NE(rec.find("00101"), std::string::npos);
  t.reset();
  // An abandoned document leaves no payment behind for the next one.
  sales::discard_payment_scratch();
  EXPECT_FALSE(std::filesystem::exists(scratch()));
}

TEST_F(PaymentForm, StaysOpenWhileMoneyIsOwed) {
  kit::ScriptedUser user;
  user.on("Dlg_FormPag1")
      .set(116, "100")
      .focus(115)
      .see("200.00")  // the balance, proposed as the next amount
      .close()
      .press("200")
      .set(116, "200")
      .press("200");
  EXPECT_TRUE(sales::FORMAPAGO());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(rows_of(scratch()), (Rows{"EF|EFECTIVO||100.00", "EF|EFECTIVO||200.00"}));
}

TEST_F(PaymentForm, APaymentTheDiskRefusesIsToldAndNotCounted) {
  ToldFailures told;
  auto full_disk = [](bool on) {
    EngineFaults::instance().write_fault = [on](const std::string& path, uint64_t, size_t) {
      return on && path.find("temporpg") != std::string::npos ? ENOSPC : 0;
    };
  };
  kit::ScriptedUser user;
  user.on("Dlg_FormPag1")
      .call([&](kit::WindowView&) { full_disk(true); })
      .set(116, "300")
      .focus(115)  // refused: the amount keeps the focus
      .expect_focus(116)
      .see("Desactivado")
      .call([&](kit::WindowView&) { full_disk(false); })
      .set(116, "300")  // typed again once there is room
      .press("200");
  const bool paid = sales::FORMAPAGO();
  EngineFaults::instance().write_fault = nullptr;
  EXPECT_TRUE(paid);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_NE(told.all().find("No se registró el pago"), std::string::npos) << told.all();
  EXPECT_EQ(rows_of(scratch()), (Rows{"EF|EFECTIVO||300.00"}));
}

TEST_F(PaymentForm, AChequeWithoutItsIssuerAsksForItAgain) {
  write_issuers();
  kit::ScriptedUser user;
  user.on("Dlg_FormPag1")
      .set(113, "CH")  // the list opens and is left without a choice
      .set(115, "778899")
      .set(116, "300")
      .press("200");  // the amount asks for the issuer again
  user.on("Dlg_Selec_Emis").press("Cancelar");
  user.on("Dlg_Selec_Emis").set(102, "BANCO D").press("Aceptar");
  EXPECT_TRUE(sales::FORMAPAGO());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(rows_of(scratch()), (Rows{"CH|BANCO DOS|778899|300.00"}));
}

TEST_F(PaymentForm, ADoubleClickTakesAPaymentBack) {
  kit::ScriptedUser user;
  user.on("Dlg_FormPag1")
      .set(113, "DC")
      .set(116, "100")
      .focus(115)
      .double_click(120)  // the row goes back into the entry fields
      .see("300.00")      // owed again
      .set(116, "300")    // and comes back corrected
      .press("200");
  EXPECT_TRUE(sales::FORMAPAGO());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(rows_of(scratch()), (Rows{"DC|EFECTIVO||300.00"}));
}

// The form of a changed document starts from its recorded payments and
// leaves the company table as it was: a kill while the form is open, or an
// abandon, loses no recorded payment; the save alone replaces them.
TEST_F(PaymentForm, AChangedDocumentStartsFromItsRecordedPaymentsAndLeavesThemRecorded) {
  // Two recorded payments of the document with their change, and one of
  // another document.
  const std::string recorded = folder.file("PRUEBA/ZQPDTABF.DBF");
  {
    dbf::WorkArea& a = dbf::workareas().open(recorded, "ABF", {true, false, false});
    const struct {
      const char *number, *kind, *issuer;
      double amount;
    } rows[] = {{"00000005", "EF", "EFECTIVO", 270}, {"00000009", "EF", "EFECTIVO", 80},
                {"00000005", "CH", "BANCO UNO", 150}, {"00000005", "EF", "CAMBIO", -20}};
    for (const auto& r : rows) {
      ASSERT_TRUE(a.append_blank());
      a.put(a.field_index("TIPO"), Value::str("FL"));
      a.put(a.field_index("NUMERO"), Value::str(r.number));
      a.put(a.field_index("TIPO_DOC"), Value::str(r.kind));
      a.put(a.field_index("EMISOR"), Value::str(r.issuer));
      a.put(a.field_index("VALOR_PAGO"), Value::num(r.amount, 16, 2));
    }
    a.commit();
    dbf::workareas().close(a.number());
  }
  xb::set_var("MODIFICA", Value::logical(true));
  xb::set_var("VTIPO", Value::str("FL"));
  xb::set_var("VNUMERO", Value::str("00000005"));
  xb::set_var("XNUMERO", Value::str("00000005"));
  xb::set_var("NCUOTAINIC", Value::num(400, 14, 2));
  const Rows before = rows_of(recorded);
  auto bytes = [&recorded] {
    std::ifstream in(recorded, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string file_before = bytes();
  kit::ScriptedUser user;
  user.on("Dlg_FormPag1")
      .see("BANCO UNO")
      .call([&](kit::WindowView&) { EXPECT_EQ(bytes(), file_before) << "the form wrote the company table"; })
      .double_click(120)  // the cash row taken back into the entry ...
      .set(116, "250")    // ... and paid again short of the change
      .press("200");
  EXPECT_TRUE(sales::FORMAPAGO());
  EXPECT_TRUE(user.done()) << user.report();
  // The change is worked out again rather than copied.
  EXPECT_EQ(rows_of(scratch()), (Rows{"CH|BANCO UNO||150.00", "EF|EFECTIVO||250.00"}));
  EXPECT_EQ(bytes(), file_before);
  EXPECT_EQ(rows_of(recorded), before);
}

TEST_F(PaymentForm, NothingToPayOpensNoForm) {
  xb::set_var("XTOTAL_FAC", Value::num(0, 14, 2));
  EXPECT_FALSE(sales::FORMAPAGO());
  EXPECT_TRUE(unexpected.empty());
}

TEST_F(PaymentForm, TheEntryRoutinesByName) {
  common::CREA_FIC(Value::str("zqpdtabf.org"), sales::payment_scratch_path());
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  W.open(sales::payment_scratch_path(), sales::kPaymentRowsAlias, {true, false, false});
  const Value entry = Value::array({Value::str("EF"), Value::str("EFECTIVO"), Value::str(""), Value::num(500)});
  xb::Args a = {entry, Value(), Value(), Value()};
  EXPECT_TRUE(xb::call_function("ACTBUFFFRPG", a).l());
  EXPECT_DOUBLE_EQ(a[1].n(), 500);
  EXPECT_DOUBLE_EQ(a[2].n(), 0);
  EXPECT_DOUBLE_EQ(a[3].n(), 200);
  EXPECT_TRUE(xb::call_function("GRABACAMBIO", {Value::num(200)}).l());
  EXPECT_TRUE(xb::call_function("GRABACAMBIO", {Value::num(0)}).l());  // no change, no row

  // The first row taken back into the entry: 500 paid less; the change
  // row still counts.
  W.area_with_alias(sales::kPaymentRowsAlias)->go_top();
  const Value back = Value::array({Value(), Value(), Value(), Value()});
  xb::Args e = {back, Value(), Value(), Value(), Value(), Value(), Value()};
  EXPECT_FALSE(xb::call_function("EDIBUFFFRPG", e).l());
  EXPECT_EQ(e[4].s(), "EF");
  EXPECT_EQ(xb::alltrim_text(e[5].s()), "EFECTIVO");
  EXPECT_DOUBLE_EQ(back.a()->items[3].n(), 500);
  EXPECT_DOUBLE_EQ(e[1].n(), -200);
  EXPECT_DOUBLE_EQ(e[2].n(), 500);
  W.close(W.find_alias(sales::kPaymentRowsAlias));
  EXPECT_EQ(rows_of(scratch()), (Rows{"EF|CAMBIO||-200.00"}));
}

TEST_F(PaymentForm, IssuersByKindOfPayment) {
  write_issuers();
  // Cash and "DC" take the cash issuer without a question.
  EXPECT_EQ(sales::SELECEMIS("EF"), "EFECTIVO");
  EXPECT_EQ(sales::SELECEMIS("DC"), "EFECTIVO");
  {
    kit::ScriptedUser user;
    user.on("Dlg_Selec_Emis").see("BANCO UNO").set(102, "BANCO D").press("Aceptar");
    EXPECT_EQ(xb::alltrim_text(sales::SELECEMIS("CH")), "BANCO DOS");
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    kit::ScriptedUser user;
    // Cards list the card issuers only; nothing chosen is no issuer.
    user.on("Dlg_Selec_Emis").press("Aceptar");
    user.on("Dlg_Selec_Emis").press("Cancelar");
    EXPECT_EQ(xb::alltrim_text(sales::SELECEMIS("TC")), "TARJETA AZUL");
    EXPECT_EQ(sales::SELECEMIS("CH"), "");
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_TRUE(unexpected.empty());
}

}  // namespace
