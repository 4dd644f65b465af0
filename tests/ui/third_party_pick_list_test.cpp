// The pick list of third parties over a directory with two orders: search
// by order (key prefix) and inside a field, the order the caller gets back,
// the refresh button by name, and its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/third_party_pick_list.h"
#include "ui_pixels.h"
#include "ui_test_support.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

std::vector<std::string>& refreshed() {
  static std::vector<std::string> kinds;
  return kinds;
}

class ThirdPartyPickList : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zqdir-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    kit::clear_keys();
    kit::set_program_folder((std::filesystem::path(ZQ_BINARY_DIR) / "program").string());
    xb::register_function("ACTUALIZBASE", [](xb::Args& a) {
      refreshed().push_back(xb::arg(a, 0).s());
      return Value();
    });
    refreshed().clear();
    const std::string file = dir_ + "/zqdir.dbf";
    dbf::Table::create(file, {{"CLAVE", 'C', 5}, {"NOMBRE", 'C', 30}, {"CIUDAD", 'C', 15}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "DIREC", opt);
    dbf::workareas().select(a.number());
    const std::pair<const char*, const char*> rows[] = {
        {"00030", "ZAPATA HERMANOS"}, {"00010", "GOMEZ Y CIA"}, {"00020", "PEREZ LTDA"}, {"00040", "ALMACEN PEREIRA"}};
    for (const auto& [key, name] : rows) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(key));
      a.put(1, Value::str(name));
      a.put(2, Value::str("CALI"));
      a.commit();
      a.unlock_all();
    }
    a.order_create(dir_ + "/zqdirx1.cdx", "CLAVE", "CLAVE", "", false);
    a.order_create(dir_ + "/zqdirx2.cdx", "NOMBRE", "NOMBRE", "", false);
    a.set_order(1);
    a.go_top();
    xb::declare_public("B_M", Value::array(std::vector<Value>{column("Clave", "CLAVE", 6), column("Nombre", "NOMBRE", 30)}),
                       true);
    xb::declare_public("LCANCSELE", Value::logical(false), true);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    kit::set_program_folder({});
    xb::settings() = xb::Settings();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static Value column(const char* heading, const char* field, int width) {
    return Value::array(std::vector<Value>{Value::str(heading), Value::str(field), Value(), Value(), Value::integer(width)});
  }
  static dbf::WorkArea& area() { return *dbf::workareas().current(); }
  static std::string name() { return area().get(1).s().substr(0, 15); }
  static ui::ThirdPartyPick pick() {
    ui::ThirdPartyPick p;
    p.order_titles = {"Clave", "Nombre"};
    p.fields = {"CLAVE", "NOMBRE"};
    p.kind = "C";
    return p;
  }
  std::string dir_;
};

TEST_F(ThirdPartyPickList, SearchesByOrderOrInsideAFieldAndTellsTheOrderChosen) {
  struct Case {
    const char* method;
    const char* title;
    const char* text;
    std::string chosen;
    int result;
  } cases[] = {
      {"Ordenado por:", "Nombre", "pere", "PEREZ LTDA     ", 2},            // a key prefix in the name order
      {"Ordenado por:", "Clave", "00040", "ALMACEN PEREIRA", 1},
      {"Ordenado por:", "Nombre", "REZ", "ALMACEN PEREIRA", 2},            // no key starts so: the top row stays
      {"Búsqueda dentro del campo:", "Nombre", "hermanos", "ZAPATA HERMANOS", -1},
      {"Búsqueda dentro del campo:", "Nombre", "nadie", "GOMEZ Y CIA    ", -1},  // nothing: the row stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.title + " " + c.text);
    area().set_order(1);
    area().go_top();  // 00010 GOMEZ
    kit::ScriptedUser user;
    user.on("EDITORVSDIR").set(102, c.method).set(103, c.title).set(104, c.text).press("Buscar").press("Seleccionar");
    EXPECT_EQ(ui::EDITORVSDIR(pick()), c.result);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(name(), c.chosen);
    EXPECT_FALSE(xb::get_var("LCANCSELE").l());
  }
}

