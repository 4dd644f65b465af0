// Registering a sales document on the sample company: the header written
// field by field from the finish's values, the lines with the document's
// number, the counter and the option's number memory file moved together;
// a total of 0 not registered; a return keeping its typed number; bases
// stored in VAT mode "3"; a down payment with its cash receipt; a save cut
// by a full disk or a kill at any write leaving wholly the old document or
// wholly the new one; two processes registering at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/work_files.h"
#include "common/company_folder.h"
#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "runner/dbuse.h"
#include "runner/keyed_store.h"
#include "runner/tpublic.h"
#include "sales/document_save.h"
#include "sales/document_save_record.h"
#include "sales/document_totals.h"
#include "sales/instalments.h"
#include "sales/pending_reload.h"
#include "sales/payment_form.h"
#include "sales/sale_document.h"
#include "save_cut.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/number_format.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

using salestest::Line;
using salestest::Rows;
using SaleSave = salestest::SaleDocumentTest;

TEST_F(SaleSave, ANewInvoiceWritesItsHeaderByNameTakesCounterOneAndRemembersItsNumber) {
  const std::string counter = common::INICIDOC(1);
  buffer({{"A001", "A", 1, 1000}, {"A002", "B", 2, 1000}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const std::string number = xb::padr_text(counter, 8);
  EXPECT_EQ(xb::get_var("XNUMERO").s(), number);
  EXPECT_EQ(common::INICIDOC(1), *common::next_number(counter));
  EXPECT_EQ(memory_number(), number);

  const Rows h = rows_of("ZQPDTFAC.DBF");
  ASSERT_EQ(h.size(), 1u);
  const std::map<std::string, std::string> want = {
      {"TIPO", "FC"},         {"NUMERO", xb::rtrim_text(number)}, {"EMISION", "20260115"}, {"VENCE", "20260214"},
      {"CLIENTE", "00012"},   {"CTA_CXC", "1.3.05.05"},            {"TOTAL_FAC", "2160.00"}, {"TOT_A", "160.00"},
      {"TOT_B", "0.00"},      {"RECARGO", "1"},                    {"IBASE_A", "1000.00"},  {"IBASE_B", "1000.00"},
      {"CONSUMO", "0.00"},    {"PERGIRO", "0.00"},                 {"SERIE", ""},           {"CTA_VENTA", "4.1.35"},
      {"DP_VENTA", "V01"},    {"TIPO_DOC", "30"},                  {"RETEFAVOR", "35.00"},  {"F_PAGO", ""},
      {"GES", "FVT"},         {"OBSERV1", "Entrega en bodega"},    {"LIMPRE", "F"},         {"ALBARAN", "F"},
      {"TERMINAL", "00000001.001"}};
  for (const auto& [field, value] : want) EXPECT_EQ(h[0].at(field), value) << field;

  EXPECT_EQ(lines(), (std::vector<std::string>{"FC " + xb::rtrim_text(number) + " A001 1000.00",
                                               "FC " + xb::rtrim_text(number) + " A002 1000.00"}));
  for (auto& r : rows_of("ZQPDTGIN.DBF")) {
    EXPECT_EQ(r["FECHA_TRA"], "20260115");
    EXPECT_EQ(r["FECHA"].size(), 8u);  // stamped at the first save
  }
}

// A document worth 0 (samples, a free delivery) is stored whole, with its
// number; one without lines is not stored at all.
TEST_F(SaleSave, AZeroTotalIsStoredWholeAndNoLinesNothing) {
  struct Case {
    const char* what;
    const char* kind;
    double total;
    bool annulled;
    bool has_line;
    bool registered;
  };
  const Case cases[] = {
      {"total 0", "FC", 0, false, true, true},
      {"total 0 annulled", "FC", 0, true, true, true},
      {"no lines", "FC", 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbf::workareas().close_all();
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTFAC.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    document(c.kind, "00000000");
    totals(c.total, '1');
    runner::ESTATICA("Anulada", Value::logical(c.annulled));
    buffer(c.has_line ? std::vector<Line>{{"A001", "A", 1, 0}} : std::vector<Line>{});
    const std::string counter = common::INICIDOC(1);
    messages.clear();
    EXPECT_EQ(save(), c.registered);
    EXPECT_EQ(headers().size(), c.registered ? 1u : 0u);
    EXPECT_EQ(lines().size(), c.registered ? 1u : 0u);
    EXPECT_EQ(common::INICIDOC(1) != counter, c.registered);
    if (!c.registered) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("no se registra"), std::string::npos) << messages[0];
    }
  }
}

TEST_F(SaleSave, AReturnKeepsItsTypedNumberAndTakesNoCounter) {
  document("FD", "DV-00017");
  totals(-1160, '1');
  const std::string counter = common::INICIDOC(1);
  buffer({{"A001", "A", -1, -1000}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(headers(), (std::vector<std::string>{"FD DV-00017 -1160.00"}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"FD DV-00017 A001 -1000.00"}));
  EXPECT_EQ(common::INICIDOC(1), counter);
}

TEST_F(SaleSave, OrdersAndQuotationsTakeTheirCountersAndFamily) {
  struct Case {
    bool quotation;
    int counter;
    const char* family;
  };
  for (const Case& c : {Case{false, 3, "PED"}, Case{true, 4, "COT"}}) {
    SCOPED_TRACE(c.family);
    dbf::workareas().close_all();
    std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/ZQPDTFAC.DBF",
                               folder.file("PRUEBA/ZQPDTFAC.DBF"), std::filesystem::copy_options::overwrite_existing);
    document("fc", "00000000");
    xb::declare_public("PEDIDO", Value::logical(true), true);
    xb::declare_public("COTIZ", Value::logical(c.quotation), true);
    xb::declare_public("XFNUMFAC", Value::str("PRUEBA\\NUMPFAC.MEM"), true);
    buffer({{"A001", "A", 1, 1000}});
    const std::string counter = common::INICIDOC(c.counter), invoices = common::INICIDOC(1);
    ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
    const Rows h = rows_of("ZQPDTFAC.DBF");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].at("GES"), c.family);
    EXPECT_EQ(h[0].at("NUMERO"), xb::rtrim_text(counter));
    EXPECT_EQ(common::INICIDOC(c.counter), *common::next_number(counter));
    EXPECT_EQ(common::INICIDOC(1), invoices);
    EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/NUMPFAC.MEM")));
  }
}

