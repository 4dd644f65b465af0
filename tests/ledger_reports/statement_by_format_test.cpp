// Statements printed by a user's format over the sample company after
// posted vouchers: the name dialog, the amounts read from the period's
// balances, a "@" line asked while printing, VALOR written back, and the
// names and periods refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "accounting/report_text.h"
#include "accounting/statement_format_dialogs.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "ledger_books.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace {

using accounting::amount_column;
using accounting::blanks;
using accounting::fit;
using ledgerreports::LedgerBooks;
using ledgerreports::Voucher;
using reporttest::pub;
using xb::Value;

const std::vector<Voucher> kVouchers = {
    {"NT", "00000001", 5, {{"1.1.05.05", 1000, "VENTA DE CONTADO"}, {"4.1.35.05", -1000, "VENTA DE CONTADO"}}},
    {"NT", "00000002", 10, {{"5.1.05.06", 250.5, "PAGO DE NOMINA"}, {"1.1.10.05", -250.5, "PAGO DE NOMINA"}}},
    {"NT", "00000003", 20, {{"1.1.10.05", 400, "PRESTAMO"}, {"2.2.05.05", -400, "PRESTAMO"}}},
};

// One record of a format definition. `level` goes to NIVEL, `code` to CODIGO and `text` to NOMBRE.
struct Row {
  int level;
  std::string code, text;
};

// Every helper selects area 0 for its own opens and puts back the caller's selected area
// afterwards, so the report code finds the selection it had.
class StatementByFormat : public LedgerBooks {
 protected:
  // A definition in the company folder and its name in `list`.
  void format(const std::string& name, const std::string& list, const std::vector<Row>& rows) {
    dbf::WorkAreas& w = dbf::workareas();
    const int before = w.selected();
    w.select(0);
    const std::string file = "PRUEBA/" + name + ".DBF";
    // The fields and widths here are the template a current definition has. An older definition
    // without VALOR is built by hand in its own test.
    dbf::Table::create(file, {{"NIVEL", 'N', 2}, {"CODIGO", 'C', 21}, {"NOMBRE", 'C', 40}, {"VALOR", 'N', 17, 2}});
    dbf::WorkArea& d = w.open(file, "NUEVO", {true, false, false});
    for (const Row& r : rows) {
      EXPECT_TRUE(d.append_blank());
      d.put(d.field_index("NIVEL"), Value::num(r.level, 2, 0));
      d.put(d.field_index("CODIGO"), Value::str(r.code));
      d.put(d.field_index("NOMBRE"), Value::str(r.text));
      // VALOR is seeded with 9 on every line. A run that writes amounts back replaces it, and a
      // run that only reads the definition prints 9.00 (900 cents).
      d.put(d.field_index("VALOR"), Value::num(9, 17, 2));
    }
    // The rows are committed before the area is closed, so the report opens a complete file.
    d.commit();
    w.close(d.number());
    const std::string list_file = "PRUEBA/" + list + ".DBF";
    // The list file is created only when it does not exist yet. Two formats can then share one
    // list, and each call appends one more name. APLICA is left blank.
    if (!std::filesystem::exists(list_file)) dbf::Table::create(list_file, {{"NOMBAL", 'C', 8}, {"APLICA", 'C', 8}});
    dbf::WorkArea& l = w.open(list_file, "LISTA", {true, false, false});
    EXPECT_TRUE(l.append_blank());
    l.put(l.field_index("NOMBAL"), Value::str(name));
    l.commit();
    w.close(l.number());
    w.select(before);
  }

  // Returns VALOR of every record in file order, so the first entry is the definition's first row.
  std::vector<double> values(const std::string& name) {
    std::vector<double> out;
    dbf::WorkAreas& w = dbf::workareas();
    const int before = w.selected();
    w.select(0);
    dbf::WorkArea& d = w.open("PRUEBA/" + name + ".DBF", "LEIDO", {true, true, true});
    for (d.go_top(); !d.eof(); d.skip(1)) out.push_back(d.get(d.field_index("VALOR")).n());
    w.close(d.number());
    w.select(before);
    return out;
  }

