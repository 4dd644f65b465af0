// The data grid's drawing and editing features through the real widget:
// gradient and order-column headings, image cells, lists of choices, the
// lookup button of the cell editor, appending below the last row, the
// horizontal scroll bar, and coming back to a row under a block-only filter.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <filesystem>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/scripted_user.h"
#include "kit/work_area_source.h"
#include "xbase/keys.h"

namespace {

using xb::Value;

class GridFeatures : public dbftest::EngineTest {
 protected:
  // Stores: CODIGO, TIPO, LOGO; ordered by CODIGO.
  dbf::WorkArea& stores(int n = 3) {
    const std::string path = dir.path() + "/bodegas.dbf";
    dbf::Table::create(path, {{"CODIGO", 'C', 4, 0, 0}, {"TIPO", 'C', 8, 0, 0}, {"LOGO", 'C', 60, 0, 0},
                              {"NOTA1", 'C', 20, 0, 0}, {"NOTA2", 'C', 20, 0, 0}, {"NOTA3", 'C', 20, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(path, "BODEGAS", opt);
    for (int i = 1; i <= n; ++i) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str("B" + std::to_string(i)));
      a.put(1, Value::str("BODEGA"));
      a.put(2, Value::str(image_file()));
      a.commit();
    }
    a.unlock_all();
    a.order_create(dir.path() + "/bodegas.cdx", "CODIGO", "CODIGO", "", false);
    dbf::workareas().select(a.number());
    return a;
  }
  // A small red square the image cells show.
  std::string image_file() {
    const std::string file = dir.path() + "/rojo.png";
    if (!std::filesystem::exists(file)) {
      QImage img(12, 12, QImage::Format_RGB32);
      img.fill(QColor(255, 0, 0));
      img.save(QString::fromStdString(file));
    }
    return file;
  }
  std::string png(const std::string& name) {
    const auto d = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
    std::filesystem::create_directories(d);
    return (d / name).string();
  }
};

TEST_F(GridFeatures, HeadingsGradientsAndImagesAreDrawnAsConfigured) {
  dbf::WorkArea& a = stores();
  kit::WorkAreaSource src(a.number());
  kit::Dialog dlg("BODEGAS", "Bodegas");
  dlg.set_size(600, 300);
  kit::DataGrid g = dlg.data_grid(101);
  g.move(0, 0, 600, 300);
  kit::GridColumn logo = kit::field_column("LOGO", "Logo");
  logo.bitmap = true;
  logo.width = 6;
  g.bind(src).column(kit::field_column("CODIGO", "Código")).column(kit::field_column("TIPO", "Tipo")).column(logo);
  g.index_column(0, 1);  // CODIGO is the key of order 1, which controls the table
  kit::GridLook look;
  look.header = {kit::rgb(255, 255, 255), kit::rgb(255, 255, 255), kit::rgb(0, 0, 0)};
  look.order_header = {kit::rgb(255, 255, 255), kit::rgb(255, 0, 0), kit::rgb(0, 0, 0)};
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), kit::rgb(128, 128, 192)};
  look.vertical_lines = look.horizontal_lines = false;
  look.header_extra = 20;
  look.row_extra = 14;
  g.look(look);
  const std::string file = png("grid_features.png");
  ASSERT_TRUE(dlg.save_png(file));
  QImage img(QString::fromStdString(file));
  ASSERT_FALSE(img.isNull());
  auto at = [&](int x, int y) { return img.pixelColor(x, y); };
  // Heading row: the order column starts red, the others white; both end dark.
  EXPECT_GT(at(3, 1).red(), 200);
  EXPECT_LT(at(3, 1).green(), 60);
  const int tipo_x = 83;
  EXPECT_GT(at(tipo_x, 1).green(), 200);
  // The rows below the cursor: the cell gradient from white to lavender
  // (beside the code's text, where nothing else is drawn).
  bool white = false, lavender = false;
  for (int y = 75; y < 140; ++y) {
    const QColor c = at(45, y);
    white = white || c == QColor(255, 255, 255);
    lavender = lavender || (c.red() < 150 && c.green() < 150 && c.blue() > 170);
  }
  EXPECT_TRUE(white && lavender);
  // The image cell shows its picture.
  bool red = false;
  for (int x = 0; x < img.width() && !red; ++x)
    for (int y = 0; y < img.height() && !red; ++y)
      red = at(x, y) == QColor(255, 0, 0);
  EXPECT_TRUE(red);
}