TEST_F(SaleSave, TheCounterOfEachKindOfDocument) {
  struct Case {
    const char* kind;
    bool order, quotation;
    int series, counter;
  };
  const Case cases[] = {{"FC", false, false, 0, 1}, {"FE", false, false, 1, 1}, {"FL", false, false, 2, 23},
                        {"FC", false, false, 3, 24}, {"FD", false, false, 2, 0}, {"fc", true, false, 0, 3},
                        {"fe", true, true, 0, 4},    {"fd", true, false, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(sales::document_counter(c.kind, c.order, c.quotation, c.series), c.counter)
        << c.kind << " series " << c.series;
}

// What a line stores and what it stands for when the document is opened
// again: in VAT mode "3" the base beside the amount typed, which comes back
// as typed (33 at 16 % and 0 decimals stores 28: raised back by its VAT it
// would be 32).
TEST_F(SaleSave, StoredAmountsFollowTheVatModeAndComeBackAsTyped) {
  struct Case {
    double amount, rate;
    bool has_class;
    char mode;
    int decimals;
    double stored, with_vat;
  };
  const Case cases[] = {
      {1000, 16, true, '3', 0, 862, 1000},     // the base of a price with VAT
      {33, 16, true, '3', 0, 28, 33},          // 33 / 1.16 = 28.45
      {1000, 0, true, '3', 0, 1000, 1000},     // class B: no VAT in it
      {1000, 16, false, '3', 0, 1000, 0},      // a free-text line has no class
      {1000, 16, true, '3', 2, 862.07, 1000},  // to the rounding decimals
      {900, 16, true, '1', 2, 900, 0},         // mode 1 keeps the amount
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " mode " + c.mode);
    const sales::StoredLine s = sales::stored_line(c.amount, c.rate, c.has_class, c.mode, c.decimals);
    EXPECT_DOUBLE_EQ(s.amount, c.stored);
    EXPECT_DOUBLE_EQ(s.with_vat, c.with_vat);
    EXPECT_DOUBLE_EQ(sales::typed_amount(s.amount, s.with_vat, c.rate, c.has_class, c.mode == '3', c.decimals),
                     c.amount);
  }
  // A line stored without the amount typed (before it was kept) is raised
  // back by its VAT.
  EXPECT_DOUBLE_EQ(sales::typed_amount(28, 0, 16, true, true, 0), 32);
  EXPECT_DOUBLE_EQ(sales::typed_amount(862, 0, 16, true, true, 0), 1000);
  EXPECT_DOUBLE_EQ(sales::typed_amount(900, 0, 16, true, false, 0), 900);
}

TEST_F(SaleSave, AModeThreeDocumentStoresBasesAndReloadsToItsTypedAmountsAndTotals) {
  xb::declare_public("G_REDONDEO", Value::num(0), true);
  totals(2033, '3');
  // 33 at 16 % stores the base 28, which its VAT would raise back to 32.
  buffer({{"A001", "A", 1, 1000}, {"A002", "B", 1, 1000}, {"A003", "A", 1, 33}});
  sales::TotalsParams p;
  p.mode = '3';
  p.decimals = 0;
  p.rates = sales::vat_rates_from_memvars();
  const sales::DocumentTotals typed = sales::compute_totals(sales::work_table_lines(), p);
  EXPECT_DOUBLE_EQ(typed.total, 2033);
  EXPECT_DOUBLE_EQ(typed.vat_sum, 138 + 5);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const std::string number = xb::get_var("XNUMERO").s();
  const Rows r = rows_of("ZQPDTGIN.DBF");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].at("PRECI_TOT"), "862.00");
  EXPECT_EQ(r[0].at("PRECI_IVA"), "1000.00");
  EXPECT_EQ(r[1].at("PRECI_TOT"), "1000.00");
  EXPECT_EQ(r[2].at("PRECI_TOT"), "28.00");
  EXPECT_EQ(r[2].at("PRECI_IVA"), "33.00");
  EXPECT_EQ(rows_of("ZQPDTFAC.DBF")[0].at("TOTAL_FAC"), "2033.00");
  // The work table keeps what was typed, for a save that must be retaken.
  dbf::WorkAreas& w = dbf::workareas();
  dbf::WorkArea& b = *w.area_with_alias("BUFFER");
  b.go_top();
  EXPECT_DOUBLE_EQ(b.get(b.field_index("PRECI_TOT")).n(), 1000);

  // Opened again for change, the lines come back as typed and give the
  // same totals.
  buffer({});
  w.select(0);
  w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "PENDIENTE", {true, true, false});
  xb::declare_public("MODIFICA", Value::logical(true), true);
  xb::declare_public("VTIPO", Value::str("FC"), true);
  xb::declare_public("VNUMERO", Value::str(number), true);
  ASSERT_EQ(sales::copy_pending_lines(), 3);
  const sales::DocumentTotals reloaded = sales::compute_totals(sales::work_table_lines(), p);
  EXPECT_DOUBLE_EQ(reloaded.total, typed.total);
  EXPECT_DOUBLE_EQ(reloaded.vat_sum, typed.vat_sum);
  EXPECT_EQ(reloaded.base, typed.base);
}

