// The shared account validators over PRUEBA's chart: what passes, what is
// refused and what the user is told.
#include <gtest/gtest.h>

#include "accounting/account_validators.h"
#include "chart/chart_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class Validators : public charttest::ChartTest {};

TEST_F(Validators, AccountCodesAreCheckedByShapeExistenceAndLevel) {
  open_chart();
  struct Case {
    const char* routine;
    std::string code;
    bool passes;
    const char* told;  // part of the message shown; "" for none
  } cases[] = {
      // A new account's code.
      {"ECONVAL", ".1.", false, "Código inválido"},
      {"ECONVAL", "1..05.", false, "Código inválido"},
      {"ECONVAL", "1.1.05.05.000000000.", false, "Código inválido"},  // "." 20th
      {"ECONVAL", "", false, "Código inválido"},
      {"ECONVAL", "1.1.05.05", false, "Registro ya existe"},
      {"ECONVAL", "1.1.07.01", false, "Nivel anterior del código no existe"},
      {"ECONVAL", "1.1.05.15", true, ""},
      {"ECONVAL", "1.1.07.", true, ""},
      {"ECONVAL", "10.", true, ""},
      // A journal line's account: a detail account of the chart.
      {"VALIDCODCONT", "", true, ""},
      {"VALIDCODCONT", "1.1.05.05", true, ""},
      {"VALIDCODCONT", ".1.05.05", false, "Código inválido"},
      {"VALIDCODCONT", "1.1..05", false, "Código inválido"},
      {"VALIDCODCONT", "1.1.05.05.000000000.", false, "Código inválido"},  // "." 20th
      {"VALIDCODCONT", "1.1.05.", false, "Error en la Codificación Contable."},
      {"VALIDCODCONT", "1.1.05.99", false, "que sea cuenta de movimiento."},
      {"VALIDCODCONT", "1.1.05.050", false, "Error en la Codificación Contable."},
      // A card's account: shape and parent level only.
      {"CHECK_CONT", "", false, ""},
      {"CHECK_CONT", "1.1.05.99", true, ""},
      {"CHECK_CONT", "1.1..05", false, "Código inválido"},
      {"CHECK_CONT", "1.1.07.01", false, "Nivel anterior del código no existe"},
  };
  dbf::WorkArea& m = *dbf::workareas().current();
  m.go_to(4);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + " " + c.code);
    messages().clear();
    xb::declare_public("MCODIGO", Value::str(c.code + std::string(20 - std::min<size_t>(20, c.code.size()), ' ')), true);
    EXPECT_EQ(xb::call_function(c.routine, {Value::str(c.code)}).l(), c.passes);
    if (*c.told) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_NE(messages()[0].find(c.told), std::string::npos) << messages()[0];
    } else {
      EXPECT_TRUE(messages().empty()) << messages()[0];
    }
    EXPECT_EQ(m.recno(), 4u) << "the chart's position is kept";
  }
}

TEST_F(Validators, AMissingParentEmptiesTheCodeField) {
  open_chart();
  xb::declare_public("MCODIGO", Value::str("1.1.07.01           "), true);
  EXPECT_FALSE(xb::call_function("ECONVAL").l());
  EXPECT_EQ(xb::get_var("MCODIGO").s(), std::string(20, ' '));
}

TEST_F(Validators, WhileAGridIsEditedAnExistingCodeIsRefusedSilently) {
  open_chart();
  xb::declare_public("LEDCTRAVS", Value::logical(true), true);
  EXPECT_FALSE(accounting::ECONVAL("1.1.05.05"));
  EXPECT_TRUE(messages().empty());
  xb::declare_public("LEDCTRAVS", Value::logical(false), true);
}

TEST_F(Validators, EscHeldRefusesACardAccount) {
  open_chart();
  xb::set_last_key(27);
  EXPECT_FALSE(accounting::CHECK_CONT("1.1.05.05"));
  xb::set_last_key(13);
  EXPECT_TRUE(accounting::CHECK_CONT("1.1.05.05"));
}

TEST_F(Validators, ThirdPartyNamesAndCustomerDetails) {
  open_chart();
  xb::declare_public("CTA_APLICA", Value::str("C"), true);
  EXPECT_EQ(xb::rtrim_text(accounting::NOMDIGES("00012")), "CLIENTE DE PRUEBA LTDA");
  EXPECT_EQ(xb::rtrim_text(xb::get_var("XDIREC1").s()), "CARRERA 7 # 12-40");
  EXPECT_EQ(xb::rtrim_text(xb::get_var("XDIREC4").s()), "800123456-7");
  EXPECT_EQ(accounting::NOMDIGES("99999"), " No registrado " + std::string(21, ' '));
  xb::declare_public("CTA_APLICA", Value::str("P"), true);
  xb::declare_public("XDIREC1", Value::str(""), true);
  accounting::NOMDIGES("00013");
  EXPECT_EQ(xb::get_var("XDIREC1").s(), "") << "only customers load their address";
}

