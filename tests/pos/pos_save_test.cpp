// Registering a counter ticket on the sample company: its payments with the
// change row, counter 2 (or the series' counter) and NUMPTO.MEM, the "FVP"
// header for customer "00000" without withholdings, the mode "3" bases; a
// ticket of total 0 writes nothing; a changed ticket's recorded payments
// stay recorded when it is abandoned or the finish is killed, and are
// replaced when it is registered.
#include "pos/pos_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "counters/doc_counters.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "pos/pos_total.h"
#include "save_cut.h"
#include "sales/payment_form.h"
#include "ticket_fixture.h"

namespace {

using postest::TicketSave;
using salestest::Rows;
using xb::Value;

TEST_F(TicketSave, PaymentsAreStoredWithTheChangeRowOnlyWhenPaidOver) {
  const struct {
    const char* what;
    std::vector<sales::PaymentEntry> entries;
    std::vector<std::string> stored;
  } cases[] = {
      {"20000 cash for 10000",
       {{"EF", "EFECTIVO", "", 2000000}},
       {"FE P0000041 EF CAMBIO -10000.00", "FE P0000041 EF EFECTIVO 20000.00"}},
      {"card 6000 and cash 4000",
       {{"TC", "VISA", "4111", 600000}, {"EF", "EFECTIVO", "", 400000}},
       {"FE P0000041 EF EFECTIVO 4000.00", "FE P0000041 TC VISA 6000.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    buffer({{"A001", "B", 2, 10000}});
    pay(c.entries, 10000);
    const pos::TicketRegistered r = register_it();
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(failures) << ::testing::PrintToString(messages);
    EXPECT_EQ(r.number, "P0000041");
    EXPECT_EQ(payments(), c.stored);
    EXPECT_FALSE(std::filesystem::exists(sales::payment_scratch_path()));
  }
}

TEST_F(TicketSave, ANewTicketTakesCounterTwoWritesNumptoAndAnFvpHeaderForTheCounterCustomer) {
  buffer({{"A001", "A", 1, 1000}, {"A002", "B", 1, 500}});
  pay({{"EF", "EFECTIVO", "", 166000}}, 1660);
  const pos::TicketRegistered r = register_it();
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(failures);
  EXPECT_EQ(common::INICIDOC(2, true), "P0000042");
  EXPECT_EQ(ticket_memory(), "P0000041");
  const Rows h = rows_of("ZQPDTFAC.DBF");
  ASSERT_EQ(h.size(), 1u);
  const std::map<std::string, std::string> want = {
      {"TIPO", "FE"},       {"NUMERO", "P0000041"}, {"CLIENTE", "00000"}, {"CTA_CXC", "1.1.05.10"},
      {"GES", "FVP"},       {"RETEFAVOR", "0.00"},  {"RETEIVA", "0.00"},  {"RETEICA", "0.00"},
      {"TOTAL_FAC", "1660.00"}, {"TOT_A", "160.00"}, {"IBASE_A", "1000.00"}, {"IBASE_B", "500.00"},
      {"RECARGO", "1"},     {"OBSERV1", ""},        {"LIMPRE", "F"},      {"NUM_DOC", "P0000000"}};
  for (const auto& [field, value] : want) EXPECT_EQ(h[0].at(field), value) << field;
  EXPECT_EQ(lines(), (std::vector<std::string>{"FE P0000041 A001 1000.00", "FE P0000041 A002 500.00"}));
}

TEST_F(TicketSave, ASecondSeriesTakesItsOwnCounter) {
  buffer({{"A001", "B", 1, 300}});
  pay({{"EF", "EFECTIVO", "", 30000}}, 300);
  const pos::TicketRegistered r = register_it(2);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(failures);
  EXPECT_EQ(r.number, "P0000700");
  EXPECT_EQ(common::INICIDOC(5, true), "P0000701");
  EXPECT_EQ(common::INICIDOC(2, true), "P0000041");
}

TEST_F(TicketSave, VatIncludedLineIsStoredAtItsBaseWithTheClassVatInTheHeader) {
  xb::declare_public("XRECARGOPV", Value::str("3"), true);
  xb::declare_public("IVA_B", Value::num(16, 6, 2), true);
  buffer({{"A001", "B", 1, 11600}});
  pay({{"EF", "EFECTIVO", "", 1160000}}, 11600);
  ASSERT_TRUE(register_it().saved) << ::testing::PrintToString(failures);
  EXPECT_EQ(lines(), (std::vector<std::string>{"FE P0000041 A001 10000.00"}));
  const Rows h = rows_of("ZQPDTFAC.DBF");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].at("TOTAL_FAC"), "11600.00");
  EXPECT_EQ(h[0].at("TOT_B"), "1600.00");
  EXPECT_EQ(h[0].at("IBASE_B"), "10000.00");
  EXPECT_EQ(h[0].at("RECARGO"), "3");
}

// Goods given away: a ticket worth 0 is stored whole with its number; a
// ticket without lines is not stored and takes no number.
TEST_F(TicketSave, ATicketOfTotalZeroIsStoredWholeAndOneWithoutLinesNot) {
  buffer({});
  EXPECT_FALSE(register_it().saved);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("no tiene líneas: no se registra"), std::string::npos) << messages[0];
  EXPECT_TRUE(rows_of("ZQPDTFAC.DBF").empty());
  EXPECT_EQ(common::INICIDOC(2, true), "P0000041");
  EXPECT_EQ(ticket_memory(), "");

