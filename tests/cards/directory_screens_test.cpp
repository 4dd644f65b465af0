// The directory grid's search and display, the routines the screens and
// scripts call by name (the check-digit pass, the identity pick list, the
// department card's account and its creation from a document), and the
// reindex tasks of receivables and payables, on the sample company.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "cards/cards_company_test.h"
#include "cards/department_cards.h"
#include "cards/directory.h"
#include "cards/directory_routines.h"
#include "cards/directory_screens.h"
#include "common/company_folder.h"
#include "common/core_tables.h"
#include "data/area_reindex.h"
#include "data/periods.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class DirectoryScreensTest : public cardstest::CardsCompanyTest {
 protected:
  void SetUp() override {
    CardsCompanyTest::SetUp();
    xb::declare_public("G_APL", xb::Value::str("DIR"), true);
  }

  dbf::WorkArea& directory() {
    EXPECT_TRUE(common::ZQABRE());
    dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
    dbf::workareas().select(d->number());
    d->set_order(1);
    d->go_top();
    return *d;
  }
  static std::string key_of(dbf::WorkArea& d) { return xb::alltrim_text(d.get(d.field_index("CLAVE")).s()); }

};

// A key the directory lacks is told and asked again; a key it holds puts
// the grid's table on that third party. Giving up leaves it where it was.
TEST_F(DirectoryScreensTest, TheSearchAsksAgainUntilTheKeyIsThere) {
  dbf::WorkArea& d = directory();
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("Código a buscar").set(101, "99999").press("C&ontinuar");
  user.on("LEER_DATOS").set(101, "00013").press("C&ontinuar");
  EXPECT_TRUE(cards::ZQBUSDIR());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(key_of(d), "00013");

  kit::ScriptedUser gives_up;
  gives_up.on("LEER_DATOS").press("Cancelar");
  EXPECT_FALSE(cards::ZQBUSDIR());
  EXPECT_TRUE(gives_up.done()) << gives_up.report();
  EXPECT_EQ(key_of(d), "00013");
}

// The grid serving the fixed assets (screen flag mPantAcF) asks for an
// asset and finds it by NO_PARTE in the table it shows, with no order.
TEST_F(DirectoryScreensTest, TheFixedAssetsSearchAsksForAnAssetByItsCode) {
  const std::string file = folder.file("PRUEBA/ACFIJO.DBF");
  dbf::Table::create(file, {{"NO_PARTE", 'C', 15, 0, 0}, {"NOMBRE", 'C', 40, 0, 0}});
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open(file, "ACFIJO", o);
  for (const char* code : {"AF-1", "AF-2", "AF-3"}) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(code));
    a.commit();
  }
  a.go_top();
  xb::declare_public("MPANTACF", Value::logical(true), true);
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("Código del Activo a buscar").set(101, "af-2").press("C&ontinuar");
  EXPECT_TRUE(cards::ZQBUSDIR());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(a.recno(), 2u);
  EXPECT_EQ(cards::directory_list_heading(), "Código          Nombre");
  xb::declare_public("MPANTACF", Value::logical(false), true);
  EXPECT_EQ(cards::directory_list_heading().rfind("Cta.  Nombre", 0), 0u);
}

// The display shows the current third party in its layout, read only, and
// leaves the caller's record image as it was.
TEST_F(DirectoryScreensTest, TheDisplayShowsTheThirdPartyReadOnly) {
  dbf::WorkArea& d = directory();
  d.seek(Value::str("00012"), false);
  xb::declare_public("MNOMBRE", Value::str("IMAGEN DEL LLAMADOR"), true);
  xb::declare_public("_ME", Value::str("campos del llamador"), true);
  kit::ScriptedUser user;
  user.on("ZQDISDIR")
      .see("Ficha de:    CLIENTE DE PRUEBA LTDA")
      .see("800123456-7")
      .see("CARRERA 7 # 12-40")
      .press("&Aceptar");
  cards::ZQDISDIR();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("_ME").s(), "campos del llamador");
  EXPECT_EQ(key_of(d), "00012");
}

// The pass by name works on the normalisation screen's directory when it
// is open, and tells how many records it changed; a second pass none.
TEST_F(DirectoryScreensTest, TheCheckDigitPassByNameCountsWhatItChanged) {
  dbf::WorkArea& d = directory();
  d.seek(Value::str("00013"), false);
  ASSERT_TRUE(d.lock_record(d.recno()));
  d.put(d.field_index("TP_P"), Value::str("J"));
  d.put(d.field_index("TP_N"), Value::str("31"));
  d.put(d.field_index("DIREC4"), Value::str("900.123.456"));
  d.commit();
  d.unlock_all();
  EXPECT_EQ(xb::eval("VALIDADV01()").n(), 1);
  EXPECT_EQ(xb::alltrim_text(d.get(d.field_index("DIREC4")).s()), "900123456-8");
  EXPECT_EQ(xb::eval("VALIDADV01()").n(), 0);
  dbf::workareas().close_all();
  messages.clear();
  EXPECT_EQ(cards::VALIDADV01(), -1);
  ASSERT_EQ(messages.size(), 1u);
}

