// The generic picker over the sample directory: a known code passes
// without a list, an unknown one offers the list, and the caller's area
// stays selected.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/company_folder.h"
#include "common/test_png.h"
#include "forms/picker.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"

namespace {

using xb::Value;

using commontest::png_path;

class Picker : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    dbf::WorkArea& d = dbf::workareas().open("PRUEBA/ZQDIR.DBF", "DIRE", {true});
    d.order_list_add("PRUEBA/ZQDIRX1.CDX");
    d.order_list_add("PRUEBA/ZQDIRX2.CDX");
    caller_ = dbf::workareas().open("PRUEBA/ZQMAE.DBF", "MAESTRO", {true}).number();
    dbf::workareas().select(caller_);
    xb::declare_public("MPROVCLI", Value::str("     "), true);
  }
  int caller_ = 0;
};

TEST_F(Picker, AKnownCodePassesAndAnUnknownOneOffersTheList) {
  struct Case {
    const char* sought;
    const char* user;  // "": no list; a text: the row to choose; "cancel"
    bool result;
    const char* receiver_after;
  } cases[] = {{"00012", "", true, "     "},
               {"00099", "PROVEEDOR", true, "00013"},
               {"", "cancel", false, "     "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sought);
    xb::declare_public("MPROVCLI", Value::str("     "), true);
    kit::ScriptedUser user;
    const std::string u = c.user;
    if (u == "cancel") {
      user.on("PESQUISA").press("&Cancelar");
    } else if (!u.empty()) {
      user.on("PESQUISA").see("NOMBRE").check_layout().png(png_path("pesquisa.png")).set(101, u).press("&Aceptar");
    }
    common::PickerArgs a{"DIRE", Value::str(c.sought), {"CLAVE", "NOMBRE"}, "", "MPROVCLI"};
    EXPECT_EQ(common::PESQUISA(a), c.result);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("MPROVCLI").s(), c.receiver_after);
    EXPECT_EQ(dbf::workareas().selected(), caller_);
  }
}

TEST_F(Picker, WithoutAReceivingVariableItSaysSo) {
  kit::ScriptedUser user;
  user.on_title("Atención").see("recibirá la respuesta, no está definido").press("&Aceptar");
  EXPECT_FALSE(xb::eval("PESQUISA('DIRE', '00012', 'CLAVE')").l());
  EXPECT_TRUE(user.done()) << user.report();
}

// The running option's container, as far as the picker reads it.
class OptionFlags : public xb::Object {
 public:
  std::string class_name() const override { return "TPUBLIC"; }
  bool send(const std::string& message, xb::Args& args, Value& result) override {
    bool* flag = message.find("LFROMZQINF") != std::string::npos   ? &from_report
                 : message.find("LCRITZQINF") != std::string::npos ? &asked
                                                                    : nullptr;
    if (!flag) return false;
    if (message[0] == '_') *flag = args[0].l();
    result = Value::logical(*flag);
    return true;
  }
  bool from_report = false, asked = false;
};

TEST_F(Picker, FromAReportCriterionOnlyCardsOfTheKindCount) {
  auto flags = std::make_shared<OptionFlags>();
  xb::declare_public("OAP99", Value::object(flags), true);
  xb::declare_public("XTEMP", Value::str("C"), true);
  xb::declare_public("MCUENTA", Value::str(std::string(15, ' ')), true);
  dbf::WorkArea& chart = *dbf::workareas().area(caller_);
  chart.order_list_add("PRUEBA/ZQMAEX1.CDX");
  struct Case {
    const char* sought;
    bool from_report, asked;
    bool result;
    const char* filter_after;
    bool from_report_after, asked_after;
  } cases[] = {
      {"C1.3.05.0500012", true, false, true, "APLICA == \"C\"", false, false},  // found: both flags cleared
      {"P2.2.05.0500013", true, false, false, "APLICA == \"C\"", true, false},   // a supplier: not offered
      {"P9.9.99", false, true, false, "", false, false},  // a criterion asked before: its flag cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sought);
    flags->from_report = c.from_report;
    flags->asked = c.asked;
    kit::ScriptedUser user;
    if (!c.result) user.on("PESQUISA").press("&Cancelar");
    common::PickerArgs a{"MAESTRO", Value::str(c.sought), {"CODIGO"}, "", "MCUENTA"};
    EXPECT_EQ(common::PESQUISA(a), c.result);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(chart.filter_text(), c.filter_after);
    EXPECT_EQ(flags->from_report, c.from_report_after);
    EXPECT_EQ(flags->asked, c.asked_after);
  }
}

}  // namespace
