// The ticket's customer data (CLIENTEPOS) through the real dialog: what is
// accepted is kept in OCLTEPOS at its widths, every other way out blanks
// it; and the gradient painted behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_png.h"
#include "kit/app.h"
#include "kit/color.h"
#include "kit/scripted_user.h"
#include "pos/customer_data.h"
#include "pos/gradient.h"
#include "runner/tpublic.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// The dialog laid out by its template in the program folder.
class CustomerData : public ::testing::Test {
 protected:
  void SetUp() override { kit::set_program_folder((std::filesystem::path(ZQ_BINARY_DIR) / "program").string()); }
  void TearDown() override { kit::set_program_folder({}); }
};

std::string member(const char* name) { return runner::public_container("OCLTEPOS")->get(name).s(); }

TEST_F(CustomerData, AcceptKeepsWhatWasTypedAndEveryOtherWayOutBlanksIt) {
  // As the program starts it: the name 30 wide.
  auto c = runner::create_public_container("OCLTEPOS");
  for (const char* m : {"Nombre", "Nit", "Telf", "ServTec"}) c->add(m, Value::str(std::string(m[0] == 'N' && m[1] == 'o' ? 30 : 15, ' ')));
  const struct {
    const char* way;
    bool accepted;
    const char *name, *nit, *phones, *service;
  } cases[] = {
      {"Aceptar", true, "PEDRO PÉREZ", "79123456-1", "3001234567", "OT-77"},
      {"Cancelar", false, "", "", "", ""},
      {"{Esc}", false, "", "", "", ""},
  };
  for (const auto& k : cases) {
    // The previous customer is on the dialog until it is left.
    pos::set_ticket_customer({"ANTERIOR", "1", "2", "3"});
    kit::ScriptedUser user;
    auto& e = user.on("CLIENTEPOS").see("ANTERIOR").set(111, "PEDRO PÉREZ").set(112, "79123456-1").set(113, "3001234567").set(114, "OT-77");
    if (std::string(k.way) == "{Esc}") e.keys("{Esc}");
    else e.press(k.way);
    EXPECT_EQ(xb::call_function("CLIENTEPOS").l(), k.accepted) << k.way;
    EXPECT_TRUE(user.done()) << k.way << "\n" << user.report();
    EXPECT_EQ(member("NOMBRE"), xb::padr_text(k.name, 40)) << k.way;
    EXPECT_EQ(member("NIT"), xb::padr_text(k.nit, 15)) << k.way;
    EXPECT_EQ(member("TELF"), xb::padr_text(k.phones, 15)) << k.way;
    EXPECT_EQ(member("SERVTEC"), xb::padr_text(k.service, 15)) << k.way;
  }
}

TEST_F(CustomerData, WithoutTheContainerTheDialogMakesItAndItsLayout) {
  xb::declare_public("OCLTEPOS", Value(), true);
  kit::ScriptedUser user;
  user.on("CLIENTEPOS")
      .see("Personalización Cliente POS")
      .see("Servicio Técnico No.:")
      .check_layout()
      .png(commontest::png_path("cliente_pos.png"))
      .set(111, "ANA")
      .press("Aceptar");
  EXPECT_TRUE(pos::CLIENTEPOS());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(pos::ticket_customer().name, xb::padr_text("ANA", 40));
  EXPECT_EQ(pos::ticket_customer().tax_id, std::string(15, ' '));
}

TEST(CustomerBackground, DarkensOneStepEveryThreePixelsFromWhite) {
  const struct {
    int y, shade;
  } cases[] = {{-5, 255}, {0, 255}, {2, 255}, {3, 254}, {5, 254}, {6, 253}, {300, 155}, {765, 0}, {2000, 0}};
  for (const auto& c : cases) EXPECT_EQ(pos::gradient_colour(c.y), kit::rgb(c.shade, c.shade, c.shade)) << c.y;
}

}  // namespace
