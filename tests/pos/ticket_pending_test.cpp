// The ticket loop, and the start of each ticket: the terminal's series
// and counter, and the picker of saved tickets, where a change needs approval "07", a delete
// "08" (taking the ticket's lines, header and payments), a refused
// approval leaves the option and a printed ticket is refused either way.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/container_members.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "pos/pos_loop.h"
#include "pos/pos_pending.h"
#include "pos/pos_series.h"
#include "runner/keyed_store.h"
#include "runner/tpublic.h"
#include "sales/delivery_folder.h"
#include "sales/picker_folder.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::approvals;
using xb::Value;

Value texts(std::initializer_list<const char*> list) {
  std::vector<Value> v;
  for (const char* t : list) v.push_back(Value::str(t));
  return Value::array(std::move(v));
}

class TicketStart : public salestest::PickerTest {
 protected:
  // The supervisor stand-in of the pickers, whatever an earlier test left.
  salestest::StandIn supervisor_{"LGETPASSUPP", [](xb::Args& a) {
                                   approvals().codes.push_back(xb::arg(a, 0).s());
                                   return Value::logical(approvals().answer);
                                 }};

  void SetUp() override {
    PickerTest::SetUp();
    xb::declare_public("USER", Value::str("T1\\"), true);
    xb::declare_public("LPARMMLFAP", Value::logical(false), true);
    xb::declare_public("NLAFACP", Value::integer(0), true);
    xb::declare_public("AMULTIFAP", texts({"POS - CAJA PRINCIPAL", "POS - CAJA DOS"}), true);
    // The counters paired in the order of ZQDOCUM, not of the series list.
    xb::declare_public("ARECMLTPOS",
                       Value::array({Value::array({Value::str("POS - CAJA DOS..........................."),
                                                   Value::integer(23)}),
                                     Value::array({Value::str("POS - CAJA PRINCIPAL...................."),
                                                   Value::integer(2)})}),
                       true);
    const std::string payments = folder.file("PRUEBA/ZQPDTPTV.DBF");
    if (!std::filesystem::exists(payments))
      dbf::Table::create(payments, {{"TIPO", 'C', 2},
                                    {"NUMERO", 'C', 8},
                                    {"FECHA_TRA", 'D', 8},
                                    {"TIPO_DOC", 'C', 2},
                                    {"EMISOR", 'C', 12},
                                    {"NUM_EMISOR", 'C', 16},
                                    {"VALOR_PAGO", 'N', 16, 2},
                                    {"CAJERO", 'C', 5}});
  }

  // A saved ticket: its header, two lines and a cash payment.
  void add_ticket(const char* number, bool printed) {
    add_row("ZQPDTFAC.DBF", {{"TIPO", Value::str("FE")},
                             {"NUMERO", Value::str(number)},
                             {"CLIENTE", Value::str("00000")},
                             {"TOTAL_FAC", Value::num(11600, 16, 2)},
                             {"GES", Value::str("FVP")},
                             {"LIMPRE", Value::logical(printed)}});
    add_line("FE", number, "A001", 1);
    add_line("FE", number, "B002", 2);
    add_row("ZQPDTPTV.DBF", {{"TIPO", Value::str("FE")},
                             {"NUMERO", Value::str(number)},
                             {"TIPO_DOC", Value::str("EF")},
                             {"EMISOR", Value::str("EFECTIVO")},
                             {"VALOR_PAGO", Value::num(11600, 16, 2)}});
  }

  size_t rows_of_ticket(const char* file, const char* number) {
    size_t n = 0;
    for (const auto& row : rows_of(file, {"NUMERO"})) n += xb::alltrim_text(row[0].second.s()) == number;
    return n;
  }

  void write_series_table(const char* terminal, int series) {
    pos::create_series_table();
    add_row("TermlPOS.dbf", {{"TERMINAL", Value::str(terminal)}, {"NLAFAC_P", Value::integer(series)}});
  }
};