  // BALANCE chooses balance sheet (true) or profit and loss (false). CONSOLIDACION is cleared so
  // the single-company path runs. Headers are checked separately against the spool text.
  std::vector<std::string> print(bool balance_sheet, const std::function<void(kit::ScriptedUser&)>& answers) {
    pub("BALANCE", Value::logical(balance_sheet));
    pub("CONSOLIDACION", Value::logical(false));
    return LedgerBooks::body(run("ZQBALREP", nullptr, "", answers));
  }
};

// Expected leaf line: five blanks, the text fitted to 40 columns, one space, then the amount
// column.
std::string line(const std::string& text, long long cents) { return blanks(5) + fit(text, 40) + " " + amount_column(cents); }

TEST_F(StatementByFormat, ABalanceSheetReadsTheBalancesAsksTheValueLinesAndKeepsWhatItPrinted) {
  post(kVouchers);
  format("PASIVOS", "ZQLISBAL",
         {{1, "", "PASIVO"}, {2, "2.2.-", "OBLIGACIONES FINANCIERAS"}, {2, "@", "AJUSTE"}, {2, "9.9.9.", "SIN CUENTA"}});
  const auto body = print(true, [](kit::ScriptedUser& user) {
    // Field 102 takes the format's name, here and in the other name dialogs.
    user.on("NOMBAL2").see("&Nombre del Balance:").see("Número de ni&veles:").set(102, "PASIVOS").press("&Aceptar");
    // The "@" line's dialog shows the line's own NOMBRE as its prompt.
    user.on("PEDIRVALOR").see("AJUSTE:").set(102, "123.45").press("&Aceptar");
  });
  const std::vector<std::string> expected = {
      blanks(5) + "PASIVO",
      "",
      line("OBLIGACIONES FINANCIERAS", 40000),
      line("AJUSTE", 12345),
      line("SIN CUENTA", 0),
      blanks(5) + "TOTAL " + fit("PASIVO", 40) + blanks(22) + amount_column(52345),
      blanks(76) + std::string(18, '-'),
  };
  EXPECT_EQ(body, expected) << reporttest::spool_text();
  // The header carries the period's end date and its number.
  EXPECT_NE(reporttest::spool_text().find("BALANCE GENERAL AL 31-01-2026 PERIODO 01"), std::string::npos);
  // The total row gets 523.45 and each leaf gets what it printed, replacing the seeded 9s.
  EXPECT_EQ(values("PASIVOS"), (std::vector<double>{523.45, 400, 123.45, 0}));
}

// "4.1.-" negates the credit of -1000 to 1000.00. "5.-" negates the debit of 250.50 to -250.50.
// UTILIDAD adds them: 100000 - 25050 = 74950 cents.
TEST_F(StatementByFormat, AProfitAndLossOfOnePeriodTakesItsMovement) {
  post(kVouchers);
  format("RESULTAD", "ZQLISGAN", {{1, "", "UTILIDAD"}, {2, "4.1.-", "INGRESOS"}, {2, "5.-", "GASTOS"}});
  const auto body = print(false, [](kit::ScriptedUser& user) {
    // 104 takes "2". The total's 16 blanks and the rule's 70 match a two-level layout: 33/2*1 = 16
    // and 52 + 36/2*1 = 70. Fields 106 and 108 give the from and to dates.
    user.on("NOMBAL3").set(102, "RESULTAD").set(104, "2").set(106, "01-01-2026").set(108, "31-01-2026")
        .press("&Aceptar");
  });
  const std::vector<std::string> expected = {
      line("INGRESOS", 100000),
      line("GASTOS", -25050),
      blanks(5) + blanks(6) + fit("UTILIDAD", 40) + blanks(16) + amount_column(74950),
      blanks(70) + std::string(18, '-'),
  };
  EXPECT_EQ(body, expected) << reporttest::spool_text();
  // The header prints the dates with two-digit years.
  EXPECT_NE(reporttest::spool_text().find("DESDE 01-01-26  HASTA 31-01-26"), std::string::npos) << reporttest::spool_text();
}

