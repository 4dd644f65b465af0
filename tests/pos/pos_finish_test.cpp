// The ticket's finish through the scripted user: paid over, the change row
// is stored with the payment; while a unit is owed the button reads
// "&Desactivado" and does not register; a refused abandon brings the
// finish back with the same payments; a retake goes back to the lines.
#include "pos/pos_finish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/test_png.h"
#include "counters/doc_counters.h"
#include "kit/scripted_user.h"
#include "kit/window_view.h"
#include "sales/delivery_folder.h"
#include "ticket_fixture.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using salestest::StandIn;
using xb::Value;

std::function<void(kit::WindowView&)> read_control(int id, std::string& into) {
  return [id, &into](kit::WindowView& v) {
    for (const kit::ControlView& c : v.controls())
      if (c.id == id) into = c.kind == "get" ? c.value : c.text;
  };
}

class TicketFinish : public postest::TicketSave {
 protected:
  void SetUp() override {
    TicketSave::SetUp();
    xb::declare_public("LPARMLIMPS", Value::num(2), true);
    buffer({{"A001", "B", 1, 10000}});
  }

  // ZQPTVFAC as the ticket dialog runs it: again while a refused approval
  // asks for it.
  bool finish(bool& leave, int* passes = nullptr) {
    for (int n = 1;; ++n) {
      if (passes) *passes = n;
      const bool close = pos::ZQPTVFAC(leave);
      if (close || !xb::var_flag("LNUEVOLOOP")) return close;
    }
  }

  int approvals = 0;
  bool approve = false;
  std::vector<std::string> asked;
  StandIn supervisor_{"LGETPASSUPP", [this](xb::Args& a) {
                        asked.push_back(xb::arg(a, 0).s());
                        return Value::logical(approve);
                      }};
};

TEST_F(TicketFinish, PaidOverInCashTheChangeIsStoredAndTheTicketRegistered) {
  std::string change, caption;
  kit::ScriptedUser user;
  user.on("Dlg_Fin_Pos")
      .see("TOTAL  A  PAGAR:  $")
      .see("10,000.00")
      .expect_focus(116)
      .set(116, "20000")
      .keys("{Enter}")  // Enter takes the payment and goes on to the button
      .expect_focus(200)
      .call(read_control(112, change))
      .call(read_control(200, caption))
      .png(commontest::png_path("Dlg_Fin_Pos.png"))
      .check_layout()
      .press("200");
  bool leave = false;
  EXPECT_TRUE(finish(leave));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(leave);
  EXPECT_EQ(change, "10,000.00");
  EXPECT_EQ(caption, "&Continuar");
  EXPECT_EQ(xb::var_text("CONFORME"), "S");
  EXPECT_EQ(payments(), (std::vector<std::string>{"FE P0000041 EF CAMBIO -10000.00", "FE P0000041 EF EFECTIVO 20000.00"}));
  EXPECT_EQ(common::INICIDOC(2, true), "P0000042");
  EXPECT_TRUE(asked.empty());
}

TEST_F(TicketFinish, OneUnitOwedKeepsTheButtonOffAndARefusedAbandonShowsTheSamePayments) {
  std::string caption, paid_again, owed_again;
  kit::ScriptedUser user;
  user.on("Dlg_Fin_Pos")
      .set(116, "9999")
      .focus(113)
      .call(read_control(200, caption))
      .press("200")  // one unit is owed: the finish stays
      .set(130, "4")
      .press("200");
  user.on("Dlg_Fin_Pos")
      .call(read_control(108, paid_again))
      .call(read_control(110, owed_again))
      .set(116, "1")
      .focus(113)
      .press("200");
  bool leave = false;
  int passes = 0;
  EXPECT_TRUE(finish(leave, &passes));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(caption, "&Desactivado");
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(asked, (std::vector<std::string>{"06"}));
  EXPECT_EQ(paid_again, "9,999.00");
  EXPECT_EQ(owed_again, "1.00");
  EXPECT_FALSE(leave);
  EXPECT_EQ(payments(), (std::vector<std::string>{"FE P0000041 EF EFECTIVO 1.00", "FE P0000041 EF EFECTIVO 9999.00"}));
}

