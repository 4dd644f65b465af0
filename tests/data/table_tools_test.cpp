// The small services: duplicate-key check, structure comparison, the empty
// notice, fixed-width import, fresh aliases, closing areas by prefix, and
// the interactive ordering.
#include "data_test_support.h"

#include <fstream>

#include "data/order_prompt.h"
#include "data/table_tools.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class ToolsTest : public datatest::DataTest {
 protected:
  // Codes "A", "B", "C" indexed on CODIGO.
  dbf::WorkArea& codes() {
    make("codigos.dbf", {{"CODIGO", 'C', 3}});
    dbf::WorkArea& w = open_shared("codigos.dbf");
    for (const char* c : {"A", "B", "C"}) {
      EXPECT_TRUE(w.append_blank());
      w.put(0, Value::str(c));
      w.unlock_all();
    }
    w.order_create(dir.file("codigos.cdx"), "", "CODIGO", "", false);
    w.unlock_all();
    return w;
  }
};

Value row(const char* name, const char* type, int width, int dec = 0) {
  return Value::array(std::vector<Value>{Value::str(name), Value::str(type), Value::integer(width), Value::integer(dec)});
}
Value rows(std::vector<Value> r) { return Value::array(std::move(r)); }

TEST_F(ToolsTest, ChkdupRefusesAnotherRecordsKeyAndKeepsThePointer) {
  dbf::WorkArea& w = codes();
  xb::PrivateFrame frame("FORMULARIO");
  struct Case {
    double lreg;  // the record being edited, -1 while adding
    const char* key;
    bool accepted;
  } cases[] = {{-1, "B", false}, {2, "B", true}, {3, "B", false}, {-1, "Z", true}};
  for (const auto& c : cases) {
    xb::declare_private("LREG", Value::num(c.lreg));
    w.go_to(3);
    kit::ScriptedUser user;
    if (!c.accepted) user.on_title("Atenci½n.....!!!").see("Código ya existe").press("Aceptar");
    EXPECT_EQ(xb::call_function("CHKDUP", {Value::str(c.key), Value::str("Código")}).l(), c.accepted) << c.key;
    EXPECT_EQ(w.recno(), 3u);
    EXPECT_EQ(data::DUPLICA2(Value::str(c.key)), !c.accepted);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(ToolsTest, IgualestComparesRowByRow) {
  Value base = rows({row("CODIGO", "C", 5), row("VALOR", "N", 12, 2)});
  struct Case {
    Value other;
    bool equal;
  } cases[] = {
      {rows({row("CODIGO", "C", 5), row("VALOR", "N", 12, 2)}), true},
      {rows({row("CODIGO", "C", 5)}), false},
      {rows({row("CODIGO", "C", 6), row("VALOR", "N", 12, 2)}), false},
      {rows({row("CODIGO", "C", 5), row("VALOR", "N", 12, 0)}), false},
      {rows({row("CODIGO", "C", 5), row("VALOR", "D", 12, 2)}), false},
      // Names compare with "=": a shorter second name is a prefix match.
      {rows({row("COD", "C", 5), row("VALOR", "N", 12, 2)}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(xb::call_function("IGUALEST", {base, c.other}).l(), c.equal);
  EXPECT_FALSE(data::IGUALEST(rows({row("COD", "C", 5), row("VALOR", "N", 12, 2)}), base));
}

TEST_F(ToolsTest, VacioSpeaksOnlyForAnEmptyTable) {
  make("vacia.dbf", {{"A", 'C', 1}});
  open_shared("vacia.dbf").go_top();
  kit::ScriptedUser user;
  user.on_title("Atención......").see("<<< Archivo sin registros >>>").press("Aceptar");
  EXPECT_TRUE(data::VACIO());
  codes().go_top();
  EXPECT_FALSE(data::VACIO());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(ToolsTest, DbappsdfJoinsBlocksAndStopsAtTheFirstEmptyLine) {
  make("plano.dbf", {{"CODIGO", 'C', 5}, {"NOMBRE", 'C', 25}});
  open_shared("plano.dbf");
  // 32 bytes a line: the 63000-byte blocks end inside lines.
  constexpr int kLines = 2100;
  auto line = [](int i) {
    std::string code = std::to_string(100000 + i).substr(1);
    return code + "Nombre " + code + std::string(13, '.');
  };
  {
    std::ofstream f(dir.file("plano.txt"), std::ios::binary);
    for (int i = 1; i <= kLines; ++i) f << line(i) << "\r\n";
    f << "\r\n" << line(9999) << "\r\n";  // after the empty line: never read
  }
  EXPECT_EQ(xb::call_function("DBAPPSDF", {Value::str(dir.file("plano.txt"))}).n(), kLines);
  dbf::WorkArea& w = *dbf::workareas().current();
  EXPECT_EQ(w.record_count(), static_cast<uint32_t>(kLines));
  for (int i = 1; i <= kLines; ++i) {
    w.go_to(static_cast<uint32_t>(i));
    std::string want = line(i);
    ASSERT_EQ(w.get(0).s() + w.get(1).s(), want) << i;
  }
}

TEST_F(ToolsTest, GetnewaliasCountsForTheWholeProcess) {
  std::string first = xb::call_function("GETNEWALIAS", {Value::str("mae")}).s();
  std::string second = data::GETNEWALIAS("tmp");
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first.substr(0, 3), "mae");
  int n = std::stoi(first.substr(3));
  char want[32];
  std::snprintf(want, sizeof want, "tmp%04d", n + 1);
  EXPECT_EQ(second, want);
}

TEST_F(ToolsTest, CheckuseareaClosesTheAreasOfAPrefix) {
  make("t.dbf", {{"A", 'C', 1}});
  open_shared("t.dbf", "TMP0001");
  open_shared("t.dbf", "Tmp0002");
  open_shared("t.dbf", "OTRA");
  xb::call_function("CHECKUSEAREA", {Value::str("tmp")});
  auto& w = dbf::workareas();
  EXPECT_EQ(w.find_alias("TMP0001"), 0);
  EXPECT_EQ(w.find_alias("TMP0002"), 0);
  EXPECT_NE(w.find_alias("OTRA"), 0);
  kit::ScriptedUser user;
  user.on_title("Áreas").see("Area #: 3 - OTRA").press("Aceptar");
  user.on_title("Lista").see("12.50").see(".T.").see("texto").press("Aceptar");
  data::CHECKALIAS("Áreas");
  data::CHECKARRAY(Value::array(std::vector<Value>{Value::num(12.5, 6, 2), Value::logical(true), Value::str("texto")}),
                   0, "Lista");
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(ToolsTest, CreafiltroOrdersByTheNumbersGiven) {
  make("orden.dbf", {{"NOMBRE", 'C', 4}, {"FECHA", 'D', 8}, {"VALOR", 'N', 5}, {"ACTIVO", 'L', 1}});
  dbf::WorkArea& w = open_shared("orden.dbf");
  struct Rec {
    const char* nombre;
    int day;
  } recs[] = {{"beta", 2}, {"alfa", 2}, {"gama", 1}};
  for (const auto& r : recs) {
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value::str(r.nombre));
    w.put(1, Value::date(xb::ymd_to_day(2026, 1, r.day)));
    w.unlock_all();
  }
  xb::settings().default_path = dir.file("");
  kit::ScriptedUser user;
  user.on_title("Datos Orden").see("NOMBRE     ").see("(+)Asc (-)Des").set(101, "2").set(103, "1").set(107, "2").press(
      "Continuar");
  Value key = xb::call_function("CREAFILTRO");
  EXPECT_EQ(key.s(), "DTOS(FECHA)+NOMBRE+IIF(ACTIVO,'B','A')");
  EXPECT_EQ(xb::get_var("FILTRONUEV").s(), key.s());
  EXPECT_FALSE(xb::get_var("LCANCSELE").l());
  EXPECT_EQ(w.get(0).s(), "gama") << "at the top of the new order";
  w.skip(1);
  EXPECT_EQ(w.get(0).s(), "alfa");
  EXPECT_TRUE(std::filesystem::exists(dir.file("ZQFILTRO.CDX")) || std::filesystem::exists(dir.file("zqfiltro.cdx")));

  // A cancel inside a script builds nothing and does not end the script.
  xb::declare_public("_EXIT", Value::logical(false), true);
  user.on_title("Datos Orden").press("Cancelar");
  EXPECT_EQ(data::CREAFILTRO().s(), "");
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
  EXPECT_FALSE(xb::get_var("_EXIT").l());
  EXPECT_TRUE(user.done()) << user.report();

  dbf::workareas().close_all();
  EXPECT_TRUE(data::CREAFILTRO().l()) << "no table: nothing to order";
}

}  // namespace
