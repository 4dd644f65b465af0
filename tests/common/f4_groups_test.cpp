// Which list F4 opens: the group chosen from the variable, the area, the
// option, the treasury kind and what is running.
#include "common/f4_groups.h"

#include <gtest/gtest.h>

namespace {

using common::F4Context;

struct Case {
  const char* why;
  F4Context context;
  const char* group;
};

F4Context var_in(const char* var, const char* area = "CON", int option = 0) {
  F4Context c;
  c.var = var;
  c.area = area;
  c.option = option;
  return c;
}

F4Context with(F4Context c, void (*change)(F4Context&)) {
  change(c);
  return c;
}

F4Context range(const char* area, const char* key, const char* kind = "", int option = 0) {
  F4Context c = var_in("INICIO", area, option);
  c.range_dialog = true;
  c.index_key = key;
  c.card_kind = kind;
  return c;
}

TEST(F4Groups, TableOfVariableAreaOptionAndCaller) {
  const Case cases[] = {
      {"account code", var_in("XCODIGO"), "G1"},
      {"card account of a record image", var_in("MCODIGO", "BAN"), "G1"},
      {"interest account", var_in("XCOD_INT", "GES"), "G1"},
      {"item", var_in("XNO_PARTE", "INV"), "G2"},
      {"item of a record image", var_in("MNO_PARTE", "GES"), "G2"},
      {"directory key", var_in("XPROV_CLI", "COB"), "G3"},
      {"directory key of the image", var_in("MCLAVE", "DIR"), "G3"},
      {"type: directory in accounting", var_in("XTIPO", "CON"), "G3"},
      {"type: directory in the commercial area", var_in("XTIPO", "GES"), "G3"},
      {"type: nothing in inventory", var_in("XTIPO", "INV"), ""},
      {"XCOD1: chart in accounting option 9", var_in("XCOD1", "CON", 9), "G1"},
      {"XCOD1: directory in other accounting options", var_in("XCOD1", "CON", 3), "G3"},
      {"XCOD2: nothing in banks", var_in("XCOD2", "BAN", 9), ""},
      {"receivable card", var_in("XCTA_CXC", "COB"), "G4"},
      {"bills card", var_in("XCOD_EFEC", "COB"), "G4"},
      {"bills card: nothing in inventory", var_in("XCOD_EFEC", "INV"), ""},
      {"customer by directory key", var_in("MPROVCLI", "GES"), "G5"},
      {"department", var_in("MDPTO", "GES"), "G5"},
      {"not a lookup variable", var_in("XNOMBRE"), ""},
      {"range variable outside the range dialog", var_in("INICIO"), ""},
      {"XCAJA names the chart but is no lookup variable", var_in("XCAJA"), ""},
      {"treasury cards turn the chart into cards",
       with(var_in("XCODIGO", "BAN"), [](F4Context& c) { c.xapl = "TCO"; }), "G4"},
      {"the bills dialog turns the chart into cards",
       with(var_in("XCOD_INT", "COB"), [](F4Context& c) { c.bills_dialog = true; }), "G4"},
      {"posting: any lookup variable is an account",
       with(var_in("XPROV_CLI", "GES"), [](F4Context& c) { c.posting = true; }), "G1"},
      {"explicit group wins over the name", with(var_in("XNOMBRE"), [](F4Context& c) { c.group = "G6"; }), "G6"},
      {"explicit OTRO", with(var_in("XNOMBRE"), [](F4Context& c) { c.group = "OTRO"; }), "OTRO"},
      {"unknown explicit group", with(var_in("XCODIGO"), [](F4Context& c) { c.group = "G9"; }), ""},
      {"range: accounts by kind+code", range("CON", "APLICA+CODIGO"), "G1"},
      {"range: bank accounts by code", range("BAN", "  CODIGO"), "G1"},
      {"range: inventory by account", range("INV", "codigo+no_parte"), "G1"},
      {"range: inventory by item", range("INV", "NO_PARTE"), "G2"},
      {"range: commercial by item", range("GES", "NO_PARTE+FECHA"), "G2"},
      {"range: directory whatever the key", range("DIR", "NOMBRE"), "G3"},
      {"range: receivable cards", range("COB", "FECHA", "C"), "G4"},
      {"range: commercial option 9", range("GES", "TIPO+NUMERO", "", 9), "G4"},
      {"range: commercial option 2", range("GES", "TIPO+NUMERO", "", 2), ""},
      {"range: accounting by date", range("CON", "DTOS(FECHA)"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(common::f4_group(c.context), c.group) << c.why;
}

TEST(F4Groups, ScriptNumbers) {
  EXPECT_EQ(common::f4_group_number("G1"), 1);
  EXPECT_EQ(common::f4_group_number("G6"), 6);
  EXPECT_EQ(common::f4_group_number("OTRO"), 0);
  EXPECT_EQ(common::f4_group_number("G7"), -1);
  EXPECT_EQ(common::f4_group_number(""), -1);
}

}  // namespace
