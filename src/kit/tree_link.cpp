#include "kit/tree_link.h"

#include "kit/tree_view.h"
#include "xbase/std_strings.h"

namespace kit {

TVItem TVItem::New(const std::string& prompt, int bmp_open, int bmp_close) {
  TVItem it;
  it.SetText(prompt);
  it.iBmpOpen = bmp_open;
  it.iBmpClose = bmp_close;
  return it;
}

void TVItem::SetText(const std::string& text) { cPrompt = xb::alltrim_text(text); }

TTreeItem TTreeItem::New(const std::string& prompt, int bmp_open, int bmp_close) {
  TTreeItem it;
  it.SetText(prompt);
  it.iBmpOpen = bmp_open;
  it.iBmpClose = bmp_close;
  return it;
}

void TTreeItem::SetText(const std::string& text) { cPrompt = text; }

TTreeLink* TTreeLink::make(const std::string& prompt, int bmp_open, int bmp_close, bool opened) {
  auto* n = TreeWnd->own(std::make_unique<TTreeLink>(TreeWnd, opened));
  n->TreeItem = TTreeItem::New(prompt, bmp_open, bmp_close);
  return n;
}

void TTreeLink::link_between(TTreeLink* n, TTreeLink* parent, TTreeLink* prev, TTreeLink* next) {
  n->ParentLink = parent;
  n->PrevSibling = prev;
  n->NextSibling = next;
  if (prev) prev->NextSibling = n;
  if (next) next->PrevSibling = n;
  if (parent) {
    if (!prev) parent->FirstChild = n;
    if (!next) parent->LastChild = n;
  }
}

TTreeLink* TTreeLink::AddAtHead(const std::string& prompt, int bmp_open, int bmp_close, bool opened) {
  TTreeLink* first = ParentLink ? ParentLink->FirstChild : this;
  while (first && first->PrevSibling) first = first->PrevSibling;
  TTreeLink* n = make(prompt, bmp_open, bmp_close, opened);
  link_between(n, ParentLink, nullptr, first);
  return n;
}

TTreeLink* TTreeLink::AddAtTail(const std::string& prompt, int bmp_open, int bmp_close, bool opened) {
  TTreeLink* last = ParentLink ? ParentLink->LastChild : this;
  while (last && last->NextSibling) last = last->NextSibling;
  TTreeLink* n = make(prompt, bmp_open, bmp_close, opened);
  link_between(n, ParentLink, last, nullptr);
  return n;
}

TTreeLink* TTreeLink::AddAfter(const std::string& prompt, int bmp_open, int bmp_close, bool opened) {
  TTreeLink* n = make(prompt, bmp_open, bmp_close, opened);
  link_between(n, ParentLink, this, NextSibling);
  return n;
}

TTreeLink* TTreeLink::AddFirstChild(const std::string& prompt, int bmp_open, int bmp_close, bool opened) {
  TTreeLink* n = make(prompt, bmp_open, bmp_close, opened);
  link_between(n, this, nullptr, FirstChild);
  return n;
}

TTreeLink* TTreeLink::AddLastChild(const std::string& prompt, int bmp_open, int bmp_close, bool opened) {
  TTreeLink* n = make(prompt, bmp_open, bmp_close, opened);
  link_between(n, this, LastChild, nullptr);
  return n;
}

bool TTreeLink::Kill() {
  if (IsRoot()) return false;
  if (PrevSibling) PrevSibling->NextSibling = NextSibling;
  if (NextSibling) NextSibling->PrevSibling = PrevSibling;
  if (ParentLink) {
    if (ParentLink->FirstChild == this) ParentLink->FirstChild = NextSibling;
    if (ParentLink->LastChild == this) ParentLink->LastChild = PrevSibling;
  }
  ParentLink = PrevSibling = NextSibling = nullptr;
  return true;
}

}  // namespace kit
