// The dialog's handles on tree views and splitters.
#include "kit/dialog.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/splitter_widget.h"
#include "kit/internal/tree_widget.h"
#include "kit/tree_view.h"

namespace kit {

using detail::ControlImpl;
using detail::Kind;

Tree Controls::tree(int id, TTreeView& view) {
  ControlImpl* c = d_ ? d_->declare(id, Kind::Tree, folder_, page_) : nullptr;
  if (c) static_cast<detail::TreeWidget*>(c->widget)->set_view(&view);
  return Tree(c);
}

Tree TTreeView::Redefine(int id, Controls& where) { return where.tree(id, *this); }

void TTreeView::Display() {
  if (screen_) screen_->redraw();
}

Splitter Controls::splitter(int id) {
  return Splitter(d_ ? d_->declare(id, Kind::Splitter, folder_, page_) : nullptr);
}

TTreeView* Tree::view() const { return c_ ? static_cast<detail::TreeWidget*>(c_->widget)->view() : nullptr; }

Tree& Tree::on_right_click(std::function<void(int row)> action) {
  if (c_) static_cast<detail::TreeWidget*>(c_->widget)->right_click = std::move(action);
  return *this;
}

Splitter& Splitter::between(const std::vector<int>& left_ids, const std::vector<int>& right_ids, int min_width) {
  if (c_) {
    auto* s = static_cast<detail::SplitterWidget*>(c_->widget);
    s->left = left_ids;
    s->right = right_ids;
    s->min_width = min_width;
  }
  return *this;
}

int Splitter::drag(int dx) { return c_ ? static_cast<detail::SplitterWidget*>(c_->widget)->drag(dx) : 0; }

}  // namespace kit