TEST_F(StatementByFormat, APrintedStatementIsInCompressedPrintWithPagesOf52Lines) {
  post(kVouchers);
  std::vector<Row> rows;
  // 70 one-level lines are more than one page holds.
  for (int i = 1; i <= 70; ++i) rows.push_back({1, "1.1.05.05", "LINEA " + std::to_string(i)});
  format("LARGO", "ZQLISBAL", rows);
  // The report sends these memvars as the printer's control strings. They are compared as opaque
  // bytes.
  pub("COMPRIME", Value::str("\x1b\x0f"));
  pub("EXPANDE", Value::str("\x12"));
  print(true, [](kit::ScriptedUser& user) { user.on("NOMBAL2").set(102, "LARGO").press("&Aceptar"); });
  const std::string spool = reporttest::spool_text();
  // rfind with position 0 only matches at the very start of the spool.
  EXPECT_EQ(spool.rfind("\x1b\x0f", 0), 0u) << "compressed print comes before the first header";
  ASSERT_GE(spool.size(), 2u);
  // The last two bytes are the EXPANDE string followed by a form feed.
  EXPECT_EQ(spool.substr(spool.size() - 2), "\x12\x0C") << "expanded print and a form feed end it";
  // CONTLIN counts the line being written from 1: a 52-line page holds 51
  // printed lines, then the form feed.
  const std::string first_page = spool.substr(0, spool.find('\x0C'));
  size_t lines = 0;
  // Counts CRLF pairs by restarting each search two bytes past the last match.
  for (size_t at = first_page.find("\r\n"); at != std::string::npos; at = first_page.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 51u) << spool;
  // A first form feed that is not the final byte means a second page followed.
  EXPECT_NE(spool.find("\x0C"), spool.size() - 1) << "70 lines take a second page";
}

// A definition written before VALOR was kept takes the template's fields,
// its lines in place, and prints.
TEST_F(StatementByFormat, ADefinitionWithoutTheTemplatesFieldsIsBroughtUpToItAndPrints) {
  // format adds ANTIGUO to the list, then its file is replaced by one without VALOR and with
  // CODIGO 15 and NOMBRE 30 wide.
  post(kVouchers);
  format("ANTIGUO", "ZQLISBAL", {{1, "", "PASIVO"}, {2, "2.2.-", "OBLIGACIONES FINANCIERAS"}});
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  std::filesystem::remove("PRUEBA/ANTIGUO.DBF");
  dbf::Table::create("PRUEBA/ANTIGUO.DBF", {{"NIVEL", 'N', 2}, {"CODIGO", 'C', 15}, {"NOMBRE", 'C', 30}});
  dbf::WorkArea& d = w.open("PRUEBA/ANTIGUO.DBF", "VIEJO", {true, false, false});
  for (const Row& r : std::vector<Row>{{1, "", "PASIVO"}, {2, "2.2.-", "OBLIGACIONES FINANCIERAS"}}) {
    EXPECT_TRUE(d.append_blank());
    d.put(d.field_index("NIVEL"), Value::num(r.level, 2, 0));
    d.put(d.field_index("CODIGO"), Value::str(r.code));
    d.put(d.field_index("NOMBRE"), Value::str(r.text));
  }
  d.commit();
  w.close(d.number());
  // The output matches the current layout: OBLIGACIONES FINANCIERAS still reads 400.00, so the old
  // rows were kept in order.
  const auto body = print(true, [](kit::ScriptedUser& user) {
    user.on("NOMBAL2").set(102, "ANTIGUO").press("&Aceptar");
  });
  const std::vector<std::string> expected = {
      blanks(5) + "PASIVO",
      "",
      line("OBLIGACIONES FINANCIERAS", 40000),
      blanks(5) + "TOTAL " + fit("PASIVO", 40) + blanks(22) + amount_column(40000),
      blanks(76) + std::string(18, '-'),
  };
  EXPECT_EQ(body, expected) << reporttest::spool_text();
  // VALOR now exists and holds the total and the leaf, 400 each.
  EXPECT_EQ(values("ANTIGUO"), (std::vector<double>{400, 400}));
}

