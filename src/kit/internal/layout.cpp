// The kit's own layout for controls no template placed: one column per
// dialog or folder page; a say followed by an edit control shares its row;
// the dialog's buttons make one centred row at the bottom.
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"

namespace kit::detail {

namespace {
// Pixels of space from a container's edges, space between rows and buttons, and the least height
// of a field row.
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kRowHeight = 24;

// Kinds that take a preceding say as their label on the same row.
bool is_field(Kind k) {
  return k == Kind::Get || k == Kind::Memo || k == Kind::Combo || k == Kind::List ||
         k == Kind::Radio || k == Kind::Check;
}

// The width is a count of 'X' widths plus 12 px, clamped to 40..420. With an 8 px 'X', mask
// "999-99" gives 6*8+12 = 60, while a 60-character string gives 492, which is cut to 420. The
// mask's length counts its literals too.
int field_width(const ControlImpl* c, const QFontMetrics& fm) {
  const int ch = fm.horizontalAdvance(QLatin1Char('X'));
  switch (c->kind) {
    case Kind::Get: {
      const xb::Value& v = c->like;
      int chars = 12;
      if (!c->picture.mask.empty()) chars = static_cast<int>(c->picture.mask.size());
      else if (v.is_str()) chars = static_cast<int>(v.s().size());
      else if (v.is_num()) chars = v.width() > 0 ? v.width() : 12;
      else if (v.is_date()) chars = 10;
      else if (v.is_logical()) chars = 2;
      return std::clamp(chars * ch + 12, 40, 420);
    }
    case Kind::Memo:
      return 360;
    case Kind::Combo:
    // Lists stay at 160 px; only a combo can widen to its size hint, and never past 420.
    case Kind::List: {
      int w = 160;
      if (auto* cb = qobject_cast<QComboBox*>(c->widget)) w = std::max(w, cb->sizeHint().width());
      return std::min(w, 420);
    }
    default:
      return std::max(c->widget->sizeHint().width(), 60);
  }
}

int field_height(const ControlImpl* c) {
  switch (c->kind) {
    case Kind::Memo: return 90;
    case Kind::List: return 120;
    case Kind::Radio: return std::max(kRowHeight, c->widget->sizeHint().height());
    default: return std::max(kRowHeight, c->widget->sizeHint().height());
  }
}

// Lays out `list` inside a container starting at `top`; returns the
// bottom and widens `right` to the rightmost edge used.
int lay_column(const std::vector<ControlImpl*>& list, int top, int& right, const QFontMetrics& fm) {
  int label_w = 0;
  // A first pass finds the widest label of all say/field pairs, so every field in the column
  // starts at the same x.
  for (size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i]->kind == Kind::Say && is_field(list[i + 1]->kind))
      label_w = std::max(label_w, fm.horizontalAdvance(q(list[i]->caption)) + 4);
  int y = top;
  std::vector<ControlImpl*> stretch;  // lines and meters take the full width
  for (size_t i = 0; i < list.size(); ++i) {
    ControlImpl* c = list[i];
    if (c->kind == Kind::Say && i + 1 < list.size() && is_field(list[i + 1]->kind)) {
      ControlImpl* f = list[++i];
      const int fh = field_height(f);
      const int fw = field_width(f, fm);
      const int lh = fm.height();
      // The label is centred on the field's first row: for a 90 px memo and a 16 px font line,
      // (min(90,24)-16)/2 = 4 px below the row top.
      c->widget->setGeometry(kMargin, y + (std::min(fh, kRowHeight) - lh) / 2, label_w, lh + 2);
      f->widget->setGeometry(kMargin + label_w + kGap, y, fw, fh);
      right = std::max(right, kMargin + label_w + kGap + fw);
      y += fh + kGap;
      continue;
    }
    switch (c->kind) {
      case Kind::Say: {
        auto* l = static_cast<QLabel*>(c->widget);
        const int w = std::min(std::max(fm.horizontalAdvance(l->text()) + 4, 40), 480);
        const int h = std::max(l->heightForWidth(w), fm.height());
        l->setGeometry(kMargin, y, w, h);
        right = std::max(right, kMargin + w);
        y += h + kGap;
        break;
      }
      case Kind::Folder: {
        auto* tabs = static_cast<QTabWidget*>(c->widget);
        int page_right = 0, page_bottom = 0;
        for (size_t p = 0; p < c->pages.size(); ++p) {
          // A page holds the unplaced controls whose folder is this one and whose page is p+1,
          // since pages count from 1. Each page is laid out as its own column, and r restarts for
          // every page.
          std::vector<ControlImpl*> on_page;
          for (const auto& other : c->dlg->controls_)
            if (other->folder == c->id && other->page == static_cast<int>(p) + 1 && !other->placed)
              on_page.push_back(other.get());
          int r = 0;
          page_bottom = std::max(page_bottom, lay_column(on_page, kMargin, r, fm));
          page_right = std::max(page_right, r);
        }
        const int tab_h = tabs->tabBar()->sizeHint().height();
        // The tab widget takes the widest page plus margin and 4 px, at least 200, and the tallest
        // page plus the tab bar's height and 8 px.
        const int w = std::max(page_right + kMargin + 4, 200);
        const int h = page_bottom + tab_h + 8;
        tabs->setGeometry(kMargin, y, w, h);
        right = std::max(right, kMargin + w);
        y += h + kGap;
        break;
      }
      case Kind::Meter:
      case Kind::Line:
        // Lines and meters get a 300 px placeholder and are widened once the whole column is done.
        stretch.push_back(c);
        c->widget->setGeometry(kMargin, y, 300, c->kind == Kind::Meter ? 22 : 2);
        right = std::max(right, kMargin + 300);
        y += (c->kind == Kind::Meter ? 22 : 2) + kGap;
        break;
      case Kind::Bitmap:
      case Kind::Canvas: {
        // A canvas the code did not size gets a fair default; a bitmap its image's size.
        QSize s(200, 100);
        if (auto* l = qobject_cast<QLabel*>(c->widget); l && !l->pixmap().isNull()) s = l->pixmap().size();
        c->widget->setGeometry(kMargin, y, s.width(), s.height());
        right = std::max(right, kMargin + s.width());
        y += s.height() + kGap;
        break;
      }
      case Kind::Group: {
        // A group does not widen right itself; it is stretched along with lines and meters at the
        // end.
        c->widget->setGeometry(kMargin, y, 300, fm.height() + 6);
        stretch.push_back(c);
        y += fm.height() + 6 + kGap;
        break;
      }
      default: {
        const int w = field_width(c, fm);
        const int h = field_height(c);
        c->widget->setGeometry(kMargin, y, w, h);
        right = std::max(right, kMargin + w);
        y += h + kGap;
        break;
      }
    }
  }
  for (ControlImpl* c : stretch) {
    QRect g = c->widget->geometry();
    // Stretched controls span from the margin to the rightmost edge any control reached, including
    // template-placed ones passed in through right; a control already wider keeps its width.
    g.setWidth(std::max(right - kMargin, g.width()));
    c->widget->setGeometry(g);
  }
  return y;
}
}  // namespace