// Each case on a ticket of its own, numbered below the earlier ones so the
// list stands on it; the neighbour ticket is never touched.
TEST_F(TicketStart, ChangeAndDeleteNeedTheirApprovalAndAPrintedTicketIsRefused) {
  add_ticket("P0000099", false);
  const struct {
    const char* number;
    const char* action;
    bool printed, approve;
    bool again, leave;
    std::vector<std::string> asked;
    size_t left;  // lines, header and payments left of the ticket
    const char* refusal;
  } cases[] = {
      {"P0000009", "&Modificar", false, true, false, false, {"07"}, 4, nullptr},
      {"P0000008", "&Modificar", false, false, false, true, {"07"}, 4, nullptr},
      {"P0000007", "&Eliminar", false, true, true, false, {"08"}, 0, nullptr},
      {"P0000006", "&Eliminar", false, false, false, true, {"08"}, 4, nullptr},
      {"P0000005", "&Modificar", true, true, true, false, {}, 4, "Atención, no se puede modificar factura....."},
      {"P0000004", "&Eliminar", true, true, true, false, {}, 4, "Atención, no se puede eliminar factura....."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.number);
    add_ticket(c.number, c.printed);
    approvals() = {c.approve, {}};
    xb::set_var("LCANCTODO", Value::logical(false));
    kit::ScriptedUser user;
    user.on("MuestraPend").see(pos::kPendingTitle).see(c.number).press("&Modif/Elim");
    user.on_title("Atención.....").see("Movimiento ya existe").press(c.action);
    if (c.refusal)
      user.on_title(c.refusal).see(std::string("La Factura  FE ") + c.number + "  ya fue impresa").keys("{Enter}");
    bool leave = !c.leave;
    EXPECT_EQ(pos::ZQENCPOS(leave), c.again);
    EXPECT_EQ(leave, c.leave);
    EXPECT_EQ(xb::var_flag("LCANCTODO"), c.leave);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(approvals().codes, c.asked);
    EXPECT_EQ(rows_of_ticket("ZQPDTGIN.DBF", c.number) + rows_of_ticket("ZQPDTFAC.DBF", c.number) +
                  rows_of_ticket("ZQPDTPTV.DBF", c.number),
              c.left);
    const bool changed = !c.again && !c.leave;
    EXPECT_EQ(xb::var_flag("MODIFICA"), changed);
    if (changed) {
      EXPECT_EQ(xb::var_text("VTIPO") + xb::var_text("VNUMERO"), std::string("FE") + c.number);
    }
    EXPECT_EQ(rows_of_ticket("ZQPDTGIN.DBF", "P0000099") + rows_of_ticket("ZQPDTFAC.DBF", "P0000099") +
                  rows_of_ticket("ZQPDTPTV.DBF", "P0000099"),
              4u);
    dbf::workareas().close_all();
  }
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

// The list holds only the point of sale's tickets; "Nuevo" proposes the
// next ticket number of counter 2, prefixed.
TEST_F(TicketStart, TheListHoldsTicketsOnlyAndNewProposesTheTicketCounter) {
  add_header("FC", "00000007", false);
  add_ticket("P0000003", false);
  kit::ScriptedUser user;
  user.on("MuestraPend").see(pos::kPendingTitle).see("P0000003").call([](kit::WindowView& w) {
    EXPECT_EQ(w.describe().find("00000007"), std::string::npos);
  }).press("&Nuevo");
  bool leave = true;
  EXPECT_FALSE(pos::ZQENCPOS(leave));
  EXPECT_FALSE(leave);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::var_text("XNUMERO"), "P0000001");
  EXPECT_EQ(xb::var_text("MNUMERO"), "P0000001");
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

// With several series each terminal numbers from its own series' counter;
// a terminal without a series (or with one the list no longer has) leaves
// the option at once, told why.
TEST_F(TicketStart, SeveralSeriesTakeTheTerminalsCounterOrLeave) {
  xb::set_var("LPARMMLFAP", Value::logical(true));
  const struct {
    const char* terminal;
    int series;
    int counter;
  } cases[] = {{"T1", 2, 23}, {"T1", 1, 2}, {"T9", 2, 0}, {"T1", 0, 0}, {"T1", 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + " " + std::to_string(c.series));
    std::filesystem::remove(folder.file("PRUEBA/TermlPOS.dbf"));
    write_series_table(c.terminal, c.series);
    xb::set_var("NLAFACP", Value::integer(0));
    kit::ScriptedUser user;
    if (c.counter == 0) user.on_title("Atención.....").see("no tiene Origen de Facturas POS asignado").keys("{Enter}");
    EXPECT_EQ(pos::terminal_ticket_counter(), c.counter);
    EXPECT_EQ(xb::get_var("NLAFACP").n(), c.counter ? c.series : 0);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(pos::series_counter(1), 2);
  EXPECT_EQ(pos::series_counter(2), 23);
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

}  // namespace


namespace {

// The ticket loop runs one ticket after another without asking (even when
// the save asked for the question) and without printing (the finish
// prints), each started as a cash ticket "FE" numbered from counter 2 in
// the stored VAT mode; NVECESLOOP counts them; the terminal gets its
// record in zqcnttrm.
TEST_F(TicketStart, TheLoopRunsTicketAfterTicketUntilTheDialogLeaves) {
  for (const char* name : {"G_ULTPER", "G_PERIODO"}) xb::declare_public(name, Value::str("01"), true);
  xb::declare_public("G_TIPINV", Value::str("P"), true);
  xb::declare_public("FILTRO", Value::str("TIPO=UPPER(TIPO)"), true);
  xb::declare_public("CONFORME", Value::str("S"), true);
  auto oap99 = runner::create_public_container("OAP99");
  for (const char* m : {"lPrint", "lNoCrit", "lNoParar"}) oap99->add(m, Value::logical(false));
  oap99->add("cModulo", Value::str(""));
  runner::ESTATICA("xRecargoPV", Value::str("3"));
  struct Pass {
    std::string kind, number, payment, mode;
    int count;
  };
  std::vector<Pass> passes;
  pos::run_ticket_loop([&] {
    passes.push_back({xb::var_text("XTIPO"), xb::var_text("XNUMERO"), xb::var_text("XTIPO_DOC"),
                      xb::var_text("XRECARGO"), static_cast<int>(xb::var_number("NVECESLOOP"))});
    // What a registered and printed ticket leaves behind.
    xb::set_var("LPREGUNTA", Value::logical(true));
    (void)common::set_container_member("OAP99", "lPrint", Value::logical(true));
    return passes.size() == 3;
  });
  ASSERT_EQ(passes.size(), 3u);
  for (size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(passes[i].kind, "FE");
    EXPECT_EQ(passes[i].number, "P0000001");
    EXPECT_EQ(passes[i].payment, "  ");
    EXPECT_EQ(passes[i].mode, "3");
    EXPECT_EQ(passes[i].count, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(rows_of("zqcnttrm.dbf", {"TERMINAL"}).size(), 1u);
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();  // no question, no print
}

}  // namespace