TEST_F(GridFeatures, ChoicesLookupButtonAndAppendBelowTheLastRow) {
  dbf::WorkArea& a = stores(2);
  kit::WorkAreaSource src(a.number());
  int appended = 0;
  auto run = [&](kit::ScriptedUser& user) {
    kit::Dialog dlg("BODEGAS", "Bodegas");
    dlg.set_size(600, 300);
    kit::DataGrid g = dlg.data_grid(101);
    g.move(0, 0, 600, 260);
    kit::GridColumn code = kit::field_column("CODIGO", "Código");
    code.lookup = [](const std::string& typed) { return "Z" + typed.substr(0, 1); };
    kit::GridColumn kind = kit::field_column("TIPO", "Tipo");
    kind.choices = {"BODEGA", "TIENDA", "VITRINA"};
    g.bind(src).column(code).column(kind);
    g.append_below().on_append([&]() -> uint64_t {
      dbf::WorkArea& w = *dbf::workareas().current();
      if (!w.append_blank()) return 0;
      w.put(0, Value::str("ZZ" + std::to_string(appended + 1)));  // after every other code
      w.commit();
      w.unlock_all();
      ++appended;
      return w.recno();
    });
    dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel().move(500, 265, 90, 28);
    user.done();
    dlg.activate();
  };
  kit::ScriptedUser user;
  user.on("BODEGAS")
      .edit_cell(101, 2, "Tienda")  // a choice, picked by its beginning
      .keys("{Home}{F4}")
      .call([](kit::WindowView&) {
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        auto* lookup = line->findChild<QAction*>(QStringLiteral("lookup"));
        ASSERT_NE(lookup, nullptr);
        lookup->trigger();
        EXPECT_EQ(line->text(), QStringLiteral("ZB"));
      })
      .keys("{Enter}")
      .grid_end(101)
      .keys("{Down}")  // below the last row: a new row
      .keys("{Down}")  // on the new last row: another
      .press("Salir");
  run(user);
  EXPECT_TRUE(user.done()) << user.report();
  a.go_to(1);
  EXPECT_EQ(a.get(0).s(), "ZB  ");
  EXPECT_EQ(a.get(1).s(), "TIENDA  ");
  EXPECT_EQ(appended, 2);
  EXPECT_EQ(a.record_count(), 4u);
}

TEST_F(GridFeatures, TheHorizontalBarPansTheColumnsBesideTheFrozenOne) {
  dbf::WorkArea& a = stores(2);
  kit::WorkAreaSource src(a.number());
  kit::ScriptedUser user;
  user.on("BODEGAS")
      .call([](kit::WindowView&) {
        QScrollBar* bar = nullptr;
        for (auto* b : QApplication::activeWindow()->findChildren<QScrollBar*>())
          if (b->orientation() == Qt::Horizontal) bar = b;
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), 4);  // six columns, one frozen
        EXPECT_EQ(bar->value(), 0);
      })
      .keys("{End}")  // the last column: the view pans and the bar follows
      .call([](kit::WindowView&) {
        for (auto* b : QApplication::activeWindow()->findChildren<QScrollBar*>())
          if (b->orientation() == Qt::Horizontal) {
            EXPECT_GT(b->value(), 0);
          }
      })
      .press("Salir");
  kit::Dialog dlg("BODEGAS", "Bodegas");
  dlg.set_size(300, 200);
  kit::DataGrid g = dlg.data_grid(101);
  g.move(0, 0, 300, 160);
  g.bind(src);
  for (const char* f : {"CODIGO", "TIPO", "LOGO", "NOTA1", "NOTA2", "NOTA3"}) g.column(kit::field_column(f));
  g.freeze(1);
  kit::GridLook look;
  look.horizontal_scroll = true;
  g.look(look);
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel().move(200, 165, 90, 28);
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(GridFeatures, ABlockOnlyFilterHidesARowTheGridComesBackTo) {
  dbf::WorkArea& a = stores(3);
  kit::WorkAreaSource src(a.number());
  struct Hide : xb::Block {
    Value call(xb::Args&) override { return Value::logical(dbf::workareas().current()->get(0).s() != "B2  "); }
  };
  EXPECT_TRUE(src.go_bookmark(2));
  a.set_filter(std::make_shared<Hide>(), "");
  ASSERT_TRUE(a.filter_text().empty());
  EXPECT_FALSE(src.go_bookmark(2));  // hidden now: not a place to stand on
  EXPECT_TRUE(src.go_bookmark(3));
}

}  // namespace
