// The tree view without a screen: node links, the rows shown, opening and
// closing, keys, extents, the tooltip and label-editor states and the row
// painter, against a screen double that records what the view asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/painter.h"
#include "kit/tree_draw.h"
#include "kit/tree_view.h"
#include "xbase/keys.h"

namespace {

using kit::TTreeLink;
using kit::TTreeView;

// A screen 100 pixels wide, text 6 pixels a character, font 13 high.
class FakeScreen : public kit::TreeScreen {
 public:
  // Client area 100 by 160 pixels; hscroll keeps whatever the view last set.
  int width = 100, height = 160, hscroll = 0;
  // The last delay the view asked for each timer, so tests read 900 or 800 after a start and 0
  // after a stop.
  int edit_timer = 0, tip_timer = 0;  // ms asked, 0 = stopped
  std::string tip_text, editor_text;
  kit::Rect tip_at, editor_at;
  void redraw() override {}
  int client_width() const override { return width; }
  int client_height() const override { return height; }
  int text_width(const std::string& t) const override { return 6 * static_cast<int>(t.size()); }
  int font_height() const override { return 13; }
  int h_scroll() const override { return hscroll; }
  void set_h_scroll(int px) override { hscroll = px; }
  void extent_changed() override {}
  void start_edit_timer(int ms) override { edit_timer = ms; }
  void stop_edit_timer() override { edit_timer = 0; }
  void start_tip_timer(int ms) override { tip_timer = ms; }
  void stop_tip_timer() override { tip_timer = 0; }
  // Records where and what the tip would show, so tests can check its rectangle and text.
  void show_tip(const kit::Rect& r, const std::string& t) override { tip_at = r, tip_text = t; }
  void open_editor(const kit::Rect& r, const std::string& t) override { editor_at = r, editor_text = t; }
  void close_editor() override { editor_text.clear(); }
  // Always claims to sit on a dialog, which the focus-rectangle checks at the end of the file
  // depend on.
  bool on_dialog() const override { return true; }
};

// The visible rows in display order, read through GetLinkAt, so closed subtrees are left out.
std::vector<std::string> rows(const TTreeView& t) {
  std::vector<std::string> out;
  for (int r = 0; r < t.nCount(); ++r) out.push_back(t.GetLinkAt(r)->TreeItem.GetText());
  return out;
}

// All of a node's children from its sibling chain, whether their rows are shown or not.
std::vector<std::string> children(const TTreeLink* parent) {
  std::vector<std::string> out;
  for (const TTreeLink* c = parent->FirstChild; c; c = c->NextSibling) out.push_back(c->TreeItem.GetText());
  return out;
}

// The chain read backwards must mirror it, and the parent's ends must be its ends.
void expect_chain_consistent(const TTreeLink* parent) {
  // Builds the list forward from FirstChild and backward from LastChild; inserting each backward
  // node at the front makes both lists read in the same order when the links agree.
  std::vector<const TTreeLink*> fwd, back;
  for (const TTreeLink* c = parent->FirstChild; c; c = c->NextSibling) fwd.push_back(c);
  for (const TTreeLink* c = parent->LastChild; c; c = c->PrevSibling) back.insert(back.begin(), c);
  EXPECT_EQ(fwd, back);
  for (const TTreeLink* c : fwd) EXPECT_EQ(c->ParentLink, parent);
  // A parent has either both ends of its chain or neither.
  EXPECT_EQ(parent->FirstChild == nullptr, parent->LastChild == nullptr);
}

// A, with children A1 (child A1a) and A2; B.
struct Sample {
  TTreeView tree;
  TTreeLink *a, *a1, *a1a, *a2, *b;
  // Each parent gets bitmap numbers 1 and 2 and each leaf 0 and 3; Init builds the rows with only
  // the top level shown, A and B, and A selected.
  Sample() {
    a = tree.GetRoot()->AddLastChild("A", 1, 2);
    a1 = a->AddLastChild("A1", 1, 2);
    a1a = a1->AddLastChild("A1a", 0, 3);
    a2 = a->AddLastChild("A2", 0, 3);
    b = tree.GetRoot()->AddLastChild("B", 0, 3);
    tree.Init();
  }
};

TEST(TreeLinks, EachInsertionPutsTheNodeWhereItSaysAndKeepsTheChainWhole) {
  struct Case {
    const char* what;
    // Every insertion method shares this signature, so one loop drives them all through a member
    // pointer.
    TTreeLink* (TTreeLink::*add)(const std::string&, int, int, bool);
    bool on_child;  // relative to the middle child M, else to the parent P
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"AddAtHead", &TTreeLink::AddAtHead, true, {"N", "F", "M", "L"}},
      {"AddAtTail", &TTreeLink::AddAtTail, true, {"F", "M", "L", "N"}},
      {"AddAfter", &TTreeLink::AddAfter, true, {"F", "M", "N", "L"}},
      {"AddFirstChild", &TTreeLink::AddFirstChild, false, {"N", "F", "M", "L"}},
      {"AddLastChild", &TTreeLink::AddLastChild, false, {"F", "M", "L", "N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeView t;
    TTreeLink* p = t.GetRoot()->AddLastChild("P");
    p->AddLastChild("F");
    TTreeLink* m = p->AddLastChild("M");
    p->AddLastChild("L");
    // N is inserted relative to M for the sibling methods and to P for the child ones.
    TTreeLink* n = ((c.on_child ? m : p)->*c.add)("N", 1, 2, false);
    EXPECT_EQ(children(p), c.want);
    // The bitmap pair passed in is stored as given.
    EXPECT_EQ(n->GetBitmap(), std::make_pair(1, 2));
    expect_chain_consistent(p);
  }
  // AddAfter on the last child makes the new node the last.
  TTreeView t;
  TTreeLink* p = t.GetRoot()->AddLastChild("P");
  TTreeLink* only = p->AddLastChild("O");
  // The returned node must also be P's LastChild, which checks that the tail pointer moved.
  EXPECT_EQ(only->AddAfter("N"), p->LastChild);
  expect_chain_consistent(p);
}

TEST(TreeLinks, KillUnlinksEveryKindOfChildAndRefusesTheRoot) {
  struct Case {
    const char* what;
    std::vector<std::string> start;
    int kill;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"only child", {"X"}, 0, {}},
      {"first", {"X", "Y", "Z"}, 0, {"Y", "Z"}},
      {"middle", {"X", "Y", "Z"}, 1, {"X", "Z"}},
      {"last", {"X", "Y", "Z"}, 2, {"X", "Y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeView t;
    TTreeLink* p = t.GetRoot()->AddLastChild("P");
    std::vector<TTreeLink*> kids;
    for (const auto& s : c.start) kids.push_back(p->AddLastChild(s));
    // Kill reports success in each position, and the chain check then covers the relinked
    // neighbours and the parent's ends.
    EXPECT_TRUE(kids[c.kill]->Kill());
    EXPECT_EQ(children(p), c.want);
    expect_chain_consistent(p);
    // Killing the last remaining child leaves P no longer a parent.
    EXPECT_EQ(p->IsParent(), !c.want.empty());
  }
  TTreeView t;
  // The root cannot be killed.
  EXPECT_FALSE(t.GetRoot()->Kill());
}

TEST(TreeItems, TVItemTrimsItsTextAndTheTreeItemKeepsItWhole) {
  // TVItem trims both sides and starts with open bitmap 0; TTreeItem below keeps the spaces.
  kit::TVItem v = kit::TVItem::New("  Caja  ");
  EXPECT_EQ(v.GetText(), "Caja");
  EXPECT_EQ(v.iBmpOpen, 0);
  kit::TTreeItem t = kit::TTreeItem::New("  Caja  ", 1, 2);
  EXPECT_EQ(t.GetText(), "  Caja  ");
}

TEST(TreeRows, OpeningShowsTheWholeOpenSubtreeAndClosingClosesItsDescendants) {
  Sample s;
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "B"}));
  s.a1->ToggleOpened();  // opened while its parent is closed
  // Opening A shows A1's child too: the open state belongs to the node, so A1 stayed open while
  // hidden.
  EXPECT_TRUE(s.tree.Expand(0));
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
  // Indent counts levels from the root: A is 1, A1 is 2, A1a is 3.
  EXPECT_EQ(s.a1a->GetIndent(), 3);
  s.tree.SetCurSel(4);  // B stays selected while rows above it come and go
  EXPECT_TRUE(s.tree.Expand(0, kit::kTreeClose));
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "B"}));
  // The selection follows the node: B moves from row 4 to row 1.
  EXPECT_EQ(s.tree.GetCurSel(), 1);
  // Closing A also closed A1, so the toggle below reopens A with A1 closed.
  EXPECT_FALSE(s.a1->IsOpened());
  EXPECT_TRUE(s.tree.Expand(0, kit::kTreeToggle));
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "A1", "A2", "B"}));
}

