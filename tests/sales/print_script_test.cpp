// The installed print script of commercial documents on the sample company:
// it prints the saved invoice, order, quotation, delivery note, purchase or
// purchase order in the option's format through the output the user chose
// (or on the text printer's form), says it printed, and prints nothing
// (telling why) for a document the pending tables lack or an option without
// formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "common/container_members.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "runner/script_runner.h"
#include "runner/tpublic.h"
#include "terminal/port_map.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// The files handed to the viewer: this test program runs without one.
std::vector<std::string>& shown() {
  // Holds the names of the files passed to LEAME during the current test.
  static std::vector<std::string> files;
  // Registered once, the first time shown() is called; each call records its first argument (an
  // empty string when it is not text) and reports success.
  static const bool stand_in = xb::register_function("LEAME", [](xb::Args& a) {
    files.push_back(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string());
    return Value::logical(true);
  });
  (void)stand_in;
  return files;
}

// Prints through the installed script on the sample company. The script's output is sent to
// factura.txt in the folder and read back by printed(), and unattended windows are collected in
// `messages`.
class InvoicePrint : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("G_EMPRESA", Value::str("EMPRESA DE PRUEBA"), true);
    xb::declare_public("XTIPO", Value::str("FC"), true);
    xb::declare_public("XNUMERO", Value::str("00000123"), true);
    // LESFACNOR is true here so that the format prints; the test that sets it false expects no
    // output.
    xb::declare_public("LESFACNOR", Value::logical(true), true);
    xb::declare_public("LIMPRIMIO", Value::logical(false), true);
    // As while the option runs: memory variables named like the fields the
    // scripts read must not stand in for them.
    xb::declare_public("MODULO", Value::str("ZQGES42"), true);
    xb::declare_public("NUMERO", Value::str("99999999"), true);
    // cModulo selects the option: the tests use GES42 for invoices, GES45 for orders, GES4H for
    // quotations, GES43 for delivery notes, GES41 for purchases, GES44 for purchase orders and
    // CON41 for an option without formats. An empty cFormato leaves the format unchosen, and the
    // text-printer tests set it.
    auto oap99 = runner::create_public_container("OAP99");
    oap99->add("cModulo", Value::str("GES42"));
    oap99->add("cFormato", Value::str(""));
    // Where the user sends it: a file, as the output script's "Archivo".
    std::ofstream(folder.file("PRUEBA/zqInfor"), std::ios::binary)
        << "SAL_ := \"\"\r\nSAL_DSK := \"factura.txt\"\r\nB_TXT := SAL_DSK\r\nLCANCSELE := .F.\r\n";
    // Each window no ScriptedUser answers ends up here, so `messages` both proves silence and
    // holds the why-texts checked by told().
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
    shown().clear();
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  // An invoice FC 00000123 of two lines, or an order or quotation of kind
  // "fc", family `family` and its own number; a line of another kind
  // shares the number.
  void pending_invoice(const char* doc_kind = "FC", const char* family = "FVT", const char* number = "00000123") {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& h = w.open(folder.file("PRUEBA/ZQPDTFAC.DBF"), "FILL", {true, false, false});
    auto put = [](dbf::WorkArea& a, const char* f, const Value& v) { a.put(a.field_index(f), v); };
    ASSERT_TRUE(h.append_blank(false));
    put(h, "TIPO", Value::str(doc_kind));
    put(h, "GES", Value::str(family));
    put(h, "NUMERO", Value::str(number));
    put(h, "EMISION", Value::date(xb::text_to_day("15-01-2026")));
    put(h, "TOTAL_FAC", Value::num(2160, 16, 2));
    put(h, "TOT_A", Value::num(160, 16, 2));
    put(h, "RECARGO", Value::str("1"));
    h.commit();
    w.close(h.number());
    dbf::WorkArea& l = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "FILL", {true, false, false});
    const struct {
      const char* item;
      const char* kind;
      double amount;
    } lines[] = {{"ART-A", doc_kind, 1000}, {"ART-B", doc_kind, 1000}, {"ART-C", "FE", 555}};
    for (const auto& line : lines) {
      ASSERT_TRUE(l.append_blank(false));
      put(l, "TIPO", Value::str(line.kind));
      put(l, "NUMERO", Value::str(number));
      put(l, "NO_PARTE", Value::str(line.item));
      put(l, "IVA", Value::str("A"));
      put(l, "CANTIDAD", Value::num(1, 14, 2));
      put(l, "PRECI_TOT", Value::num(line.amount, 16, 2));
    }
    l.commit();
    w.close(l.number());
  }

  // Returns the whole output file, or an empty string when nothing was written.
  std::string printed() {
    std::ifstream in(folder.file("factura.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // True when any collected message contains `text` as a substring.
  bool told(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> messages;
};

TEST_F(InvoicePrint, PrintsTheSavedDocumentAndSaysSo) {
  pending_invoice();
  ToldFailures failures;
  runner::EJECUTAR("zqLlamag");
  EXPECT_TRUE(failures.texts.empty()) << failures.all();
  // Exactly one file is handed to the viewer, the one the output configuration named.
  EXPECT_EQ(shown(), std::vector<std::string>{"factura.txt"});
  EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
  const std::string text = printed();
  EXPECT_NE(text.find("FACTURA DE VENTA  FC 00000123"), std::string::npos) << text;
  EXPECT_NE(text.find("ART-A"), std::string::npos) << text;
  EXPECT_NE(text.find("ART-B"), std::string::npos) << text;
  // Another document's line under the same number is not this invoice's.
  EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
  // The header's TOTAL_FAC, formatted with thousands separator and two decimals.
  EXPECT_NE(text.find("2,160.00"), std::string::npos) << text;
  EXPECT_NE(text.find("160.00"), std::string::npos) << text;
  // Empty means no window stopped the print or went unanswered.
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

TEST_F(InvoicePrint, PrintsNothingWhenThereIsNothingToPrint) {
  const struct {
    const char* module;
    const char* number;
    const char* message;
  } cases[] = {{"GES42", "00000999", "no está en el pendiente"}, {"CON41", "00000123", "no tiene formato de impresión"}};
  pending_invoice();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    messages.clear();
    // Set in each pass, so the second case's option persists after the loop.
    common::set_container_member("OAP99", "cModulo", Value::str(c.module));
    xb::set_var("XNUMERO", Value::str(c.number));
    runner::EJECUTAR("zqLlamag");
    EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("factura.txt")));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(told(c.message)) << ::testing::PrintToString(messages);
  }
}

TEST_F(InvoicePrint, TheFormatDoesNothingWhenChosenBeforeTheSave) {
  pending_invoice();
  xb::set_var("LESFACNOR", Value::logical(false));
  // Runs the format directly with LESFACNOR false; it must return without output and without any
  // message.
  runner::EJECUTAR("ZQFAC1.XF");
  EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("factura.txt")));
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

