// The journal, the subsidiary ledger and the trial balance of the sample
// company after posted vouchers, through the real report runner: golden
// text, the trial balance from a range start at each level, and totals that
// agree with the journal rebuilt without report code.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/scripted_user.h"
#include "ledger_books.h"
#include "xbase/memvars.h"

namespace {

using ledgerreports::LedgerBooks;
using ledgerreports::Voucher;

const std::vector<Voucher> kVouchers = {
    {"NT", "00000001", 5, {{"1.1.05.05", 1000, "VENTA DE CONTADO"}, {"4.1.35.05", -1000, "VENTA DE CONTADO"}}},
    {"NT", "00000002", 10, {{"5.1.05.06", 250.5, "PAGO DE NOMINA"}, {"1.1.10.05", -250.5, "PAGO DE NOMINA"}}},
    {"NT", "00000003", 20, {{"1.1.10.05", 400, "PRESTAMO"}, {"2.2.05.05", -400, "PRESTAMO"}}},
};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The amount in a 21-character column of a line, in cents.
long long column_cents(const std::string& line, size_t end) {
  std::string t = line.substr(end - 21, 21);
  std::string digits;
  bool negative = false;
  for (char c : t) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') digits += c;
  }
  const long long v = digits.empty() ? 0 : std::stoll(digits);
  return negative ? -v : v;
}

const std::string* line_with(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return &l;
  return nullptr;
}

TEST_F(LedgerBooks, TheJournalPrintsEachVoucherWithItsTotalsAndTheGrandTotal) {
  post(kVouchers);
  const auto body = LedgerBooks::body(run("ZQCON51"));
  const std::string expected =
      "TP NUMERO   CODIGO               NOMBRE DE LA CUENTA       C.DIR DESCRIPCION DEL ASIENTO                              DEBE                 HABER\n"
      "------------------------------------------------------------------------------------------------------------------------------------------------\n"
      "TIPO:NT NOTA DE CONTABILIDAD  ASIENTO No.:00000001  FECHA:05-01-26\n"
      "            1.1.05.05            CAJA GENERAL                    VENTA DE CONTADO                                 1,000.00\n"
      "            4.1.35.05            VENTA DE MERCANCIAS             VENTA DE CONTADO                                                       1,000.00\n"
      "                                                                                                     -------------------------------------------\n"
      "                                                                  TOTAL DOCUMENTO No. 00000001                    1,000.00              1,000.00\n"
      "TIPO:NT NOTA DE CONTABILIDAD  ASIENTO No.:00000002  FECHA:10-01-26\n"
      "            5.1.05.06            SUELDOS                         PAGO DE NOMINA                                     250.50\n"
      "            1.1.10.05            BANCOS NACIONALES               PAGO DE NOMINA                                                           250.50\n"
      "                                                                                                     -------------------------------------------\n"
      "                                                                  TOTAL DOCUMENTO No. 00000002                      250.50                250.50\n"
      "TIPO:NT NOTA DE CONTABILIDAD  ASIENTO No.:00000003  FECHA:20-01-26\n"
      "            1.1.10.05            BANCOS NACIONALES               PRESTAMO                                           400.00\n"
      "            2.2.05.05            PROVEEDORES NACIONALES          PRESTAMO                                                                 400.00\n"
      "                                                                                                     -------------------------------------------\n"
      "                                                                  TOTAL DOCUMENTO No. 00000003                      400.00                400.00\n"
      "                                                                      TOTAL GENERAL     ----->                    1,650.50              1,650.50\n";
  EXPECT_EQ(joined(body), expected);
}

TEST_F(LedgerBooks, ThePendingVouchersOfTheCallingAreaPrintAsTheJournalDoes) {
  write_pending({kVouchers[0]});
  write_pending({{"TR", "00000009", 7, {{"1.1.10.05", 5, "BANCOS"}, {"1.1.05.05", -5, "BANCOS"}}}}, "BAN");
  reporttest::pub("G_APL", xb::Value::str("CON"));
  const auto body = LedgerBooks::body(run("ZQCON42"));
  EXPECT_NE(line_with(body, "ASIENTO No.:00000001"), nullptr) << joined(body);
  EXPECT_EQ(line_with(body, "00000009"), nullptr) << "the bank's line is another area's";
  const std::string* grand = line_with(body, "TOTAL GENERAL");
  ASSERT_NE(grand, nullptr);
  EXPECT_EQ(column_cents(*grand, 122), 100000);
  EXPECT_NE(reporttest::spool_text().find("ASIENTOS PENDIENTES"), std::string::npos);
}

