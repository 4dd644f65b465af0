#include "kit/internal/tree_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "kit/internal/fonts.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/qt_keys.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"
#include "kit/tree_draw.h"
#include "xbase/keys.h"

namespace kit::detail {

TreeWidget::TreeWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  setMouseTracking(true);
  setFont(make_font("MS Sans Serif", 8, false));
  edit_timer_.setSingleShot(true);
  tip_timer_.setSingleShot(true);
  QObject::connect(&edit_timer_, &QTimer::timeout, this, [this] { handle({TreeEvent::Kind::EditTimer}); });
  QObject::connect(&tip_timer_, &QTimer::timeout, this, [this] { handle({TreeEvent::Kind::TipTimer}); });
}

TreeWidget::~TreeWidget() {
  if (view_ && view_->screen() == this) view_->attach(nullptr);
}

void TreeWidget::set_view(TTreeView* view) {
  if (view_ && view_->screen() == this) view_->attach(nullptr);
  view_ = view;
  if (view_) {
    setFont(make_font(view_->opts.font_face, view_->opts.font_size, false));
    view_->attach(this);
  }
  update_bars();
}

void TreeWidget::redraw() {
  if (syncing_) return;
  update_bars();
  viewport()->update();
}

int TreeWidget::client_width() const { return viewport()->width(); }
int TreeWidget::client_height() const { return viewport()->height(); }
int TreeWidget::text_width(const std::string& text) const { return fontMetrics().horizontalAdvance(q(text)); }
int TreeWidget::font_height() const { return fontMetrics().height(); }
int TreeWidget::h_scroll() const { return horizontalScrollBar()->value(); }
void TreeWidget::set_h_scroll(int pixels) {
  update_bars();
  horizontalScrollBar()->setValue(pixels);
}
void TreeWidget::extent_changed() { update_bars(); }

void TreeWidget::update_bars() {
  if (!view_) return;
  syncing_ = true;
  const int shown = std::max(1, viewport()->height() / std::max(1, view_->RowHeight()));
  verticalScrollBar()->setRange(0, std::max(0, view_->nCount() - shown));
  verticalScrollBar()->setPageStep(shown);
  verticalScrollBar()->setValue(view_->GetTopIndex());
  horizontalScrollBar()->setRange(0, std::max(0, view_->GetHorExt() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(view_->nIndent);
  syncing_ = false;
}

void TreeWidget::scrollContentsBy(int, int) {
  if (!view_ || syncing_) return;
  syncing_ = true;
  view_->SetTopIndex(verticalScrollBar()->value());
  syncing_ = false;
  viewport()->update();
}

void TreeWidget::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  update_bars();
}

void TreeWidget::paintEvent(QPaintEvent*) {
  QPainter qp(viewport());
  qp.setFont(font());
  qp.fillRect(viewport()->rect(), qcolor(view_ ? view_->opts.back : rgb(255, 255, 255)));
  if (!view_) return;
  qp.translate(-h_scroll(), 0);
  QtPainter painter(qp, viewport()->width() + h_scroll(), viewport()->height());
  if (view_->nCount() == 0) {
    if (hasFocus()) view_->DrawItem(painter, -1, kOdaDrawEntire, 0);
    return;
  }
  const int rows = viewport()->height() / std::max(1, view_->RowHeight()) + 1;
  for (int r = view_->GetTopIndex(); r < view_->nCount() && r <= view_->GetTopIndex() + rows; ++r) {
    int state = 0;
    if (r == view_->GetCurSel()) state |= kOdsSelected;
    view_->DrawItem(painter, r, kOdaDrawEntire, state);
  }
}

int TreeWidget::handle(const TreeEvent& e) {
  int result = 0;
  if (view_) guarded([&] { result = view_->HandleEvent(e); });
  return result;
}

TreeEvent TreeWidget::mouse_event(TreeEvent::Kind kind, const QMouseEvent& e) {
  TreeEvent ev{kind};
  ev.x = static_cast<int>(e.position().x());
  ev.y = static_cast<int>(e.position().y());
  return ev;
}

bool TreeWidget::event(QEvent* e) {
  // Every key is first offered as the owner's last key, before the dialog
  // sees it (Tab moves the focus before keyPressEvent): the tree keeps the
  // Up, Down, Enter or Tab that may take the focus away.
  if (e->type() == QEvent::KeyPress && view_) {
    TreeEvent code{TreeEvent::Kind::DlgCode};
    code.key = xbase_key(*static_cast<QKeyEvent*>(e));
    handle(code);
  }
  return QAbstractScrollArea::event(e);
}

void TreeWidget::keyPressEvent(QKeyEvent* e) {
  if (!view_) return;
  const int key = xbase_key(*e);
  // Enter, Esc and Tab still belong to the dialog: its default button, its
  // cancel and the next control.
  if (key == xb::K_ENTER || key == xb::K_ESC || key == xb::K_TAB || key == 0) {
    QAbstractScrollArea::keyPressEvent(e);
    e->ignore();
    return;
  }
  TreeEvent down{TreeEvent::Kind::KeyDown};
  down.key = key;
  handle(down);
  update_bars();
}

void TreeWidget::mousePressEvent(QMouseEvent* e) {
  if (!view_) return;
  setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::RightButton) {
    const int y = static_cast<int>(e->position().y());
    if (right_click) guarded([&] { right_click(view_->IndexFromPoint(y)); });
    return;
  }
  if (e->button() == Qt::LeftButton) handle(mouse_event(TreeEvent::Kind::LButtonDown, *e));
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!view_ || e->button() != Qt::LeftButton) return;
  handle(mouse_event(TreeEvent::Kind::LDblClick, *e));
}

