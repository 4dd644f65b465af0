// The period summary, the cash daybook, the chart of accounts, the level-3
// groups and the statements from the chart's roots, over the sample company
// after posted vouchers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "ledger_books.h"
#include "xbase/memvars.h"

namespace {

using ledgerreports::LedgerBooks;
using ledgerreports::Voucher;
using xb::Value;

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

const std::string* line_with(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return &l;
  return nullptr;
}

// The last amount of a line ("1,149.50", "-400.00"), in cents.
long long last_amount(const std::string& line) {
  const size_t end = line.find_last_of("0123456789");
  size_t start = line.find_last_of(' ', end);
  std::string digits;
  bool negative = false;
  for (size_t i = start + 1; i <= end; ++i) {
    if (line[i] == '-') negative = true;
    if (line[i] >= '0' && line[i] <= '9') digits += line[i];
  }
  const long long v = std::stoll(digits);
  return negative ? -v : v;
}

class MoreReports : public LedgerBooks {
 protected:
  // The balance file of `period` as a copy of period 01 whose record of
  // `code` (record `record`) holds `debits` and the cumulative debits given.
  void period_file(const std::string& period, uint32_t record, double debits, double accumulated) {
    std::filesystem::copy_file("PRUEBA/ZQDAACON.01", "PRUEBA/ZQDAACON." + period,
                               std::filesystem::copy_options::overwrite_existing);
    dbf::WorkAreas& w = dbf::workareas();
    const int before = w.selected();
    w.select(0);
    dbf::WorkArea& b = w.open("PRUEBA/ZQDAACON." + period, "PERIODO", {true, false, false});
    b.go_to(record);
    b.put(b.field_index("DEBITOS"), Value::num(debits, 18, 2));
    b.put(b.field_index("CREDITOS"), Value::num(0, 18, 2));
    b.put(b.field_index("SALDO_ANT"), Value::num(accumulated, 18, 2));
    b.put(b.field_index("DEBITO_ACC"), Value::num(accumulated, 18, 2));
    b.commit();
    w.close(b.number());
    w.select(before);
  }
};

TEST_F(MoreReports, ThePeriodSummaryAddsEachPeriodAndTellsAStaleCarryForwardOrAMissingPeriod) {
  // 1.1.05.05 is record 4 of the balance files: 100 of debits in each of
  // the periods 03, 04 and 05.
  period_file("03", 4, 100, 0);
  period_file("04", 4, 100, 100);
  period_file("05", 4, 100, 200);
  auto periods = [](const char* from, const char* to) {
    return [from, to](kit::ScriptedUser& user) {
      user.on_title("Rango de Períodos").set(101, from).set(102, to).press("C&ontinuar");
    };
  };
  auto body = LedgerBooks::body(run("ZQCON52", "1.1.05.05", "=", periods("3", "5")));
  const std::string* line = line_with(body, "CAJA GENERAL");
  ASSERT_NE(line, nullptr) << joined(body);
  EXPECT_NE(line->find("300.00"), std::string::npos) << *line;
  EXPECT_NE(line_with(body, "TOTALES"), nullptr);

  // A posting to the closed period 04 that was not carried: the cumulative
  // debits of 05 still say 200. The summary adds the periods and says so.
  period_file("04", 4, 150, 100);
  body = LedgerBooks::body(run("ZQCON52", "1.1.05.05", "=", periods("3", "5"), [](kit::ScriptedUser& user) {
    user.on_title("Atención.....").see("no están al día").press("&Aceptar");
  }));
  line = line_with(body, "CAJA GENERAL");
  ASSERT_NE(line, nullptr) << joined(body);
  EXPECT_NE(line->find("350.00"), std::string::npos) << *line;

  // Period 06 has no balance file.
  run("ZQCON52", "1.1.05.05", "=", periods("3", "6"), [](kit::ScriptedUser& user) {
    user.on_title("Atención.....").see("Período no encontrado: 06").press("&Aceptar");
  });
}

TEST_F(MoreReports, TheCashDaybookTotalsEachThirdLevelParentInTheOrderItFirstOccurs) {
  post(kVouchers);
  const auto body = LedgerBooks::body(run("ZQCON59", "", "", nullptr));
  std::vector<std::string> parents;
  for (const auto& l : body)
    if (!l.empty() && l[0] >= '0' && l[0] <= '9') parents.push_back(l.substr(0, l.find(' ')));
  EXPECT_EQ(parents, (std::vector<std::string>{"1.1.05.", "4.1.35.", "5.1.05.", "1.1.10.", "2.2.05."})) << joined(body);
  const std::string* totals = line_with(body, "TOTALES");
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(last_amount(*totals), 165050);
}

TEST_F(MoreReports, TheChartListsEveryAccountAndTheGroupReportItsLevelThreeGroups) {
  post(kVouchers);
  const auto chart = LedgerBooks::body(run("ZQCON57", ""));
  EXPECT_NE(line_with(chart, "1.1.05.05"), nullptr) << joined(chart);
  EXPECT_NE(line_with(chart, "CAJA GENERAL"), nullptr);
  const auto groups = LedgerBooks::body(run("ZQCON5A", ""));
  std::vector<std::string> codes;
  for (const auto& l : groups)
    if (!l.empty() && l[0] >= '0' && l[0] <= '9') codes.push_back(l.substr(0, l.find(' ')));
  EXPECT_EQ(codes, (std::vector<std::string>{"1.1.05.", "1.1.10.", "2.2.05.", "3.1.05.", "4.1.35.", "5.1.05."}))
      << joined(groups);
  const std::string* final_line = line_with(groups, "TOTAL FINAL");
  ASSERT_NE(final_line, nullptr);
  EXPECT_EQ(last_amount(*final_line), 0);
}

TEST_F(MoreReports, TheStatementsFromTheRootsBalanceWithThePeriodsResult) {
  post(kVouchers);
  auto from_roots = [](const char* title) {
    return [title](kit::ScriptedUser& user) {
      user.on_title(title).press("C&ontinuar");
      user.on_title("Modalidad").press("&OK");
      user.on_title(title).press("C&ontinuar");
    };
  };
  const auto sheet = LedgerBooks::body(run("ZQCON55", nullptr, "", from_roots("Balance General")));
  const std::string* assets = line_with(sheet, "TOTAL ACTIVO");
  const std::string* result = line_with(sheet, "RESULTADO DEL PERIODO");
  const std::string* right = line_with(sheet, "TOTAL PATRIMONIO");
  ASSERT_TRUE(assets && result && right) << reporttest::spool_text();
  // The opening 2,500,000.00 in cash and bank, and the month's movement.
  EXPECT_EQ(last_amount(*assets), 250114950);
  EXPECT_EQ(last_amount(*result), 74950);
  EXPECT_EQ(last_amount(*right), last_amount(*assets)) << "assets = liabilities + equity + result";

  const auto income = LedgerBooks::body(run("ZQCON56", nullptr, "", from_roots("Estado de Ganancias y Pérdidas")));
  const std::string* pl_result = line_with(income, "RESULTADO DEL PERIODO");
  ASSERT_NE(pl_result, nullptr) << reporttest::spool_text();
  EXPECT_EQ(last_amount(*pl_result), 100000 - 25050);
}

// On paper both statements from the roots go to compressed print before
// the first heading and back to expanded print after their last line, as
// the statements by a user's format do; the page holds 52 lines.
TEST_F(MoreReports, TheStatementsFromTheRootsArePrintedCompressedAndEndInExpandedPrint) {
  post(kVouchers);
  reporttest::pub("COMPRIME", Value::str("\x1b\x0f"));
  reporttest::pub("EXPANDE", Value::str("\x12"));
  const struct {
    const char* option;
    const char* title;
  } statements[] = {{"ZQCON55", "Balance General"}, {"ZQCON56", "Estado de Ganancias y Pérdidas"}};
  for (const auto& s : statements) {
    const std::string title = s.title;
    const std::string spool = run(s.option, nullptr, "", [title](kit::ScriptedUser& user) {
      user.on_title(title).press("C&ontinuar");
      user.on_title("Modalidad").press("&OK");
      user.on_title(title).press("C&ontinuar");
    });
    EXPECT_EQ(spool.rfind("\x1b\x0f", 0), 0u) << s.option << ": compressed print comes first\n" << spool;
    EXPECT_EQ(spool.find("\x1b\x0f", 1), std::string::npos) << s.option << ": and only once";
    const size_t expanded = spool.rfind('\x12');
    ASSERT_NE(expanded, std::string::npos) << s.option << ": no expanded print\n" << spool;
    EXPECT_EQ(spool.find_first_not_of("\r\n\x0C", expanded + 1), std::string::npos)
        << s.option << ": expanded print comes last\n" << spool;
    EXPECT_EQ(xb::get_var("MAXLIN").n(), 52) << s.option;
  }
}

TEST_F(MoreReports, TheAnalyticLedgerPrintsEachPeriodWithItsTotalAndTheAccountsClosing) {
  post(kVouchers);
  const auto body = LedgerBooks::body(run("ZQCON58", "1.1.10.05", "=", [](kit::ScriptedUser& user) {
    user.on_title("Rango de Períodos").set(101, "0").set(102, "1").press("C&ontinuar");
  }));
  // Period 00 holds the bank's opening (2,000,000.00), period 01 the month.
  ASSERT_NE(line_with(body, "PERIODO : 00"), nullptr) << joined(body);
  ASSERT_NE(line_with(body, "PERIODO : 01"), nullptr) << joined(body);
  const std::string* opening = line_with(body, "SALDO ANTERIOR ---->");
  const std::string* first = line_with(body, "TOTAL PERIODO 00");
  const std::string* second = line_with(body, "TOTAL PERIODO 01");
  const std::string* total = line_with(body, "TOTAL BANCOS NACIONALES");
  ASSERT_TRUE(opening && first && second && total) << joined(body);
  EXPECT_EQ(last_amount(*opening), 0);
  EXPECT_EQ(last_amount(*first), 200000000);
  EXPECT_EQ(last_amount(*second), 200014950);
  EXPECT_EQ(last_amount(*total), 200014950);
}

// A statement's lines without its page headings (company and page, title
// and date, the rule under them), which repeat on every section's page.
std::string without_page_headings(const std::vector<std::string>& body) {
  const std::string rule = std::string(5, ' ') + std::string(97, '-');
  std::string out;
  for (std::string l : body) {
    if (!l.empty() && l[0] == '\f') l.erase(0, 1);
    if (!l.empty() && l.back() == '\f') l.pop_back();  // the section's page ends
    if (l == rule || l.find("PAGINA :") != std::string::npos || l.find("BALANCE GENERAL AL") != std::string::npos ||
        l.find("ESTADO DE GANANCIAS Y P") != std::string::npos || l.find("DESDE ") != std::string::npos)
      continue;
    out += l + "\n";
  }
  while (out.find("\n\n\n") != std::string::npos) out.replace(out.find("\n\n\n"), 3, "\n\n");
  return out;
}

TEST_F(MoreReports, TheStatementsFromTheRootsReadAsGoldenText) {
  post(kVouchers);
  auto from_roots = [](const char* title) {
    return [title](kit::ScriptedUser& user) {
      user.on_title(title).press("C&ontinuar");
      user.on_title("Modalidad").press("&OK");
      user.on_title(title).press("C&ontinuar");
    };
  };
  const std::string sheet =
      without_page_headings(LedgerBooks::body(run("ZQCON55", nullptr, "", from_roots("Balance General"))));
  EXPECT_EQ(sheet,
            "\n"
            "               ACTIVO\n"
            "\n"
            "     DISPONIBLE\n"
            "          CAJA                                                      501,000.00\n"
            "          BANCOS                                                  2,000,149.50\n"
            "                                                  ----------------------------\n"
            "     TOTAL DISPONIBLE                                                                2,501,149.50\n"
            "\n"
            "     DEUDORES\n"
            "                                                  ----------------------------\n"
            "     TOTAL DEUDORES                                                                          0.00\n"
            "\n"
            "     INVENTARIOS\n"
            "                                                  ----------------------------\n"
            "     TOTAL INVENTARIOS                                                                       0.00\n"
            "\n"
            "     PROPIEDADES PLANTA Y EQUIPO\n"
            "                                                  ----------------------------\n"
            "     TOTAL PROPIEDADES PLANTA Y EQUIPO                                                       0.00\n"
            "\n"
            "               TOTAL ACTIVO                                                                          2,501,149.50\n"
            "                                                                                      ---------------------------\n"
            "               TOTAL CUENTAS DE ORDEN DEUDORAS                                                               0.00\n"
            "\n"
            "               PASIVO\n"
            "\n"
            "     PROVEEDORES\n"
            "          NACIONALES                                                    400.00\n"
            "                                                  ----------------------------\n"
            "     TOTAL PROVEEDORES                                                                     400.00\n"
            "\n"
            "     CUENTAS POR PAGAR\n"
            "                                                  ----------------------------\n"
            "     TOTAL CUENTAS POR PAGAR                                                                 0.00\n"
            "\n"
            "     IMPUESTOS GRAVAMENES Y TASAS\n"
            "                                                  ----------------------------\n"
            "     TOTAL IMPUESTOS GRAVAMENES Y TASAS                                                      0.00\n"
            "\n"
            "               TOTAL PASIVO                                                                                400.00\n"
            "                                                                                      ---------------------------\n"
            "     CAPITAL SOCIAL\n"
            "          CAPITAL SUSCRITO Y PAGADO                               2,500,000.00\n"
            "          RESULTADO DEL PERIODO                                         749.50\n"
            "                                                  ----------------------------\n"
            "     TOTAL CAPITAL SOCIAL                                                            2,500,749.50\n"
            "\n"
            "               TOTAL PATRIMONIO                                                                      2,501,149.50\n"
            "                                                                                      ---------------------------\n"
            "               TOTAL CUENTAS DE ORDEN ACREEDORAS                                                             0.00\n");

  const std::string income = without_page_headings(
      LedgerBooks::body(run("ZQCON56", nullptr, "", from_roots("Estado de Ganancias y Pérdidas"))));
  EXPECT_EQ(income,
            "\n"
            "               INGRESOS\n"
            "\n"
            "     OPERACIONALES\n"
            "          COMERCIO AL POR MAYOR Y MENOR                               1,000.00\n"
            "                                                  ----------------------------\n"
            "     TOTAL OPERACIONALES                                                                 1,000.00\n"
            "\n"
            "     NO OPERACIONALES\n"
            "                                                  ----------------------------\n"
            "     TOTAL NO OPERACIONALES                                                                  0.00\n"
            "\n"
            "               TOTAL INGRESOS                                                                            1,000.00\n"
            "                                                                                      ---------------------------\n"
            "\n"
            "               GASTOS\n"
            "\n"
            "     OPERACIONALES DE ADMINISTRACION\n"
            "          GASTOS DE PERSONAL                                            250.50\n"
            "                                                  ----------------------------\n"
            "     TOTAL OPERACIONALES DE ADMINISTRACION                                                 250.50\n"
            "\n"
            "               TOTAL GASTOS                                                                                250.50\n"
            "                                                                                      ---------------------------\n"
            "\n"
            "               COSTOS DE VENTAS\n"
            "\n"
            "     COSTO DE VENTAS\n"
            "                                                  ----------------------------\n"
            "     TOTAL COSTO DE VENTAS                                                                   0.00\n"
            "\n"
            "               TOTAL COSTOS DE VENTAS                                                                        0.00\n"
            "                                                                                      ---------------------------\n"
            "\n"
            "               COSTOS DE PRODUCCION\n"
            "\n"
            "     MATERIA PRIMA\n"
            "                                                  ----------------------------\n"
            "     TOTAL MATERIA PRIMA                                                                     0.00\n"
            "\n"
            "               TOTAL COSTOS DE PRODUCCION                                                                    0.00\n"
            "                                                                                      ---------------------------\n"
            "RESULTADO DEL PERIODO                                                             749.50\n");
}

}  // namespace