TEST_F(SaleSave, AChangedDocumentReplacesItsLinesAndHeaderAndKeepsTheOthers) {
  stored("FC", "00000050", {{"A001", "A", 1, 10}, {"A002", "A", 1, 20}});
  stored("FC", "00000051", {{"A003", "A", 1, 30}});
  const std::string counter = common::INICIDOC(1);
  document("FC", "00000050");
  xb::declare_public("MODIFICA", Value::logical(true), true);
  xb::declare_public("VTIPO", Value::str("FC"), true);
  xb::declare_public("VNUMERO", Value::str("00000050"), true);
  buffer({{"A001", "A", 1, 10}, {"A009", "A", 1, 90}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(lines(), (std::vector<std::string>{"FC 00000050 A001 10.00", "FC 00000050 A009 90.00",
                                               "FC 00000051 A003 30.00"}));
  EXPECT_EQ(headers(), (std::vector<std::string>{"FC 00000050 2160.00", "FC 00000051 100.00"}));
  EXPECT_EQ(common::INICIDOC(1), counter);
  EXPECT_EQ(memory_number(), "");  // only a new document's number is remembered
}

TEST_F(SaleSave, ADownPaymentGoesToTheCompanyTablesWithItsCashReceipt) {
  document("FL", "00000000");
  xb::declare_public("LVTAPLAZOS", Value::logical(true), true);
  xb::declare_public("NCUOTAINIC", Value::num(300), true);
  buffer({{"A001", "A", 1, 1000}, {"A002", "B", 2, 1000}});
  {
    const std::string path = sales::payment_scratch_path();
    dbf::Table::create(path, dbf::Table::open(folder.file("PRUEBA/ZQPDTABF.DBF"), true, true)->fields());
    dbf::WorkAreas& w = dbf::workareas();
    const int previous = w.selected();
    w.select(0);
    dbf::WorkArea& t = w.open(path, "TPG", {true, false, false});
    for (const auto& [issuer, amount] : {std::pair{"EFECTIVO", 500.0}, {"CAMBIO", -200.0}}) {
      ASSERT_TRUE(t.append_blank(false));
      t.put(t.field_index("TIPO_DOC"), Value::str("EF"));
      t.put(t.field_index("EMISOR"), Value::str(issuer));
      t.put(t.field_index("VALOR_PAGO"), Value::num(amount, 16, 2));
    }
    t.commit();
    w.close(t.number());
    w.select(previous);
  }
  const std::string receipt = common::INICIDOC(15);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const std::string number = xb::rtrim_text(xb::get_var("XNUMERO").s());
  const Rows pay = rows_of("ZQPDTABF.DBF");
  ASSERT_EQ(pay.size(), 2u);
  for (const auto& r : pay) {
    EXPECT_EQ(r.at("TIPO"), "FL");
    EXPECT_EQ(r.at("NUMERO"), number);
  }
  EXPECT_EQ(pay[1].at("VALOR_PAGO"), "-200.00");
  EXPECT_EQ(rows_of("ZQPDTFAC.DBF")[0].at("F_PAGO"), "R");
  const Rows crc = rows_of("ZQPDTCRC.DBF");
  ASSERT_EQ(crc.size(), 2u);
  EXPECT_EQ(crc[0].at("MONTO"), "300.00");
  EXPECT_EQ(crc[1].at("MONTO"), "-300.00");
  for (const auto& r : crc) {
    EXPECT_EQ(r.at("TIPO_COMP"), "IN");
    EXPECT_EQ(r.at("COMPROBA"), xb::rtrim_text(receipt));
    EXPECT_EQ(r.at("TIPO"), "EC");
    EXPECT_EQ(r.at("NUMERO"), number);
    EXPECT_EQ(r.at("DETALLE"), "Abono inicial F:FL" + xb::padr_text(number, 8));
  }
  EXPECT_EQ(common::INICIDOC(15), *common::next_number(receipt));
  EXPECT_FALSE(std::filesystem::exists(sales::payment_scratch_path()));
}

// A plan built for 1,000 financed, then the total moved (a discount, a
// line): the receivable the series would replace is no longer what the
// document finances, so the document is not registered and the user is
// told why.
TEST_F(SaleSave, AnInstalmentSeriesThatNoLongerFitsTheTotalIsRefused) {
  document("FL", "00000000");
  xb::declare_public("LVTAPLAZOS", Value::logical(true), true);
  sales::publish_series(sales::build_series(12, 3.5, 1000, xb::text_to_day("15-01-2026")));
  buffer({{"A001", "A", 1, 1000}});
  totals(1100, '1');
  const std::string counter = common::INICIDOC(1);
  messages.clear();
  EXPECT_FALSE(save());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("La serie de cuotas financia 1,000.00, pero el documento deja 1,065.00 por financiar"),
            std::string::npos)
      << messages[0];
  EXPECT_TRUE(headers().empty());
  EXPECT_EQ(common::INICIDOC(1), counter);
  totals(1035, '1');
  EXPECT_EQ(sales::instalment_series_misfit(), "");
}

TEST_F(SaleSave, AnInstalmentSeriesBecomesConversionRowsThatAChangeRewritesUnderItsVoucher) {
  document("FL", "00000000");
  // 1,035 less the withholding of 35: 1,000 financed.
  totals(1035, '1');
  xb::declare_public("LVTAPLAZOS", Value::logical(true), true);
  sales::publish_series(sales::build_series(12, 3.5, 1000, xb::text_to_day("15-01-2026")));
  buffer({{"A001", "A", 1, 1000}});
  const std::string voucher = common::INICIDOC(17);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const std::string number = xb::rtrim_text(xb::get_var("XNUMERO").s());
  auto conversion = [&] {
    std::vector<std::string> out;
    double sum = 0;
    for (auto& r : rows_of("ZQPDTFIN.DBF")) {
      EXPECT_EQ(r["TPF"] + r["NUMFAC"], "FL" + number);
      EXPECT_EQ(r["COMPROBA"], xb::rtrim_text(voucher));
      sum += std::stod(r["MONTO"]);
      out.push_back(r["TIPO"] + " " + r["NUMERO"] + " " + r["MONTO"]);
    }
    EXPECT_NEAR(sum, 0, 0.001);
    return out;
  };
  std::vector<std::string> rows = conversion();
  ASSERT_EQ(rows.size(), 14u);  // CA, 12 LT, IN
  EXPECT_EQ(rows.front(), "CA " + number + " -1000.00");
  EXPECT_EQ(rows[1], "LT L001/012 103.48");
  EXPECT_EQ(rows.back(), "IN " + number + " -241.76");
  EXPECT_EQ(common::INICIDOC(17), "D" + *common::next_number(voucher.substr(1)));

  // Changed to 3 instalments at 0 %: the rows are replaced under the same
  // voucher, and no conversion number is taken.
  xb::declare_public("MODIFICA", Value::logical(true), true);
  xb::declare_public("VTIPO", Value::str("FL"), true);
  xb::declare_public("VNUMERO", Value::str(number), true);
  sales::publish_series(sales::build_series(3, 0, 1000, xb::text_to_day("15-01-2026")));
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  rows = conversion();
  EXPECT_EQ(rows, (std::vector<std::string>{"CA " + number + " -1000.00", "LT L001/003 333.33", "LT L002/003 333.33",
                                            "LT L003/003 333.34"}));
  EXPECT_EQ(common::INICIDOC(17), "D" + *common::next_number(voucher.substr(1)));
}

// Appends payment rows {kind, number, amount} of cash to the payment table
// at `path`, made like the company's when missing.
void add_payments(const std::string& path, const std::string& like,
                  const std::vector<std::tuple<std::string, std::string, double>>& rows) {
  if (!std::filesystem::exists(path)) dbf::Table::create(path, dbf::Table::open(like, true, true)->fields());
  dbf::WorkAreas& w = dbf::workareas();
  const int previous = w.selected();
  w.select(0);
  dbf::WorkArea& p = w.open(path, "FILL", {true, false, false});
  for (const auto& [kind, number, amount] : rows) {
    ASSERT_TRUE(p.append_blank(false));
    p.put(p.field_index("TIPO"), Value::str(kind));
    p.put(p.field_index("NUMERO"), Value::str(number));
    p.put(p.field_index("TIPO_DOC"), Value::str("EF"));
    p.put(p.field_index("VALOR_PAGO"), Value::num(amount, 16, 2));
  }
  p.commit();
  w.close(p.number());
  w.select(previous);
}

// A changed financed invoice with a recorded payment of 300 (and another
// invoice's of 80). The payment form only copies it into its scratch table;
// registering with the down payment kept replaces it by the form's rows,
// anything else (the form never opened, the plan dropped, an abandon)
// leaves it recorded once, the header keeping its mark.
TEST_F(SaleSave, AChangedDocumentsRecordedPaymentStaysRecordedOnce) {
  struct Case {
    const char* what;
    std::vector<double> form;  // the scratch rows; none: the form never opened
    double down;               // 0: the plan was dropped
    bool register_it;
    std::vector<std::string> recorded;
  };
  const std::vector<std::string> kept = {"00000050 300.00", "00000051 80.00"};
  const Case cases[] = {
      {"left alone, registered", {}, 0, true, kept},
      {"copied, plan dropped, registered", {300}, 0, true, kept},
      {"copied, abandoned", {300}, 0, false, kept},
      {"copied and changed, abandoned", {400}, 400, false, kept},
      {"copied and changed, registered", {250, 150}, 400, true, {"00000050 150.00", "00000050 250.00", "00000051 80.00"}},
  };
  const std::string company = folder.file("PRUEBA/ZQPDTABF.DBF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbf::workareas().close_all();
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTFAC.DBF", "ZQPDTABF.DBF", "ZQPDTCRC.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    accounting::remove_work_table(sales::payment_scratch_path());
    stored("FL", "00000050", {{"A001", "A", 1, 10}});
    add_payments(company, company, {{"FL", "00000050", 300}, {"FL", "00000051", 80}});
    if (!c.form.empty()) {
      std::vector<std::tuple<std::string, std::string, double>> rows;
      for (double amount : c.form) rows.emplace_back("FL", "00000050", amount);
      add_payments(sales::payment_scratch_path(), company, rows);
    }
    document("FL", "00000050");
    xb::declare_public("MODIFICA", Value::logical(true), true);
    xb::declare_public("VTIPO", Value::str("FL"), true);
    xb::declare_public("VNUMERO", Value::str("00000050"), true);
    xb::declare_public("LVTAPLAZOS", Value::logical(c.down > 0), true);
    xb::declare_public("NCUOTAINIC", Value::num(c.down), true);
    buffer({{"A001", "A", 1, 20}});
    if (c.register_it) {
      ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
      const Rows h = rows_of("ZQPDTFAC.DBF");
      ASSERT_EQ(h.size(), 1u);
      EXPECT_EQ(h[0].at("F_PAGO"), "R");
    } else {
      sales::abandon_sales_document();
    }
    std::vector<std::string> recorded;
    for (const auto& r : rows_of("ZQPDTABF.DBF")) {
      EXPECT_EQ(r.at("TIPO"), "FL");
      recorded.push_back(r.at("NUMERO") + " " + r.at("VALOR_PAGO"));
    }
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, c.recorded);
    EXPECT_FALSE(std::filesystem::exists(sales::payment_scratch_path()));
  }
}

