// TTreeView: a tree shown as a list of rows, one row per visible node in
// display order (aDataLinks). Opening a node inserts its children's rows
// under it, closing removes them. The view keeps the rows, the selection,
// the top row, the horizontal extent, the label-edit and tooltip states; it
// draws each row with TREEDRAWITEM (tree_draw.h) on any kit Painter.
//
// Everything here runs without a screen. A dialog shows the view through
// Controls::tree (dialog.h), which attaches a TreeScreen: the view then
// repaints, scrolls, starts its timers, shows its tooltip and label editor
// through it. Without one those requests are only recorded in the state
// (lEdit, tip_row) so the logic can be exercised in tests.
//
// Rows count from 0 (as a list box counts); -1 is "no row". Calls that take
// a row do nothing for a row outside the list. Texts are CP1252.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/color.h"
#include "kit/geometry.h"
#include "kit/pixel_image.h"
#include "kit/tree_link.h"

namespace kit {

class Painter;
class Tree;
class Controls;

// The screen side of a tree view (kit/internal/tree_widget.cpp).
class TreeScreen {
 public:
  virtual ~TreeScreen() = default;
  virtual void redraw() = 0;
  virtual int client_width() const = 0;
  virtual int client_height() const = 0;
  virtual int text_width(const std::string& text) const = 0;
  virtual int font_height() const = 0;
  virtual int h_scroll() const = 0;          // pixels scrolled right
  virtual void set_h_scroll(int pixels) = 0;
  virtual void extent_changed() = 0;         // GetHorExt or the rows changed
  virtual void start_edit_timer(int ms) = 0;
  virtual void stop_edit_timer() = 0;
  virtual void start_tip_timer(int ms) = 0;
  virtual void stop_tip_timer() = 0;
  virtual void show_tip(const Rect& where, const std::string& text) = 0;
  virtual void open_editor(const Rect& where, const std::string& text) = 0;
  virtual void close_editor() = 0;
  virtual bool on_dialog() const = 0;
};

// Style bits.
constexpr int kTreeBoxes = 1;
constexpr int kTreeLines = 2;
constexpr int kTreeEditLabels = 8;

// How Expand and GetNext are asked.
enum TreeExpand { kTreeClose = 0, kTreeOpen = 1, kTreeToggle = 2 };
enum TreeRelation { kTreeRoot = 0, kTreeNextSibling = 1, kTreePrevSibling = 2, kTreeParent = 3,
                    kTreeFirstChild = 4, kTreeItself = 5 };
// Where InsertChild puts the node, relative to the row's node.
enum TreeWhere { kTreeAtHead = 1, kTreeAtTail = 2, kTreeAfter = 3, kTreeFirstChildOf = 4,
                 kTreeLastChildOf = 5 };

// What GetDlgCode answers: the tree wants every key.
constexpr int kDlgWantAllKeys = 4;

// One event of the control's window, as HandleEvent hands it on. Mouse
// points are in the rows' pixels (the client area, unscrolled rows).
struct TreeEvent {
  enum class Kind { DlgCode, KeyDown, LButtonDown, LDblClick, MouseMove, GotFocus, LostFocus, EditTimer, TipTimer };
  Kind kind = Kind::KeyDown;
  int key = 0;                    // DlgCode, KeyDown
  int x = 0, y = 0;               // the mouse events
  bool owner_validating = false;  // DlgCode: the owner runs a valid clause
};

// Row geometry in TREEDRAWITEM's terms: the Windows order of a RECT.
struct RowRect {
  int top = 0, left = 0, bottom = 0, right = 0;
};

class TTreeView {
 public:
  using LinkAction = std::function<void(TTreeLink*)>;

  // What New takes beyond its place: bitmaps, closures, colours, font, style.
  struct Options {
    std::vector<std::string> bitmaps;
    LinkAction change, dbl_click;
    std::function<bool()> valid;
    int help_id = 100;
    Color text = rgb(0, 0, 0);
    Color back = rgb(255, 255, 255);
    std::string font_face = "MS Sans Serif";
    int font_size = 0;  // pixels; 0 = the kit's default height
    int style = kTreeBoxes | kTreeLines | kTreeEditLabels;
    bool no_border = false, no_vscroll = false, no_hscroll = false;
  };

  TTreeView();
  explicit TTreeView(Options o);
  ~TTreeView();
  TTreeView(const TTreeView&) = delete;
  TTreeView& operator=(const TTreeView&) = delete;

  // A view with its options (the place and window come with Redefine).
  static std::unique_ptr<TTreeView> New();
  static std::unique_ptr<TTreeView> New(Options o);
  // Shows the view as control `id` of a dialog (or folder page): the
  // dialog's handle on it, as Controls::tree gives.
  Tree Redefine(int id, Controls& where);
  void Display();  // repaints the rows shown

  // The links live as long as the view.
  TTreeLink* own(std::unique_ptr<TTreeLink> link);

  void Init();  // builds the rows (once the control exists)
  std::string cToChar() const { return "LISTBOX"; }
  void Destroy();