TEST_F(InvoicePrint, OrdersAndQuotationsPrintInTheirOwnFormat) {
  const struct {
    const char* module;
    const char* family;
    const char* number;
    const char* title;
  } cases[] = {{"GES45", "PED", "00000301", "PEDIDO DE VENTA  fc 00000301"},
               {"GES4H", "COT", "00000401", "COTIZACION  fc 00000401"}};
  // Set once: both orders and quotations are of kind "fc", told apart by family and number.
  xb::set_var("XTIPO", Value::str("fc"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    // Each pass appends another header and lines under a new number; the earlier ones stay in the
    // tables.
    pending_invoice("fc", c.family, c.number);
    xb::set_var("XNUMERO", Value::str(c.number));
    shown().clear();
    common::set_container_member("OAP99", "cModulo", Value::str(c.module));
    ToldFailures failures;
    runner::EJECUTAR("zqLlamag");
    EXPECT_TRUE(failures.texts.empty()) << failures.all();
    EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
    EXPECT_EQ(shown(), std::vector<std::string>{"factura.txt"});
    const std::string text = printed();
    EXPECT_NE(text.find(c.title), std::string::npos) << text;
    EXPECT_NE(text.find("ART-B"), std::string::npos) << text;
    EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
    EXPECT_NE(text.find("2,160.00"), std::string::npos) << text;
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    // Removed so the next pass's printed() reads only its own output.
    std::filesystem::remove(folder.file("factura.txt"));
  }
}

TEST_F(InvoicePrint, OrdersAndQuotationsPrintOnTheTextPrintersForm) {
  common::install_port_printing();
  // Maps LPT1 to a plain file, so the text printer's output can be read back from lpt1.out.
  std::ofstream(folder.file("Puertos.map"), std::ios::binary) << "LPT1 = device " << folder.file("lpt1.out") << "\n";
  const struct {
    const char* module;
    const char* family;
    const char* number;
    // Drives the COTIZ public below, so the same PEDN format serves both options.
    bool quotation;  // the quotations option is running
    const char* title;
  } cases[] = {{"GES45", "PED", "00000301", false, "PEDIDO DE VENTA  fc 00000301     Fecha: 15-01-2026"},
               {"GES4H", "COT", "00000401", true, "COTIZACION  fc 00000401     Fecha: 15-01-2026"}};
  xb::set_var("XTIPO", Value::str("fc"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    // Removed so each pass reads only what its own print wrote to the port.
    std::filesystem::remove(folder.file("lpt1.out"));
    pending_invoice("fc", c.family, c.number);
    xb::set_var("XNUMERO", Value::str(c.number));
    xb::declare_public("COTIZ", Value::logical(c.quotation), true);
    common::set_container_member("OAP99", "cModulo", Value::str(c.module));
    common::set_container_member("OAP99", "cFormato", Value::str("PEDN"));
    ToldFailures failures;
    runner::EJECUTAR("zqLlamag");
    EXPECT_TRUE(failures.texts.empty()) << failures.all();
    EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
    std::ifstream in(folder.file("lpt1.out"), std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    const std::string text = out.str();
    // "        1.00   A" is a line's quantity followed by its VAT class in the form's columns.
    for (const std::string& seen : {std::string(c.title), std::string("ART-A"), std::string("        1.00   A")})
      EXPECT_NE(text.find(seen), std::string::npos) << seen << "\n" << text;
    // Another document's line under the same number is not this one's, and
    // the form carries no prices.
    EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
    // ART-A's price of 1000 formats as 1,000.00; its absence shows the form prints no prices.
    EXPECT_EQ(text.find("1,000.00"), std::string::npos) << text;
    // A port print hands nothing to the viewer.
    EXPECT_TRUE(shown().empty());
  }
}

// Delivery notes: the pending header in ZQPDTALB, the lines of kind "FA" in
// ZQPDTGIN. Note 00000045 has 5 boxes of 12 and 7 units entered without
// boxes (BULTOS -1); a line of another note shares the lines' table.
class DeliveryNotePrint : public InvoicePrint {
 protected:
  // Every test of this fixture prints FA 00000045 under option GES43, whose note SetUp already
  // stores.
  void SetUp() override {
    InvoicePrint::SetUp();
    xb::set_var("XTIPO", Value::str("FA"));
    xb::set_var("XNUMERO", Value::str("00000045"));
    common::set_container_member("OAP99", "cModulo", Value::str("GES43"));
    pending_note();
  }

  void pending_note() {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    const std::string headers = folder.file("PRUEBA/ZQPDTALB.DBF");
    // Without the sample company's pending notes table the fixture cannot store a note, so the
    // test stops here.
    ASSERT_TRUE(std::filesystem::exists(headers)) << "the sample company has no pending delivery notes";
    auto put = [](dbf::WorkArea& a, const char* f, const Value& v) { a.put(a.field_index(f), v); };
    dbf::WorkArea& h = w.open(headers, "FILL", {true, false, false});
    ASSERT_TRUE(h.append_blank(false));
    put(h, "CLIENTE", Value::str("00012"));
    put(h, "TIPO", Value::str("FA"));
    put(h, "NUMERO", Value::str("00000045"));
    put(h, "EMISION", Value::date(xb::text_to_day("15-01-2026")));
    put(h, "VENCE", Value::date(xb::text_to_day("14-02-2026")));
    put(h, "ALBPER", Value::str("01"));
    h.commit();
    w.close(h.number());
    dbf::WorkArea& l = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "FILL", {true, false, false});
    const struct {
      const char* item;
      const char* number;
      double units, boxes, amount;
    } lines[] = {{"ART-A", "00000045", 60, 5, 600}, {"ART-B", "00000045", 7, -1, 70}, {"ART-C", "00000046", 3, 1, 30}};
    for (const auto& line : lines) {
      ASSERT_TRUE(l.append_blank(false));
      put(l, "TIPO", Value::str("FA"));
      put(l, "NUMERO", Value::str(line.number));
      put(l, "PROV_CLI", Value::str("00012"));
      put(l, "NO_PARTE", Value::str(line.item));
      put(l, "IVA", Value::str("A"));
      put(l, "CANTIDAD", Value::num(line.units, 14, 2));
      put(l, "BULTOS", Value::num(line.boxes, 8, 0));
      put(l, "PRECI_TOT", Value::num(line.amount, 16, 2));
    }
    l.commit();
    w.close(l.number());
  }
};

TEST_F(DeliveryNotePrint, TheNoteShowsUnitsPerBoxAndBoxesWithItsTotals) {
  ToldFailures failures;
  runner::EJECUTAR("zqLlamag");
  EXPECT_TRUE(failures.texts.empty()) << failures.all();
  EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
  EXPECT_EQ(shown(), std::vector<std::string>{"factura.txt"});
  const std::string text = printed();
  for (const std::string& seen :
       {std::string("REMISION DE MERCANCIA  FA 00000045    Fecha: 15-01-2026"), std::string("Cliente: 00012"),
        // 60 units in 5 boxes of 12; 7 units entered alone show no boxes.
        std::string("60.00        12         5               600.00"),
        std::string("7.00                                    70.00"),
        std::string("67.00                   5               670.00")})
    EXPECT_NE(text.find(seen), std::string::npos) << seen << "\n" << text;
  EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

TEST_F(DeliveryNotePrint, TheTextPrinterFormCarriesBoxesAndUnitsToTheMappedPort) {
  common::install_port_printing();
  std::ofstream(folder.file("Puertos.map"), std::ios::binary) << "LPT1 = device " << folder.file("lpt1.out") << "\n";
  // REMN is the text printer's form for notes, sent to the mapped LPT1.
  common::set_container_member("OAP99", "cFormato", Value::str("REMN"));
  // The option's own customer is not the note's: the form reads the note's.
  xb::declare_public("XPROV_CLI", Value::str("99999"), true);
  ToldFailures failures;
  runner::EJECUTAR("zqLlamag");
  EXPECT_TRUE(failures.texts.empty()) << failures.all();
  EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
  // The form prints the note's customer and leaves the option's XPROV_CLI as it was.
  EXPECT_EQ(xb::var_text("XPROV_CLI"), "99999");
  std::ifstream in(folder.file("lpt1.out"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // On this form a line without boxes shows 0.00 per box and 0 boxes, and the total line shows 67
  // units and 5 boxes.
  for (const std::string& seen :
       {std::string("REMISION DE MERCANCIA  FA 00000045     Fecha: 15-01-2026"), std::string("Cliente: 00012"),
        std::string("ART-A"), std::string("     60.00    12.00      5"), std::string("      7.00     0.00      0"),
        std::string("TOTAL                              67.00               5")})
    EXPECT_NE(text.find(seen), std::string::npos) << seen << "\n" << text;
  EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
  EXPECT_TRUE(shown().empty());
}

TEST_F(DeliveryNotePrint, ANoteMissingFromThePendingTablesPrintsNothing) {
  // Both the viewer format and the text printer's form must report the missing note by its number.
  for (const char* format : {"REM1", "REMN"}) {
    SCOPED_TRACE(format);
    messages.clear();
    common::set_container_member("OAP99", "cFormato", Value::str(format));
    xb::set_var("XNUMERO", Value::str("00000999"));
    runner::EJECUTAR("zqLlamag");
    EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("factura.txt")));
    EXPECT_TRUE(told("La remisión 00000999 no está en el pendiente")) << ::testing::PrintToString(messages);
  }
}

// Purchases and purchase orders: the pending header in ZQPDTCMP, the lines
// in ZQPDTGIN. The kinds' case tells a purchase from an order, whose
// numbers come from different counters and may meet.
class PurchasePrint : public InvoicePrint {
 protected:
  // A total's line as printed: its label, the amount in 20 places.
  static std::string total(const std::string& label, const std::string& amount) {
    return label + std::string(20 - amount.size(), ' ') + amount;
  }

  // A document of `kind` and `number` of two lines (2,000 of goods, 320 of
  // VAT, 50 and 10 withheld), and a line of the other case's kind under the
  // same number.
  void pending_purchase(const std::string& kind, const std::string& number = "00000123") {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    auto put = [](dbf::WorkArea& a, const char* f, const Value& v) { a.put(a.field_index(f), v); };
    dbf::WorkArea& h = w.open(folder.file("PRUEBA/ZQPDTCMP.DBF"), "FILL", {true, false, false});
    ASSERT_TRUE(h.append_blank(false));
    put(h, "TIPO", Value::str(kind));
    put(h, "NUMERO", Value::str(number));
    put(h, "PROVEEDOR", Value::str("00013"));
    put(h, "EMISION", Value::date(xb::text_to_day("15-01-2026")));
    put(h, "VENCE", Value::date(xb::text_to_day("14-02-2026")));
    put(h, "TOTAL_CMP", Value::num(2320, 16, 2));
    put(h, "TOT_A", Value::num(320, 16, 2));
    put(h, "RET_ENT", Value::num(50, 16, 2));
    put(h, "RETEICA", Value::num(10, 16, 2));
    h.commit();
    w.close(h.number());
    // Flips the kind's case: "CC" gives "cc" and "cc" gives "CC", so ART-C belongs to the other
    // counter's document with the same number.
    const std::string other = xb::upper_text(kind) == kind ? xb::lower_text(kind) : xb::upper_text(kind);
    dbf::WorkArea& l = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "FILL", {true, false, false});
    const struct {
      const char* item;
      std::string kind;
      double units, cost;
    } lines[] = {{"ART-A", kind, 4, 1200}, {"ART-B", kind, 2, 800}, {"ART-C", other, 1, 555}};
    for (const auto& line : lines) {
      ASSERT_TRUE(l.append_blank(false));
      put(l, "TIPO", Value::str(line.kind));
      put(l, "NUMERO", Value::str(number));
      put(l, "PROV_CLI", Value::str("00013"));
      put(l, "NO_PARTE", Value::str(line.item));
      put(l, "IVA", Value::str("A"));
      put(l, "CANTIDAD", Value::num(line.units, 14, 2));
      put(l, "COSTO_TOT", Value::num(line.cost, 16, 2));
    }
    l.commit();
    w.close(l.number());
  }
};

TEST_F(PurchasePrint, PurchasesReturnsAndOrdersPrintTheirLinesVatWithholdingsAndWhatIsOwed) {
  const struct {
    const char* kind;
    const char* number;
    const char* module;
    const char* title;
  } cases[] = {{"CC", "00000123", "GES41", "FACTURA DE COMPRA  CC 00000123    Fecha: 15-01-2026    Vence: 14-02-2026"},
               {"CD", "00000124", "GES41", "DEVOLUCION EN COMPRA  CD 00000124"},
               {"cc", "00000125", "GES44", "PEDIDO DE COMPRA  cc 00000125"}};
  // Each case uses its own number and clears the output, messages and viewer list first, so one
  // case's print cannot satisfy the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove(folder.file("factura.txt"));
    messages.clear();
    shown().clear();
    pending_purchase(c.kind, c.number);
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("XNUMERO", Value::str(c.number));
    common::set_container_member("OAP99", "cModulo", Value::str(c.module));
    ToldFailures failures;
    runner::EJECUTAR("zqLlamag");
    EXPECT_TRUE(failures.texts.empty()) << failures.all();
    EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
    EXPECT_EQ(shown(), std::vector<std::string>{"factura.txt"});
    const std::string text = printed();
    for (const std::string& seen :
         {std::string(c.title), std::string("Proveedor: 00013"), std::string("ART-A"), std::string("4.00"),
          std::string("1,200.00"), std::string("ART-B"), total("Mercancía:", "2,000.00"), total("IVA:", "320.00"),
          total("Total:", "2,320.00"), total("Retenciones:", "60.00"), total("Neto a pagar:", "2,260.00")})
      EXPECT_NE(text.find(seen), std::string::npos) << seen << "\n" << text;
    EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
  }
}

// Only the header of CC 00000123 exists. Its ART-C line is of kind "cc" under the same number, so
// the lines table does hold a "cc" line and the missing header alone must stop the print.
TEST_F(PurchasePrint, APurchaseMissingFromThePendingTablesPrintsNothing) {
  pending_purchase("CC");
  // The order of the same number is not there: only the purchase is.
  xb::set_var("XTIPO", Value::str("cc"));
  common::set_container_member("OAP99", "cModulo", Value::str("GES44"));
  runner::EJECUTAR("zqLlamag");
  EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("factura.txt")));
  EXPECT_TRUE(told("El documento cc 00000123 no está en el pendiente")) << ::testing::PrintToString(messages);
}

}  // namespace