// "Usando Formato" S: the format's lines go one by one through the chosen
// output's detail script, under the statement header, with the amounts
// the definition keeps; the report key is the caller's again afterwards.
TEST_F(StatementByFormat, UsingAFormatPrintsItsLinesThroughTheOutputsDetailScript) {
  // No vouchers are posted here. The printed 9.00 on both lines (900 cents) comes from the
  // definition's VALOR.
  format("PASIVOS", "ZQLISBAL", {{1, "", "PASIVO"}, {2, "2.2.-", "OBLIGACIONES FINANCIERAS"}});
  std::string script;
  xb::read_whole_file("PRUEBA/ZQINFOR", script);
  // Two assignments are appended to the company's ZQINFOR script, turning USAR_ARC on and naming
  // ESTADOS in SAL_ARC.
  xb::write_whole_file("PRUEBA/ZQINFOR", script + "USAR_ARC := .T.\r\nSAL_ARC := \"ESTADOS\"\r\n");
  // A report key is set before the run so the test can check that it comes back unchanged.
  pub("CKEYINF1", Value::str("25"));
  const std::string spool = run("ZQCON55", nullptr, "", [](kit::ScriptedUser& user) {
    user.on("LEER_DATOS").see("Usando Formato <S,N>").set(101, "S").press("&Continuar");
    user.on("NOMBAL1").set(102, "PASIVOS").press("&Aceptar");
  });
  EXPECT_NE(spool.find("BALANCE GENERAL AL 31-01-2026 PERIODO 01"), std::string::npos) << spool;
  // Level 1 is indented 5 blanks and level 2 is indented 7.
  const std::vector<std::string> expected = {
      blanks(5) + fit("PASIVO", 40) + " " + amount_column(900),
      blanks(7) + fit("OBLIGACIONES FINANCIERAS", 40) + " " + amount_column(900),
  };
  EXPECT_EQ(LedgerBooks::body(spool), expected) << spool;
  EXPECT_EQ(xb::get_var("CKEYINF1").s(), "25");
  // ANCHO and OBJETOS are left set by the run.
  EXPECT_EQ(xb::get_var("ANCHO").n(), 180);
  EXPECT_EQ(xb::get_var("OBJETOS").s(), "niveles");
}

TEST_F(StatementByFormat, ANameThatIsNoFormatOrAMissingPeriodIsAskedAgain) {
  format("PASIVOS", "ZQLISBAL", {{1, "2.-", "PASIVO"}});
  format("RESULTAD", "ZQLISGAN", {{1, "4.-", "INGRESOS"}});
  print(true, [](kit::ScriptedUser& user) {
    // An unknown name brings the same dialog back without a warning.
    user.on("NOMBAL2").set(102, "NOHAY").press("&Aceptar");
    // "A.B" brings a warning about the 1-to-8-letter rule before the dialog returns.
    user.on("NOMBAL2").set(102, "A.B").press("&Aceptar");
    user.on_title("Atención.....").see("de 1 a 8 letras").press("&Aceptar");
    user.on("NOMBAL2").press("&Cancelar");
  });
  // Cancelling the name dialog sets LCANCSELE.
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
  print(false, [](kit::ScriptedUser& user) {
    // Field 110 takes the period. Period 05 does not exist, so a warning is shown and the dialog
    // is asked again.
    user.on("NOMBAL3").set(102, "RESULTAD").set(110, "05").press("&Aceptar");
    user.on_title("Atención.....").see("Período no encontrado").press("&Aceptar");
    user.on("NOMBAL3").press("&Cancelar");
  });
  // No spool file appears, because every attempt ended in Cancelar.
  EXPECT_FALSE(std::filesystem::exists("PRUEBA/spool.txt"));
}

}  // namespace

