// The nodes of a tree view: the item a node shows (TVItem, TTreeItem) and
// the node itself (TTreeLink), linked to its parent, first and last child and
// both siblings. Pure data: no screen is needed to build or change a tree.
//
// Invariants kept by every insertion and by Kill: a parent's FirstChild has
// no PrevSibling and its LastChild no NextSibling; a node has both child
// links or neither; every child's ParentLink is the node whose chain holds
// it. A link is owned by its tree view (TTreeView::own), so a killed node
// stays valid memory until the view goes.
#pragma once

#include <string>
#include <utility>

#include "xbase/value.h"

namespace kit {

class TTreeView;

// What a node shows: its prompt and the numbers of its bitmaps in the
// tree's list (0 = none). SetText keeps the text trimmed.
class TVItem {
 public:
  virtual ~TVItem() = default;
  static TVItem New(const std::string& prompt, int bmp_open = 0, int bmp_close = 0);
  virtual void SetText(const std::string& text);
  const std::string& GetText() const { return cPrompt; }

  std::string cPrompt;
  int iBmpOpen = 0;
  int iBmpClose = 0;
  xb::Value Cargo;
};

// The same item keeping its text as given, blanks and all.
class TTreeItem : public TVItem {
 public:
  static TTreeItem New(const std::string& prompt, int bmp_open, int bmp_close);
  void SetText(const std::string& text) override;
};

class TTreeLink {
 public:
  TTreeLink(TTreeView* tree, bool opened = false) : TreeWnd(tree), lOpened(opened) {}

  // Each adds a node relative to this one and returns it (owned by the tree):
  // before the first sibling, after the last, right after this node, as
  // this node's first or last child.
  TTreeLink* AddAtHead(const std::string& prompt, int bmp_open = 0, int bmp_close = 0, bool opened = false);
  TTreeLink* AddAtTail(const std::string& prompt, int bmp_open = 0, int bmp_close = 0, bool opened = false);
  TTreeLink* AddAfter(const std::string& prompt, int bmp_open = 0, int bmp_close = 0, bool opened = false);
  TTreeLink* AddFirstChild(const std::string& prompt, int bmp_open = 0, int bmp_close = 0, bool opened = false);
  TTreeLink* AddLastChild(const std::string& prompt, int bmp_open = 0, int bmp_close = 0, bool opened = false);

  std::pair<int, int> GetBitmap() const { return {TreeItem.iBmpOpen, TreeItem.iBmpClose}; }
  // Unlinks the node (and its subtree) from its parent's chain; the root
  // refuses (false).
  bool Kill();
  void SetIndent(int level) { IndentLevel = level; }
  int GetIndent() const { return IndentLevel; }
  bool IsRoot() const { return ParentLink == nullptr; }
  bool IsParent() const { return FirstChild != nullptr && LastChild != nullptr; }
  bool IsLastChild() const { return NextSibling == nullptr; }
  bool IsFirstChild() const { return PrevSibling == nullptr; }
  bool IsOpened() const { return lOpened; }
  void ToggleOpened() { lOpened = !lOpened; }

  TTreeView* TreeWnd = nullptr;
  TTreeLink* ParentLink = nullptr;
  TTreeLink* FirstChild = nullptr;
  TTreeLink* LastChild = nullptr;
  TTreeLink* NextSibling = nullptr;
  TTreeLink* PrevSibling = nullptr;
  bool lOpened = false;
  int IndentLevel = 0;
  TTreeItem TreeItem;
  xb::Value Cargo;

 private:
  TTreeLink* make(const std::string& prompt, int bmp_open, int bmp_close, bool opened);
  // Puts `n` into the chain between `prev` and `next` under `parent`.
  static void link_between(TTreeLink* n, TTreeLink* parent, TTreeLink* prev, TTreeLink* next);
};

}  // namespace kit
