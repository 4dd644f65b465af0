// The salesperson and purchasing department options around their browse:
// F4 looks up and the text screens' card title is theirs while they run;
// the key and the title are given back when they are left.
#include <gtest/gtest.h>

#include <string>

#include "cards/cards_company_test.h"
#include "cards/department_options.h"
#include "common/core_tables.h"
#include "every_right.h"
#include "kit/scripted_user.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

using DepartmentOptionsTest = cardstest::CardsCompanyTest;

TEST_F(DepartmentOptionsTest, F4LooksUpWhileTheOptionRunsAndIsGivenBackWhenItIsLeft) {
  testsupport::log_in_with_every_right();
  const struct {
    const char* option;
    void (*run)();
    const char* title;
  } cases[] = {{"ZQGES31", cards::ZQGES31, "Fichas de Vendedores"},
               {"ZQGES32", cards::ZQGES32, "Fichas Departamento de Compras"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(common::ZQABRE());
    xb::set_key(xb::K_F4, Value::str("la tecla de antes"));
    xb::declare_public("TITCUENTA", Value::str("Actualizar cuentas"), true);
    bool looks_up = false;
    std::string title_inside;
    kit::ScriptedUser user;
    user.on("FoldFicha").see(c.title).call([&](kit::WindowView&) {
      looks_up = xb::get_set_key(xb::K_F4).is_block();
      title_inside = xb::get_var("TITCUENTA").s();
    }).press("Salir");
    c.run();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_TRUE(looks_up);
    EXPECT_EQ(title_inside, c.title);
    EXPECT_EQ(xb::get_var("TITCUENTA").s(), "Actualizar cuentas");
    const Value after = xb::get_set_key(xb::K_F4);
    EXPECT_TRUE(after.is_str() && after.s() == "la tecla de antes");
    xb::set_key(xb::K_F4, Value());
  }
}

}  // namespace