TEST(TreeRows, DeletingTheOnlyChildTakesTheBoxAway) {
  Sample s;
  s.tree.OpenAll();
  ASSERT_EQ(rows(s.tree), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
  // The last flag in GetStyle is the node's own level; A1 has the children box while A1a exists.
  EXPECT_TRUE(s.tree.GetStyle(s.a1).back() & kit::kTreeHasChildren);
  // Row 2 is A1a.
  s.tree.Del(2);
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "A1", "A2", "B"}));
  EXPECT_FALSE(s.a1->IsParent());
  EXPECT_FALSE(s.tree.GetStyle(s.a1).back() & kit::kTreeHasChildren);
}

TEST(TreeRows, CallsOnARowOutsideTheListChangeNothing) {
  // After Expand(0) there are four rows, 0 to 3, so -1, 5 and 99 fall outside and each call below
  // must report failure or leave the rows as they were.
  for (int row : {-1, 5, 99}) {
    SCOPED_TRACE(row);
    Sample s;
    s.tree.Expand(0);
    const auto before = rows(s.tree);
    s.tree.Del(row);
    EXPECT_EQ(s.tree.InsertChild("N", 0, 0, kit::kTreeAfter, row), nullptr);
    EXPECT_EQ(s.tree.GetNext(row), nullptr);
    EXPECT_FALSE(s.tree.Expand(row));
    s.tree.Modify(row, "X");
    EXPECT_EQ(rows(s.tree), before);
  }
  // Expand on a row without children says no and leaves the rows alone.
  Sample s;
  s.tree.Expand(0);
  // Row 3 is B, a leaf.
  EXPECT_FALSE(s.tree.Expand(3));
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "A1", "A2", "B"}));
}

