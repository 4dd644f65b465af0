// The terminal's configuration dialogs driven as a user would: the defaults
// file on leaving, the checks of page 1, the devices of page 2, the
// warehouse written to the company's record, and the serial dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/company_table.h"
#include "company_folder.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "terminal/terminal_params.h"
#include "terminal/terminal_setup.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class TerminalSetup : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    std::filesystem::create_directories(folder.file("PRUEBA/00000001.001"));
    common::reset_terminal_params(true);
  }
  std::string params() const { return folder.file("PRUEBA/00000001.001/QlvParam.mem"); }
  Value saved(const char* name) const {
    for (const auto& v : xb::read_mem_file(params()))
      if (v.name == name) return v.value;
    return Value();
  }
  static std::string png(const std::string& name) {
    const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "terminal_png";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
};

TEST_F(TerminalSetup, LeavingWithoutSavingStillWritesTheDefaults) {
  xb::set_var("LPARMCCCJP", Value::str(std::string(20, ' ')));
  kit::ScriptedUser user;
  bool core_open = false;
  user.on("FOLD_PARAMET").check_layout().png(png("parametros_generales.png")).set(100, "&2. Periféricos       ")
      .check_layout().png(png("perifericos.png"))
      .call([&](kit::WindowView&) { core_open = dbf::workareas().find_alias("MAESTRO") != 0; })
      .press("&Salir");
  common::PARAMETRIZA();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(core_open) << "the dialog works with the company's core tables open";
  EXPECT_EQ(dbf::workareas().find_alias("MAESTRO"), 0) << "leaving closes every table";
  ASSERT_TRUE(std::filesystem::exists(params()));
  EXPECT_EQ(saved("LPARMCCCJP").s(), "1.1.05.05      ");
  EXPECT_EQ(saved("LPARMTPIVP").s(), "3");
  EXPECT_EQ(saved("LPARMBPSBZ").n(), 9600);
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/MultiFac.dbf")) ||
              std::filesystem::exists(folder.file("PRUEBA/MULTIFAC.DBF")));
}

TEST_F(TerminalSetup, PageOneRefusesBadVatModeAndPriceList) {
  const struct {
    int id;
    const char* typed;
    const char* message;
  } cases[] = {{121, "2", "Tipo de IVA debe ser 1 ó 3"}, {126, "E", "Precio debe ser A,B,C ó D"}};
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    user.on("FOLD_PARAMET").set(c.id, c.typed).focus(101).press("&Salir");
    user.on_title("Atención.....").see(c.message).press("&Aceptar");
    common::PARAMETRIZA();
    EXPECT_TRUE(user.done()) << c.message << user.report();
  }
  EXPECT_EQ(xb::get_var("LPARMTPIVP").s(), "3");
  EXPECT_EQ(xb::get_var("LPARMPRBSP").s(), "A");
}

TEST_F(TerminalSetup, SaveWritesParametersAndTheWarehouseIntoTheCompanyRecord) {
  kit::ScriptedUser user;
  bool configure_enabled = true;
  user.on("FOLD_PARAMET")
      .set(121, "1")
      .set(123, "02")
      .set(126, "C")
      .set(108, "S")
      .set(100, "&2. Periféricos       ")
      .call([&](kit::WindowView& v) {
        for (const auto& c : v.controls())
          if (c.id == 221) configure_enabled = c.enabled;
      })
      .set(211, "Sí")
      .press("&Grabar");
  common::PARAMETRIZA();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(configure_enabled) << "a scale set to 2 cannot be configured";
  EXPECT_EQ(xb::get_var("LPARMTPIVP").s(), "1");
  EXPECT_EQ(xb::get_var("LPARMPRBSP").s(), "C");
  EXPECT_TRUE(xb::get_var("LPARMINFAC").l());
  EXPECT_EQ(xb::get_var("LPARMLIMPS").n(), 1);
  EXPECT_EQ(xb::get_var("LPARMBDPOS").s(), "02");
  EXPECT_EQ(saved("LPARMBDPOS").s(), "02");
  common::OpenedTable dir(common::company_table("ZQDIR", "ZQDIR.DBF"), "DirTest");
  ASSERT_TRUE(dir.ok());
  dir.area().go_top();
  EXPECT_EQ(common::field_value(dir.area(), "CLAVE").s(), "00000");
  EXPECT_EQ(common::field_value(dir.area(), "AUTORIZA").s().substr(0, 2), "02");
}

TEST_F(TerminalSetup, UnknownWarehouseIsRefused) {
  kit::ScriptedUser user;
  user.on("FOLD_PARAMET").set(123, "77").focus(101).press("&Salir");
  user.on_title("Atención.....").see("Bodega no existe").press("&Aceptar");
  common::PARAMETRIZA();
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(TerminalSetup, SerialDialogMapsParityAndCancelKeepsTheValues) {
  const struct {
    const char* choice;
    int code;
  } cases[] = {{"Ninguna", 0}, {"Impar-Odd", 1}, {"Mark", 2}, {"Par-Even", 3}};
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    user.on("DLG_PTOSERIAL").see("Configuración Puerto Serial Balanza").set(108, c.choice)
        .set(104, "5")   // positions: "19200"
        .set(106, "5")   // "8"
        .set(110, "3")   // "2"
        .press("&Aceptar");
    EXPECT_TRUE(common::PARMPTOSER("BALANZA"));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("LPARMPRDBZ").n(), c.code) << c.choice;
  }
  EXPECT_EQ(xb::get_var("LPARMBPSBZ").n(), 19200);
  EXPECT_EQ(xb::get_var("LPARMBDDBZ").n(), 8);
  EXPECT_EQ(xb::get_var("LPARMBDPBZ").n(), 2);
  kit::ScriptedUser user;
  user.on("DLG_PTOSERIAL").check_layout().png(png("puerto_serial.png")).set(108, "Ninguna").set(104, "1")
      .press("&Cancelar");
  EXPECT_FALSE(common::PARMPTOSER("BALANZA"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("LPARMPRDBZ").n(), 3);
  EXPECT_EQ(xb::get_var("LPARMBPSBZ").n(), 19200);
  EXPECT_EQ(xb::get_var("LPARMPRDLB").n(), 3);
}

TEST_F(TerminalSetup, CommandTextOtherThanChrAndLiteralsIsRefused) {
  {
  kit::ScriptedUser user;
  user.on("DLG_PTOSERIAL").set(112, "CHR(87)+RUN(1)").focus(114).set(112, "CHR(27)+'P'").set(114, "CHR(13)")
      .press("&Aceptar");
  user.on_title("Atención.....").see("CHR(n)").press("&Aceptar");
  EXPECT_TRUE(common::PARMPTOSER("BALANZA"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(xb::get_var("LPARMENQBZ").s()), "CHR(27)+'P'");
  }
  // The scanner has no commands: its fields cannot be edited.
  kit::ScriptedUser scanner;
  bool command_enabled = true;
  scanner.on("DLG_PTOSERIAL").see("Configuración Puerto Serial Scanner").call([&](kit::WindowView& v) {
    for (const auto& c : v.controls())
      if (c.id == 112) command_enabled = c.enabled;
  }).press("&Cancelar");
  common::PARMPTOSER("SCANNER");
  EXPECT_TRUE(scanner.done()) << scanner.report();
  EXPECT_FALSE(command_enabled);
}

}  // namespace
