// The payments and withholding certificates over the sample company: the
// accounts of their kind, summed per third party and account over the
// period range and the certificate's criteria, printed by third party or
// by account, with the taxable base each withholding stands for; the work
// table lives in the terminal folder only while the certificate prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "accounting/certificates.h"
#include "dbf/table.h"
#include "ledger_books.h"
#include "reports/runner/report_fixture.h"
#include "xbase/memvars.h"

namespace {

using ledgerreports::LedgerBooks;
using ledgerreports::Voucher;
using xb::Value;

// Fees to two third parties with income tax withheld at 11 % (2.3.65.15)
// and 4 % (2.3.65.25); a withholding line with no third party, which no
// certificate takes.
const std::vector<Voucher> kFees = {
    {"NT", "00000004", 25,
     {{"5.1.35.35", 1000, "HONORARIOS", "00012"},
      {"2.3.65.15", -110, "RETENCION HONORARIOS", "00012"},
      {"1.1.10.05", -890, "PAGO HONORARIOS"}}},
    {"NT", "00000005", 26,
     {{"5.1.35.35", 500, "HONORARIOS", "00013"},
      {"2.3.65.25", -20, "RETENCION HONORARIOS", "00013"},
      {"1.1.10.05", -480, "PAGO HONORARIOS"}}},
    {"NT", "00000006", 27, {{"2.3.65.15", -7, "RETENCION SIN TERCERO"}, {"1.1.10.05", 7, "AJUSTE"}}},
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

bool has(const std::string* line, const std::string& text) { return line && line->find(text) != std::string::npos; }

struct Criteria {
  const char* order = "1";  // 1 by third party, 2 by account
  const char* from_period = "00";
  const char* to_period = "01";
  const char* party = "";
  const char* title = "";
};

class Certificates : public LedgerBooks {
 protected:
  std::string print(const char* option, const Criteria& c) {
    return run(option, "", "", [&c](kit::ScriptedUser& user) {
      user.on_title("Ordenar por:").set(101, c.order).press("&OK");
      user.on_title("Datos para el Certificado")
          .set(101, c.from_period)
          .set(102, c.to_period)
          .set(103, c.party)
          .set(104, *c.party ? "=" : "")
          .set(109, c.title)
          .press("C&ontinuar");
    });
  }
  static bool work_table_left() {
    for (const auto& e : std::filesystem::recursive_directory_iterator("PRUEBA"))
      if (e.path().filename().string().find("wor50") != std::string::npos ||
          e.path().filename().string().find("WOR50") != std::string::npos)
        return true;
    return false;
  }
};

TEST_F(Certificates, TheWithholdingCertificateGivesEachThirdPartysBasesAndAmounts) {
  post(kFees);
  reporttest::pub("_NIT", Value::str("C.C. O NIT"));
  const std::string spool = print("ZQCON5D", {});
  EXPECT_NE(spool.find("RETENCION EN LA FUENTE"), std::string::npos) << spool;
  const auto body = LedgerBooks::body(spool);
  // The heading takes the tax-identity caption of the start-up script.
  EXPECT_TRUE(has(line_with(body, "NOMBRE O RAZON SOCIAL"), "C.C. O NIT")) << joined(body);
  // Each third party with its tax identity, then its accounts.
  EXPECT_TRUE(has(line_with(body, "00012 CLIENTE DE PRUEBA"), "800123456-7")) << joined(body);
  const std::string* first = line_with(body, "2.3.65.15");
  ASSERT_NE(first, nullptr) << joined(body);
  EXPECT_TRUE(has(first, "1000.00") && has(first, "-110.00")) << *first;
  const std::string* second = line_with(body, "2.3.65.25");
  ASSERT_NE(second, nullptr) << joined(body);
  EXPECT_TRUE(has(second, "500.00") && has(second, "-20.00")) << *second;
  EXPECT_TRUE(has(line_with(body, "TOTAL     00013"), "-20.00")) << joined(body);
  // The line without a third party is in no certificate.
  EXPECT_TRUE(has(line_with(body, "TOTAL GENERAL ===>"), "1500.00")) << joined(body);
  EXPECT_TRUE(has(line_with(body, "TOTAL GENERAL ===>"), "-130.00")) << joined(body);
  EXPECT_EQ(line_with(body, "5.1.35.35"), nullptr) << joined(body);
  EXPECT_FALSE(work_table_left());
  // The program folder's template stays empty.
  EXPECT_EQ(dbf::Table::open("ZQwor50.org", true, true)->refresh_count(), 0u);
}

TEST_F(Certificates, ThePaymentsCertificateByAccountListsEachThirdPartyUnderItsAccount) {
  post(kFees);
  Criteria c;
  c.order = "2";
  const auto body = LedgerBooks::body(print("ZQCON5C", c));
  // The account heading, then its third parties, then the account's total.
  size_t heading = body.size(), first = body.size(), second = body.size(), total = body.size();
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i].rfind("5.1.35.35", 0) == 0) heading = i;
    if (body[i].find("CLIENTE DE PRUEBA") != std::string::npos) first = i;
    if (body[i].find("PROVEEDOR DE PRUEBA") != std::string::npos) second = i;
    if (body[i].find("TOTAL  5.1.35.35") != std::string::npos) total = i;
  }
  ASSERT_LT(total, body.size()) << joined(body);
  EXPECT_LT(heading, first);
  EXPECT_LT(first, total);
  EXPECT_LT(second, total);
  EXPECT_TRUE(has(&body[first], "1000.00") && has(&body[first], "800123456-7")) << body[first];
  EXPECT_TRUE(has(&body[second], "500.00")) << body[second];
  EXPECT_TRUE(has(&body[total], "1500.00")) << body[total];
  // Withholding accounts are not payments.
  EXPECT_EQ(line_with(body, "2.3.65"), nullptr) << joined(body);
  EXPECT_FALSE(work_table_left());
}

