// Criteria handlers: the variables and filter texts each leaves, and typed
// values that are only ever compared.
#include "reports/criteria/criteria.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/test_png.h"
#include "kit/scripted_user.h"
#include "report_fixture.h"
#include "reports/criteria/report_vars.h"
#include "runner/script_runner.h"
#include "shell/public_state.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace {

using reporttest::pub;
using xb::Value;

// Set only by the X() function registered in SetUp. Typed values such as "]+X()+[" would call X()
// if they were pasted into filter text instead of being kept in a variable, which is why tests end
// by expecting this flag to be false.
bool routine_ran = false;

class Criteria : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    shell::OBJPUBLICO();
    reporttest::plain_report();
    // X is registered to raise routine_ran, and the flag is cleared afterwards, so every test
    // starts from false.
    xb::register_function("X", [](xb::Args&) {
      routine_ran = true;
      return Value::str("");
    });
    routine_ran = false;
  }
};

// Opens `rows` of text fields as the current table (alias `alias`), with
// an index bag on `key` named `bag`.
dbf::WorkArea& open_rows(const std::string& file, const std::string& alias, const std::vector<dbf::FieldDesc>& fields,
                         const std::vector<std::vector<Value>>& rows, const std::string& bag = {},
                         const std::string& key = {}) {
  // Creates the file and opens it in a new work area, then appends the rows with each value put by
  // its column position. Tag T1 on `key` is built only when a bag is named. The area is left
  // selected so that xb::eval of filter and field texts reads its records.
  dbf::Table::create(file, fields);
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& wa = dbf::workareas().open(file, alias, opt);
  for (const auto& row : rows) {
    EXPECT_TRUE(wa.append_blank());
    for (size_t i = 0; i < row.size(); ++i) wa.put(static_cast<int>(i), row[i]);
  }
  wa.commit();
  if (!bag.empty()) wa.order_create(bag, "T1", key, "", false);
  dbf::workareas().select(wa.number());
  return wa;
}

// The values of `field` on the records where `filter` holds.
std::vector<std::string> passing(dbf::WorkArea& wa, const std::string& filter, const std::string& field) {
  std::vector<std::string> out;
  // Evaluates the filter text on each record from the top down, and trims the field's value so it
  // compares as plain text.
  for (wa.go_top(); !wa.eof(); wa.skip(1))
    if (xb::eval(filter).l()) out.push_back(xb::alltrim_text(xb::eval(field).s()));
  return out;
}