TEST_F(LedgerBooks, TheTrialBalanceFromEachLevelClosesItsGroupsAndAgreesWithTheJournal) {
  post(kVouchers);
  const auto whole = ledgerreports::journal_sums("");
  const struct {
    const char* from;
    std::vector<std::string> totals;  // groups closed, in order
  } cases[] = {
      {"1.",
       {"CAJA", "BANCOS", "DISPONIBLE", "ACTIVO", "NACIONALES", "PROVEEDORES", "PASIVO", "CAPITAL SUSCRITO Y PAGAD",
        "CAPITAL SOCIAL", "PATRIMONIO", "COMERCIO AL POR MAYOR Y", "OPERACIONALES", "INGRESOS", "GASTOS DE PERSONAL",
        "OPERACIONALES DE ADMINIS", "GASTOS"}},
      {"1.1.", {"CAJA", "BANCOS", "DISPONIBLE", "NACIONALES", "PROVEEDORES"}},
      {"1.1.05.", {"CAJA", "BANCOS", "NACIONALES"}},
      {"1.1.05.05", {"CAJA", "BANCOS", "NACIONALES"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const auto body = LedgerBooks::body(run("ZQCON54", c.from));
    std::vector<std::string> totals;
    for (const auto& l : body)
      if (l.rfind("* TOTAL *", 0) == 0) {
        std::string name = l.substr(9);
        name = name.substr(name.find_first_not_of(' '));
        totals.push_back(name.substr(0, name.find("  ")));
      }
    const std::string* final_line = line_with(body, "TOTAL FINAL");
    ASSERT_NE(final_line, nullptr) << reporttest::spool_text();
    if (std::string(c.from) == "1.") {
      EXPECT_EQ(totals, c.totals) << joined(body);
      // Every detail account is in range: the final debits and credits are
      // the journal's.
      EXPECT_EQ(column_cents(*final_line, 97), whole.debits);
      EXPECT_EQ(column_cents(*final_line, 119), whole.credits);
    } else {
      // The groups above the start show no total.
      for (const char* above : {"ACTIVO", "PASIVO", "INGRESOS"})
        for (const auto& t : totals) EXPECT_NE(t, above);
    }
    EXPECT_EQ(line_with(body, "DIFERENCIA"), nullptr) << joined(body);
  }
}

TEST_F(LedgerBooks, TheLedgerOfAnAccountClosesAtOpeningPlusDebitsMinusCredits) {
  post(kVouchers);
  const auto body = LedgerBooks::body(run("ZQCON53", "1.1.10.05", "=", [](kit::ScriptedUser& user) {
    user.on_title("Digite Criterios").press("C&ontinuar");
  }));
  const std::string* opening_line = line_with(body, "SALDO  ANTERIOR   -->");
  const std::string* total = line_with(body, "TOTAL BANCOS NACIONALES");
  ASSERT_NE(opening_line, nullptr) << joined(body);
  ASSERT_NE(total, nullptr) << joined(body);
  const auto sums = ledgerreports::journal_sums("1.1.10.05");
  EXPECT_EQ(column_cents(*total, 98), sums.debits);
  EXPECT_EQ(column_cents(*total, 121), sums.credits);
  // The sample company opens the bank with 2,000,000.00 (period 00).
  const long long opening = column_cents(*opening_line, 144);
  EXPECT_EQ(opening, 200000000);
  EXPECT_EQ(column_cents(*total, 144), opening + sums.debits - sums.credits);
  // One line per journal line of the account, each with its running balance.
  int lines = 0;
  for (const auto& l : body)
    if (l.find("| NT ") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 2) << joined(body);
}

TEST_F(LedgerBooks, TheLedgerGroupedByDayShowsOneLinePerAccountDayTypeAndSide) {
  std::vector<Voucher> vouchers = kVouchers;
  vouchers.push_back({"NT", "00000004", 5, {{"1.1.05.05", 10, "OTRA VENTA"}, {"4.1.35.05", -10, "OTRA VENTA"}}});
  vouchers.push_back({"NT", "00000005", 5, {{"4.1.35.05", 3, "DEVOLUCION"}, {"1.1.05.05", -3, "DEVOLUCION"}}});
  post(vouchers);
  const auto body = LedgerBooks::body(run("ZQCON53", "1.1.05.05", "=", [](kit::ScriptedUser& user) {
    user.on_title("Digite Criterios").set(101, "N").set(102, "S").press("C&ontinuar");
  }));
  std::vector<std::string> days;
  for (const auto& l : body)
    if (l.find("Movimiento del d") != std::string::npos) days.push_back(l.substr(0, 8) + " " + l.substr(10, 2));
  // Day 5 holds two debits (one line) and a credit (another).
  EXPECT_EQ(days, (std::vector<std::string>{"05-01-26 NT", "05-01-26 NT"})) << joined(body);
  const std::string* total = line_with(body, "TOTAL CAJA GENERAL");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(column_cents(*total, 98), 101000);
  EXPECT_EQ(column_cents(*total, 121), 300);
}

TEST_F(LedgerBooks, PrintedTotalsOfRandomVouchersEqualTheJournalRebuilt) {
  std::mt19937 random(20260115);
  const char* accounts[] = {"1.1.05.05", "1.1.10.05", "1.3.05.05", "2.2.05.05", "4.1.35.05", "5.1.05.06", "5.1.35.35"};
  std::vector<Voucher> vouchers;
  for (int v = 1; v <= 40; ++v) {
    Voucher voucher{"NT", "9" + std::string(6 - std::to_string(v).size(), '0') + std::to_string(v) + "0",
                    1 + static_cast<int>(random() % 28), {}};
    double balance = 0;
    const int lines = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < lines; ++i) {
      const double amount = static_cast<double>(static_cast<long long>(random() % 2000000) - 1000000) / 100.0;
      voucher.lines.push_back({accounts[random() % 7], amount});
      balance += amount;
    }
    voucher.lines.push_back({accounts[random() % 7], -balance});
    vouchers.push_back(voucher);
  }
  post(vouchers);
  const auto whole = ledgerreports::journal_sums("");
  const auto journal = LedgerBooks::body(run("ZQCON51"));
  const std::string* grand = line_with(journal, "TOTAL GENERAL");
  ASSERT_NE(grand, nullptr);
  EXPECT_EQ(column_cents(*grand, 122), whole.debits);
  EXPECT_EQ(column_cents(*grand, 144), whole.credits);
  // Each voucher's total line balances.
  for (const auto& l : journal)
    if (l.find("TOTAL DOCUMENTO") != std::string::npos) {
      EXPECT_EQ(column_cents(l, 122), column_cents(l, 144)) << l;
    }
  const auto trial = LedgerBooks::body(run("ZQCON54", ""));
  const std::string* final_line = line_with(trial, "TOTAL FINAL");
  ASSERT_NE(final_line, nullptr);
  EXPECT_EQ(column_cents(*final_line, 97), whole.debits);
  EXPECT_EQ(column_cents(*final_line, 119), whole.credits);
  // Each class's total carries the debits and credits of its accounts.
  const struct {
    const char* prefix;
    const char* name;
  } groups[] = {{"1.", "ACTIVO"}, {"2.", "PASIVO"}, {"4.", "INGRESOS"}, {"5.", "GASTOS"}};
  for (const auto& g : groups) {
    const auto sums = ledgerreports::journal_sums(g.prefix);
    const std::string* total = line_with(trial, "* TOTAL *" + std::string(12, ' ') + g.name + " ");
    ASSERT_NE(total, nullptr) << g.name << "\n" << joined(trial);
    EXPECT_EQ(column_cents(*total, 97), sums.debits) << g.name;
    EXPECT_EQ(column_cents(*total, 119), sums.credits) << g.name;
  }
}

}  // namespace
