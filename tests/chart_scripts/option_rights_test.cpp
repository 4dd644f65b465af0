// Every accounting option checks its own right whatever reaches it: the
// menu's action, another option that opens it, a script calling it or a card
// action by name. A table of the rights denied, the route and what the user
// meets: the refusal naming the option that was refused, or the option
// itself. Rights that cannot be read refuse, saying why.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chart/chart_folder.h"
#include "kit/scripted_user.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

struct Place {
  const char* field;
  int place;
};

// A user with every right but those places (their digit "0"); `missing`
// names a rights field the record lacks, `odd` a place holding "X".
Value user_record(const std::vector<Place>& denied, const char* missing = "", Place odd = {"", 0}) {
  std::vector<Value> fields{Value::array({Value::str("NOMBRE"), Value::str("CONTADOR")})};
  for (int i = 1; i <= 50; ++i) {
    char name[4];
    std::snprintf(name, sizeof name, "V%02d", i);
    if (std::string(name) == missing) continue;
    std::string rights(25, '1');
    for (const Place& d : denied)
      if (std::string(name) == d.field) rights[static_cast<size_t>(d.place) - 1] = '0';
    if (std::string(name) == odd.field) rights[static_cast<size_t>(odd.place) - 1] = 'X';
    fields.push_back(Value::array({Value::str(name), Value::str(rights)}));
  }
  return Value::array(std::move(fields));
}

constexpr Place kChart{"V19", 1}, kEntry{"V19", 10}, kPending{"V19", 11}, kPosting{"V21", 1}, kInclude{"V21", 10};

// The menu's own action for "Contabilizar asientos".
const char* const kPostingAction = "G_APL := \"CON\", LYAMANAUTO := .F., ZQCON43()";

using OptionRights = charttest::ChartTest;

TEST_F(OptionRights, EachRouteMeetsTheRightOfTheOptionItReaches) {
  const struct Case {
    const char* route;          // what the user (or the script) runs
    std::vector<Place> denied;  // the user's rights set to "0"
    const char* refused;        // the option named in the refusal; "" admitted
    const char* opens;          // admitted: the first window the option opens
  } cases[] = {
      {"ZQCON31()", {kChart}, "Plan de Cuentas", ""},
      // "Incluir cuentas al plan" opens the chart: its own right is not enough.
      {"ZQCON6A()", {kChart}, "Plan de Cuentas", ""},
      {"ZQCON6A()", {kInclude}, "Incluir cuentas al plan", ""},
      // The card actions a script may call by name, the current card open.
      {"ZQELICON()", {kChart}, "Plan de Cuentas", ""},
      {"ZQMODCON()", {kChart}, "Plan de Cuentas", ""},
      {"ZQINCCON()", {kChart}, "Plan de Cuentas", ""},
      {kPostingAction, {kPosting}, "Contabilizar asientos", ""},
      {"ZQCON43()", {kPosting}, "Contabilizar asientos", ""},
      {"ZQCON41()", {kEntry}, "Asientos contables", ""},
      // The pending vouchers print under their own right, not the entry's.
      {"ZQCON42()", {kPending}, "Asientos pendientes", ""},
      // Denying other options leaves these open.
      {"ZQCON31()", {kPosting, kInclude, kEntry}, "", "FoldFicha"},
      {"ZQCON6A()", {kPosting, kEntry}, "", "FoldFicha"},
      {"ZQELICON()", {kPosting}, "", "ALERT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    xb::declare_public("G_PRIOR", user_record(c.denied), true);
    open_chart();
    {
      kit::ScriptedUser user;
      if (*c.refused)
        user.on("MSGSTOP").see("Usted no tiene autorización para esta opción.").see(c.refused).press("&Aceptar");
      else
        user.on(c.opens).close();
      xb::eval(c.route);
      EXPECT_TRUE(user.done()) << user.report();
    }
    EXPECT_TRUE(messages().empty()) << messages()[0];
    messages().clear();
    dbf::workareas().close_all();
  }
}

// An unattended posting run (inventory, commercial posting, production)
// posts under the right of the option that handed it its vouchers, which
// is among the running routines; a script that only sets the flag hands
// nothing and needs the posting right.
TEST_F(OptionRights, AnUnattendedPostingRunIsNotTheUsersPostingOption) {
  xb::declare_public("G_PRIOR", user_record({kPosting}), true);
  {
    xb::PrivateFrame archive("ZQINV45");  // the inventory archive, its right checked
    kit::ScriptedUser user;
    user.on("MSGALERT").see("Archivo sin registros").press("&Aceptar");
    xb::eval("LYAMANAUTO := .T., ZQCON43(), LYAMANAUTO := .F.");
    EXPECT_TRUE(user.done()) << user.report();
  }
  kit::ScriptedUser user;
  user.on("MSGSTOP").see("Usted no tiene autorización para esta opción.").see("Contabilizar asientos").press("&Aceptar");
  xb::eval("LYAMANAUTO := .T., ZQCON43(), LYAMANAUTO := .F.");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(messages().empty()) << messages()[0];
}

TEST_F(OptionRights, RightsThatCannotBeReadRefuseSayingWhy) {
  const struct Case {
    Value prior;
    const char* why;
  } cases[] = {
      {Value::str(""), "No hay un usuario identificado"},
      {user_record({}, "V19"), "no tiene el campo de permisos V19"},
      {user_record({}, "", {"V19", 1}), "La posición 1 del permiso V19 no es legible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    xb::declare_public("G_PRIOR", c.prior, true);
    kit::ScriptedUser user;
    user.on("MSGSTOP").see("Usted no tiene autorización para esta opción.").see("Plan de Cuentas").see(c.why).press(
        "&Aceptar");
    xb::eval("ZQCON31()");
    EXPECT_TRUE(user.done()) << user.report();
  }
  // Only the right asked for must be readable.
  xb::declare_public("G_PRIOR", user_record({}, "V30"), true);
  EXPECT_TRUE(ui::user_may("V19", 1));
}

}  // namespace