TEST(TreeRows, InsertChildGetNextAndModifyWorkOnTheRowsNode) {
  Sample s;
  s.tree.Expand(0);  // A, A1, A2, B
  struct Case {
    int where;
    std::vector<std::string> a_children;
  };
  // Row 1 is A1, so N goes among A's children: at the head, at the tail, or right after A1.
  const Case cases[] = {{kit::kTreeAtHead, {"N", "A1", "A2"}},
                        {kit::kTreeAtTail, {"A1", "A2", "N"}},
                        {kit::kTreeAfter, {"A1", "N", "A2"}}};
  for (const auto& c : cases) {
    // A fresh sample per case so insertions do not pile up; s keeps its four rows for the lookups
    // below.
    Sample t;
    t.tree.Expand(0);
    TTreeLink* n = t.tree.InsertChild("N", 0, 0, c.where, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(children(t.a), c.a_children);
    // Five rows: A is open, so the new child shows at once.
    EXPECT_EQ(t.tree.nCount(), 5);
  }
  EXPECT_EQ(s.tree.GetNext(1, kit::kTreeNextSibling), s.a2);
  EXPECT_EQ(s.tree.GetNext(2, kit::kTreePrevSibling), s.a1);
  EXPECT_EQ(s.tree.GetNext(1, kit::kTreeParent), s.a);
  // FirstChild reaches A1a although A1 is closed and A1a has no row.
  EXPECT_EQ(s.tree.GetNext(1, kit::kTreeFirstChild), s.a1a);
  EXPECT_EQ(s.tree.GetNext(1, kit::kTreeItself), s.a1);
  EXPECT_EQ(s.tree.GetNext(1, kit::kTreeRoot), s.tree.GetRoot());
  // Row 3 is B: its text and both bitmap numbers are replaced.
  s.tree.Modify(3, "Bancos", 4, 5);
  EXPECT_EQ(s.b->TreeItem.GetText(), "Bancos");
  EXPECT_EQ(s.b->GetBitmap(), std::make_pair(4, 5));
  // An empty tree takes its first node under the root.
  TTreeView e;
  e.Init();
  // Row -1 in an empty tree is accepted, placing the node under the root.
  ASSERT_NE(e.InsertChild("Primero", 0, 0, kit::kTreeAfter, -1), nullptr);
  EXPECT_EQ(rows(e), (std::vector<std::string>{"Primero"}));
}

TEST(TreeRows, OpenAllOpensTheFirstNodesSubtreeKeepingTheSelectionAndCloseAllSelectsTheFirst) {
  Sample s;
  // Row 1 is B while only A and B show.
  s.tree.SetCurSel(1);  // B
  s.tree.OpenAll();
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
  // After opening, B has moved to row 4 and is still the selection.
  EXPECT_EQ(s.tree.GetLinkAt(s.tree.GetCurSel()), s.b);
  s.tree.CloseAll();
  EXPECT_EQ(rows(s.tree), (std::vector<std::string>{"A", "B"}));
  // CloseAll selects row 0 rather than following B to row 1.
  EXPECT_EQ(s.tree.GetCurSel(), 0);
}

TEST(TreeKeys, ArrowsAndPlusMinusOpenAndCloseTheSelectedParentOtherKeysMove) {
  Sample s;
  std::vector<std::string> changes;
  // Records each selection change; opening and closing without moving the selection add nothing,
  // so only the Down, Up and End steps appear in the final list.
  s.tree.opts.change = [&](TTreeLink* l) { changes.push_back(l ? l->TreeItem.GetText() : "-"); };
  s.tree.SetCurSel(0);
  struct Step {
    int key;
    bool taken;
    std::vector<std::string> want;
    int sel;
  };
  // Right and Left are taken only when they open or close A; plus and minus open and close the
  // selected A1 but are not reported as taken; the other keys only move the selection.
  const Step steps[] = {
      {xb::K_RIGHT, true, {"A", "A1", "A2", "B"}, 0},
      {xb::K_RIGHT, false, {"A", "A1", "A2", "B"}, 0},  // already open: nothing to open
      {xb::K_DOWN, false, {"A", "A1", "A2", "B"}, 1},
      {'+', false, {"A", "A1", "A1a", "A2", "B"}, 1},
      {'-', false, {"A", "A1", "A2", "B"}, 1},
      {xb::K_UP, false, {"A", "A1", "A2", "B"}, 0},
      {xb::K_LEFT, true, {"A", "B"}, 0},
      {xb::K_END, false, {"A", "B"}, 1},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.key);
    EXPECT_EQ(s.tree.KeyDown(st.key), st.taken);
    EXPECT_EQ(rows(s.tree), st.want);
    EXPECT_EQ(s.tree.GetCurSel(), st.sel);
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"A1", "A", "B"}));
}

