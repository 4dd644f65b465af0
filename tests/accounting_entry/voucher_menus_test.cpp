// The voucher-type menu of each area and the document-type chooser of a
// line, answered through the real dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounting/voucher_menus.h"
#include "kit/scripted_user.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(VoucherMenus, TheTypeMenuGivesEachAreasTypesAndBlankForOtherOrEsc) {
  struct Case {
    const char* area;
    std::function<void(kit::Expectation&)> answer;
    const char* type;
  } cases[] = {
      {"CON", [](kit::Expectation& e) { e.set(101, "2").press("OK"); }, "AJ"},
      {"CON", [](kit::Expectation& e) { e.set(101, "7").press("OK"); }, "  "},
      {"CON", [](kit::Expectation& e) { e.keys("{Esc}"); }, "  "},
      {"COB", [](kit::Expectation& e) { e.press("OK"); }, "IN"},
      {"PAG", [](kit::Expectation& e) { e.set(101, "3").press("OK"); }, "NC"},
      {"BAN", [](kit::Expectation& e) { e.check_layout().press("OK"); }, "TR"},
  };
  for (const auto& c : cases) {
    xb::declare_public("MTIPO_COMP", Value::str("XX"), true);
    kit::ScriptedUser user;
    c.answer(user.on_title("Tipo de Asiento"));
    EXPECT_TRUE(accounting::MENUTIPCMP("MTIPO_COMP", c.area));
    EXPECT_TRUE(user.done()) << c.area << " " << c.type << "\n" << user.report();
    EXPECT_EQ(xb::get_var("MTIPO_COMP").s(), c.type) << c.area;
  }
}

TEST(VoucherMenus, TheDocumentTypeOfALineFollowsItsAccount) {
  struct Case {
    const char* account;
    int choice;
    const char* stored;
  } cases[] = {
      {"1.1.05.05", 2, "SC"}, {"1.1.20.05", 5, "AN"}, {"2.2.05.05", 1, "CC"},
      {"4.1.35.05", 2, "FE"}, {"1.3.05.05", 10, "NC"}, {"9.1.05.05", 1, "NC"},
  };
  for (const auto& c : cases) {
    xb::declare_public("MTIPO", Value::str("  "), true);
    xb::set_last_key(xb::K_TAB);  // an empty type gets the chooser however it is left
    kit::ScriptedUser user;
    user.on_title("Tipo Doc.").set(101, std::to_string(c.choice)).press("OK");
    EXPECT_TRUE(accounting::VALTIPCO(c.account, "MTIPO"));
    EXPECT_TRUE(user.done()) << c.account << "\n" << user.report();
    EXPECT_EQ(xb::get_var("MTIPO").s(), c.stored) << c.account;
  }
}

// The chooser opens only when asked: for an empty type or F4; a type typed
// (even one the account's list lacks) is kept, and Esc in the chooser keeps
// what the field held.
TEST(VoucherMenus, TheDocumentTypeChooserOpensOnlyWhenAsked) {
  struct Case {
    const char* typed;
    bool asked;
    const char* answer;  // nullptr: no chooser may open
    const char* stored;
  } cases[] = {
      {"EC", false, nullptr, "EC"}, {"CC", false, nullptr, "CC"}, {"EC", true, "2", "SC"}, {"EC", true, nullptr, "EC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.asked ? " F4" : ""));
    xb::declare_public("MTIPO", Value::str(c.typed), true);
    xb::set_last_key(xb::K_ENTER);
    kit::ScriptedUser user;
    const bool esc = c.asked && !c.answer;
    if (c.answer) user.on_title("Tipo Doc.").set(101, c.answer).press("OK");
    if (esc) user.on_title("Tipo Doc.").keys("{Esc}");
    EXPECT_TRUE(accounting::VALTIPCO("1.1.05.05", "MTIPO", c.asked));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("MTIPO").s(), c.stored);
  }
}

}  // namespace