  buffer({{"A001", "B", 1, 0}});
  const pos::TicketRegistered r = register_it();
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(failures);
  EXPECT_EQ(r.number, "P0000041");
  EXPECT_EQ(lines(), (std::vector<std::string>{"FE P0000041 A001 0.00"}));
  ASSERT_EQ(rows_of("ZQPDTFAC.DBF").size(), 1u);
  EXPECT_EQ(rows_of("ZQPDTFAC.DBF")[0].at("TOTAL_FAC"), "0.00");
}

// Another terminal holding the pending lines: the cashier, asked to wait
// or cancel, cancels and is told plainly that the table is in use and the
// ticket not registered; no program error, nothing written.
TEST_F(TicketSave, PendingLinesHeldElsewhereAreAPlainMessage) {
  dbf::workareas().close_all();
  const std::string held = folder.file("held"), go = folder.file("go");
  const pid_t other = ::fork();
  if (other == 0) {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    if (!w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "OTRA", {true, true, false}).lock_file()) ::_exit(1);
    std::fclose(std::fopen(held.c_str(), "w"));
    // The deadline only keeps a broken test from leaving it behind.
    for (int i = 0; i < 3000 && !std::filesystem::exists(go); ++i) ::usleep(10000);
    ::_exit(0);
  }
  for (int i = 0; i < 3000 && !std::filesystem::exists(held); ++i) ::usleep(1000);
  buffer({{"A001", "B", 1, 10000}});
  pay({{"EF", "EFECTIVO", "", 1000000}}, 10000);
  kit::ScriptedUser user;
  user.on_title("Atención...").see("No puede Obtener").press("Cancelar");
  user.on("MSGSTOP").see("El tiquete no se registró; nada se grabó.").see("está en uso en otra terminal").press(
      "Aceptar");
  EXPECT_FALSE(register_it().saved);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_TRUE(user.done()) << user.report();
  std::fclose(std::fopen(go.c_str(), "w"));
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_TRUE(rows_of("ZQPDTGIN.DBF").empty());
  EXPECT_EQ(common::INICIDOC(2, true), "P0000041");
}

// A saved ticket P0000050 paid 30000 cash with its change, another
// ticket's payment beside it; the ticket is changed to 12000.
class ChangedTicket : public TicketSave {
 protected:
  void SetUp() override {
    TicketSave::SetUp();
    prepare();
  }
  void prepare() {
    stored("FE", "P0000050", {{"A001", "B", 1, 25000}});
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& p = w.open(pos::ticket_payments_path(), "FILL", {true, false, false});
    for (const auto& [number, issuer, amount] :
         {std::tuple{"P0000050", "EFECTIVO", 30000.0}, {"P0000050", "CAMBIO", -5000.0}, {"P0000051", "EFECTIVO", 800.0}}) {
      ASSERT_TRUE(p.append_blank(false));
      p.put(p.field_index("TIPO"), Value::str("FE"));
      p.put(p.field_index("NUMERO"), Value::str(number));
      p.put(p.field_index("TIPO_DOC"), Value::str("EF"));
      p.put(p.field_index("EMISOR"), Value::str(issuer));
      p.put(p.field_index("VALOR_PAGO"), Value::num(amount, 16, 2));
    }
    p.commit();
    w.close(p.number());
    document("FE", "P0000050");
    xb::declare_public("MODIFICA", Value::logical(true), true);
    xb::declare_public("VTIPO", Value::str("FE"), true);
    xb::declare_public("VNUMERO", Value::str("P0000050"), true);
    buffer({{"A001", "B", 1, 12000}});
  }
  const std::vector<std::string> recorded_ = {"FE P0000050 EF CAMBIO -5000.00", "FE P0000050 EF EFECTIVO 30000.00",
                                              "FE P0000051 EF EFECTIVO 800.00"};
};

TEST_F(ChangedTicket, AbandonedItKeepsItsRecordedPayments) {
  dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
  ASSERT_NE(rows, nullptr);
  // The finish starts from the recorded cash, the change row left out.
  EXPECT_EQ(sales::paid_so_far(*rows), 3000000);
  ASSERT_TRUE(sales::append_payment(*rows, {"TC", "VISA", "4111", 100000}));
  sales::close_payment_scratch();
  pos::abandon_ticket();
  EXPECT_EQ(payments(), recorded_);
  EXPECT_FALSE(std::filesystem::exists(sales::payment_scratch_path()));
}