TEST(TreeMouse, IndexFromPointUsesTheMeasuredRowHeight) {
  Sample s;
  s.tree.OpenAll();
  kit::TREEMEASURE(s.tree, 20);  // a taller font: rows of 23 pixels
  struct Case {
    int y, row;
  };
  // The row is y divided by 23, counted from the top row: 22 is still row 0, 50 is row 2, and 500
  // gives the last of five rows, 4.
  for (const Case c : {Case{0, 0}, Case{22, 0}, Case{23, 1}, Case{50, 2}, Case{500, 4}}) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(s.tree.IndexFromPoint(c.y), c.row);
  }
  s.tree.SetTopIndex(2);
  // With row 2 at the top, y 30 is one row down, 30 / 23 = 1, so row 3.
  EXPECT_EQ(s.tree.IndexFromPoint(30), 3);
  const kit::RowRect r = kit::LBGETRECT(s.tree, 3);
  // Row 3 is the second visible row, from 23 to 46, measured from the top of the view.
  EXPECT_EQ(r.top, 23);
  EXPECT_EQ(r.bottom, 46);
}

TEST(TreeMouse, DoubleClickTogglesTheSelectedParentAndCallsTheClosure) {
  Sample s;
  int calls = 0;
  s.tree.opts.dbl_click = [&](TTreeLink*) { ++calls; };
  s.tree.SetCurSel(0);
  // Row 0 is A at y 5; the first double click opens A to four rows (A1 stays closed), the second
  // closes it to two, and the closure runs for both.
  s.tree.LDblClick(5, 5);
  EXPECT_EQ(s.tree.nCount(), 4);
  s.tree.LDblClick(5, 5);
  EXPECT_EQ(s.tree.nCount(), 2);
  EXPECT_EQ(calls, 2);
}

