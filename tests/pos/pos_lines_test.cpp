// The counter ticket's line routines on the sample company: the totals by
// the terminal's VAT mode through adds, changes and deletes, the line-count
// warnings, and the supervisor's approvals (a stand-in answers for the
// shell's approval dialog, which this test program does not link).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "pos/pos_lines.h"
#include "runner/tpublic.h"
#include "sales/line_entry.h"
#include "sales/delivery_folder.h"
#include "sales/line_totals.h"
#include "sales/work_lines_fixture.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;
using Line = salestest::WorkLine;

// The supervisor's answers by approval code; unlisted codes are refused.
struct Supervisor {
  std::map<std::string, bool> answers;
  std::vector<std::string> asked;
};
Supervisor& supervisor() {
  static Supervisor s;
  return s;
}

class TicketLines : public salestest::WorkLinesTest {
 protected:
  void SetUp() override {
    WorkLinesTest::SetUp();
    supervisor() = {};
    runner::create_public_container("OAPOS")->add("lIntervSup", Value::logical(false));
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
             {pos::kVatModeVar, Value::str("1")}, {"LPARMBDPOS", Value::str("01")}, {"LPARMLIMPS", Value::num(2)},
             {"LPARMLIMLB", Value::num(2)}, {"CLAVPASS", Value::num(37)}, {"LPARMINPOS", Value::logical(true)}}) {
      xb::declare_public(name, v, true);
      declared_.push_back(name);
    }
  }
  // The line as the dialog leaves it before saving.
  static void typed(const char* item, const char* vat, double quantity, double price) {
    pos::ENCERAVARPOS();
    xb::set_var("XNO_PARTE", Value::str(xb::padr_text(item, 40)));
    xb::set_var("MIVA", Value::str(vat));
    xb::set_var("XCANTIDAD", Value::num(quantity, 14, 2));
    xb::set_var("XPRECIO", Value::num(price, 17, 2));
  }

  // {base, VAT, total} as the dialog shows them.
  static std::vector<double> totals() { return {num("NSUMDOCI"), num("NSUMIVAT"), num("NSUMGTOT")}; }
  salestest::StandIn supervisor_{"LGETPASSUPP", [](xb::Args& a) {
                                    const std::string code = xb::arg(a, 0).s();
                                    supervisor().asked.push_back(code);
                                    const auto it = supervisor().answers.find(code);
                                    return Value::logical(it != supervisor().answers.end() && it->second);
                                  }};

  static bool intervened() { return runner::public_container("OAPOS")->get("lIntervSup").l(); }
};