namespace {

// Puts a newline after each line, the last one included, so the result compares with a multi-line
// literal.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Worked case: assets of 501,000 + 2,000,149.50 equal liabilities of 400 plus equity of 2,500,000
// plus the result of 749.50, giving 2,501,149.50.
TEST_F(StatementByFormat, TheSampleCompanysFormatsPrintItsBalanceSheetAndProfitAndLoss) {
  post(kVouchers);
  const auto sheet = print(true, [](kit::ScriptedUser& user) {
    user.on("NOMBAL2").set(102, "BALANCE").press("&Aceptar");
  });
  // Assets (the opening's cash and bank moved by the vouchers) equal
  // liabilities, the opening's equity and the period's result.
  const std::string expected_sheet =
      "     ACTIVO\n"
      "\n"
      "     DISPONIBLE\n"
      "\n"
      "     CAJA                                                501,000.00\n"
      "     BANCOS                                            2,000,149.50\n"
      "     CUENTAS DE AHORRO                                         0.00\n"
      "     TOTAL DISPONIBLE                                                  2,501,149.50\n"
      "                                                                ------------------\n"
      "     DEUDORES                                                  0.00\n"
      "     INVENTARIOS                                               0.00\n"
      "     PROPIEDADES PLANTA Y EQUIPO                               0.00\n"
      "     TOTAL ACTIVO                                                                 2,501,149.50\n"
      "                                                                            ------------------\n"
      "     PASIVO Y PATRIMONIO\n"
      "\n"
      "     PASIVO                                                  400.00\n"
      "     PATRIMONIO                                        2,500,000.00\n"
      "     RESULTADO DEL EJERCICIO\n"
      "\n"
      "     INGRESOS                                              1,000.00\n"
      "     GASTOS                                                 -250.50\n"
      "     COSTOS DE VENTAS                                          0.00\n"
      "     COSTOS DE PRODUCCION                                      0.00\n"
      "     TOTAL RESULTADO DEL EJERCICIO                                           749.50\n"
      "                                                                ------------------\n"
      "     TOTAL PASIVO Y PATRIMONIO                                                    2,501,149.50\n"
      "                                                                            ------------------\n";
  EXPECT_EQ(joined(sheet), expected_sheet);
  const auto income = print(false, [](kit::ScriptedUser& user) {
    // No level count is entered, so the dialog's own value is used.
    user.on("NOMBAL3").set(102, "GANANCIA").set(106, "01-01-2026").set(108, "31-01-2026").press("&Aceptar");
  });
  // The result is income less costs and expenses.
  const std::string expected_income =
      "     INGRESOS\n"
      "\n"
      "     OPERACIONALES                                         1,000.00\n"
      "     NO OPERACIONALES                                          0.00\n"
      "     TOTAL INGRESOS                                                        1,000.00\n"
      "                                                                ------------------\n"
      "     GASTOS Y COSTOS\n"
      "\n"
      "     GASTOS                                                 -250.50\n"
      "     COSTOS DE VENTAS                                          0.00\n"
      "     COSTOS DE PRODUCCION                                      0.00\n"
      "     TOTAL GASTOS Y COSTOS                                                  -250.50\n"
      "                                                                ------------------\n"
      "           UTILIDAD DEL PERIODO                                                         749.50\n"
      "                                                                            ------------------\n";
  EXPECT_EQ(joined(income), expected_income);
}

}  // namespace

