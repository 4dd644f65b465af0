// EMISORES: the issuers' table is created when missing and edited in the
// grid editor; a kind other than BC or TC and a pair already there are
// refused, a new pair is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "every_right.h"
#include "kit/scripted_user.h"
#include "sales/payment_issuers.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class IssuersTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    testsupport::log_in_with_every_right();
    sales::register_issuer_functions();
    kit::set_unattended_handler([this](const std::string& d) { told.push_back(d); });
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  // The live rows as "KIND/ISSUER", in record order.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& t = dbf::workareas().open(xb::resolve_path(sales::issuers_table()), "CHECK", o);
    for (t.go_top(); !t.eof(); t.skip(1))
      out.push_back(xb::alltrim_text(t.get(t.field_index("TIPO")).s()) + "/" +
                    xb::alltrim_text(t.get(t.field_index("EMISOR")).s()));
    dbf::workareas().close(t.number());
    return out;
  }

  std::vector<std::string> told;
};

TEST_F(IssuersTest, TheTableIsCreatedAndNewIssuersAreKept) {
  ASSERT_FALSE(xb::is_file(xb::resolve_path(sales::issuers_table())));
  kit::ScriptedUser user;
  user.on("ZQEDCTRA3")
      .see("Emisores de Pago")
      .see("Tipo")
      .see("Emisor")
      .edit_cell(101, 1, "bc")
      .edit_cell(101, 2, "bancolombia")
      .press("&Incluir")
      .edit_cell(101, 1, "tc")
      .edit_cell(101, 2, "visa")
      .press("&Terminar");
  sales::EMISORES();
  EXPECT_TRUE(user.done()) << user.report();
  for (const std::string& t : told) ADD_FAILURE() << t;
  EXPECT_EQ(rows(), (std::vector<std::string>{"BC/BANCOLOMBIA", "TC/VISA"}));
  EXPECT_TRUE(xb::is_file(xb::resolve_path(sales::issuers_bag())));
}

TEST_F(IssuersTest, ABlankRowLeftUnfilledIsNotKept) {
  kit::ScriptedUser user;
  user.on("ZQEDCTRA3").press("&Terminar");
  sales::EMISORES();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(rows().empty());
}

// The cell checks, with the table open as the editor leaves it: the row
// being edited is the current one.
TEST_F(IssuersTest, ABadKindOrARepeatedPairIsRefused) {
  ASSERT_TRUE(sales::ensure_issuers_table());
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& t = dbf::workareas().open(xb::resolve_path(sales::issuers_table()), "EMISORES", o);
  for (auto [kind, issuer] : {std::pair{"BC", "BOGOTA"}, {"TC", "VISA"}, {"BC", ""}}) {
    ASSERT_TRUE(t.append_blank());
    t.put(t.field_index("TIPO"), Value::str(kind));
    t.put(t.field_index("EMISOR"), Value::str(issuer));
  }
  t.commit();
  const struct {
    const char* kind;
    const char* issuer;
    bool kind_ok, pair_new;
  } cases[] = {
      {"BC", "VISA", true, true},      // the same issuer under another kind
      {"tc", "visa", true, false},     // the pair is there, whatever the case
      {"TC", "MASTERCARD", true, true},
      {"XX", "BOGOTA", false, true},
      {"  ", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.issuer);
    told.clear();
    t.go_to(3);  // the blank row being typed
    kit::ScriptedUser user;
    if (!c.kind_ok) user.on("MSGSTOP").see("Tipos Válidos => BC=Banco  TC=Tarjeta de Crédito").press("&Aceptar");
    EXPECT_EQ(sales::valid_issuer_kind(c.kind), c.kind_ok);
    EXPECT_EQ(sales::issuer_is_new(c.kind, c.issuer), c.pair_new);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(t.recno(), 3u) << "the checks keep the row being edited";
  }
}

}  // namespace
