// The tree view on a dialog: rows drawn with their lines, boxes and
// bitmaps; the tooltip over a cut label; the label editor of an editable
// tree writing into the node; the splitter sharing the width. Pictures land
// in the build folder (kit_png/) for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>

#include "kit/dialog.h"
#include "kit/layout_check.h"
#include "kit/tree_view.h"
#include "xbase/keys.h"

namespace {

std::string png_path(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// A chart of three levels with a long label.
void fill(kit::TTreeView& tree) {
  kit::TTreeLink* a = tree.GetRoot()->AddLastChild("1.  ACTIVO", 2, 1);
  kit::TTreeLink* d = a->AddLastChild("1.1.  DISPONIBLE", 2, 1);
  d->AddLastChild("1.1.05.05  CAJA GENERAL", 3, 3);
  d->AddLastChild("1.1.10.05  BANCO DE BOGOTA CUENTA CORRIENTE NUMERO 123-456789", 3, 3);
  tree.GetRoot()->AddLastChild("2.  PASIVO", 2, 1);
  tree.GetRoot()->AddLastChild("3.  PATRIMONIO", 2, 1);
}

struct TreeDialog {
  kit::TTreeView tree;
  kit::Dialog dlg{"TREETEST", "Árbol de prueba"};
  kit::Tree control;
  kit::Splitter split;
  explicit TreeDialog(int style) {
    tree.nTreeStyle = style;
    fill(tree);
    dlg.default_size(560, 300);
    control = tree.Redefine(101, dlg);
    control.place(8, 8, 260, 240);
    split = dlg.splitter(102);
    split.between({101}, {103}).place(268, 8, 6, 240);
    dlg.grid(103).columns({"Fecha", "Detalle"}, {80, 180}).place(280, 8, 270, 240);
    dlg.button(1, "&Salir").place(450, 260, 100, 28);
    tree.SetBitmaps({"FoldClose", "FoldOpen", "Libro1"});
    tree.OpenAll();
  }
};

TEST(TreeWidget, AnOpenTreeDrawsItsRowsAndTheLayoutHolds) {
  TreeDialog t(kit::kTreeBoxes | kit::kTreeLines);
  EXPECT_EQ(t.tree.nCount(), 6);
  EXPECT_EQ(t.control.view(), &t.tree);
  EXPECT_TRUE(kit::layout_faults(t.dlg).empty());
  // Measured from the font: an 8-point row is no longer assumed 16 high.
  EXPECT_GE(t.tree.RowHeight(), 10);
  const std::string file = png_path("tree_open.png");
  ASSERT_TRUE(t.dlg.save_png(file));
  QImage img(QString::fromStdString(file));
  ASSERT_FALSE(img.isNull());
  // The selection bar of the first row is painted in the highlight colour.
  int highlight = 0;
  for (int x = 8; x < 268; ++x)
    if (img.pixelColor(x, 8 + t.tree.RowHeight() / 2) == QColor(0, 0, 128)) ++highlight;
  EXPECT_GT(highlight, 10);
}

TEST(TreeWidget, ACutLabelShowsItsTooltipOverTheLabel) {
  TreeDialog t(kit::kTreeBoxes | kit::kTreeLines);
  t.dlg.save_png(png_path("tree_tip_before.png"));  // lays the dialog out
  const int row = 3;  // the bank account, cut by the right edge
  ASSERT_FALSE(t.tree.IsVisible(row));
  const int y = row * t.tree.RowHeight() + 2;
  t.tree.MouseMove(100, y);
  ASSERT_TRUE(t.tree.lTipPending);
  t.tree.ShowTreeTip();  // what the 900 ms timer runs
  EXPECT_TRUE(t.tree.tip_shown());
  ASSERT_TRUE(t.dlg.save_png(png_path("tree_tooltip.png")));
}

TEST(TreeWidget, TheLabelEditorWritesIntoTheNodeOfAnEditableTree) {
  TreeDialog t(kit::kTreeBoxes | kit::kTreeLines | kit::kTreeEditLabels);
  t.dlg.save_png(png_path("tree_edit_before.png"));
  const int y = 2 * t.tree.RowHeight() + 2;  // CAJA GENERAL
  t.tree.LButtonDown(100, y);
  t.tree.LButtonDown(100, y);
  ASSERT_TRUE(t.tree.lEditPending);
  t.tree.EditLabel();  // what the 800 ms timer runs
  ASSERT_TRUE(t.tree.lEdit);
  t.tree.EditorTyped("1.1.05.05  CAJA MENOR");
  EXPECT_EQ(t.tree.GetLinkAt(2)->TreeItem.GetText(), "1.1.05.05  CAJA MENOR");
  ASSERT_TRUE(t.dlg.save_png(png_path("tree_label_editor.png")));
  t.tree.EndEdit();
  EXPECT_FALSE(t.tree.lEdit);
}

// The tree's own window on the dialog (the grid is a table view).
QWidget* tree_window() {
  for (QWidget* w : QApplication::allWidgets())
    if (std::string(w->metaObject()->className()) == "QAbstractScrollArea") return w;
  return nullptr;
}

TEST(TreeWidget, KeysReachTheTreeThroughItsEventsAndTheOwnerKeepsTheLeavingKey) {
  TreeDialog t(kit::kTreeBoxes | kit::kTreeLines);
  t.dlg.save_png(png_path("tree_keys.png"));  // lays the dialog out
  QWidget* w = tree_window();
  ASSERT_NE(w, nullptr);
  t.tree.SetCurSel(0);
  struct Case {
    Qt::Key key;
    int last_key;  // what the owner keeps
    int row;       // the selection after the key
  } cases[] = {
      {Qt::Key_Down, xb::K_DOWN, 1},  // moves and is kept
      {Qt::Key_Left, 0, 1},           // closes 1.1. in the tree, not kept
      {Qt::Key_Up, xb::K_UP, 0},
      {Qt::Key_Tab, xb::K_TAB, 0},    // left to the dialog, but kept
      {Qt::Key_End, 0, 3},            // four rows are left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_EQ(t.tree.nLastKey, c.last_key);
    EXPECT_EQ(t.tree.GetCurSel(), c.row);
  }
}

TEST(TreeWidget, TheSplitterMovesTheBorderWithinItsLimits) {
  TreeDialog t(kit::kTreeBoxes | kit::kTreeLines);
  t.dlg.save_png(png_path("tree_split_before.png"));
  EXPECT_EQ(t.split.drag(40), 40);
  EXPECT_EQ(t.control.geometry().w, 300);
  EXPECT_EQ(t.dlg.item(103).geometry().x, 320);
  EXPECT_EQ(t.dlg.item(103).geometry().w, 230);
  EXPECT_EQ(t.split.drag(-1000), -(300 - 60));  // the tree keeps its minimum
  EXPECT_EQ(t.control.geometry().w, 60);
  ASSERT_TRUE(t.dlg.save_png(png_path("tree_split.png")));
}

}  // namespace