TEST_F(SaleSave, AbandoningANewInstalmentInvoiceDropsItsPaymentRows) {
  document("FL", "00000000");
  xb::declare_public("LVTAPLAZOS", Value::logical(true), true);
  xb::declare_public("LHAYSERIE", Value::logical(true), true);
  xb::declare_public("NCUOTAINIC", Value::num(300), true);
  const std::string path = sales::payment_scratch_path();
  dbf::Table::create(path, dbf::Table::open(folder.file("PRUEBA/ZQPDTABF.DBF"), true, true)->fields());
  sales::abandon_sales_document();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(xb::var_flag("LHAYSERIE"));
  EXPECT_TRUE(rows_of("ZQPDTABF.DBF").empty());
}

// A save cut at any write of the company's tables (a full disk told, or
// the process killed) leaves, once the next opener settled its record,
// wholly the old state or wholly the new one: lines, headers, down
// payments, cash receipt, conversion rows, counters and the number memory
// file together.
class SaleSaveCut : public SaleSave {
 protected:
  // Repaid: a changed invoice whose payment form replaced its recorded
  // payment of 300 by one of 200.
  enum class Doc { New, Changed, Financed, Repaid };
  struct State {
    std::vector<std::string> lines, headers, payments, receipts, conversions;
    std::string counter, receipt_counter, conversion_counter, memory;
    bool operator==(const State&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << ::testing::PrintToString(s.lines) << ::testing::PrintToString(s.headers) << " "
             << s.payments.size() << "/" << s.receipts.size() << "/" << s.conversions.size() << " " << s.counter
             << " " << s.receipt_counter << " " << s.conversion_counter << " " << s.memory;
  }