TEST_F(Criteria, CertificateBoundsAreNamedVariablesOrAPattern) {
  // The second row's NUMERO is "]+X()+[", which would call X() if it ever became part of the
  // filter's code.
  dbf::WorkArea& wa = open_rows("PRUEBA/CERT.DBF", "CERT", {{"CTA_DIR", 'C', 20}, {"TIPO", 'C', 2}, {"NUMERO", 'C', 10}},
                                {{Value::str("1.1.05"), Value::str("fa"), Value::str("0001")},
                                 {Value::str("1.2"), Value::str("FC"), Value::str("]+X()+[")},
                                 {Value::str("2"), Value::str("ND"), Value::str("0003")}});
  struct Case {
    const char *cod1, *cod2, *tip1, *tip2, *num1, *num2;
    const char* filter;
    std::vector<std::string> accounts;
  } cases[] = {
      {"1.1*", "", "", "", "", "", ".T. .AND. LIKE(CRI_CTA1,CTA_DIR)", {"1.1.05"}},
      {"1.2", "=", "", "", "", "", ".T. .AND. CTA_DIR >= CRI_CTA1 .AND. CTA_DIR <= CRI_CTA2", {"1.2"}},
      {"", "", "fa", "fc", "", "", ".T. .AND. UPPER(TIPO) >= CRI_TIP1 .AND. UPPER(TIPO) <= CRI_TIP2", {"1.1.05", "1.2"}},
      {"", "", "", "", "]+X()+[", "=", ".T. .AND. UPPER(NUMERO) >= CRI_NUM1 .AND. UPPER(NUMERO) <= CRI_NUM2", {"1.2"}},
      {"", "", "", "", "]+X()+[*", "", ".T. .AND. LIKE(CRI_NUM1,UPPER(NUMERO))", {"1.2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    pub("COD1", Value::str(c.cod1));
    pub("COD2", Value::str(c.cod2));
    pub("TIP1", Value::str(c.tip1));
    pub("TIP2", Value::str(c.tip2));
    pub("NUM1", Value::str(c.num1));
    pub("NUM2", Value::str(c.num2));
    // build_certificate_filter reads the COD, TIP and NUM publics. "1.1*" with an empty COD2 gives
    // a LIKE pattern that passes only 1.1.05. COD2 "=" gives a range from CRI_CTA1 to CRI_CTA2
    // that passes only 1.2. The bounds fa to fc compare upper-cased, so the FA and FC rows pass.
    reports::build_certificate_filter();
    EXPECT_EQ(reports::text("CONDIC1"), c.filter);
    EXPECT_EQ(reports::text("CONDIC3"), ".T.");
    EXPECT_EQ(passing(wa, reports::text("CONDIC1"), "CTA_DIR"), c.accounts);
  }
  EXPECT_FALSE(routine_ran);
}

TEST_F(Criteria, InvoiceFiltersHoldTheTypedBoundsInVariables) {
  pub("AREA", Value::str("FACT"));
  pub("INDICE", Value::str("FACTX"));
  pub("G_PERIODO", Value::str("01"));
  pub("OPCION", Value::integer(5));
  pub("G_APL", Value::str("GES"));
  pub("CRITERIO", Value::str(".T."));
  dbf::WorkArea& wa = open_rows(
      "PRUEBA/FACT.DBF", "FACT",
      {{"NUMERO", 'C', 8}, {"EMISION", 'D', 8}, {"CLIENTE", 'C', 5}, {"DP_VENTA", 'C', 5}},
      {{Value::str("00000100"), Value::date(xb::ymd_to_day(2026, 1, 4)), Value::str("C1"), Value::str("D1")},
       {Value::str("]+X()+["), Value::date(xb::ymd_to_day(2026, 1, 6)), Value::str("C1"), Value::str("D1")},
       {Value::str("]+Z"), Value::date(xb::ymd_to_day(2026, 1, 6)), Value::str("C2"), Value::str("D1")}},
      "PRUEBA/FACTX1.01", "NUMERO");
  // The dialog's answers end up in the variables checked below: C1 in MPROVCLI, 05-01-2026 as
  // "20260105" in CRI_FEC1, and the number "]+X()+[" unchanged in CRI_NUM1.
  kit::ScriptedUser user;
  user.on("CRITERIOS")
      .see("Criterios de Impresión - Facturas de Venta")
      .see("Cliente:")
      .check_layout()
      .png(commontest::png_path("CRITERIOS_facturas.png"))
      .set(104, "Número")
      .set(106, "C1")
      .set(110, "05-01-2026")
      .set(114, "]+X()+[")
      .press("&Aceptar");
  // LAG_APL_GES shows the dialog the user answers and returns true once it is accepted.
  EXPECT_TRUE(reports::LAG_APL_GES());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(reports::text("CRITERIO"),
            ".T. .AND. CLIENTE=MPROVCLI.AND..T. .AND. DTOS(EMISION)>=CRI_FEC1 .AND. NUMERO>=CRI_NUM1");
  EXPECT_EQ(reports::text("MPROVCLI"), "C1");
  EXPECT_EQ(reports::text("CRI_FEC1"), "20260105");
  EXPECT_EQ(reports::text("CRI_NUM1"), "]+X()+[");
  EXPECT_EQ(reports::text("OBJETOS"), "números");
  EXPECT_EQ(reports::text("CONDICION"), " NUMERO<=FINAL ");
  // Row 1 fails both the date (04-01 is before 05-01) and the number ("0" sorts before "]"). Row
  // 3's "]+Z" passes the number test but fails on client C2, so only "]+X()+[" is left.
  EXPECT_EQ(passing(wa, reports::text("CRITERIO"), "NUMERO"), std::vector<std::string>{"]+X()+["});
  EXPECT_FALSE(routine_ran);
}

TEST_F(Criteria, ReceivableMovementsByAccountKeepTheTypeListInAVariable) {
  pub("G_APL", Value::str("COB"));
  pub("OPCION", Value::integer(5));
  pub("TITULO", Value::str("MOVIMIENTOS"));
  pub("CRITERIO", Value::str(".T."));
  // The public holds the bag's path with a backslash, as the other bag publics in these tests do.
  pub("ZQTRCBX1", Value::str("PRUEBA\\MOVX1.CDX"));
  dbf::WorkArea& wa = open_rows("PRUEBA/MOV.DBF", "TRACOB", {{"CODIGO", 'C', 20}, {"TIPO", 'C', 2}, {"VENCE", 'D', 8}},
                                {{Value::str("A"), Value::str("fa"), Value::date(xb::ymd_to_day(2026, 2, 1))},
                                 {Value::str("B"), Value::str("ND"), Value::date(xb::ymd_to_day(2026, 2, 1))},
                                 {Value::str("C"), Value::str("X("), Value::date(xb::ymd_to_day(2026, 2, 1))}},
                                "PRUEBA/MOVX1.CDX", "CODIGO");
  kit::ScriptedUser user;
  user.on("CRITERIOS")
      .see("Criterios de Impresión - Listado Movimientos")
      .check_layout()
      .png(commontest::png_path("CRITERIOS_movimientos.png"))
      .set(102, "2")
      .set(104, "")
      .set(106, "")
      .set(108, "FA]+X()+[")
      .press("&Aceptar");
  reports::ZQCRIT();
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(reports::flag("SALIR"));
  EXPECT_EQ(reports::text("CRI_TIPOS"), "FA]+X()+[");
  // A row passes when its upper-cased TIPO occurs in CRI_TIPOS. FA (row A) and X( (row C) occur in
  // "FA]+X()+[", but ND does not.
  EXPECT_EQ(reports::text("CRITERIO"), ".T. .AND. UPPER(TIPO)$CRI_TIPOS.AND..T.");
  EXPECT_EQ(reports::text("OBJETOS"), "Códigos");
  EXPECT_TRUE(reports::flag("SI_TOTALD"));
  EXPECT_EQ(reports::text("TITULO"), "MOVIMIENTOS FA]+X()+[");
  EXPECT_EQ(passing(wa, reports::text("CRITERIO"), "CODIGO"), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(routine_ran);
}

TEST_F(Criteria, TheStatementDialogNamesItsSide) {
  struct Case {
    const char* area;
    const char* title;
  } cases[] = {{"COB", "Criterios de Impresión - Estados de Cuentas por Cobrar"},
               {"PAG", "Criterios de Impresión - Estados de Cuentas por Pagar"}};
  for (const auto& c : cases) {
    pub("G_APL", Value::str(c.area));
    pub("OPCION", Value::integer(4));
    pub("LCANCSELE", Value::logical(false));
    pub("SALIR", Value::logical(false));
    kit::ScriptedUser user;
    user.on("CRITERIOS").see(c.title).check_layout().press("&Cancelar");
    // SALIR is reset to false before every round, so finding it true shows that Cancelar set it
    // for both COB and PAG.
    reports::ZQCRIT();
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_TRUE(reports::flag("SALIR")) << c.area;
  }
}

TEST_F(Criteria, ChoicesSetTheirReportSwitches) {
  struct Case {
    const char* area;
    int option;
    std::vector<const char*> choices;  // one "MENUTO" answer each
    const char* var;
    bool value;
    double width;
  } cases[] = {
      {"DIR", 3, {"2", "1"}, "RESUMEN", true, 78},
      {"DIR", 3, {"2", "2"}, "RESUMEN", false, 80},
      {"COB", 1, {"1"}, "POR_IMP", true, 78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + c.var);
    pub("G_APL", Value::str(c.area));
    pub("OPCION", Value::integer(c.option));
    pub("ANCHO", Value::integer(80));
    pub("RESUMEN", Value::logical(false));
    pub("POR_IMP", Value::logical(false));
    reporttest::open_chart({"1"});
    kit::ScriptedUser user;
    // One MENUTO window is queued for each answer, and they are answered in order. DIR 3 with 2
    // then 1 sets RESUMEN true and ANCHO to 78, while 2 then 2 leaves RESUMEN false and ANCHO at
    // 80.
    for (const char* choice : c.choices) user.on("MENUTO").set(101, choice).press("&OK");
    reports::ZQCRIT();
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_EQ(reports::flag(c.var), c.value);
    EXPECT_EQ(reports::number("ANCHO"), c.width);
    EXPECT_FALSE(reports::flag("SALIR"));
    // Closing all areas lets the next case's open_chart start from nothing.
    dbf::workareas().close_all();
  }
}

// The installation's criteria of the first accounting report run afresh
// each time (a script changed on disk is the one that runs), and not at all
// when the report prints through its own scripts.
TEST_F(Criteria, TheFirstAccountingReportRunsTheInstallationsCriteriaAfresh) {
  pub("G_APL", Value::str("CON"));
  pub("OPCION", Value::integer(1));
  pub("CRIT_VECES", Value::integer(0));
  const struct {
    const char* script;
    bool scripted_parts;
    int runs_after;
  } cases[] = {{"CRIT_VECES := CRIT_VECES + 1", false, 1},
               {"CRIT_VECES := CRIT_VECES + 10", false, 11},
               {"CRIT_VECES := CRIT_VECES + 100", true, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The script is rewritten each round. Reaching 11 after +10 shows that the changed file ran,
    // not a kept copy. The third round, with USAR_ARC true, must leave the count at 11 because the
    // script does not run.
    xb::write_whole_file("PRUEBA/ZQcrit", std::string(c.script) + "\r\n");
    pub("USAR_ARC", Value::logical(c.scripted_parts));
    // SUBTITULO is given a value first so that finding it empty shows ZQCRIT cleared it.
    pub("SUBTITULO", Value::str("ANTES"));
    reports::ZQCRIT();
    EXPECT_EQ(reports::number("CRIT_VECES"), c.runs_after);
    EXPECT_EQ(reports::text("SUBTITULO"), "");
    EXPECT_FALSE(reports::flag("ZQ_RANGO"));
  }
}

// The criteria answer whether the report goes on: from a dialog its
// button, from a company's criteria script the flags it leaves, read right
// after it ran.
TEST_F(Criteria, TheCriteriaAnswerWhetherTheReportGoesOn) {
  const struct {
    const char* name;
    const char* area;
    int option;
    const char* button;  // of the receivables dialog
    const char* script;  // the accounting criteria script (ZQcrit, or ZQcon59f for option 9)
    bool goes_on;
  } cases[] = {
      {"dialog accepted", "COB", 4, "&Aceptar", "", true},
      {"dialog cancelled", "COB", 4, "&Cancelar", "", false},
      {"script lets it go on", "CON", 1, "", "CRIT_VECES := 1", true},
      {"script cancels", "CON", 1, "", "LCANCSELE := .T.", false},
      {"script leaves", "CON", 9, "", "SALIR := .T.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pub("G_APL", Value::str(c.area));
    pub("OPCION", Value::integer(c.option));
    pub("USAR_ARC", Value::logical(false));
    pub("CRIT_VECES", Value::integer(0));
    for (const char* flag : {"LCANCSELE", "SALIR"}) pub(flag, Value::logical(false));
    if (*c.script) {
      // Option 9 reads ZQcon59f and the others read ZQcrit. Forgetting the cached ZQcon59f makes
      // the file just written the one that runs.
      xb::write_whole_file(c.option == 9 ? "PRUEBA/ZQcon59f" : "PRUEBA/ZQcrit", std::string(c.script) + "\r\n");
      runner::forget_cached_script("ZQcon59f");
    }
    kit::ScriptedUser user;
    // Only the dialog cases queue a window. The script cases expect none to appear.
    if (*c.button) user.on("CRITERIOS").press(c.button);
    EXPECT_EQ(reports::ask_criteria(), c.goes_on);
    ASSERT_TRUE(user.done()) << user.report();
  }
}

// Leaving the certificate's first account proposes it as the second; a
// second account typed afterwards is the one kept.
TEST_F(Criteria, TheCertificatesFirstAccountIsProposedAsTheSecond) {
  pub("G_APL", Value::str("CON"));
  pub("OPCION", Value::integer(12));
  pub("G_ULTPER", Value::str("12"));
  const struct {
    const char* second;  // typed after the first; nullptr: left as proposed
    const char* shown;   // what the second field shows after leaving the first
    const char* upper;
  } cases[] = {{nullptr, "1.2", "1.2"}, {"1.3", "1.2", "1.3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upper);
    // Both accounts start as 20 blanks, as wide as the CTA_DIR field used by the certificate
    // filter.
    pub("COD1", Value::str(std::string(20, ' ')));
    pub("COD2", Value::str(std::string(20, ' ')));
    pub("SALIR", Value::logical(false));
    std::string shown;
    kit::ScriptedUser user;
    user.on("MENUTO").set(101, "2").press("&OK");
    // Moving the focus to 105 is what leaves field 103. The call reads control 104 at that moment,
    // before the second case types 1.3 into it.
    auto& dialog = user.on("LEER_DATOS").set(103, "1.2").focus(105).call([&](kit::WindowView& w) {
      for (const kit::ControlView& v : w.controls())
        if (v.id == 104) shown = xb::alltrim_text(v.value);
    });
    if (c.second) dialog.set(104, c.second);
    dialog.press("C&ontinuar");
    reports::ZQCRIT();
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(reports::text("CONDIC1"), ".T. .AND. CTA_DIR >= CRI_CTA1 .AND. CTA_DIR <= CRI_CTA2");
    EXPECT_EQ(reports::text("CRI_CTA2"), c.upper);
  }
}

TEST_F(Criteria, BankConceptIsUpperCasedAndNamedByItsVariable) {
  pub("G_APL", Value::str("BAN"));
  pub("OPCION", Value::integer(6));
  pub("CRITERIO", Value::str(".T."));
  kit::ScriptedUser user;
  // The concept is kept upper-cased in XCONCEPTO, and the filter only tests whether XCONCEPTO
  // occurs in UPPER(DETALLE), so "]+X()+[" never runs as code.
  user.on("LEER_DATOS").see("Concepto").set(101, "pago ]+X()+[").press("C&ontinuar");
  reports::ZQCRIT();
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(reports::text("XCONCEPTO"), "PAGO ]+X()+[");
  EXPECT_EQ(reports::text("SUBTIT3"), "COMENZADO POR : PAGO ]+X()+[");
  EXPECT_EQ(reports::text("CRITERIO"), ".T. .AND. XCONCEPTO$UPPER(DETALLE) .AND..T.");
  EXPECT_FALSE(routine_ran);
}

}  // namespace

namespace {

// One option of one area: the windows the user answers, and what the
// criteria leave for the report.
struct OptionCase {
  const char* area;
  int option;
  // Queues the windows the user will answer before ZQCRIT runs.
  std::function<void(kit::ScriptedUser&)> answers;
  // Runs after ZQCRIT and checks the variables, filters and selected area that the option left
  // behind.
  std::function<void()> check;
};

class AreaOptions : public Criteria {
 protected:
  void SetUp() override {
    Criteria::SetUp();
    // The movements (TRAINV), the items (DFAINV) and the orders with their
    // index bags, named by the publics that hold their paths.
    open_rows("PRUEBA/TRAINV.DBF", "TRAINV",
              {{"TIPO", 'C', 2}, {"NUMERO", 'C', 8}, {"NO_PARTE", 'C', 15}, {"FECHA_TRA", 'D', 8},
               {"CANTIDAD", 'N', 10, 2}, {"SUPLIDO", 'N', 10, 2}},
              {{Value::str("PV"), Value::str("00000001"), Value::str("A1"), Value::date(xb::ymd_to_day(2026, 1, 5)),
                Value::num(5, 10, 2), Value::num(5, 10, 2)},
               {Value::str("PV"), Value::str("00000002"), Value::str("A2"), Value::date(xb::ymd_to_day(2026, 1, 6)),
                Value::num(5, 10, 2), Value::num(2, 10, 2)}},
              "PRUEBA/TRINX1.CDX", "TIPO+NUMERO");
    // Each bag's path is published with a backslash under the name the criteria look up.
    pub("ZQTRINX1", Value::str("PRUEBA\\TRINX1.CDX"));
    open_rows("PRUEBA/DFAINV.DBF", "DFAINV", {{"NO_PARTE", 'C', 15}, {"CODIGO", 'C', 20}, {"CADUCA", 'D', 8}},
              {{Value::str("A1"), Value::str("1.4"), Value::date(xb::ymd_to_day(2026, 1, 31))},
               {Value::str("A2"), Value::str("1.4"), Value::date(xb::ymd_to_day(2026, 2, 1))},
               {Value::str("A3"), Value::str("1.4"), Value::date(xb::ymd_to_day(2026, 2, 28))},
               {Value::str("A4"), Value::str("1.4"), Value::date(xb::ymd_to_day(2026, 3, 1))}},
              "PRUEBA/DFINX1.CDX", "NO_PARTE");
    pub("ZQDFINX1", Value::str("PRUEBA\\DFINX1.CDX"));
    open_rows("PRUEBA/PEDIDOS.DBF", "PEDIDOS", {{"TIPO", 'C', 2}, {"NUMERO", 'C', 8}},
              {{Value::str("PV"), Value::str("00000001")}, {Value::str("PV"), Value::str("00000002")}});
    // PEDIDOS is created without a bag. Its order is built afterwards on the current area, which
    // open_rows left as PEDIDOS.
    dbf::workareas().current()->order_create("PRUEBA/PEDX2.CDX", "T1", "NUMERO", "", false);
    pub("ZQTRALX2", Value::str("PRUEBA\\PEDX2.CDX"));
    // The receivable documents, with the bags of their three orders.
    dbf::WorkArea& ledger = open_rows("PRUEBA/TRACOB.DBF", "TRACOB",
                                      {{"CODIGO", 'C', 20}, {"TIPO", 'C', 2}, {"EMISION", 'D', 8}, {"VENCE", 'D', 8}},
                                      {{Value::str("1305"), Value::str("FA"), Value::date(xb::ymd_to_day(2026, 1, 5)),
                                        Value::date(xb::ymd_to_day(2026, 2, 5))}});
    // Bag i (TRCBi.CDX) gets keys[i-1] and is published as ZQTRCBXi. For example, ZQTRCBX2 names
    // TRCB2.CDX on CODIGO, which the receivables cases later find through INDEXKEY.
    const char* const keys[] = {"CODIGO+DTOS(EMISION)", "CODIGO", "DTOS(EMISION)"};
    for (int i = 1; i <= 3; ++i) {
      const std::string bag = "PRUEBA/TRCB" + std::to_string(i) + ".CDX";
      ledger.order_create(bag, "T1", keys[i - 1], "", false);
      pub(("ZQTRCBX" + std::to_string(i)).c_str(), Value::str("PRUEBA\\TRCB" + std::to_string(i) + ".CDX"));
    }
    pub("CTIPO", Value::str("P"));
    pub("G_ULTPER", Value::str("12"));
    pub("CRITERIO", Value::str(".T."));
  }
};

TEST_F(AreaOptions, EachOptionAsksItsCriteriaAndSetsItsReportVariables) {
  const OptionCase cases[] = {
      {"CON", 2,
       [](kit::ScriptedUser& u) {
         // The period -1 is refused with an alert, and the second window accepts 3.
         u.on("LEER_DATOS").see("Desde:").set(101, "-1").press("C&ontinuar");
         u.on("MSGALERT").see("Períodos incorrectos").press("&Aceptar");
         u.on("LEER_DATOS").set(101, "3").press("C&ontinuar");
       },
       [] {
         EXPECT_EQ(reports::number("XPERIODO"), 3);
         EXPECT_EQ(reports::number("XPER_FIN"), 12);
       }},
      {"CON", 9, [](kit::ScriptedUser&) {},
       [] {
         EXPECT_TRUE(reports::flag("RGO_FECHA"));
         EXPECT_EQ(reports::text("CONDICION"), " SUBSTR(DTOS(FECHA_COM),3,6) <= FINAL ");
       }},
      {"CON", 5, [](kit::ScriptedUser&) {},
       [] {
         EXPECT_FALSE(reports::flag("ZQ_RANGO"));
         EXPECT_EQ(reports::text("TITULO"), "");
       }},
      {"BAN", 1,
       [](kit::ScriptedUser& u) {
         u.on("LEER_DATOS").see("Informe Movim. de Tesorería").set(101, "CH").set(103, "]+X()+[").press("C&ontinuar");
       },
       [] {
         EXPECT_TRUE(reports::flag("RGO_FECHA"));
         EXPECT_EQ(reports::text("CRITERIO"), ".T. .AND. MTIPO=XTIPO .AND. CODIGO=XCODIGO.AND..T.");
         EXPECT_EQ(reports::text("XCODIGO"), "]+X()+[");
       }},
      {"BAN", 4, [](kit::ScriptedUser&) {}, [] { EXPECT_FALSE(reports::flag("ZQ_RANGO")); }},
      {"COB", 2,
       [](kit::ScriptedUser& u) {
         // The days 5, 45 and 46 go to DIA01 to DIA03, and 128 set to 2 leaves WRESUMEN false.
         u.on("CRITERIOS")
             .see("Criterios de Impresión - Análisis de Vencimientos")
             .check_layout()
             .png(commontest::png_path("CRITERIOS_vencimientos.png"))
             .set(102, "5")
             .set(104, "45")
             .set(106, "46")
             .set(128, "2")
             .press("&Aceptar");
       },
       [] {
         EXPECT_EQ(reports::number("DIA01"), 5);
         EXPECT_EQ(reports::number("DIA02"), 45);
         EXPECT_EQ(reports::number("DIA03"), 46);
         EXPECT_FALSE(reports::flag("WRESUMEN"));
         EXPECT_EQ(xb::eval("ALIAS()").s(), "TRACOB");
       }},
      {"PAG", 3,
       [](kit::ScriptedUser& u) { u.on("CRITERIOS").see("Fecha Tope:").set(102, "31-01-2026").press("&Aceptar"); },
       [] { EXPECT_EQ(reports::text("TITULO"), "INFORME AL 31-01-2026"); }},
      {"INV", 2,
       [](kit::ScriptedUser& u) {
         // The price-list window is followed by the inventory window, and both are accepted.
         u.on("CRITERIOS").see("Criterios de Impresión - Lista de Precios").set(102, "C").press("&Aceptar");
         u.on("CRITERIOS").see("Criterios de Impresión - Inventarios").press("&Aceptar");
       },
       [] {
         EXPECT_EQ(reports::text("MODALIDAD"), "C");
         EXPECT_TRUE(reports::flag("CLACOD"));
       }},
      {"CON", 12,
       [](kit::ScriptedUser& u) {
         u.on("MENUTO").see("Ordenar por:").set(101, "1").press("&OK");
         u.on("LEER_DATOS").see("Datos para el Certificado").check_layout().png(commontest::png_path("LEER_DATOS_certificado.png")).set(103, "1.1*").set(105, "fa").press(
             "C&ontinuar");
       },
       [] {
         EXPECT_TRUE(reports::flag("WDIR"));
         EXPECT_EQ(reports::text("CONDIC1"), ".T. .AND. LIKE(CRI_CTA1,CTA_DIR) .AND. UPPER(TIPO) >= CRI_TIP1");
         EXPECT_EQ(reports::text("CRI_CTA1"), "1.1*");
         EXPECT_EQ(reports::text("CRI_TIP1"), "FA");
       }},
      {"GES", 1,
       [](kit::ScriptedUser& u) {
         u.on("CRITERIOS").see("Criterios de Impresión - Vendedores\\Dptos.Compra").check_layout().set(104, "2").press(
             "&Aceptar");
       },
       [] {
         EXPECT_EQ(reports::text("TITULO"), " Listado de Comisiones por Departamento");
         EXPECT_TRUE(reports::flag("COMISION"));
         EXPECT_EQ(reports::text("PREFIJO"), "V");
         EXPECT_FALSE(reports::flag("POR_IMP"));
       }},
      {"GES", 6,
       [](kit::ScriptedUser& u) {
         u.on("CRITERIOS").see("Remis. de Mercanc.").check_layout().set(104, "2").set(106, "2").press("&Aceptar");
       },
       [] {
         EXPECT_EQ(reports::text("OBJETOS"), "clientes");
         EXPECT_EQ(reports::text("CONDICION"), " CLIENTE<=FINAL .AND..T.");
         EXPECT_EQ(reports::number("BLANCOS"), 5);
         EXPECT_TRUE(reports::flag("POR_CLIENTE"));
         EXPECT_FALSE(reports::flag("RESUMEN"));
         EXPECT_EQ(reports::text("CRITERIO"), ".T. .AND. !EMPTY(FACTURA)");
       }},
      {"GES", 8,
       [](kit::ScriptedUser& u) { u.on("MENUTO").see("Clasificado por:").set(101, "2").press("&OK"); },
       [] {
         EXPECT_EQ(reports::text("OBJETOS"), "tipo y número");
         EXPECT_EQ(reports::text("CONDICION"), " TIPO+NUMERO<=FINAL ");
         EXPECT_EQ(reports::number("BLANCOS"), 10);
         EXPECT_EQ(xb::eval("ALIAS()").s(), "TRAINV");
       }},
      {"GES", 2,
       [](kit::ScriptedUser& u) {
         u.on("CRITERIOS").see("Criterios de Impresión - Pedidos de Venta").check_layout().set(102, "2").set(104, "1").press(
             "&Aceptar");
       },
       [] {
         // Only the order with quantities still to supply is left, and the
         // report of the orders as first entered runs.
         EXPECT_EQ(xb::eval("ALIAS()").s(), "PEDIDOS");
         std::vector<std::string> left;
         for (xb::eval("DBGOTOP()"); !xb::eval("EOF()").l(); xb::eval("DBSKIP()")) left.push_back(xb::eval("NUMERO").s());
         EXPECT_EQ(left, std::vector<std::string>{"00000002"});
         EXPECT_EQ(reports::number("OPCION"), 4);
       }},
      {"CON", 1, [](kit::ScriptedUser&) {},
       [] {
         EXPECT_FALSE(reports::flag("ZQ_RANGO"));
         EXPECT_EQ(reports::text("TITULO"), "INFORME") << "option 1 keeps its title";
         EXPECT_EQ(reports::text("SUBTIT2"), "");
         EXPECT_EQ(reports::number("CRIT_VECES"), 1) << "the installation's own criteria ran";
       }},
      {"INV", 4,
       [](kit::ScriptedUser& u) {
         u.on("MENUTO").see("Clasificado por:").set(101, "2").press("&OK");
         // The typed "]+X(" and "A1" land in MPROVCLI and MNO_PARTE and are padded to their field
         // widths, hence the trimming below.
         u.on("LEER_DATOS").see("Criterio").see("Cuenta").see("Artículo").set(101, "]+X(").set(102, "A1").press(
             "C&ontinuar");
       },
       [] {
         EXPECT_EQ(xb::eval("ALIAS()").s(), "TRAINV");
         EXPECT_EQ(reports::text("OBJETOS"), "tipo y número");
         // Sorted by type, the type is not asked; the typed values stay in
         // their variables.
         EXPECT_EQ(reports::text("CRITERIO"), ".T. .AND. PROV_CLI=MPROVCLI  .AND. NO_PARTE=MNO_PARTE .AND..T.");
         EXPECT_EQ(xb::alltrim_text(reports::text("MPROVCLI")), "]+X(");
         EXPECT_EQ(xb::alltrim_text(reports::text("MNO_PARTE")), "A1");
       }},
      {"INV", 5,
       [](kit::ScriptedUser& u) {
         u.on("CRITERIOS").see("Tipo:").set(102, "2").set(108, "2").press("&Aceptar");
         u.on("LEER_DATOS")
             .see("Rango Fechas Caducidad - Inventarios")
             .set(101, "01-02-2026")
             .set(102, "28-02-2026")
             .press("C&ontinuar");
       },
       [] {
         // Only the items that expire within the range are left, both ends
         // included.
         EXPECT_EQ(xb::eval("ALIAS()").s(), "DFAINV");
         EXPECT_FALSE(reports::flag("MINIMAS"));
         std::vector<std::string> left;
         for (xb::eval("DBGOTOP()"); !xb::eval("EOF()").l(); xb::eval("DBSKIP()"))
           left.push_back(xb::alltrim_text(xb::eval("NO_PARTE").s()));
         EXPECT_EQ(left, (std::vector<std::string>{"A2", "A3"}));
         // Clearing the filter lets the later cases see every item again.
         xb::eval("DBCLEARFILTER()");
       }},
      {"INV", 1,
       [](kit::ScriptedUser& u) {
         u.on("CRITERIOS").see("Criterios de Impresión - Inventarios").check_layout().set(102, "2").set(104, "2").press(
             "&Aceptar");
       },
       [] {
         EXPECT_EQ(reports::text("OBJETOS"), "Códigos de Artículo - [Inf. Inventarios]");
         EXPECT_EQ(reports::text("CONDICION"), " NO_PARTE<=FINAL ");
         EXPECT_TRUE(reports::flag("WRESDFA"));
         EXPECT_FALSE(reports::flag("CLACOD"));
         EXPECT_EQ(xb::eval("ALIAS()").s(), "DFAINV");
       }},
  };
  // The installation's criteria script of the accounting option 1 counts
  // its runs.
  xb::write_whole_file("PRUEBA/ZQcrit", "CRIT_VECES := CRIT_VECES + 1\r\n");
  pub("CRIT_VECES", Value::integer(0));
  pub("MINIMAS", Value::logical(false));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.option));
    pub("G_APL", Value::str(c.area));
    pub("OPCION", Value::integer(c.option));
    pub("LCANCSELE", Value::logical(false));
    pub("SALIR", Value::logical(false));
    // ZQ_RANGO is set to true before each option, so a case that expects false shows that ZQCRIT
    // cleared it. SAL_CRI is ".T." padded to 250 characters.
    pub("ZQ_RANGO", Value::logical(true));
    pub("CRITERIO", Value::str(".T."));
    pub("TITULO", Value::str("INFORME"));
    pub("SAL_CRI", Value::str(".T." + std::string(247, ' ')));
    // Every option starts with PEDIDOS selected, so each ALIAS() check shows which table the
    // option chose.
    xb::eval("DBSELECTAREA(\"PEDIDOS\")");
    kit::ScriptedUser user;
    c.answers(user);
    reports::ZQCRIT();
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_FALSE(reports::flag("SALIR"));
    c.check();
  }
  EXPECT_FALSE(routine_ran);
}

// The receivables criteria of the old text screens ask in text prompts and
// choices and leave what the dialogs leave.
TEST_F(AreaOptions, TheOldReceivablesScreensAskInTextPromptsAndLeaveTheSameVariables) {
  const OptionCase cases[] = {
      {"COB", 2,
       [](kit::ScriptedUser& u) {
         u.on("LEER_DATOS")
             .see("Análisis de Vencimientos")
             .check_layout()
             .png(commontest::png_path("LEER_DATOS_vencimientos.png"))
             .set(101, "5")
             .set(102, "45")
             .press("C&ontinuar");
         u.on("MENUTO").see("Nivel detalle").set(101, "2").press("&OK");
       },
       [] {
         EXPECT_EQ(reports::number("DIA01"), 5);
         EXPECT_EQ(reports::number("DIA02"), 45);
         // Only two day bounds are typed, yet the test expects DIA13 to be 180.
         EXPECT_EQ(reports::number("DIA13"), 180);
         EXPECT_FALSE(reports::flag("WRESUMEN"));
         EXPECT_EQ(xb::eval("ALIAS()").s(), "TRACOB");
       }},
      {"PAG", 3,
       [](kit::ScriptedUser& u) {
         u.on("LEER_DATOS").see("Fecha tope : ").check_layout().set(101, "31-01-2026").press("C&ontinuar");
       },
       [] { EXPECT_EQ(reports::text("TITULO"), "INFORME AL 31-01-2026"); }},
      {"COB", 4,
       [](kit::ScriptedUser& u) {
         u.on("MENUTO").see("Clasificado por:").set(101, "1").press("&OK");
         u.on("LEER_DATOS")
             .see("Estados de Cuentas por Cobrar")
             .check_layout()
             .png(commontest::png_path("LEER_DATOS_estados.png"))
             .set(101, "01-01-2026")
             .set(102, "31-01-2026")
             .press("C&ontinuar");
       },
       [] {
         EXPECT_TRUE(reports::flag("POR_FECHA"));
         EXPECT_EQ(reports::text("CRITERIO"), "EMISION>=FECHA1 .AND. EMISION<=FECHA2.AND..T.");
         EXPECT_EQ(reports::text("TITULO"), "INFORME DESDE 01-01-2026 HASTA 31-01-2026");
         // Sorting by date leaves bag 1's key, CODIGO+DTOS(EMISION). In the next case, choice 2
         // leaves bag 2's key, CODIGO.
         EXPECT_EQ(xb::eval("INDEXKEY(INDEXORD())").s(), "CODIGO+DTOS(EMISION)");
       }},
      {"COB", 4,
       [](kit::ScriptedUser& u) {
         u.on("MENUTO").set(101, "2").press("&OK");
         u.on("MENUTO").see("Nivel detalle").set(101, "1").press("&OK");
       },
       [] {
         EXPECT_TRUE(reports::flag("WRESUMEN"));
         EXPECT_FALSE(reports::flag("POR_FECHA"));
         EXPECT_EQ(xb::eval("INDEXKEY(INDEXORD())").s(), "CODIGO");
       }},
      {"COB", 5,
       [](kit::ScriptedUser& u) {
         u.on("MENUTO").see("Clasificado por:").set(101, "2").press("&OK");
         u.on("LEER_DATOS")
             .see("Listado Movimientos")
             .check_layout()
             .png(commontest::png_path("LEER_DATOS_movimientos.png"))
             .set(103, "fa,]+X()").press("C&ontinuar");
       },
       [] {
         EXPECT_EQ(reports::text("OBJETOS"), "Códigos");
         EXPECT_EQ(reports::number("BLANCOS"), 20);
         EXPECT_TRUE(reports::flag("SI_TOTALD"));
         EXPECT_EQ(reports::text("CRITERIO"), ".T. .AND. UPPER(TIPO)$CRI_TIPOS.AND..T.");
         EXPECT_EQ(reports::text("CRI_TIPOS"), "FA,]+X()");
         EXPECT_EQ(xb::eval("INDEXKEY(INDEXORD())").s(), "CODIGO+DTOS(EMISION)");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.option));
    pub("G_APL", Value::str(c.area));
    pub("OPCION", Value::integer(c.option));
    // The flags that the cases check are reset each round, so one case's true value cannot carry
    // over into the next.
    for (const char* flag : {"LCANCSELE", "SALIR", "POR_FECHA", "SI_TOTALD", "WRESUMEN"}) pub(flag, Value::logical(false));
    pub("FECHA1", Value::date(0));
    pub("FECHA2", Value::date(0));
    pub("CRITERIO", Value::str(".T."));
    pub("TITULO", Value::str("INFORME"));
    // TRACOB is selected before each case, as the receivables criteria read its orders.
    xb::eval("DBSELECTAREA(\"TRACOB\")");
    kit::ScriptedUser user;
    c.answers(user);
    EXPECT_TRUE(reports::LAG_APL_COB());
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_FALSE(reports::flag("SALIR"));
    EXPECT_FALSE(reports::flag("LCANCSELE"));
    c.check();
  }
  // Leaving the sort choice ends the criteria.
  pub("OPCION", Value::integer(4));
  kit::ScriptedUser user;
  // Closing the sort choice without picking anything makes LAG_APL_COB return false and leaves
  // SALIR true.
  user.on("MENUTO").see("Clasificado por:").close();
  EXPECT_FALSE(reports::LAG_APL_COB());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(reports::flag("SALIR"));
  EXPECT_FALSE(routine_ran);
}

}  // namespace