TEST_F(Validators, PendingJournalLinesHoldCommercialDocumentsBack) {
  // No pending journal yet, then an empty one: nothing to post.
  EXPECT_FALSE(accounting::SIHAYPDTCNT());
  dbf::Table::create("PRUEBA/ZQPDTCON.DBF", {{"CODIGO", 'C', 20, 0}, {"MONTO", 'N', 18, 2}, {"DPTO", 'C', 3, 0}});
  EXPECT_FALSE(accounting::SIHAYPDTCNT());
  EXPECT_TRUE(messages().empty());
  {
    dbf::WorkArea& w = dbf::workareas().open("PRUEBA/ZQPDTCON.DBF", "P", {true});
    EXPECT_TRUE(w.append_blank());
    w.put(0, Value::str("1.1.05.05"));
    w.commit();
    dbf::workareas().close(w.number());
  }
  EXPECT_TRUE(accounting::SIHAYPDTCNT());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Integrar movimientos en contabilidad"), std::string::npos);
}

// An amount-or-percentage entry: "X" or "*" with a percentage gives the
// amount; with a width an amount typed after the mark gives its percentage
// of the base; a plain number stands; the text shows the result.
TEST(AmountOrPercentage, APercentageIsTurnedIntoItsAmountOrAnAmountIntoItsPercentage) {
  const struct {
    double base, result;
    const char* text;
    int width, decimals, key;
    bool accepted, computed;
    double got;
    const char* shown;
  } cases[] = {
      {5000, 0, "X10", 0, 0, 0, true, true, 500, "       500"},
      {5000, 0, "*2.5", 0, 0, 0, true, true, 125, "       125"},
      {4999, 0, "x3.5", 0, 0, 0, true, true, 175, "       175"},  // 174.965 to units
      {5000, 0, "X500", 6, 3, 0, true, true, 10, " 10.000"},       // 500 of 5000 is 10 %
      {3000, 0, "X100", 6, 3, 0, true, true, 3.333, "  3.333"},
      {0, 0, "X100", 6, 3, 0, true, true, 0, "  0.000"},           // no base: no percentage
      {5000, 0, "500", 0, 0, 0, true, false, 500, "       500"},    // a plain amount
      {5000, 500, "650", 0, 0, 0, true, false, 650, "       650"},  // typed over a figure
      {5000, 0, "12.5", 6, 3, 0, true, false, 12.5, " 12.500"},
      {5000, 7, "X10", 0, 0, xb::K_UP, true, false, 7, "X10"},      // Up: as typed
      {5000, 7, "diez", 0, 0, 0, false, false, 7, "diez"},          // no number: refused unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const accounting::AmountEntry e =
        accounting::amount_or_percentage(c.base, c.result, c.text, c.width, c.decimals, c.key);
    EXPECT_EQ(e.accepted, c.accepted);
    EXPECT_EQ(e.computed, c.computed);
    EXPECT_DOUBLE_EQ(e.result, c.got);
    EXPECT_EQ(e.text, c.shown);
  }
}

// By name the result and the text go back to the caller's variables.
TEST(AmountOrPercentage, ByNameTheCallersVariablesTakeTheResult) {
  xb::set_last_key(13);
  xb::declare_public("NRET", Value::num(0, 10, 0), true);
  xb::declare_public("CRET", Value::str("X10"), true);
  xb::declare_public("NBASE", Value::num(5000, 10, 0), true);
  EXPECT_TRUE(xb::eval("VALRET(NBASE, @NRET, @CRET)").l());
  EXPECT_DOUBLE_EQ(xb::var_number("NRET"), 500);
  EXPECT_EQ(xb::var_text("CRET"), "       500");
  EXPECT_TRUE(xb::eval("VALRET(NBASE, @NRET, @CRET)").l());  // the figure shown stands
  EXPECT_DOUBLE_EQ(xb::var_number("NRET"), 500);
  xb::declare_public("CRET", Value::str("diez"), true);
  EXPECT_FALSE(xb::eval("VALRET(NBASE, @NRET, @CRET)").l());
  EXPECT_DOUBLE_EQ(xb::var_number("NRET"), 500);
}

}  // namespace