  void start(Doc doc) {
    dbf::workareas().close_all();
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTFAC.DBF", "ZQDOCUM.DBF", "ZQPDTABF.DBF", "ZQPDTCRC.DBF", "ZQPDTFIN.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"ZQPDTGIN.VTA", "NUMFAC.MEM", "ZQPDGIX1.CDX", "ZQPDFAX1.CDX", "ZQPDTFIX.CDX"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    stored("FC", "00000050", {{"A001", "A", 1, 10}, {"A002", "A", 1, 20}});
    stored("FC", "00000051", {{"A003", "A", 1, 30}});
    const bool changing = doc == Doc::Changed || doc == Doc::Repaid;
    const bool financed = doc == Doc::Financed || doc == Doc::Repaid;
    document(financed ? "FL" : "FC", changing ? "00000050" : "00000000");
    xb::declare_public("MODIFICA", Value::logical(changing), true);
    xb::declare_public("VTIPO", Value::str("FC"), true);
    xb::declare_public("VNUMERO", Value::str(changing ? "00000050" : ""), true);
    xb::declare_public("LVTAPLAZOS", Value::logical(financed), true);
    xb::declare_public("NCUOTAINIC", Value::num(financed ? 200 : 0), true);
    buffer({{"A001", "A", 1, 10}, {"A009", "A", 1, 90}});
    if (doc == Doc::Repaid) {
      const std::string company = folder.file("PRUEBA/ZQPDTABF.DBF");
      add_payments(company, company, {{"FC", "00000050", 300}, {"FC", "00000051", 80}});
    }
    if (financed) {
      // 2,195 less the withholding of 35 and the down payment of 200: the
      // series finances the 1,960 left.
      totals(2195, '1');
      sales::publish_series(sales::build_series(3, 2, 1960, xb::text_to_day("15-01-2026")));
      const std::string path = sales::payment_scratch_path();
      accounting::remove_work_table(path);
      dbf::Table::create(path, dbf::Table::open(folder.file("PRUEBA/ZQPDTABF.DBF"), true, true)->fields());
      dbf::WorkAreas& w = dbf::workareas();
      const int previous = w.selected();
      w.select(0);
      dbf::WorkArea& t = w.open(path, "TPG", {true, false, false});
      ASSERT_TRUE(t.append_blank(false));
      t.put(t.field_index("TIPO_DOC"), Value::str("EF"));
      t.put(t.field_index("VALOR_PAGO"), Value::num(200, 16, 2));
      t.commit();
      w.close(t.number());
      w.select(previous);
    }
  }