TEST_F(ChangedTicket, KilledInsideTheFinishItKeepsItsRecordedPayments) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
    if (!rows || !sales::append_payment(*rows, {"TC", "VISA", "4111", 100000})) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(payments(), recorded_);
  // The ticket opened again starts from what it recorded, not from what the
  // cut session had typed: registered unchanged, it stores what it stored.
  ASSERT_NE(begin_next_document(), nullptr);
  dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(sales::paid_so_far(*rows), 3000000);
  sales::close_payment_scratch();
}

TEST_F(ChangedTicket, RegisteredItsPaymentsAreReplacedAndItKeepsItsNumber) {
  dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
  ASSERT_NE(rows, nullptr);
  rows->go_top();
  (void)sales::take_back_payment(*rows);  // the 30000 cash taken back
  ASSERT_TRUE(sales::append_payment(*rows, {"EF", "EFECTIVO", "", 1200000}));
  sales::close_payment_scratch();
  const pos::TicketRegistered r = register_it();
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(failures);
  EXPECT_EQ(r.number, "P0000050");
  EXPECT_EQ(payments(), (std::vector<std::string>{"FE P0000050 EF EFECTIVO 12000.00", "FE P0000051 EF EFECTIVO 800.00"}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"FE P0000050 A001 12000.00"}));
  EXPECT_EQ(common::INICIDOC(2, true), "P0000041");
  EXPECT_EQ(ticket_memory(), "");
}

// A register killed, or refused for a full disk, at any write of the
// company's tables leaves, once the
// next opener of the pending lines settled its record, wholly the ticket as
// it was (lines, header, payments, counter, NUMPTO.MEM) or wholly the new one;
// and the terminal's next ticket starts with none of its lines or payments.
class TicketSaveCut : public ChangedTicket {
 protected:
  struct State {
    std::vector<std::string> lines, headers, payments;
    std::string counter, memory;
    bool operator==(const State&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << ::testing::PrintToString(s.lines) << ::testing::PrintToString(s.headers)
             << ::testing::PrintToString(s.payments) << " " << s.counter << " " << s.memory;
  }

  void start(bool changing) {
    fresh();
    for (const char* f : {"ZQPDTGIN.VTA", "NUMPTO.MEM", "ZQPDGIX1.CDX", "ZQPDFAX1.CDX", "ZQPDTPX1.CDX"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    if (changing) {
      prepare();
      dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
      ASSERT_NE(rows, nullptr);
      rows->go_top();
      (void)sales::take_back_payment(*rows);
      ASSERT_TRUE(sales::append_payment(*rows, {"TC", "VISA", "4111", 1200000}));
      sales::close_payment_scratch();
    } else {
      // A new ticket: not the change the fixture starts with.
      xb::declare_public("MODIFICA", Value::logical(false), true);
      buffer({{"A001", "B", 1, 10000}});
      pay({{"EF", "EFECTIVO", "", 2000000}}, 10000);
    }
    dbf::workareas().close_all();
    buffer(changing ? std::vector<salestest::Line>{{"A001", "B", 1, 12000}}
                    : std::vector<salestest::Line>{{"A001", "B", 1, 10000}});
  }

  State state() { return {lines(), headers(), payments(), common::INICIDOC(2, true), ticket_memory()}; }

  // The terminal's next ticket, 3750 paid with 100000 in cash: it starts
  // with no line and no payment of the cut one, and stores the cash typed
  // and its change, nothing more.
  void next_ticket() {
    document("FE", "P0000000");
    xb::declare_public("MODIFICA", Value::logical(false), true);
    dbf::WorkArea* b = begin_next_document();
    ASSERT_NE(b, nullptr);
    fill_buffer(*b, {{"A001", "B", 1, 3750}});
    dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(sales::paid_so_far(*rows), 0) << "the finish opened with another ticket's payments";
    sales::close_payment_scratch();
    pay({{"EF", "EFECTIVO", "", 10000000}}, 3750);
    const pos::TicketRegistered r = register_it();
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(failures);
    std::vector<std::string> stored;
    for (const std::string& p : payments())
      if (p.find(" " + r.number + " ") != std::string::npos) stored.push_back(p);
    EXPECT_EQ(stored, (std::vector<std::string>{"FE " + r.number + " EF CAMBIO -96250.00",
                                                "FE " + r.number + " EF EFECTIVO 100000.00"}));
  }

  void run(bool changing, bool kill) {
    savecut::expect_whole_or_nothing<State>(
        kill, 400, folder.file("PRUEBA/ZQPDTGIN.DBF"), [&] { start(changing); }, [&] { return state(); },
        [] { return pos::register_ticket(1).saved; }, {}, [&] { next_ticket(); });
  }
};

TEST_F(TicketSaveCut, ANewTicketKilledAtAnyWrite) { run(false, true); }
TEST_F(TicketSaveCut, AChangedTicketKilledAtAnyWriteKeepsItsPaymentsOrTheNewOnes) { run(true, true); }
TEST_F(TicketSaveCut, ANewTicketWithTheDiskFullAtAnyWrite) { run(false, false); }
TEST_F(TicketSaveCut, AChangedTicketWithTheDiskFullAtAnyWriteKeepsItsPaymentsOrTheNewOnes) { run(true, false); }

}  // namespace