// The list opens in the order its caller names, whatever order the table
// was in: the title shown and a search by order both use it.
TEST_F(ThirdPartyPickList, ItOpensInTheOrderItIsToldAndSearchesInIt) {
  struct Case {
    int caller_order;
    int start_order;
    const char* title;
    const char* text;
    std::string chosen;
  } cases[] = {
      {1, 2, "Nombre", "pere", "PEREZ LTDA     "},
      {2, 1, "Clave", "00040", "ALMACEN PEREIRA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    area().set_order(c.caller_order);
    area().go_top();
    ui::ThirdPartyPick p = pick();
    p.start_order = c.start_order;
    kit::ScriptedUser user;
    user.on("EDITORVSDIR").see(c.title).set(104, c.text).press("Buscar").press("Seleccionar");
    EXPECT_EQ(ui::EDITORVSDIR(p), c.start_order);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(name(), c.chosen);
    EXPECT_EQ(area().order(), c.start_order);
  }
}

// The heading of the controlling order's column is green on rose-to-dark,
// the others on white-to-blue; changing the order moves the highlight.
TEST_F(ThirdPartyPickList, TheOrderHeadingIsHighlightedAndFollowsTheOrder) {
  const std::string by_key = uitest::png_path("lista_terceros_clave.png");
  const std::string by_name = uitest::png_path("lista_terceros_nombre.png");
  kit::ScriptedUser user;
  user.on("EDITORVSDIR").png(by_key).set(103, "Nombre").png(by_name).press("Cancelar");
  ui::EDITORVSDIR(pick());
  EXPECT_TRUE(user.done()) << user.report();
  struct Case {
    const std::string* png;
    bool rose_first;  // the highlighted heading is the first column's
  } cases[] = {{&by_key, true}, {&by_name, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.png);
    const QImage im = uitest::load_png(*c.png);
    int rose_x = im.width(), blue_x = im.width(), green_text = 0;
    for (int y = 0; y < 60 && y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        const kit::Color px = uitest::pixel(im, x, y);
        if (px.r >= 220 && px.g == px.b && px.g >= 120 && px.g <= 170) rose_x = std::min(rose_x, x);
        if (px.b >= 220 && px.r == px.g && px.r <= 200) blue_x = std::min(blue_x, x);
        green_text += px == kit::rgb(50, 255, 50);
      }
    ASSERT_LT(rose_x, im.width());
    ASSERT_LT(blue_x, im.width());
    EXPECT_EQ(rose_x < blue_x, c.rose_first);
    EXPECT_GT(green_text, 0);
  }
}

TEST_F(ThirdPartyPickList, TheRefreshButtonRebuildsByNameAndCancelReturnsNothing) {
  ui::ThirdPartyPick p = pick();
  p.refresh_button = true;
  kit::ScriptedUser user;
  user.on("EDITORVSDIR")
      .check_layout()
      .see("Método de búsqueda:")
      .png(uitest::png_path("lista_terceros.png"))
      .press("Actualizar Base")
      .press("Cancelar");
  EXPECT_EQ(ui::EDITORVSDIR(p), 0);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(refreshed(), std::vector<std::string>{"C"});
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
}

// The sixth argument passed by reference receives the order; a variable's
// name there, the older form, still names the variable.
TEST_F(ThirdPartyPickList, TheSixthArgumentReceivesTheOrderChosen) {
  for (const char* sixth : {"@nOrden", "'NORDEN'"}) {
    xb::declare_public("NORDEN", Value::integer(0), true);
    kit::ScriptedUser user;
    user.on("EDITORVSDIR").call([](kit::WindowView& w) {
      for (const auto& c : w.controls())
        if (c.id == 106) {
          EXPECT_FALSE(c.visible) << "the refresh button shows only when asked";
        }
    }).set(103, "Nombre").press("Seleccionar");
    xb::eval(std::string("EDITORVSDIR(.F., {'Clave', 'Nombre'}, {'CLAVE', 'NOMBRE'}, NIL, 1, ") + sixth + ")");
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("NORDEN").n(), 2) << sixth;
    EXPECT_EQ(name(), "ALMACEN PEREIRA") << sixth;  // the name order's first row
  }
}

// An order whose key begins with the kind (APLICA+CODCONT): the current
// row's kind goes in front of the text, so a search stays among the cards
// of that kind.
TEST_F(ThirdPartyPickList, AKindOrderSearchesWithinTheCurrentKind) {
  const std::string file = dir_ + "/zqcxc.dbf";
  dbf::Table::create(file, {{"APLICA", 'C', 1}, {"CODCONT", 'C', 10}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open(file, "CXC", opt);
  for (const char* row : {"C1305", "P1305", "C2205", "P2205"}) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(std::string(row, 1)));
    a.put(1, Value::str(row + 1));
    a.commit();
    a.unlock_all();
  }
  a.order_create(dir_ + "/zqcxcx1.cdx", "CXC", "APLICA+CODCONT", "", false);
  dbf::workareas().select(a.number());
  xb::set_var("B_M", Value::array(std::vector<Value>{column("Clase", "APLICA", 2), column("Cuenta", "CODCONT", 10)}));
  a.go_top();
  a.skip(2);  // P1305: the suppliers
  ui::ThirdPartyPick p;
  p.order_titles = {"Cuenta"};
  p.fields = {"CODCONT"};
  kit::ScriptedUser user;
  user.on("EDITORVSDIR").set(104, "2205").press("Buscar").press("Seleccionar");
  EXPECT_EQ(ui::EDITORVSDIR(p), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(a.get(0).s() + a.get(1).s().substr(0, 4), "P2205");
}

}  // namespace