// Whatever happens to the lines, the totals come back to what the lines
// left say, in each VAT mode.
TEST_F(TicketLines, TotalsComeBackAfterAddChangeAndDeleteInBothModes) {
  supervisor().answers = {{"02", true}, {"03", true}};
  xb::set_var("IVA_B", Value::num(16));
  struct Case {
    const char* mode;
    std::vector<double> one_line, two_lines;
  };
  // Line 1: 11600 of class B; line 2: 3 x 1000 of class A (19 %).
  const Case cases[] = {
      {"1", {11600, 1856, 13456}, {14600, 2426, 17026}},
      {"3", {10000, 1600, 11600}, {12521.01, 2078.99, 14600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    work_table({});
    xb::set_var(pos::kVatModeVar, Value::str(c.mode));
    pos::total_ticket_lines();
    typed("A001", "B", 1, 11600);
    ASSERT_TRUE(pos::GRABAITEMPOS());
    EXPECT_EQ(totals(), c.one_line);
    typed("A001", "A", 3, 1000);
    ASSERT_TRUE(pos::GRABAITEMPOS());
    EXPECT_EQ(totals(), c.two_lines);
    // Line 2 changed to 5 and back to 3.
    dbf::WorkArea& b = *sales::work_lines();
    b.go_to(2);
    ASSERT_EQ(pos::MODIITEMPOS(), 2u);
    xb::set_var("MENUH", Value::num(2));
    xb::set_var("XCANTIDAD", Value::num(5, 14, 2));
    ASSERT_TRUE(pos::GRABAITEMPOS(2));
    EXPECT_NE(totals(), c.two_lines);
    b.go_to(2);
    ASSERT_EQ(pos::MODIITEMPOS(), 2u);
    xb::set_var("XCANTIDAD", Value::num(3, 14, 2));
    ASSERT_TRUE(pos::GRABAITEMPOS(2));
    xb::set_var("MENUH", Value::num(1));
    EXPECT_EQ(totals(), c.two_lines);
    b.go_to(2);
    kit::ScriptedUser user;
    user.on("ALERT").see("Desea borrar registro ?").press("Si");
    ASSERT_TRUE(pos::BORRAITEMPOS());
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(totals(), c.one_line);
  }
  EXPECT_EQ(supervisor().asked, (std::vector<std::string>{"02", "02", "03", "02", "02", "03"}));
  EXPECT_TRUE(intervened());
}

// Prices with VAT: the base is the amount without its VAT to the cent, the
// VAT what is left; the line keeps the amount typed.
TEST_F(TicketLines, AClassBLineOf11600At16PercentIsBase10000AndVat1600) {
  xb::set_var("IVA_B", Value::num(16));
  const sales::LineFigures f = pos::ticket_line_figures(11600, "B", '3');
  EXPECT_EQ(f.amount, 1'000'000);
  EXPECT_EQ(f.vat, 160'000);
  xb::set_var(pos::kVatModeVar, Value::str("3"));
  typed("A001", "B", 1, 11600);
  ASSERT_TRUE(pos::GRABAITEMPOS());
  EXPECT_EQ(lines(), (std::vector<std::string>{"A001 1.00 11600.00 B"}));
  EXPECT_EQ(totals(), (std::vector<double>{10000, 1600, 11600}));
}

TEST_F(TicketLines, ANegativeQuantityNeedsApproval01AndARefusalClearsTheLine) {
  typed("A001", "A", -2, 300);
  EXPECT_FALSE(pos::GRABAITEMPOS());
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(text("XNO_PARTE"), "");
  EXPECT_DOUBLE_EQ(num("XCANTIDAD"), 1);
  EXPECT_FALSE(intervened());

  supervisor().answers = {{"01", true}};
  typed("A001", "A", -2, 300);
  EXPECT_TRUE(pos::GRABAITEMPOS());
  EXPECT_EQ(lines(), (std::vector<std::string>{"A001 -2.00 -600.00 A"}));
  EXPECT_EQ(supervisor().asked, (std::vector<std::string>{"01", "01"}));
  EXPECT_TRUE(intervened());
}

// A price other than the item's needs approval "09": refused, the item's
// price is back; approved, the typed one stays. The same price asks nobody.
TEST_F(TicketLines, APriceChangeNeedsApproval09AndARefusalRestoresTheItemsPrice) {
  struct Case {
    double typed;
    bool approved, accepted;
    double price_after;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {300, false, true, 300, {}},
      {250, false, false, 300, {"09"}},
      {250, true, true, 250, {"09"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    supervisor() = {{{"09", c.approved}}, {}};
    pos::remember_item_price(300);
    xb::set_var("XPRECIO", Value::num(c.typed, 17, 2));
    EXPECT_EQ(pos::price_accepted(), c.accepted);
    EXPECT_DOUBLE_EQ(num("XPRECIO"), c.price_after);
    EXPECT_EQ(supervisor().asked, c.asked);
  }
}

TEST_F(TicketLines, DeletingNeedsApproval03AndALineOfADeliveryNoteIsNeverDeleted) {
  work_table({{"A001", 4, 80, 0, "A", 0, false, "FE", "00000100", "REMISION", "00000007"}, {"A001", 1, 300}});
  dbf::WorkArea& b = *sales::work_lines();
  b.go_to(2);
  EXPECT_FALSE(pos::BORRAITEMPOS());
  EXPECT_EQ(lines().size(), 2u);
  supervisor().answers = {{"03", true}};
  b.go_to(1);
  EXPECT_FALSE(pos::BORRAITEMPOS());
  EXPECT_TRUE(warned("No se puede elimar registros correspondientes a Remisiones"));
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(TicketLines, TheLineCountWarnsAt250AndEverySecondLinePastIt) {
  const std::pair<uint32_t, const char*> cases[] = {
      {249, ""},
      {250, "La transacción actual ha llegado a 250 registros."},
      {251, ""},
      {252, "La transacción actual ha sobrepadado los 250 registros."},
      {253, ""},
      {254, "La transacción actual ha sobrepadado los 250 registros."},
  };
  for (const auto& [records, head] : cases) {
    SCOPED_TRACE(records);
    const std::string w = pos::line_count_warning(records);
    if (*head == 0) {
      EXPECT_EQ(w, "");
      continue;
    }
    EXPECT_EQ(w, std::string(head) +
                     "\nLe sugerimos que termine la presente factura, y si quedan items pendientes,\n"
                     "los registre en el siguiente documento.");
  }
  // Deleted lines count: the work table's records, not its live lines.
  std::vector<Line> many(250, Line{"A001", 1, 1});
  work_table(many);
  dbf::WorkArea& b = *sales::work_lines();
  ASSERT_TRUE(b.go_to_locked(1));
  b.delete_record();
  b.commit();
  b.unlock_all();
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("ha llegado a 250 registros.").press("Aceptar");
  EXPECT_NE(pos::CALCRECARG(), "");
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