void TreeWidget::mouseMoveEvent(QMouseEvent* e) { handle(mouse_event(TreeEvent::Kind::MouseMove, *e)); }

void TreeWidget::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  handle({TreeEvent::Kind::GotFocus});
}

void TreeWidget::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  if (!editor_) handle({TreeEvent::Kind::LostFocus});
}

void TreeWidget::start_edit_timer(int ms) { edit_timer_.start(ms); }
void TreeWidget::stop_edit_timer() { edit_timer_.stop(); }
void TreeWidget::start_tip_timer(int ms) { tip_timer_.start(ms); }
void TreeWidget::stop_tip_timer() { tip_timer_.stop(); }

// The tooltip is a child of the tree's window, so it shows over the
// neighbouring controls and in pictures of the window; it closes as soon as
// the pointer leaves it.
void TreeWidget::show_tip(const Rect& where, const std::string& text) {
  hide_tip();
  QWidget* top = window();
  auto* tip = new QLabel(q(text), top);
  tip->setAutoFillBackground(true);
  QPalette pal = tip->palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 225));
  pal.setColor(QPalette::WindowText, Qt::black);
  tip->setPalette(pal);
  tip->setFont(font());
  tip->setContentsMargins(2, 0, 0, 0);
  const QPoint at = viewport()->mapTo(top, QPoint(where.x, where.y));
  tip->setGeometry(at.x(), at.y(), std::max(where.w, tip->fontMetrics().horizontalAdvance(q(text)) + 7),
                   std::max(where.h, view_ ? view_->RowHeight() : 16));
  tip->setMouseTracking(true);
  tip->installEventFilter(this);
  tip->show();
  tip->raise();
  tip_ = tip;
}

void TreeWidget::hide_tip() {
  if (tip_) tip_->deleteLater();
  tip_ = nullptr;
}

void TreeWidget::open_editor(const Rect& where, const std::string& text) {
  close_editor();
  auto* ed = new QLineEdit(viewport());
  ed->setFont(font());
  QPalette pal = ed->palette();
  pal.setColor(QPalette::Base, qcolor(view_->opts.back));
  pal.setColor(QPalette::Text, qcolor(view_->opts.text));
  ed->setPalette(pal);
  ed->setFrame(false);
  ed->setText(q(text));
  ed->setGeometry(where.x, where.y, where.w, where.h);
  editor_right_ = viewport()->width();
  // All selected with the cursor at the start, so the label shows and
  // not the blanks that pad it.
  ed->setSelection(static_cast<int>(ed->text().size()), -static_cast<int>(ed->text().size()));
  ed->installEventFilter(this);
  QObject::connect(ed, &QLineEdit::textEdited, ed, [this, ed](const QString& t) {
    if (!view_) return;
    const std::string typed = from_q(t);
    guarded([&] { view_->EditorTyped(typed); });
    const int want = ed->fontMetrics().horizontalAdvance(t.trimmed()) + 20;
    ed->resize(std::min(std::max(ed->width(), want), std::max(1, editor_right_ - ed->x())), ed->height());
  });
  ed->show();
  ed->setFocus(Qt::OtherFocusReason);
  editor_ = ed;
}

void TreeWidget::close_editor() {
  if (!editor_) return;
  QLineEdit* ed = editor_;
  editor_ = nullptr;
  ed->removeEventFilter(this);
  ed->hide();
  ed->deleteLater();
  setFocus(Qt::OtherFocusReason);
}

bool TreeWidget::eventFilter(QObject* obj, QEvent* e) {
  if (obj == tip_ && e->type() == QEvent::Leave) {
    if (view_) view_->CheckTreeTip(0, 0);
    hide_tip();
    return false;
  }
  if (obj == editor_ && view_) {
    if (e->type() == QEvent::KeyPress) {
      const int key = xbase_key(*static_cast<QKeyEvent*>(e));
      if (key == xb::K_ESC || key == xb::K_ENTER) {
        view_->EndEdit();
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      view_->EndEdit();
    }
  }
  return QAbstractScrollArea::eventFilter(obj, e);
}

}  // namespace kit::detail