TEST(TreeExtents, ARowsExtentCountsIndentTextAndBitmap) {
  Sample s;
  FakeScreen screen;
  // Attached so the view measures text with the screen's 6 pixels per character.
  s.tree.attach(&screen);
  s.tree.Expand(0);  // A (open, bitmap 1), A1 (closed, bitmap 2), A2 (closed, 3), B
  // With aBitmaps holding three images, each row's extent includes 18 pixels for its bitmap.
  s.tree.aBitmaps.assign(3, {});
  struct Case {
    int row, extent;
  };
  // An extent is 20 per level, then 6 per character, then 18 for the bitmap: A1 is 40 + 12 + 18 =
  // 70.
  for (const Case c : {Case{0, 20 + 6 + 18}, Case{1, 40 + 12 + 18}, Case{3, 20 + 6 + 18}, Case{9, 77}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(s.tree.GetExtent(c.row), c.extent);
  }
  // The widest rows, A1 and A2, are 70; the horizontal extent adds 4 pixels to that.
  EXPECT_EQ(s.tree.GetLongest(), 70);
  EXPECT_EQ(s.tree.GetHorExt(), 74);
  // Detached because screen, declared after s, goes out of scope ahead of the tree.
  s.tree.attach(nullptr);
}

TEST(TreeTips, ALabelThatFitsShowsNoTipACutOneDoesAfterTheDelay) {
  TTreeView t;
  t.GetRoot()->AddLastChild("Caja");
  t.GetRoot()->AddLastChild("Cuentas por cobrar a clientes nacionales");
  FakeScreen screen;
  t.attach(&screen);
  // Two rows, each RowHeight high; y 2 falls in Caja's row and row_h + 2 in the long one's.
  const int row_h = t.RowHeight();
  // Caja's label runs from 20 to 44, inside the 100-pixel width, so no timer starts.
  t.MouseMove(30, 2);  // over "Caja": it fits
  EXPECT_EQ(screen.tip_timer, 0);
  EXPECT_FALSE(t.lTipPending);
  t.MouseMove(10, row_h + 2);  // over the indentation of the long one
  EXPECT_EQ(screen.tip_timer, 0);
  // The long label is 40 × 6 = 240 pixels from x 20, past the right edge at 100, so a 900 ms timer
  // starts.
  t.MouseMove(60, row_h + 2);  // over its label, cut by the right edge
  EXPECT_EQ(screen.tip_timer, 900);
  t.ShowTreeTip();             // the timer ran out
  EXPECT_TRUE(t.tip_shown());
  EXPECT_EQ(screen.tip_text, "Cuentas por cobrar a clientes nacionales");
  // The tip sits over the label at x 20 and is 7 pixels wider than its text.
  EXPECT_EQ(screen.tip_at.x, 20);
  EXPECT_EQ(screen.tip_at.w, 6 * 40 + 7);
  t.MouseMove(30, 2);  // back over a row that fits: the pending tip is dropped
  t.MouseMove(60, row_h + 2);
  t.MouseMove(30, 2);
  EXPECT_EQ(screen.tip_timer, 0);
  t.attach(nullptr);
}

TEST(TreeEditor, ASecondClickOnTheSelectedRowOpensTheEditorWhenLabelsAreEditable) {
  for (bool editable : {true, false}) {
    SCOPED_TRACE(editable);
    Sample s;
    FakeScreen screen;
    // Boxes and lines always; label editing only in the first pass.
    s.tree.nTreeStyle = kit::kTreeBoxes | kit::kTreeLines | (editable ? kit::kTreeEditLabels : 0);
    s.tree.attach(&screen);
    // Row 1 is B, since only A and B show.
    const int b_y = s.tree.RowHeight() + 2;
    s.tree.LButtonDown(30, b_y);  // selects B (A was selected when the rows were built)
    EXPECT_EQ(screen.edit_timer, 0);
    s.tree.LButtonDown(30, b_y);  // B again
    // Only a click on the row already selected arms the editor, and only with kTreeEditLabels: 800
    // ms.
    EXPECT_EQ(screen.edit_timer, editable ? 800 : 0);
    // Called as the timer would call it; without the style it opens nothing.
    s.tree.EditLabel();
    EXPECT_EQ(s.tree.lEdit, editable);
    if (editable) {
      // The editor gets the label padded with spaces to 64 characters.
      EXPECT_EQ(screen.editor_text, "B" + std::string(63, ' '));
      EXPECT_EQ(screen.editor_at.x, 20 + 18);  // over the label, right of its bitmap
      // As wide as the text, 6 for "B", plus 8.
      EXPECT_EQ(screen.editor_at.w, 6 + 8);
      // Typing renames the node at once and keeps B selected at row 1.
      s.tree.EditorTyped("Bancos");
      EXPECT_EQ(s.b->TreeItem.GetText(), "Bancos");
      EXPECT_EQ(s.tree.GetCurSel(), 1);
      s.tree.EndEdit();
      EXPECT_FALSE(s.tree.lEdit);
      // EndEdit closes the editor through the screen, which clears its text.
      EXPECT_TRUE(screen.editor_text.empty());
    }
    s.tree.attach(nullptr);
  }
}

// Records the painter calls TREEDRAWITEM makes.
class RecordingPainter : public kit::Painter {
 public:
  struct Text {
    int x, y;
    std::string text;
    kit::Color c;
  };
  // Each kind of call is kept in order; fills, gradients, fonts and named images are ignored.
  std::vector<Text> texts;
  std::vector<kit::Rect> rects, images;
  std::vector<std::pair<kit::Point, kit::Point>> lines;
  std::vector<kit::Point> dots;
  int width() const override { return 300; }
  int height() const override { return 300; }
  void fill(int, int, int, int, kit::Color) override {}
  void gradient(int, int, int, int, kit::Color, kit::Color, bool) override {}
  void line(int x1, int y1, int x2, int y2, kit::Color, int) override { lines.push_back({{x1, y1}, {x2, y2}}); }
  void rect(int x, int y, int w, int h, kit::Color, int) override { rects.push_back({x, y, w, h}); }
  void set_font(const std::string&, int, bool) override {}
  void text(int x, int y, const std::string& t, kit::Color c) override { texts.push_back({x, y, t, c}); }
  int text_width(const std::string& t) const override { return 6 * static_cast<int>(t.size()); }
  int text_height() const override { return 13; }
  void image(int, int, const std::string&) override {}
  // Only the position and size of a drawn bitmap are kept.
  void pixels(int x, int y, const kit::PixelImage& img) override { images.push_back({x, y, img.w, img.h}); }
  void dot(int x, int y, kit::Color) override { dots.push_back({x, y}); }
  // True when a dot was drawn at exactly that pixel, which is how the tree's lines are checked.
  bool dot_at(int x, int y) const {
    for (const auto& d : dots)
      if (d.x == x && d.y == y) return true;
    return false;
  }
};

TEST(TreePainter, RowsGetBoxesLinesBitmapsAndTheSelectionColours) {
  // Three 16 by 16 bitmaps of zeroed colour.
  std::vector<kit::PixelImage> bitmaps(3, kit::PixelImage{16, 16, std::vector<kit::Color>(256)});
  kit::DrawItemStruct dis;
  dis.itemID = 1;
  // Row 1 of the list, from y 16 to 32, so its middle is 24 and its text sits at 17.
  dis.rcItem = {16, 0, 32, 200};  // second row, 16 high
  struct Case {
    const char* what;
    int level;
    // One flag per level, the last for the row's own level.
    std::vector<int> flags;
    int state;
    bool box, plus, bitmap;
    int text_x;
    kit::Color text_colour;
  };
  const kit::Color black = kit::rgb(0, 0, 0), white = kit::rgb(255, 255, 255);
  // Text starts at 20 per level plus 18 for the bitmap plus 2: 40 at level 1, 60 at level 2; white
  // when selected.
  const Case cases[] = {
      {"closed parent", 1, {kit::kTreeFirst | kit::kTreeHasChildren}, 0, true, true, true, 20 + 18 + 2, black},
      {"open parent", 1, {kit::kTreeHasChildren | kit::kTreeOpened}, 0, true, false, true, 20 + 18 + 2, black},
      {"selected leaf", 2, {kit::kTreeLast, kit::kTreeLast}, kit::kOdsSelected, false, false, true, 40 + 18 + 2, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPainter p;
    kit::DrawItemStruct row = dis;
    row.itemState = c.state;
    kit::TREEDRAWITEM(p, row, "Caja", c.level, 20, kit::kTreeBoxes | kit::kTreeLines, c.flags, 1, 2, bitmaps, false);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].x, c.text_x);
    EXPECT_EQ(p.texts[0].y, 17);
    EXPECT_EQ(p.texts[0].c, c.text_colour);
    EXPECT_EQ(p.images.size(), c.bitmap ? 1u : 0u);
    // The expander box is the 9 by 9 rectangle; its lines are one stroke, plus a second when the
    // parent is closed.
    const bool box = !p.rects.empty() && p.rects[0].w == 9 && p.rects[0].h == 9;
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(p.lines.size(), c.box ? (c.plus ? 2u : 1u) : 0u);
    // Middle of the row's own indent column, 10 at level 1 and 30 at level 2; the dot 2 pixels
    // right of it at the row's middle, y 24, belongs to the line toward the label.
    const int mid = (c.level - 1) * 20 + 10;
    EXPECT_TRUE(p.dot_at(mid + 2, 24));  // the line to the label
  }
  // A last child's vertical line stops at the middle; an ancestor that is
  // not last draws through the whole row.
  RecordingPainter p;
  // Bitmap numbers 0 and 0 draw no bitmap; flags {0, kTreeLast} make the level-1 ancestor not last
  // and the row itself last.
  kit::TREEDRAWITEM(p, dis, "Caja", 2, 20, kit::kTreeLines, {0, kit::kTreeLast}, 0, 0, bitmaps, false);
  EXPECT_TRUE(p.dot_at(30, 16));
  EXPECT_FALSE(p.dot_at(30, 30));
  // Column 10, the ancestor's, is drawn below the middle as well.
  EXPECT_TRUE(p.dot_at(10, 30));
  EXPECT_EQ(p.texts[0].x, 42);  // no bitmap: right after the indent
  // LBXGETID gives back the item's id, 1.
  EXPECT_EQ(kit::LBXGETID(dis), 1);
}