  // Rows and nodes.
  void Del(int row);
  void Modify(int row, const std::string& text, int bmp_open = -1, int bmp_close = -1);
  TTreeLink* InsertChild(const std::string& prompt, int bmp_open = 0, int bmp_close = 0,
                         int where = kTreeAfter, int row = -2);
  TTreeLink* GetNext(int row, int relation = kTreeNextSibling) const;
  bool Expand(int row, int action = kTreeOpen);
  void OpenAll();
  void CloseAll();
  TTreeLink* GetRoot() { return RootLink; }
  TTreeLink* GetLinkAt(int row) const;
  int nCount() const { return static_cast<int>(aDataLinks.size()); }
  int RowOf(const TTreeLink* link) const;  // -1 when not shown

  void UpdateTV();
  void AddLinks(TTreeLink* node, int level, int position);
  void OpenLink(TTreeLink* node, int row);
  void CloseLink(TTreeLink* node, int row);

  // The list box underneath.
  void ClearList() { aDataLinks.clear(); }
  int GetCurSel() const { return nCurSel; }
  void SetCurSel(int row);
  int GetTopIndex() const { return nTopIndex; }
  void SetTopIndex(int row);
  void SetHorExt(int pixels);
  int GetHorExt() const { return nHorExt; }
  void InsertString(int row, TTreeLink* link) { LBSetData(row, link); }
  void DeleteString(int row);
  void LBSetData(int row, TTreeLink* link);  // inserts the row's entry
  TTreeLink* LBGetData(int row) const { return GetLinkAt(row); }
  RowRect GetRect(int row) const;
  int IndexFromPoint(int y) const;  // by the measured row height
  int RowHeight() const { return nRowHeight; }
  void SetRowHeight(int pixels) { nRowHeight = pixels > 0 ? pixels : 16; }

  // Painting and measures.
  void FillMeasure();
  void DrawItem(Painter& p, int row, int action, int state);
  std::vector<int> GetStyle(const TTreeLink* link) const;
  int GetExtent(int row) const;
  int GetLongest() const;
  bool IsVisible(int row) const;
  bool IsOverLabel(int row, int x) const;
  int TextWidth(const std::string& text) const;

  // The user's hands: each returns whether the event was taken.
  void Change();  // the change closure with the selected link
  void Default(int key);  // the list box's own keys: moves the selection
  bool KeyDown(int key);
  void LDblClick(int x, int y);
  void LButtonDown(int x, int y);
  void MouseMove(int x, int y);
  void EditLabel();
  void EditorTyped(const std::string& text);  // the editor's text after a key
  void EndEdit();
  void ShowTreeTip();
  void CheckTreeTip(int x, int y);  // the pointer over the tooltip; false hides
  void GotFocus();
  void LostFocus();
  int GetDlgCode(int key, bool owner_validating);
  // Every event of the control's window comes through here to the method
  // that handles it, so a window and a test drive the tree alike. Returns
  // GetDlgCode's answer for DlgCode, 1 when KeyDown took the key, else 0.
  int HandleEvent(const TreeEvent& e);
  void VScroll() {}
  void HScroll() {}

  void SetBitmaps(const std::vector<std::string>& names);
  void SetColor(Color text, Color back);

  // Attached by the dialog control; nullptr detaches.
  void attach(TreeScreen* screen);
  TreeScreen* screen() const { return screen_; }
  int tip_row() const { return tip_row_; }
  bool tip_shown() const { return tip_shown_; }
  int edit_row() const { return edit_row_; }

  // Data as the control keeps it.
  TTreeLink* RootLink = nullptr;
  int nIndent = 20;
  std::vector<PixelImage> aBitmaps;
  std::vector<std::string> aBitmapNames;
  TTreeLink* oItem = nullptr;
  bool lEdit = false;
  bool lEditPending = false;  // the 800 ms edit timer runs
  bool lTipPending = false;   // the 900 ms tooltip timer runs
  int nTreeStyle = kTreeBoxes | kTreeLines | kTreeEditLabels;
  bool lProcessInit = false;
  std::vector<TTreeLink*> aDataLinks;
  bool lDrawFocusRect = false;
  Options opts;
  int nLastKey = 0;  // the owner's last key as GetDlgCode keeps it

 private:
  void close_descendants(TTreeLink* node);
  void open_subtree(TTreeLink* node);
  void append_subtree(TTreeLink* node, int level, std::vector<TTreeLink*>& out);
  bool valid_row(int row) const { return row >= 0 && row < nCount(); }
  int label_left(int row) const;  // where the label's text starts, unscrolled
  void rows_changed();

  std::vector<std::unique_ptr<TTreeLink>> links_;
  TreeScreen* screen_ = nullptr;
  int nCurSel = -1;
  int nTopIndex = 0;
  int nHorExt = 0;
  int nRowHeight = 16;
  int tip_row_ = -1;
  bool tip_shown_ = false;
  int edit_row_ = -1;
  int redraw_off_ = 0;
};

}  // namespace kit
