// What the layout checker sees of a dialog: places, containers and the room
// each text needs at the control's own font.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

#include "kit/app.h"
#include "kit/internal/data_grid_widget.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qtext.h"
#include "kit/layout_check.h"
#include "xbase/std_strings.h"

namespace kit {

int title_bar_need(const std::string& title) {
  if (title.empty()) return 0;
  ensure_app();
  // Title bars use the desktop's font, bold on most desktops.
  QFont font = QApplication::font();
  font.setBold(true);
  // Besides the title: the window icon at the left, the close (and help)
  // buttons at the right, and the margins between.
  constexpr int kTitleBarRoom = 110;
  return QFontMetrics(font).horizontalAdvance(detail::q(title)) + kTitleBarRoom;
}

}  // namespace kit

namespace kit::detail {

namespace {

// Room a push button's frame and margins take around its caption.
constexpr int kButtonPadding = 8;
// Room a group box's title leaves to the frame's corner on each side.
constexpr int kGroupTitlePadding = 16;

Size size_of(const QSize& s) { return {s.width(), s.height()}; }

// The inner area of a folder's pages. A folder not shown yet has not laid
// its pages out: their area is what the tab bar and the frame leave.
Size page_area(const ControlImpl* folder) {
  auto* tabs = static_cast<QTabWidget*>(folder->widget);
  if (tabs->isVisible() && tabs->currentWidget()) return size_of(tabs->currentWidget()->size());
  const int frame = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
  return {tabs->width() - 2 * frame, tabs->height() - tabs->tabBar()->sizeHint().height() - 2 * frame};
}

std::vector<std::string> strings(const QStringList& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(from_q(s));
  return out;
}

void measure_text(const ControlImpl* c, ControlLayout& v) {
  const QFontMetrics fm(c->widget->font());
  switch (c->kind) {
    case Kind::Say: {
      auto* label = static_cast<const QLabel*>(c->widget);
      if (label->text().isEmpty()) break;
      const int align = static_cast<int>(label->alignment());
      const QRect wrapped = fm.boundingRect(QRect(0, 0, std::max(c->widget->width(), 1), 100000),
                                            align | Qt::TextWordWrap, label->text());
      // When the wrapped text does not fit either, the lines as written are
      // what the user needed to see whole.
      const QRect box = wrapped.width() <= c->widget->width() && wrapped.height() <= c->widget->height()
                            ? wrapped
                            : fm.boundingRect(QRect(0, 0, 100000, 100000), align, label->text());
      v.need_w = box.width();
      v.need_h = box.height();
      break;
    }
    case Kind::Button:
      if (c->caption.empty()) break;
      v.need_w = fm.horizontalAdvance(q(strip_accel(c->caption))) + kButtonPadding;
      v.need_h = fm.height();
      break;
    case Kind::Check:
      if (c->caption.empty()) break;
      v.need_w = c->widget->sizeHint().width();
      v.need_h = fm.height();
      break;
    case Kind::Radio: {
      const auto buttons = c->radio_group->buttons();
      if (buttons.isEmpty()) break;
      const int spacing = c->widget->layout() ? c->widget->layout()->spacing() : 0;
      for (QAbstractButton* b : buttons) v.need_w = std::max(v.need_w, b->sizeHint().width());
      v.need_h = static_cast<int>(buttons.size()) * (fm.height() + spacing) - spacing;
      break;
    }
    case Kind::Group:
      if (c->caption.empty()) break;
      v.need_w = fm.horizontalAdvance(q(strip_accel(c->caption))) + kGroupTitlePadding;
      v.need_h = fm.height();
      break;
    case Kind::DataGrid: {
      const auto* g = static_cast<const DataGridWidget*>(c->widget);
      const QFontMetrics gm(g->font());
      for (int col = 0; col < static_cast<int>(g->columns.size()); ++col) {
        const GridColumn& column = g->columns[static_cast<size_t>(col)];
        const QString heading = q(column.heading);
        ColumnLayout shown{from_q(heading), gm.horizontalAdvance(heading) + 8, g->column_width(col), {}, 0};
        // A column that keeps its width ends a longer text with "…" on
        // purpose: the text is not hidden by accident.
        if (g->rows && !column.bitmap && !column.keep_width)
          for (const GridRow& row : g->rows->rows()) {
            const std::string& cell = row.cells[static_cast<size_t>(col)];
            const int need = gm.horizontalAdvance(q(xb::rtrim_text(cell))) + 8 + (column.lookup ? g->row_height() : 0);
            if (need > shown.cell_need) shown = {shown.heading, shown.need, shown.width, cell, need};
          }
        v.columns.push_back(std::move(shown));
      }
      break;
    }
    case Kind::Grid: {
      auto* view = static_cast<const QTableView*>(c->widget);
      QHeaderView* header = view->horizontalHeader();
      if (header->isHidden()) break;
      const QFontMetrics hm(header->font());
      const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      auto* model = view->model();
      for (int col = 0; col < model->columnCount(); ++col) {
        if (view->isColumnHidden(col)) continue;
        const QString heading = model->headerData(col, Qt::Horizontal).toString();
        if (heading.isEmpty()) continue;
        v.columns.push_back({from_q(heading), hm.horizontalAdvance(heading) + 2 * margin,
                             view->columnWidth(col), {}, 0});
      }
      break;
    }
    case Kind::Memo: {
      const auto* box = static_cast<const QAbstractScrollArea*>(c->widget);
      v.scrolls = box->verticalScrollBar()->maximum() > 0 || box->horizontalScrollBar()->maximum() > 0;
      break;
    }
    default:
      break;
  }
}

}  // namespace

WindowLayout DialogImpl::window_layout() const {
  WindowLayout w;
  w.title = from_q(dialog_->windowTitle());
  w.width = dialog_->width();
  w.title_need = title_bar_need(w.title);
  w.message_box = message_box_;
  return w;
}

std::vector<ControlLayout> DialogImpl::layout() const {
  std::vector<ControlLayout> out;
  // A scrolling dialog is checked as if unscrolled, over the whole extent
  // its scroll bars reach.
  QSize window = dialog_->size();
  if (vbar_)
    for (const auto& c : controls_)
      if (c->folder == 0) {
        const QRect g = c->widget->geometry().translated(-scrolled_);
        window = window.expandedTo(QSize(g.right() + 1, g.bottom() + 1));
      }
  for (const auto& c : controls_) {
    ControlLayout v;
    v.id = c->id;
    v.kind = kind_name(c->kind);
    v.text = c->caption;
    const QRect g = c->folder == 0 ? c->widget->geometry().translated(-scrolled_) : c->widget->geometry();
    v.rect = {g.x(), g.y(), g.width(), g.height()};
    v.visible = !c->widget->isHidden();
    v.folder = c->folder;
    v.page = c->page;
    const ControlImpl* folder = c->folder ? find(c->folder) : nullptr;
    v.container = folder ? page_area(folder) : size_of(window);
    measure_text(c.get(), v);
    switch (c->kind) {
      case Kind::Say:
        // Only a label that moves the focus somewhere answers its letter.
        if (static_cast<const QLabel*>(c->widget)->buddy()) v.accelerated.push_back(c->caption);
        break;
      case Kind::Button:
      case Kind::BmpButton:
      case Kind::Check:
      case Kind::Group:
        v.accelerated.push_back(c->caption);
        break;
      case Kind::Radio:
      case Kind::Folder:
        v.accelerated = strings(item_texts(c.get()));
        break;
      default:
        break;
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace kit::detail