TEST(TreePainter, SetMaskedReplacesTheTopLeftColourOnly) {
  const kit::Color key = kit::rgb(255, 0, 255), ink = kit::rgb(0, 0, 128), back = kit::rgb(192, 192, 192);
  // The top-left pixel holds key, so key is the colour to replace.
  kit::PixelImage img{2, 2, {key, ink, ink, key}};
  kit::SETMASKED(img, back);
  // Both key pixels become back; the ink pixels are untouched.
  EXPECT_EQ(img.px, (std::vector<kit::Color>{back, ink, ink, back}));
  kit::PixelImage empty;
  kit::SETMASKED(empty, back);  // nothing to mask, no fault
  // LPTODP gives the second point less the first: 30 - 10 and 25 - 5.
  EXPECT_EQ(kit::LPTODP({10, 5}, {30, 25}), (kit::Point{20, 20}));
}

TEST(TreeView, HandleEventRoutesEachEventToItsMethod) {
  using Kind = kit::TreeEvent::Kind;
  Sample s;
  FakeScreen screen;
  s.tree.attach(&screen);
  s.tree.nTreeStyle |= kit::kTreeEditLabels;
  const int h = s.tree.RowHeight();
  // Every event is at x 30, over the labels.
  auto event = [](Kind k, int key = 0, int y = 0) {
    kit::TreeEvent e{k};
    e.key = key;
    e.x = 30;
    e.y = y;
    return e;
  };
  // The owner's last key: only the keys that may leave the tree, and not
  // while the owner validates.
  struct Code {
    int key;
    bool validating;
    int kept;
  } codes[] = {{xb::K_UP, false, xb::K_UP}, {xb::K_DOWN, false, xb::K_DOWN}, {xb::K_ENTER, false, xb::K_ENTER},
               {xb::K_TAB, false, xb::K_TAB}, {'a', false, 0}, {xb::K_DOWN, true, 0}};
  // DlgCode asks for all keys in each case; nLastKey keeps Up, Down, Enter and Tab, and is 0 for
  // any other key or while the owner validates.
  for (const auto& c : codes) {
    kit::TreeEvent e = event(Kind::DlgCode, c.key);
    e.owner_validating = c.validating;
    EXPECT_EQ(s.tree.HandleEvent(e), kit::kDlgWantAllKeys);
    EXPECT_EQ(s.tree.nLastKey, c.kept) << c.key;
  }
  // A click selects the row under the pointer; a second click on it arms
  // the label editor, whose timer opens it.
  EXPECT_EQ(s.tree.HandleEvent(event(Kind::LButtonDown, 0, h + 2)), 0);
  EXPECT_EQ(s.tree.GetCurSel(), 1);
  s.tree.HandleEvent(event(Kind::LButtonDown, 0, h + 2));
  EXPECT_EQ(screen.edit_timer, 800);
  // The timer event opens the editor as EditLabel would.
  s.tree.HandleEvent(event(Kind::EditTimer));
  EXPECT_TRUE(s.tree.lEdit);
  s.tree.EndEdit();
  // Right on a closed parent is taken; a double click toggles it back.
  s.tree.SetCurSel(0);
  s.tree.Expand(0, kit::kTreeClose);
  // Right opens the closed A and returns 1 as taken; Down only moves and returns 0.
  EXPECT_EQ(s.tree.HandleEvent(event(Kind::KeyDown, xb::K_RIGHT)), 1);
  EXPECT_TRUE(s.a->IsOpened());
  EXPECT_EQ(s.tree.HandleEvent(event(Kind::KeyDown, xb::K_DOWN)), 0);
  EXPECT_EQ(s.tree.GetCurSel(), 1);
  s.tree.SetCurSel(0);
  // y 2 is row 0, A, open since the Right above, so the double click closes it.
  s.tree.HandleEvent(event(Kind::LDblClick, 0, 2));
  EXPECT_FALSE(s.a->IsOpened());
  // Focus on a dialog draws the focus rectangle; losing it clears it.
  s.tree.HandleEvent(event(Kind::GotFocus));
  // Set because the screen reports that it is on a dialog.
  EXPECT_TRUE(s.tree.lDrawFocusRect);
  s.tree.HandleEvent(event(Kind::LostFocus));
  EXPECT_FALSE(s.tree.lDrawFocusRect);
  s.tree.attach(nullptr);
}

}  // namespace
