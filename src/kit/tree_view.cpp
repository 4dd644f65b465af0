/*
 * Keeps a tree of TTreeLink nodes as a flat list of visible rows (aDataLinks) in display order. It
 * turns keys, clicks, timer events and draw requests into changes of that list, the selection and
 * the scroll state. UpdateTV rebuilds the whole list from RootLink through append_subtree.
 * OpenLink and CloseLink splice one node's descendants in or out, then shift nCurSel to follow.
 * Row positions, widths and hit tests go through GetRect, label_left and GetExtent, which use the
 * attached TreeScreen when there is one and fixed fallbacks otherwise. Timers started on the
 * screen come back through HandleEvent to EditLabel and ShowTreeTip.
 */
#include "kit/tree_view.h"

#include <algorithm>

#include "kit/painter.h"
#include "kit/tree_draw.h"
#include "xbase/keys.h"

namespace kit {

namespace {
constexpr int kBitmapWidth = 18;   // a bitmap moves the text this far right
// Width that GetExtent reports for a row that has no link.
constexpr int kEmptyRowExtent = 77;
// Delay between a second click on the selected row and the label editor opening.
constexpr int kEditDelayMs = 800;
// Delay before the tooltip for a cut-off label is shown.
constexpr int kTipDelayMs = 900;
constexpr int kEditWidth = 64;     // the label editor's text is padded to it
// Without a screen, text is measured at the default font's average width.
constexpr int kHeadlessCharWidth = 6;
}  // namespace

TTreeView::TTreeView() : TTreeView(Options{}) {}

TTreeView::TTreeView(Options o) : opts(std::move(o)) {
  // The root is owned by links_ like every other link, so it lives as long as the view;
  // append_subtree never makes it a row.
  RootLink = own(std::make_unique<TTreeLink>(this, true));
  nTreeStyle = opts.style;
  // Bitmaps are loaded only when names are given; screen_ is still null here, so SetBitmaps loads
  // them without a redraw.
  if (!opts.bitmaps.empty()) SetBitmaps(opts.bitmaps);
}

TTreeView::~TTreeView() { Destroy(); }

std::unique_ptr<TTreeView> TTreeView::New() { return std::make_unique<TTreeView>(); }
std::unique_ptr<TTreeView> TTreeView::New(Options o) { return std::make_unique<TTreeView>(std::move(o)); }

TTreeLink* TTreeView::own(std::unique_ptr<TTreeLink> link) {
  links_.push_back(std::move(link));
  return links_.back().get();
}

void TTreeView::Init() {
  lProcessInit = true;
  UpdateTV();
}

// Stops both timers and closes the editor through the screen before it is dropped; links_ is left
// alone, so nodes outlive Destroy.
void TTreeView::Destroy() {
  if (screen_) {
    screen_->stop_edit_timer();
    screen_->stop_tip_timer();
    screen_->close_editor();
  }
  aDataLinks.clear();
  aBitmaps.clear();
  lEdit = lEditPending = lTipPending = tip_shown_ = false;
  screen_ = nullptr;
}

// FillMeasure runs before Init so the rows are built and measured with the font's row height;
// passing nullptr only detaches and keeps the rows.
void TTreeView::attach(TreeScreen* screen) {
  screen_ = screen;
  if (screen_) {
    FillMeasure();
    Init();
  }
}

// ---- rows ------------------------------------------------------------------

TTreeLink* TTreeView::GetLinkAt(int row) const { return valid_row(row) ? aDataLinks[row] : nullptr; }

// Linear search over the shown rows; a node inside a closed parent gives -1.
int TTreeView::RowOf(const TTreeLink* link) const {
  auto it = std::find(aDataLinks.begin(), aDataLinks.end(), link);
  return it == aDataLinks.end() ? -1 : static_cast<int>(it - aDataLinks.begin());
}

// The row is clamped to 0..nCount(), so -1 inserts at the top and a large row appends; no extent
// update or redraw follows.
void TTreeView::LBSetData(int row, TTreeLink* link) {
  row = std::clamp(row, 0, nCount());
  aDataLinks.insert(aDataLinks.begin() + row, link);
}

// Only a selection past the new end is moved, onto the last row or to -1 when the list is now
// empty.
void TTreeView::DeleteString(int row) {
  if (!valid_row(row)) return;
  aDataLinks.erase(aDataLinks.begin() + row);
  if (nCurSel >= nCount()) nCurSel = nCount() - 1;
}

// Scrolls by whole rows: with client height 100 and row height 19, 5 rows fit, so selecting row 12
// while the top is 3 makes the top 8.
void TTreeView::SetCurSel(int row) {
  nCurSel = valid_row(row) ? row : -1;
  if (nCurSel >= 0 && screen_) {
    // Keeps the selection in view, as a list box does.
    const int shown = std::max(1, screen_->client_height() / std::max(1, nRowHeight));
    if (nCurSel < nTopIndex) nTopIndex = nCurSel;
    else if (nCurSel >= nTopIndex + shown) nTopIndex = nCurSel - shown + 1;
  }
  if (screen_) screen_->redraw();
}

// Clamped to the last row; an empty list gives 0.
void TTreeView::SetTopIndex(int row) {
  nTopIndex = std::clamp(row, 0, std::max(0, nCount() - 1));
  if (screen_) screen_->redraw();
}

void TTreeView::SetHorExt(int pixels) {
  nHorExt = pixels;
  if (screen_) screen_->extent_changed();
}

// The horizontal extent is the longest row plus a 4-pixel margin.
void TTreeView::rows_changed() {
  SetHorExt(GetLongest() + 4);
  if (screen_) screen_->redraw();
}

// The node's subtree in display order: the node, then (when it is open or is
// the root) its children's subtrees; each node's indent becomes its level.
void TTreeView::append_subtree(TTreeLink* node, int level, std::vector<TTreeLink*>& out) {
  // UpdateTV starts at the root with level 0, so the root's children get indent 1 and its
  // grandchildren indent 2.
  if (node != RootLink) {
    node->SetIndent(level);
    out.push_back(node);
  }
  // The root's children are always listed, whatever the root's opened state.
  if (node->IsParent() && (node->IsOpened() || node == RootLink))
    for (TTreeLink* c = node->FirstChild; c; c = c->NextSibling) append_subtree(c, level + 1, out);
}

// Inserts the rows without touching the selection or the top row.
void TTreeView::AddLinks(TTreeLink* node, int level, int position) {
  std::vector<TTreeLink*> rows;
  append_subtree(node, level, rows);
  position = std::clamp(position, 0, nCount());
  aDataLinks.insert(aDataLinks.begin() + position, rows.begin(), rows.end());
}

// The top row, the selected link and its row are read before ClearList, because GetLinkAt needs
// the old rows.
void TTreeView::UpdateTV() {
  const int top = nTopIndex;
  TTreeLink* selected = GetLinkAt(nCurSel);
  const int old_sel = nCurSel;
  ClearList();
  AddLinks(RootLink, 0, 0);
  nTopIndex = std::clamp(top, 0, std::max(0, nCount() - 1));
  // The selection stays on its node when it is still shown, else on its row.
  int sel = selected ? RowOf(selected) : -1;
  // Example: if the selected node is gone and it was on row 4, row 4 is kept when 6 rows remain;
  // with 3 rows left, row 0 is selected.
  if (sel < 0) sel = old_sel >= 0 && old_sel < nCount() ? old_sel : (nCount() ? 0 : -1);
  nCurSel = sel;
  rows_changed();
}

// Children take the node's indent plus one; grandchildren are listed only under children that are
// already open.
void TTreeView::OpenLink(TTreeLink* node, int row) {
  if (!node || !valid_row(row) || node->IsOpened()) return;
  node->ToggleOpened();
  std::vector<TTreeLink*> rows;
  for (TTreeLink* c = node->FirstChild; c; c = c->NextSibling) append_subtree(c, node->GetIndent() + 1, rows);
  aDataLinks.insert(aDataLinks.begin() + row + 1, rows.begin(), rows.end());
  // Example: opening row 2 with a selection on row 5 inserts 3 rows, and the selection moves to
  // row 8.
  if (nCurSel > row) nCurSel += static_cast<int>(rows.size());
  rows_changed();
}

// Closes every open parent below the node, deepest first, so reopening the node shows only its
// direct children.
void TTreeView::close_descendants(TTreeLink* node) {
  for (TTreeLink* c = node->FirstChild; c; c = c->NextSibling) {
    close_descendants(c);
    if (c->IsOpened() && c->IsParent()) c->ToggleOpened();
  }
}

void TTreeView::CloseLink(TTreeLink* node, int row) {
  if (!node || !valid_row(row) || !node->IsOpened()) return;
  close_descendants(node);
  node->ToggleOpened();
  int end = row + 1;
  while (end < nCount() && aDataLinks[end]->GetIndent() > node->GetIndent()) ++end;
  const int removed = end - row - 1;
  aDataLinks.erase(aDataLinks.begin() + row + 1, aDataLinks.begin() + end);
  // Example: row 2 closes with end 6, so 3 rows go; a selection on row 4 moves to 2, and one on
  // row 9 moves to 6.
  if (nCurSel > row) nCurSel = nCurSel < end ? row : nCurSel - removed;
  if (nTopIndex >= nCount()) nTopIndex = std::max(0, nCount() - 1);
  rows_changed();
}

bool TTreeView::Expand(int row, int action) {
  TTreeLink* link = GetLinkAt(row);
  if (!link || !link->IsParent()) return false;
  // kTreeToggle flips the state; any action other than kTreeClose opens. True is returned even
  // when the node is already in that state.
  const bool open = action == kTreeToggle ? !link->IsOpened() : action != kTreeClose;
  if (open) OpenLink(link, row);
  else CloseLink(link, row);
  return true;
}

// The row must be valid even for kTreeRoot; an unknown relation gives nullptr.
TTreeLink* TTreeView::GetNext(int row, int relation) const {
  TTreeLink* link = GetLinkAt(row);
  if (!link) return nullptr;
  switch (relation) {
    case kTreeRoot: return RootLink;
    case kTreeNextSibling: return link->NextSibling;
    case kTreePrevSibling: return link->PrevSibling;
    case kTreeParent: return link->ParentLink;
    case kTreeFirstChild: return link->FirstChild;
    case kTreeItself: return link;
    default: return nullptr;
  }
}

TTreeLink* TTreeView::InsertChild(const std::string& prompt, int bmp_open, int bmp_close, int where, int row) {
  // -2 means the current selection.
  if (row == -2) row = nCurSel;
  TTreeLink* at = GetLinkAt(row);
  // An empty tree has no row to insert beside: the first node goes under
  // the root.
  if (!at && nCount() == 0 && row == -1) at = RootLink, where = kTreeLastChildOf;
  // A row outside the list adds nothing and gives nullptr.
  if (!at) return nullptr;
  TTreeLink* n = nullptr;
  switch (where) {
    case kTreeAtHead: n = at->AddAtHead(prompt, bmp_open, bmp_close); break;
    case kTreeAtTail: n = at->AddAtTail(prompt, bmp_open, bmp_close); break;
    case kTreeFirstChildOf: n = at->AddFirstChild(prompt, bmp_open, bmp_close); break;
    case kTreeLastChildOf: n = at->AddLastChild(prompt, bmp_open, bmp_close); break;
    // kTreeAfter and any unknown value insert after the row's node.
    default: n = at->AddAfter(prompt, bmp_open, bmp_close); break;
  }
  // Full rebuild: the new node gets a row only if every parent above it is open.
  UpdateTV();
  return n;
}

void TTreeView::Del(int row) {
  TTreeLink* link = GetLinkAt(row);
  // When Kill refuses, the rows are left as they are.
  if (!link || !link->Kill()) return;
  UpdateTV();
}

// Negative bitmap indices keep the current ones; 0 is stored.
void TTreeView::Modify(int row, const std::string& text, int bmp_open, int bmp_close) {
  TTreeLink* link = GetLinkAt(row);
  if (!link) return;
  link->TreeItem.SetText(text);
  if (bmp_open >= 0) link->TreeItem.iBmpOpen = bmp_open;
  if (bmp_close >= 0) link->TreeItem.iBmpClose = bmp_close;
  UpdateTV();
}

void TTreeView::open_subtree(TTreeLink* node) {
  if (node->IsParent() && !node->IsOpened()) node->ToggleOpened();
  for (TTreeLink* c = node->FirstChild; c; c = c->NextSibling) open_subtree(c);
}

// Init rebuilds the rows first, so row 0 is current. Only row 0's subtree is opened, not its
// siblings.
void TTreeView::OpenAll() {
  Init();
  TTreeLink* first = GetLinkAt(0);
  if (!first) return;
  TTreeLink* selected = GetLinkAt(nCurSel);
  open_subtree(first);
  UpdateTV();
  // Opening only adds rows, so the previously selected node is still shown and RowOf finds its new
  // row.
  if (selected) nCurSel = RowOf(selected);
}

// The selection goes to row 0 first, so CloseLink leaves it there. Only the first row's node and
// its descendants close.
void TTreeView::CloseAll() {
  Init();
  TTreeLink* first = GetLinkAt(0);
  if (!first) return;
  nCurSel = 0;
  CloseLink(first, 0);
}

// ---- measures ----------------------------------------------------------------

int TTreeView::TextWidth(const std::string& text) const {
  // Without a screen, "Folder" measures 6 × 6 = 36 pixels.
  return screen_ ? screen_->text_width(text) : kHeadlessCharWidth * static_cast<int>(text.size());
}

void TTreeView::FillMeasure() {
  // Without a screen the row height stays at its default of 16.
  if (screen_) TREEMEASURE(*this, screen_->font_height());
}

// Example: a 13-pixel font gives 16-pixel rows.
void TREEMEASURE(TTreeView& tree, int font_height) { tree.SetRowHeight(font_height + 3); }

// top is relative to nTopIndex, so rows above the top get a negative top; left stays 0. Example:
// row 7, top 5, height 16 gives 32..48.
RowRect TTreeView::GetRect(int row) const {
  RowRect r;
  r.top = (row - nTopIndex) * nRowHeight;
  r.bottom = r.top + nRowHeight;
  r.right = screen_ ? screen_->client_width() : std::max(nHorExt, 1);
  return r;
}

int TTreeView::IndexFromPoint(int y) const {
  if (nCount() == 0) return -1;
  // A negative y gives the top row and a y below the last row gives the last row. Example: y 40,
  // height 16, top 3 gives row 5.
  return std::min(nTopIndex + std::max(0, y) / std::max(1, nRowHeight), nCount() - 1);
}

// Holds one flag word per level from 1 to the node's indent, filled while walking up the
// ancestors: flags[k-1] describes the ancestor at level k. A node at indent 3 gets entries for its
// grandparent, its parent and itself.
std::vector<int> TTreeView::GetStyle(const TTreeLink* link) const {
  std::vector<int> flags(link ? std::max(0, link->GetIndent()) : 0, 0);
  for (const TTreeLink* a = link; a && a != RootLink; a = a->ParentLink) {
    const int level = a->GetIndent();
    // Levels outside the vector, such as 0, are skipped.
    if (level < 1 || level > static_cast<int>(flags.size())) continue;
    int f = 0;
    if (a->IsFirstChild()) f |= kTreeFirst;
    if (a->IsLastChild()) f |= kTreeLast;
    if (a->IsParent()) f |= kTreeHasChildren;
    if (a->IsOpened()) f |= kTreeOpened;
    flags[level - 1] = f;
  }
  return flags;
}

namespace {
// The bitmap index is chosen by the opened state, and 0 means none.
bool shows_bitmap(const TTreeLink& l) {
  return l.IsOpened() ? l.TreeItem.iBmpOpen > 0 : l.TreeItem.iBmpClose > 0;
}
}  // namespace

// Example: indent 2, nIndent 20, with a bitmap: 2 × 20 + 18 = 58.
int TTreeView::label_left(int row) const {
  const TTreeLink* l = GetLinkAt(row);
  return l ? l->GetIndent() * nIndent + (shows_bitmap(*l) ? kBitmapWidth : 0) : 0;
}

// The right end of the label, unscrolled: label start plus text width.
int TTreeView::GetExtent(int row) const {
  const TTreeLink* l = GetLinkAt(row);
  if (!l) return kEmptyRowExtent;
  return label_left(row) + TextWidth(l->TreeItem.GetText());
}

int TTreeView::GetLongest() const {
  int longest = 0;
  for (int r = 0; r < nCount(); ++r) longest = std::max(longest, GetExtent(r));
  return longest;
}

// left is always 0 here. Example: extent 250, no scroll, client width 200 gives false, so the
// label is cut.
bool TTreeView::IsVisible(int row) const {
  const RowRect r = GetRect(row);
  const int scrolled = screen_ ? screen_->h_scroll() : 0;
  return GetExtent(row) - scrolled <= r.right - r.left;
}

bool TTreeView::IsOverLabel(int row, int x) const {
  if (!valid_row(row)) return false;
  const int scrolled = screen_ ? screen_->h_scroll() : 0;
  // Both bounds are strict, so the exact start and end pixels are not over the label.
  return x + scrolled > label_left(row) && x + scrolled < GetExtent(row);
}

// ---- painting ----------------------------------------------------------------

void TTreeView::DrawItem(Painter& p, int row, int action, int state) {
  // A row outside the list is still passed on with itemID -1, empty text and level 0.
  DrawItemStruct dis;
  dis.itemID = valid_row(row) ? row : -1;
  dis.itemAction = action;
  dis.itemState = state;
  dis.rcItem = GetRect(row);
  // Without a screen, the item is drawn in dialog style.
  dis.on_dialog = screen_ ? screen_->on_dialog() : true;
  dis.text = opts.text;
  dis.back = opts.back;
  // oItem keeps the last link drawn.
  oItem = GetLinkAt(row);
  if (!oItem) {
    TREEDRAWITEM(p, dis, {}, 0, nIndent, nTreeStyle, {}, 0, 0, aBitmaps, lDrawFocusRect);
    return;
  }
  const auto [open, close] = oItem->GetBitmap();
  TREEDRAWITEM(p, dis, oItem->TreeItem.GetText(), oItem->GetIndent(), nIndent, nTreeStyle, GetStyle(oItem),
               open, close, aBitmaps, lDrawFocusRect);
}

// ---- keys and mouse ------------------------------------------------------------

void TTreeView::Change() {
  // Gets nullptr when nothing is selected.
  if (opts.change) opts.change(GetLinkAt(nCurSel));
}

void TTreeView::Default(int key) {
  if (nCount() == 0) return;
  // A page is one row less than fits, at least 1, and 10 without a screen. Example: height 100 and
  // rows of 19 fit 5 rows, so the page is 4.
  const int page = screen_ ? std::max(1, screen_->client_height() / std::max(1, nRowHeight) - 1) : 10;
  int sel = nCurSel < 0 ? 0 : nCurSel;
  switch (key) {
    case xb::K_UP: sel = std::max(0, sel - 1); break;
    // With no selection, Down selects row 0, not row 1.
    case xb::K_DOWN: sel = std::min(nCount() - 1, nCurSel < 0 ? 0 : sel + 1); break;
    case xb::K_HOME: sel = 0; break;
    case xb::K_END: sel = nCount() - 1; break;
    case xb::K_PGUP: sel = std::max(0, sel - page); break;
    case xb::K_PGDN: sel = std::min(nCount() - 1, sel + page); break;
    // Any other key changes nothing and fires no Change.
    default: return;
  }
  // Change fires only when the selection actually moved.
  if (sel == nCurSel) return;
  SetCurSel(sel);
  Change();
}

// Right and Left are taken only when they open or close something. '+' and '-' act but are
// reported as not taken, then fall through to Default, which ignores them.
bool TTreeView::KeyDown(int key) {
  TTreeLink* link = GetLinkAt(nCurSel);
  bool taken = false;
  if (link && link->IsParent()) {
    if ((key == xb::K_RIGHT || key == '+') && !link->IsOpened()) {
      OpenLink(link, nCurSel);
      taken = key == xb::K_RIGHT;
    } else if ((key == xb::K_LEFT || key == '-') && link->IsOpened()) {
      CloseLink(link, nCurSel);
      taken = key == xb::K_LEFT;
    }
  }
  if (!taken) Default(key);
  // The extent is refreshed after every key.
  SetHorExt(GetLongest() + 4);
  return taken;
}

// When the owner is not validating, nLastKey is set to Up, Down, Enter, Tab or 0; while validating
// it keeps its old value.
int TTreeView::GetDlgCode(int key, bool owner_validating) {
  if (!owner_validating)
    nLastKey = key == xb::K_UP || key == xb::K_DOWN || key == xb::K_ENTER || key == xb::K_TAB ? key : 0;
  return kDlgWantAllKeys;
}

int TTreeView::HandleEvent(const TreeEvent& e) {
  using Kind = TreeEvent::Kind;
  switch (e.kind) {
    case Kind::DlgCode: return GetDlgCode(e.key, e.owner_validating);
    case Kind::KeyDown: return KeyDown(e.key) ? 1 : 0;
    case Kind::LButtonDown: LButtonDown(e.x, e.y); break;
    case Kind::LDblClick: LDblClick(e.x, e.y); break;
    case Kind::MouseMove: MouseMove(e.x, e.y); break;
    case Kind::GotFocus: GotFocus(); break;
    case Kind::LostFocus: LostFocus(); break;
    case Kind::EditTimer: EditLabel(); break;
    case Kind::TipTimer: ShowTreeTip(); break;
  }
  return 0;
}

// Cancels the edit timer armed by the first click, then toggles the selected row. The pointer
// position is not used.
void TTreeView::LDblClick(int x, int y) {
  (void)x, (void)y;
  lEditPending = false;
  if (screen_) screen_->stop_edit_timer();
  TTreeLink* link = GetLinkAt(nCurSel);
  if (link && link->IsParent()) {
    if (link->IsOpened()) CloseLink(link, nCurSel);
    else OpenLink(link, nCurSel);
  }
  if (opts.dbl_click) opts.dbl_click(GetLinkAt(nCurSel));
}

// A second click on the selected row, when no edit is open and the style allows editing, arms the
// 800 ms edit timer; any other click stops it.
void TTreeView::LButtonDown(int x, int y) {
  (void)x;
  const int row = IndexFromPoint(y);
  const bool again = row >= 0 && row == nCurSel && !lEdit;
  lEditPending = again && (nTreeStyle & kTreeEditLabels);
  if (screen_) {
    if (lEditPending) screen_->start_edit_timer(kEditDelayMs);
    else screen_->stop_edit_timer();
  }
  // IndexFromPoint clamps, so a click below the last row selects the last row.
  if (row >= 0 && row != nCurSel) {
    SetCurSel(row);
    Change();
  }
}

// The tip timer is armed only over a label cut by the right edge. It is restarted only when the
// row changes; leaving any cut label cancels it.
void TTreeView::MouseMove(int x, int y) {
  const int row = IndexFromPoint(y);
  if (row >= 0 && !IsVisible(row) && IsOverLabel(row, x)) {
    if (!lTipPending || tip_row_ != row) {
      tip_row_ = row;
      lTipPending = true;
      if (screen_) screen_->start_tip_timer(kTipDelayMs);
    }
  } else if (lTipPending) {
    lTipPending = false;
    tip_row_ = -1;
    if (screen_) screen_->stop_tip_timer();
  }
}

// The tip starts at the label's scrolled left edge, is 7 pixels wider than the text and 16 high.
void TTreeView::ShowTreeTip() {
  lTipPending = false;
  TTreeLink* link = GetLinkAt(tip_row_);
  if (!link) return;
  const std::string& text = link->TreeItem.GetText();
  const RowRect r = GetRect(tip_row_);
  const int scrolled = screen_ ? screen_->h_scroll() : 0;
  tip_shown_ = true;
  if (screen_) screen_->show_tip({label_left(tip_row_) - scrolled, r.top, TextWidth(text) + 7, 16}, text);
}

// Clears the tip state whatever the point.
void TTreeView::CheckTreeTip(int x, int y) {
  (void)x, (void)y;
  tip_shown_ = false;
  tip_row_ = -1;
}

// Runs when the edit timer fires; the selection may have changed since the click.
void TTreeView::EditLabel() {
  lEditPending = false;
  TTreeLink* link = GetLinkAt(nCurSel);
  if (!link || !(nTreeStyle & kTreeEditLabels)) return;
  lEdit = true;
  edit_row_ = nCurSel;
  const std::string& text = link->TreeItem.GetText();
  const int width = TextWidth(text);
  // A label cut by the right edge is scrolled fully into view first.
  int scrolled = 0;
  if (screen_) {
    // A label that fits scrolls back to 0; a cut one scrolls by nHorExt.
    screen_->set_h_scroll(IsVisible(nCurSel) ? 0 : nHorExt);
    scrolled = screen_->h_scroll();
  }
  const RowRect r = GetRect(nCurSel);
  // The editor starts at the label's right end minus its text width, which is label_left minus the
  // scroll, and is 8 pixels wider than the text.
  const Rect where{GetExtent(nCurSel) - width - scrolled, r.top, width + 8, r.bottom - r.top};
  std::string padded = text;
  // Shorter texts are padded with spaces to 64 characters; longer ones keep their length.
  if (padded.size() < kEditWidth) padded.resize(kEditWidth, ' ');
  if (screen_) screen_->open_editor(where, padded);
}

// Each change rebuilds the rows through Modify; the selected row is then put back on the same row.
void TTreeView::EditorTyped(const std::string& text) {
  if (!lEdit || !valid_row(edit_row_)) return;
  const int keep = nCurSel;
  Modify(edit_row_, text);
  nCurSel = keep;
}

// The text has already been applied by EditorTyped, so ending only closes the editor.
void TTreeView::EndEdit() {
  if (!lEdit) return;
  lEdit = false;
  edit_row_ = -1;
  if (screen_) screen_->close_editor();
}

// The focus rectangle is drawn only on dialogs.
void TTreeView::GotFocus() {
  if (screen_ && screen_->on_dialog()) lDrawFocusRect = true;
  if (screen_) screen_->redraw();
}

void TTreeView::LostFocus() {
  lDrawFocusRect = false;
  if (screen_) screen_->redraw();
}

// ---- bitmaps and colours ----------------------------------------------------------

void TTreeView::SetBitmaps(const std::vector<std::string>& names) {
  // Every image is reloaded, so list positions keep matching the bitmap indices stored in nodes.
  aBitmapNames = names;
  aBitmaps.clear();
  for (const auto& n : names) aBitmaps.push_back(load_pixels(n));
  if (screen_) screen_->redraw();
}

void TTreeView::SetColor(Color text, Color back) {
  // Each bitmap goes through SETMASKED with the new background before the colours are stored.
  for (auto& b : aBitmaps) SETMASKED(b, back);
  opts.text = text;
  opts.back = back;
  if (screen_) screen_->redraw();
}

}  // namespace kit