TEST_F(TicketFinish, RetakeAndAbandonFollowTheSupervisor) {
  const struct {
    const char* what;
    const char* action;
    bool approved;
    bool closes, leaves, again;
    const char* conforme;
  } cases[] = {
      {"retake approved", "3", true, false, false, false, "N"},
      {"retake refused", "3", false, false, false, true, "N"},
      {"abandon approved", "4", true, true, true, false, "C"},
      {"abandon refused", "4", false, false, false, true, "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    buffer({{"A001", "B", 1, 10000}});
    asked.clear();
    approve = c.approved;
    kit::ScriptedUser user;
    user.on("Dlg_Fin_Pos").set(116, "5000").focus(113).set(130, c.action).press("200");
    bool leave = false;
    EXPECT_EQ(pos::ZQPTVFAC(leave), c.closes);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(leave, c.leaves);
    EXPECT_EQ(xb::var_flag("LNUEVOLOOP"), c.again);
    EXPECT_EQ(xb::var_text("CONFORME"), c.conforme);
    EXPECT_EQ(asked, (std::vector<std::string>{c.action == std::string("3") ? "05" : "06"}));
    // Nothing is registered; the typed payment waits in the scratch table
    // unless the ticket was abandoned.
    EXPECT_TRUE(payments().empty());
    EXPECT_EQ(std::filesystem::exists(sales::payment_scratch_path()), !c.leaves);
  }
}

// A ticket without lines asks whether to go on with another one: "Si"
// closes the dialog for a new ticket, anything else leaves the option;
// nothing is written either way.
TEST_F(TicketFinish, AnEmptyTicketAsksWhetherToGoOnAndWritesNothing) {
  for (const char* answer : {"Si", "No"}) {
    SCOPED_TRACE(answer);
    fresh();
    buffer({});
    kit::ScriptedUser user;
    user.on("ALERT").see("¿ Desea trabajar con otro comprobante ?").press(answer);
    bool leave = false;
    EXPECT_TRUE(pos::ZQPTVFAC(leave));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(leave, std::string(answer) == "No");
    EXPECT_TRUE(rows_of("ZQPDTFAC.DBF").empty());
    EXPECT_TRUE(payments().empty());
    EXPECT_EQ(common::INICIDOC(2, true), "P0000041");
  }
}

// "Registrar e imprimir" on a terminal with a POS printer: the ticket goes
// to the printer's port (mapped to a file here) and its header is marked
// printed; a port that leads nowhere prints nothing and marks nothing.
TEST_F(TicketFinish, RegisterAndPrintSendsTheTicketToThePosPrinterAndMarksItPrinted) {
  const struct {
    const char* what;
    bool mapped;
  } cases[] = {{"printer mapped to a file", true}, {"printer port leads nowhere", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    buffer({{"A001", "B", 1, 10000}});
    const std::string out = folder.file("ticket.out");
    std::filesystem::remove(out);
    std::ofstream(folder.file("Puertos.map"), std::ios::binary)
        << (c.mapped ? "LPT2 = device " + out + "\n" : std::string("# sin impresora\n"));
    xb::declare_public("LPARMLIMPS", Value::num(1), true);
    xb::declare_public("XPUERTOPV", Value::str("LPT2"), true);
    kit::ScriptedUser user;
    user.on("Dlg_Fin_Pos").set(116, "10000").focus(113).set(130, "1").press("200");
    bool leave = false;
    EXPECT_TRUE(pos::ZQPTVFAC(leave));
    EXPECT_TRUE(user.done()) << user.report();
    const salestest::Rows h = rows_of("ZQPDTFAC.DBF");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].at("LIMPRE"), c.mapped ? "T" : "F");
    EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
    if (!c.mapped) {
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    std::ifstream in(out, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("FE P0000041"), std::string::npos) << printed;
    EXPECT_NE(printed.find("A001"), std::string::npos) << printed;
    EXPECT_NE(printed.find("TOTAL"), std::string::npos) << printed;
    EXPECT_NE(printed.find("10,000.00"), std::string::npos) << printed;
  }
}

}  // namespace