namespace {

// Down and Up in the name dialog step through the list's names; a name
// left empty opens the list to choose from.
TEST_F(StatementByFormat, TheNameDialogStepsThroughTheListAndLooksANameUp) {
  format("PRIMERO", "ZQLISBAL", {{1, "1.", "ACTIVO"}});
  // Both names go into the same ZQLISBAL list, in this order.
  format("SEGUNDO", "ZQLISBAL", {{1, "1.", "ACTIVO"}});
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  // GETNOMBAL1 is called directly in this test, so the test opens the list itself and closes it at
  // the end.
  dbf::WorkArea& list = w.open("PRUEBA/ZQLISBAL.DBF", "LISBAL", {true, false, false});
  const std::string png = std::string(ZQ_BINARY_DIR) + "/accounting_png/nombal1.png";
  // The parent folder is created so png can write the screenshot.
  std::filesystem::create_directories(std::filesystem::path(png).parent_path());
  accounting::FormatRequest r;
  // The request starts with PRIMERO in it, so Down steps to SEGUNDO, and Down then Up comes back
  // to PRIMERO.
  r.name = "PRIMERO";
  {
    kit::ScriptedUser user;
    user.on("NOMBAL1")
        .see("Nombre del Balance")
        .check_layout()
        .png(png)
        .focus(102)
        .keys("{Down}")
        .see("SEGUNDO")
        .keys("{Down}{Up}")
        .see("PRIMERO")
        .press("&Aceptar");
    // Aceptar makes GETNOMBAL1 return true, leave the shown name in r.name and clear LCANCSELE.
    EXPECT_TRUE(accounting::GETNOMBAL1(r));
    // done() checks that every scripted step was used.
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(r.name, "PRIMERO");
  EXPECT_FALSE(xb::get_var("LCANCSELE").l());
  {
    kit::ScriptedUser user;
    // An empty name opens the PESQUISA lookup, and its choice becomes r.name.
    user.on("NOMBAL1").set(102, "").press("&Aceptar");
    user.on("PESQUISA").set(101, "SEGUNDO").press("&Aceptar");
    EXPECT_TRUE(accounting::GETNOMBAL1(r));
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(r.name, "SEGUNDO");
  {
    kit::ScriptedUser user;
    user.on("NOMBAL1").press("&Cancelar");
    EXPECT_FALSE(accounting::GETNOMBAL1(r));
  }
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
  w.close(list.number());
}

}  // namespace

namespace {

// A consolidated profit and loss reads each line's company folder in the
// periods asked, and leaves the definition's VALOR as it was.
TEST_F(StatementByFormat, AConsolidatedProfitAndLossReadsTheLinesFoldersAndKeepsItsDefinition) {
  post(kVouchers);
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  // The consolidated definition sits in the working folder and has an extra DIRECTORIO column per
  // line, naming the company folder that line reads from.
  dbf::Table::create("CONSOLPG.DBF", {{"NIVEL", 'N', 2},
                                      {"DIRECTORIO", 'C', 30},
                                      {"CODIGO", 'C', 21},
                                      {"NOMBRE", 'C', 40},
                                      {"VALOR", 'N', 17, 2}});
  dbf::WorkArea& d = w.open("CONSOLPG.DBF", "NUEVO", {true, false, false});
  const struct {
    int level;
    const char* folder;
    const char* code;
    const char* text;
  } rows[] = {{1, "", "", "UTILIDAD"}, {2, "PRUEBA\\", "4.-", "INGRESOS PRUEBA"}, {2, "PRUEBA\\", "5.-", "GASTOS PRUEBA"},
              {2, "", "5.-", "SIN EMPRESA"}};
  for (const auto& r : rows) {
    EXPECT_TRUE(d.append_blank());
    d.put(d.field_index("NIVEL"), Value::num(r.level, 2, 0));
    d.put(d.field_index("DIRECTORIO"), Value::str(r.folder));
    d.put(d.field_index("CODIGO"), Value::str(r.code));
    d.put(d.field_index("NOMBRE"), Value::str(r.text));
    // VALOR is seeded with 9. The loop at the end checks that every row still holds 9.
    d.put(d.field_index("VALOR"), Value::num(9, 17, 2));
  }
  d.commit();
  w.close(d.number());
  pub("BALANCE", Value::logical(false));
  pub("CONSOLIDACION", Value::logical(true));
  // ZQPERCON.DBF is removed first, so finding it after the run shows the run made it.
  std::filesystem::remove("ZQPERCON.DBF");
  int records_in_dialog = -1;
  const auto body = LedgerBooks::body(run("ZQBALREP", nullptr, "", [&](kit::ScriptedUser& user) {
    user.on("NOMBAL3")
        .call([&](kit::WindowView&) {
          // The consolidated parameters are open, made and given their
          // record, while the periods are asked.
          const int area = w.find_alias("PARAMCON");
          // find_alias returns 0 when no area has that alias.
          if (area) records_in_dialog = static_cast<int>(w.area(area)->record_count());
        })
        .set(102, "CONSOLPG").set(110, "01").set(112, "01").press("&Aceptar");
  }));
  EXPECT_EQ(records_in_dialog, 1);
  EXPECT_EQ(w.find_alias("PARAMCON"), 0) << "closed with the dialog";
  EXPECT_TRUE(std::filesystem::exists("ZQPERCON.DBF"));
  const std::vector<std::string> expected = {
      line("INGRESOS PRUEBA", 100000),
      line("GASTOS PRUEBA", -25050),
      line("SIN EMPRESA", 0),
      blanks(11) + fit("UTILIDAD", 40) + blanks(22) + amount_column(74950),
      blanks(76) + std::string(18, '-'),
  };
  EXPECT_EQ(body, expected) << reporttest::spool_text();
  w.select(0);
  dbf::WorkArea& kept = w.open("CONSOLPG.DBF", "LEIDO", {true, true, true});
  // Every row still holds the seeded 9, so a consolidated run writes no VALOR back.
  for (kept.go_top(); !kept.eof(); kept.skip(1)) EXPECT_EQ(kept.get(kept.field_index("VALOR")).n(), 9);
  w.close(kept.number());
}

}  // namespace