void DialogImpl::auto_layout() {
  // Values decide the widths of gets: read the bindings first.
  for (const auto& c : controls_) show_value(c.get());
  const QFontMetrics fm(dialog_->font());
  int top = 0, right = 0;
  // The column starts below the lowest template-placed top-level control; QRect's bottom() and
  // right() are inclusive, hence the +1.
  for (const auto& c : controls_)
    if (c->placed && c->folder == 0) {
      top = std::max(top, c->widget->geometry().bottom() + 1);
      right = std::max(right, c->widget->geometry().right() + 1);
    }
  std::vector<ControlImpl*> column, buttons;
  for (const auto& c : controls_) {
    // Placed controls keep their geometry, and folder members are laid out by their folder's case
    // in lay_column.
    if (c->placed || c->folder != 0) continue;
    if (c->kind == Kind::Button || c->kind == Kind::BmpButton) buttons.push_back(c.get());
    else column.push_back(c.get());
  }
  // With nothing to lay out, the dialog's size is left alone and sized_ is not set.
  if (column.empty() && buttons.empty()) return;
  int y = lay_column(column, top + kMargin, right, fm);
  if (!buttons.empty()) {
    // All buttons share one size: at least 88x28, or the widest hint plus 16 and the tallest hint.
    int bw = 88, bh = 28;
    for (ControlImpl* b : buttons) {
      QSize hint = b->widget->sizeHint();
      bw = std::max(bw, hint.width() + 16);
      bh = std::max(bh, hint.height());
    }
    const int n = static_cast<int>(buttons.size());
    const int row_w = n * bw + (n - 1) * kGap;
    int width = std::max({right + kMargin, row_w + 2 * kMargin, sized_ ? dialog_->width() : 0});
    // The button row is centred. Three 88 px buttons make a 280 px row; with right 0, width =
    // max(12, 304) = 304, so x = 12.
    int x = (width - row_w) / 2;
    y += 4;
    for (ControlImpl* b : buttons) {
      b->widget->setGeometry(x, y, bw, bh);
      x += bw + kGap;
    }
    y += bh;
    right = std::max(right, width - kMargin);
  }
  // The title's text width plus 80 px sets a floor on the dialog width.
  const int title_w = QFontMetrics(dialog_->font()).horizontalAdvance(dialog_->windowTitle()) + 80;
  int w = std::max(right + kMargin, title_w);
  int h = y + kMargin;
  if (sized_) {
    w = std::max(w, dialog_->width());
    h = std::max(h, dialog_->height());
  }
  // A resizable dialog gets its computed size only as a minimum, so it can grow; otherwise the
  // size is fixed.
  if (resizable_) {
    for (ControlImpl* b : buttons) b->move_d = true;
    dialog_->setMinimumSize(w, h);
    dialog_->resize(w, h);
  } else {
    dialog_->setFixedSize(w, h);
  }
  sized_ = true;
}

}  // namespace kit::detail