  std::vector<std::string> keys_of(const char* file, const char* a, const char* b) {
    std::vector<std::string> out;
    for (auto& r : rows_of(file)) out.push_back(r[a] + " " + r[b]);
    std::sort(out.begin(), out.end());
    return out;
  }

  State state() {
    return {lines(),
            headers(),
            keys_of("ZQPDTABF.DBF", "NUMERO", "VALOR_PAGO"),
            keys_of("ZQPDTCRC.DBF", "COMPROBA", "MONTO"),
            keys_of("ZQPDTFIN.DBF", "NUMERO", "MONTO"),
            common::INICIDOC(1),
            common::INICIDOC(15),
            common::INICIDOC(17),
            memory_number()};
  }

  // The terminal's next invoice, financed with a down payment of 200 in
  // cash: it starts with no line and no payment row of the cut one, and its
  // down payment is stored as typed, nothing more.
  void next_invoice() {
    document("FL", "00000000");
    xb::declare_public("MODIFICA", Value::logical(false), true);
    xb::declare_public("VNUMERO", Value::str(""), true);
    xb::declare_public("LVTAPLAZOS", Value::logical(true), true);
    xb::declare_public("NCUOTAINIC", Value::num(200), true);
    totals(2195, '1');
    dbf::WorkArea* b = begin_next_document();
    ASSERT_NE(b, nullptr);
    fill_buffer(*b, {{"A001", "A", 1, 10}, {"A009", "A", 1, 90}});
    sales::publish_series(sales::build_series(3, 2, 1960, xb::text_to_day("15-01-2026")));
    dbf::WorkArea* rows = sales::open_payment_scratch(folder.file("PRUEBA/ZQPDTABF.DBF"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(sales::paid_so_far(*rows), 0) << "the payment form opened with another invoice's payments";
    ASSERT_TRUE(sales::append_payment(*rows, {"EF", "EFECTIVO", "", 20000}));
    sales::close_payment_scratch();
    ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
    const std::string number = xb::get_var("XNUMERO").s();
    std::vector<std::string> stored;
    for (auto& r : rows_of("ZQPDTABF.DBF"))
      if (r["NUMERO"] == number) stored.push_back(r["TIPO_DOC"] + " " + r["VALOR_PAGO"]);
    EXPECT_EQ(stored, std::vector<std::string>{"EF 200.00"});
  }

  void run(Doc doc, bool kill) {
    std::function<void()> next;
    if (kill && doc == Doc::Financed) next = [&] { next_invoice(); };
    savecut::expect_whole_or_nothing<State>(
        kill, 600, folder.file("PRUEBA/ZQPDTGIN.DBF"), [&] { start(doc); }, [&] { return state(); },
        [] { return sales::save_sales_document(); }, {}, next);
  }
};

TEST_F(SaleSaveCut, ANewDocumentCutByAFullDisk) { run(Doc::New, false); }
TEST_F(SaleSaveCut, ANewDocumentKilled) { run(Doc::New, true); }
TEST_F(SaleSaveCut, AChangedDocumentCutByAFullDisk) { run(Doc::Changed, false); }
TEST_F(SaleSaveCut, AChangedDocumentKilledKeepsItsOtherLines) { run(Doc::Changed, true); }
TEST_F(SaleSaveCut, AFinancedInvoiceWithItsDownPaymentCutByAFullDisk) { run(Doc::Financed, false); }
// Killed, it also leaves the terminal's next invoice none of its rows.
TEST_F(SaleSaveCut, AFinancedInvoiceWithItsDownPaymentKilled) { run(Doc::Financed, true); }
TEST_F(SaleSaveCut, AChangedInvoiceReplacingItsRecordedPaymentCutByAFullDisk) { run(Doc::Repaid, false); }
TEST_F(SaleSaveCut, AChangedInvoiceReplacingItsRecordedPaymentKilled) { run(Doc::Repaid, true); }

// Two terminals register an invoice at the same moment: each takes its own
// number and its lines stay its own.
TEST_F(SaleSave, TwoProcessesRegisteringAtOnceTakeDistinctNumbers) {
  stored("FC", "00000051", {{"A003", "A", 1, 30}});
  const std::string go = folder.file("go");
  std::vector<pid_t> children;
  for (const char* item : {"P1", "P2"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      xb::declare_public("USER", Value::str(std::string(item) + "\\"), true);
      xb::call_function("WAITRED", {Value::integer(30)});  // the other one's save is waited for
      buffer({{item, "A", 1, 10}, {item, "B", 1, 20}, {item, "A", 1, 30}});
      while (!std::filesystem::exists(go)) ::usleep(1000);
      ::_exit(sales::save_sales_document() ? 0 : 1);
    }
    children.push_back(pid);
  }
  std::FILE* f = std::fopen(go.c_str(), "w");
  std::fclose(f);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<std::string, std::vector<std::string>> items_by_number;
  for (auto& r : rows_of("ZQPDTGIN.DBF")) items_by_number[r["NUMERO"]].push_back(r["NO_PARTE"]);
  ASSERT_EQ(items_by_number.size(), 3u);
  std::vector<std::string> owners;
  for (auto& [number, items] : items_by_number) {
    if (number == "00000051") continue;
    ASSERT_EQ(items.size(), 3u) << number;
    EXPECT_TRUE(std::all_of(items.begin(), items.end(), [&](const std::string& i) { return i == items[0]; }))
        << number << ::testing::PrintToString(items);
    owners.push_back(items[0]);
  }
  std::sort(owners.begin(), owners.end());
  EXPECT_EQ(owners, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(headers().size(), 3u);
}

}  // namespace

namespace {

// A save that also sets a text in rows of another table it holds the
// record locks of (the invoice number on the delivery notes an invoice
// took): cut by a full disk or a kill at any write, or finding a row
// changed meanwhile, it leaves the rows and the lines wholly as they were
// or wholly saved, and the rows' locks free for the next one.
class SaveRecordSets : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    kit::set_unattended_handler([this](const std::string& d) { told.push_back(d); });
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }
  std::vector<std::string> told;
  struct State {
    size_t lines = 0;
    std::vector<std::string> invoices;
    bool operator==(const State&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << s.lines << " " << ::testing::PrintToString(s.invoices);
  }

  std::string lines_path() { return folder.file("PRUEBA/ZQPDTGIN.DBF"); }
  std::string notes_path() { return folder.file("PRUEBA/NOTES.DBF"); }

  void start(const char* third_invoice) {
    dbf::workareas().close_all();
    std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/ZQPDTGIN.DBF", lines_path(),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(folder.file("PRUEBA/ZQPDTGIN.VTA"));
    std::filesystem::remove(notes_path());
    dbf::Table::create(notes_path(), {{"NUMERO", 'C', 8, 0}, {"FACTURA", 'C', 8, 0}});
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& n = w.open(notes_path(), "FILL", {true, false, false});
    for (const char* invoice : {"", "", third_invoice}) {
      ASSERT_TRUE(n.append_blank(false));
      n.put(n.field_index("NUMERO"), Value::str("0000010" + std::to_string(n.recno())));
      n.put(n.field_index("FACTURA"), Value::str(invoice));
    }
    n.commit();
    w.close(n.number());
  }

  // Notes 1 and 3 taken (their rows locked) and saved with invoice 12.
  void save() {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& notes = w.open(notes_path(), "ALBA", {true, false, false});
    for (uint32_t r : {1u, 3u}) ASSERT_TRUE(notes.lock_record(r));
    sales::HeldTable lines(lines_path(), "");
    ASSERT_TRUE(lines.ok());
    sales::DocumentWrite doc;
    doc.name = "FC 00000012";
    sales::TableWrite l;
    l.area = &lines.area();
    l.key_field = "NUMERO";
    l.key = "00000012";
    l.rows.push_back({{"TIPO", Value::str("FC")}, {"NUMERO", Value::str("00000012")}, {"NO_PARTE", Value::str("A001")}});
    doc.tables.push_back(l);
    sales::TableWrite n;
    n.area = &notes;
    for (uint32_t r : {1u, 3u}) n.sets.push_back({r, "FACTURA", "", "00000012"});
    doc.tables.push_back(n);
    sales::write_document(lines_path(), doc, [] {});
  }

  State state() {
    State s;
    auto lines = dbf::Table::open(lines_path(), true, true);
    std::string image;
    for (uint32_t r = 1; r <= lines->refresh_count(); ++r)
      if (lines->read_record(r, image) && image[0] != '*') ++s.lines;
    auto notes = dbf::Table::open(notes_path(), true, true);
    for (uint32_t r = 1; r <= notes->refresh_count(); ++r) {
      EXPECT_TRUE(notes->read_record(r, image));
      s.invoices.push_back(xb::rtrim_text(image.substr(1 + 8, 8)));
      // Nobody holds the row's lock any longer.
      EXPECT_TRUE(notes->lock_record(r)) << r;
      notes->unlock_record(r);
    }
    return s;
  }

  // The next opener of the pending lines settles the save; in the process
  // that saved, the notes' rows are still open and locked then.
  State settled() {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& p = w.open(lines_path(), "PENDIENTE", {true, true, false});
    EXPECT_TRUE(sales::settle_document_save_on_open(p));
    dbf::workareas().close_all();
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQPDTGIN.VTA")));
    return state();
  }
};

TEST_F(SaveRecordSets, TheInvoiceGoesOnItsNotesWithItsLinesOrNotAtAll) {
  start("");
  const State old_state = state();
  ASSERT_NO_FATAL_FAILURE(save());
  dbf::workareas().close_all();
  const State new_state = state();
  EXPECT_EQ(new_state, (State{1, {"00000012", "", "00000012"}}));
  EXPECT_EQ(old_state, (State{0, {"", "", ""}}));
  for (bool kill : {false, true}) {
    for (int at = 1; at <= 200; ++at) {
      SCOPED_TRACE(std::string(kill ? "killed at " : "disk full at ") + std::to_string(at));
      start("");
      bool hit = false;
      if (kill) {
        const pid_t pid = ::fork();
        if (pid == 0) {
          int writes = 0;
          engine_faults().write_fault = [&writes, at](const std::string& path, uint64_t, size_t) {
            if (path.find("PRUEBA") != std::string::npos && ++writes == at) ::kill(::getpid(), SIGKILL);
            return 0;
          };
          save();
          ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        hit = WIFSIGNALED(status);
      } else {
        int writes = 0;
        engine_faults().write_fault = [&](const std::string& path, uint64_t, size_t) {
          if (path.find("PRUEBA") == std::string::npos || ++writes != at) return 0;
          hit = true;
          return ENOSPC;
        };
        try {
          save();
        } catch (const std::exception&) {
          // Settled below, as the next opener of the pending lines does.
        }
        engine_faults().write_fault = nullptr;
      }
      const State s = settled();
      EXPECT_TRUE(s == old_state || s == new_state) << s;
      if (!hit) {
        EXPECT_EQ(s, new_state);
        break;
      }
    }
  }
}

TEST_F(SaveRecordSets, ANoteAnotherInvoiceTookMeanwhileUndoesTheWholeSave) {
  start("00000099");
  EXPECT_THROW(save(), dbf::DbfError);
  EXPECT_EQ(settled(), (State{0, {"", "", "00000099"}}));
}

}  // namespace
