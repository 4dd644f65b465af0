// The installed print script of sales invoices on the sample company: it
// prints the saved document in the option's format through the output the
// user chose, says it printed, and prints nothing (telling why) for a
// document the pending tables lack or an option without formats.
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
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// The files handed to the viewer: this test program runs without one.
std::vector<std::string>& shown() {
  static std::vector<std::string> files;
  static const bool stand_in = xb::register_function("LEAME", [](xb::Args& a) {
    files.push_back(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string());
    return Value::logical(true);
  });
  (void)stand_in;
  return files;
}

class InvoicePrint : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("G_EMPRESA", Value::str("EMPRESA DE PRUEBA"), true);
    xb::declare_public("XTIPO", Value::str("FC"), true);
    xb::declare_public("XNUMERO", Value::str("00000123"), true);
    xb::declare_public("LESFACNOR", Value::logical(true), true);
    xb::declare_public("LIMPRIMIO", Value::logical(false), true);
    // As while the option runs: memory variables named like the fields the
    // scripts read must not stand in for them.
    xb::declare_public("MODULO", Value::str("ZQGES42"), true);
    xb::declare_public("NUMERO", Value::str("99999999"), true);
    auto oap99 = runner::create_public_container("OAP99");
    oap99->add("cModulo", Value::str("GES42"));
    oap99->add("cFormato", Value::str(""));
    // Where the user sends it: a file, as the output script's "Archivo".
    std::ofstream(folder.file("PRUEBA/zqInfor"), std::ios::binary)
        << "SAL_ := \"\"\r\nSAL_DSK := \"factura.txt\"\r\nB_TXT := SAL_DSK\r\nLCANCSELE := .F.\r\n";
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
    shown().clear();
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  void pending_invoice() {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& h = w.open(folder.file("PRUEBA/ZQPDTFAC.DBF"), "FILL", {true, false, false});
    auto put = [](dbf::WorkArea& a, const char* f, const Value& v) { a.put(a.field_index(f), v); };
    ASSERT_TRUE(h.append_blank(false));
    put(h, "TIPO", Value::str("FC"));
    put(h, "NUMERO", Value::str("00000123"));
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
    } lines[] = {{"ART-A", "FC", 1000}, {"ART-B", "FC", 1000}, {"ART-C", "FE", 555}};
    for (const auto& line : lines) {
      ASSERT_TRUE(l.append_blank(false));
      put(l, "TIPO", Value::str(line.kind));
      put(l, "NUMERO", Value::str("00000123"));
      put(l, "NO_PARTE", Value::str(line.item));
      put(l, "IVA", Value::str("A"));
      put(l, "CANTIDAD", Value::num(1, 14, 2));
      put(l, "PRECI_TOT", Value::num(line.amount, 16, 2));
    }
    l.commit();
    w.close(l.number());
  }

  std::string printed() {
    std::ifstream in(folder.file("factura.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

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
  EXPECT_EQ(shown(), std::vector<std::string>{"factura.txt"});
  EXPECT_TRUE(xb::var_flag("LIMPRIMIO"));
  const std::string text = printed();
  EXPECT_NE(text.find("FACTURA DE VENTA  FC 00000123"), std::string::npos) << text;
  EXPECT_NE(text.find("ART-A"), std::string::npos) << text;
  EXPECT_NE(text.find("ART-B"), std::string::npos) << text;
  // Another document's line under the same number is not this invoice's.
  EXPECT_EQ(text.find("ART-C"), std::string::npos) << text;
  EXPECT_NE(text.find("2,160.00"), std::string::npos) << text;
  EXPECT_NE(text.find("160.00"), std::string::npos) << text;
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
  runner::EJECUTAR("ZQFAC1.XF");
  EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("factura.txt")));
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

}  // namespace
