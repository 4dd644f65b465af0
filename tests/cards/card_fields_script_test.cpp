// The card dialogs show their own fields through the installation's script
// "ZQGETPER": a company that replaces the script changes what every card
// dialog shows, and a script that shows no card is said, never taken for an
// accepted card.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "cards/card_fields_script.h"
#include "cards/cards_company_test.h"
#include "cards/customer_cards.h"
#include "cards/department_cards.h"
#include "cards/directory.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "runner/script_runner.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class CardFieldsScriptTest : public cardstest::CardsCompanyTest {
 protected:
  void SetUp() override {
    CardsCompanyTest::SetUp();
    ASSERT_TRUE(common::ZQABRE());
    dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
    ASSERT_NE(d, nullptr);
    cards::directory_image(*d, false);
  }

  // The company's own script, in its folder beside its tables.
  void replace_script(const std::string& text) {
    std::ofstream(folder.file("PRUEBA/ZQGETPER"), std::ios::binary) << text;
  }
};

// The installed script shows the layout the dialog names; cancelling it
// answers false with SALIR set, accepting it answers true.
TEST_F(CardFieldsScriptTest, TheInstalledScriptShowsTheCardOfTheLayoutNamed) {
  kit::ScriptedUser user;
  user.on("ZQGETDIR").see("Ficha de prueba").see("Días de crédito:").press("&Cancelar");
  user.on("ZQGETDIR").set(2001, "00077").set(2002, "TERCERO DEL GUION").press("&Aceptar");
  EXPECT_FALSE(cards::ZQGETDIR("Ficha de prueba"));
  EXPECT_TRUE(xb::get_var("SALIR").l());
  EXPECT_TRUE(cards::ZQGETDIR("Ficha de prueba"));
  EXPECT_EQ(xb::alltrim_text(xb::var_text("CONFORME")), "S");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A replaced script changes what each card dialog shows: this one fills the
// name before the card opens.
TEST_F(CardFieldsScriptTest, AReplacedScriptChangesWhatEveryCardDialogShows) {
  replace_script("MNOMBRE := \"PUESTO POR LA EMPRESA\"\r\nLEEPANT(CPANTPER, 3)\r\n");
  const struct {
    const char* dialog;
    const char* kind;
    std::function<bool()> run;
  } cases[] = {
      {"ZQGETDIR", "", [] { return cards::ZQGETDIR("Creación de Ficha"); }},
      {"ZQGETCOB", "C", [] { return cards::ZQGETCOB("Creación de Ficha"); }},
      {"ZQGETGES", "V", [] { return cards::ZQGETGES("Creación de Ficha"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    xb::declare_public("M_APLICA", Value::str(c.kind), true);
    xb::declare_public("MNOMBRE", Value::str(std::string(40, ' ')), true);
    kit::ScriptedUser user;
    user.on(c.dialog).see("PUESTO POR LA EMPRESA").press("&Cancelar");
    EXPECT_FALSE(c.run());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A script that shows no card is told and answers as a cancelled card; the
// routine by name runs the same script.
TEST_F(CardFieldsScriptTest, AScriptThatShowsNoCardIsToldAndCountsAsCancelled) {
  replace_script("MNOMBRE := MNOMBRE\r\n");
  EXPECT_FALSE(xb::eval("ZQGETPER(\"ZQDIR.PAN\")").l());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages.front().find("ZQGETPER"), std::string::npos) << messages.front();
  EXPECT_EQ(xb::var_text("CONFORME"), "N");
  EXPECT_TRUE(xb::get_var("SALIR").l());
}

// A company script that opens a third party card stops where its user
// cancels the card and goes on after an accepted one.
TEST_F(CardFieldsScriptTest, AScriptThatOpensACardStopsAtItsCancel) {
  std::ofstream(folder.file("PRUEBA/ZQTSTCAR"), std::ios::binary)
      << "MDESPUES := \"NO\"\r\nZQGETDIR(\"Ficha del guion\")\r\nMDESPUES := \"SI\"\r\n";
  const struct {
    const char* button;
    const char* after;
  } cases[] = {{"&Cancelar", "NO"}, {"&Aceptar", "SI"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    xb::declare_public("MDESPUES", Value::str(""), true);
    kit::ScriptedUser user;
    user.on("ZQGETDIR").set(2001, "00078").set(2002, "OTRO TERCERO").press(c.button);
    runner::EJECUTAR("ZQTSTCAR");
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::var_text("MDESPUES"), c.after);
  }
}

}  // namespace