TEST_F(Certificates, TheCriteriaAndThePeriodRangeNarrowTheCertificate) {
  post(kFees);
  Criteria one_party;
  one_party.party = "00013";
  one_party.title = "CERTIFICADO 2026";
  const std::string spool = print("ZQCON5D", one_party);
  // The title line given replaces the standard title, centred on 79.
  EXPECT_NE(spool.find(std::string(31, ' ') + "CERTIFICADO 2026"), std::string::npos) << spool;
  EXPECT_EQ(spool.find("RETENCION EN LA FUENTE"), std::string::npos) << spool;
  auto body = LedgerBooks::body(spool);
  EXPECT_EQ(line_with(body, "CLIENTE DE PRUEBA"), nullptr) << joined(body);
  EXPECT_TRUE(has(line_with(body, "TOTAL GENERAL ===>"), "-20.00")) << joined(body);

  // Periods whose journals are missing add nothing.
  Criteria later;
  later.from_period = "02";
  later.to_period = "05";
  body = LedgerBooks::body(print("ZQCON5D", later));
  EXPECT_EQ(line_with(body, "2.3.65"), nullptr) << joined(body);
  EXPECT_TRUE(has(line_with(body, "TOTAL GENERAL ===>"), "0.00")) << joined(body);
}

TEST(TaxableBase, IsTheWithheldAmountOverItsPercentWithoutSign) {
  const struct {
    accounting::Cents withheld;
    double percent;
    accounting::Cents base;  // -1: past the limit of amounts
  } cases[] = {
      {3500, 3.5, 100000},   // 35.00 at 3.5 % stands for 1000.00
      {-3500, 3.5, 100000},  // a credit shows its base without sign
      {11000, 11, 100000},
      {1, 3, 33},            // rounded to the cent
      {2, 3, 67},
      {3500, 0, 0},          // no percent, no base
      {accounting::kMaxCents, 0.5, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(accounting::taxable_base(c.withheld, c.percent).value_or(-1), c.base) << c.withheld << " at " << c.percent;
}

}  // namespace