// The identity pick list by name: the codes given, the one chosen written
// into the variable and returned.
TEST_F(DirectoryScreensTest, ThePickListByNameWritesTheChosenCode) {
  xb::declare_public("MTP_N", Value::str("99"), true);
  kit::ScriptedUser user;
  user.on("PUTOTRSDLG").see("Elija el tipo").set(11, "Pasaporte").press("OK");
  const Value chosen = xb::eval(
      "PUTOTRSDLG(\"Elija el tipo\", {{\"13\", \"Cédula de ciudadanía\"}, {\"41\", \"Pasaporte\"}}, \"MTP_N\")");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(chosen.s(), "41");
  EXPECT_EQ(xb::get_var("MTP_N").s(), "41");
}

// The third party card by name: titled as asked, true only when accepted
// complete (a key and a name in the directory area).
TEST_F(DirectoryScreensTest, TheThirdPartyCardByNameAnswersWhetherItWasAccepted) {
  cards::directory_image(directory(), false);
  kit::ScriptedUser user;
  user.on("ZQGETDIR").see("Ficha del documento").press("&Cancelar");
  user.on("ZQGETDIR").set(2001, "00077").set(2002, "TERCERO POR NOMBRE").press("&Aceptar");
  EXPECT_FALSE(xb::eval("ZQGETDIR(\"Ficha del documento\")").l());
  EXPECT_TRUE(xb::eval("ZQGETDIR(\"Ficha del documento\")").l());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(xb::var_text("MNOMBRE")), "TERCERO POR NOMBRE");
}

// A department card's account: a detail account of the chart, also while
// the card grid shows only one kind of card.
TEST_F(DirectoryScreensTest, TheDepartmentAccountMustBeADetailAccountOfTheChart) {
  ASSERT_TRUE(common::ZQABRE());
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  m->set_filter(xb::compile_block("APLICA == \"V\""), "APLICA == \"V\"");
  const struct {
    const char* code;
    bool valid;
    size_t told;
  } cases[] = {{"", false, 0}, {"1.3.", false, 1}, {"9.9.99.99", false, 1}, {"1.3.05.05", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    messages.clear();
    xb::declare_public("XCODIGO", Value::str(""), true);
    xb::declare_public("MCODCONT", Value::str(xb::padr_text(c.code, 15)), true);
    EXPECT_EQ(cards::EVALGES(), c.valid);
    EXPECT_EQ(messages.size(), c.told);
    EXPECT_EQ(xb::alltrim_text(xb::get_var("XCODIGO").s()), c.valid ? c.code : "");
  }
  EXPECT_EQ(m->filter_text(), "APLICA == \"V\"") << "the grid's slice comes back";
}

// From a document screen the department card's add runs with the account,
// key and name given: a key the directory holds brings its third party, a
// buyer's card gets no salesperson record.
TEST_F(DirectoryScreensTest, ADepartmentCardFromADocumentRunsItsAddWithTheValuesGiven) {
  directory();
  kit::ScriptedUser user;
  user.on("ZQGETGES").see("Creación de Ficha").see("PROVEEDOR DE PRUEBA S.A.").see("1.4.35.05").press("&Aceptar");
  EXPECT_TRUE(cards::NEW_DPTO("1.4.35.05", "00013", "PROVEEDOR", "d"));
  EXPECT_TRUE(user.done()) << user.report();
  dbf::WorkArea& m = *dbf::workareas().area_with_alias("MAESTRO");
  m.set_order(1);
  ASSERT_TRUE(m.seek(Value::str("D1.4.35.0500013"), false));
  EXPECT_EQ(m.get(m.field_index("APU_DAA")).n(), 0);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The receivables' and payables' reindex tasks build the current period's
// balance bags again, through the catalogue's paths and the installation's
// task scripts.
TEST_F(DirectoryScreensTest, TheReceivablesAndPayablesReindexBuildTheirBalanceBags) {
  for (const char* v : {"ZQDAACOB", "ZQDAACBX", "ZQDAAPAG", "ZQDAAPGX"}) xb::declare_public(v);
  data::ZQINARC();
  data::ZQINPER();
  const char* bags[] = {"PRUEBA/ZQDAACBX.01", "PRUEBA/ZQDAAPGX.01"};
  for (const char* bag : bags) std::filesystem::remove(folder.file(bag));
  dbf::workareas().close_all();
  xb::call_function("ZQNTXCOB");
  xb::call_function("ZQNTXPAG");
  for (const char* bag : bags) EXPECT_TRUE(std::filesystem::exists(folder.file(bag))) << bag;
  EXPECT_TRUE(messages.empty()) << messages.front();
  // The bag finds the sample's customer card by its code and key.
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDAACOB.01"), "SALDOS", o);
  w.order_list_add(folder.file("PRUEBA/ZQDAACBX.01"));
  w.set_order(1);
  EXPECT_TRUE(w.seek(Value::str(xb::padr_text("1.3.05.05", 15) + "00012"), false));
}

}  // namespace
