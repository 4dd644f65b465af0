// Scroll bars of a dialog taller or wider than its window: the bars sit on
// the right and bottom edges and never move; the controls move under them.
// The kit reports each user act and the owner decides the positions.
#include <QScrollBar>

#include "kit/dialog.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/kit_window.h"

namespace kit {

namespace detail {

void DialogImpl::place_scroll_bars() {
  if (!vbar_) return;
  const int w = dialog_->width(), h = dialog_->height();
  const int vw = vbar_->sizeHint().width(), hh = hbar_->sizeHint().height();
  vbar_->setGeometry(w - vw, 0, vw, h - hh);
  hbar_->setGeometry(0, h - hh, w - vw, hh);
  vbar_->raise();
  hbar_->raise();
}

void DialogImpl::wheel(int delta) {
  if (delta == 0) return;
  guarded([&] { on_scroll_(true, delta < 0 ? Dialog::ScrollAct::LineDown : Dialog::ScrollAct::LineUp, 0); });
}

namespace {

// One bar: its acts go to the owner's handler. QAbstractSlider reports an
// act before it sets its value, so a position set by the handler stands.
QScrollBar* make_bar(DialogImpl* d, Qt::Orientation o) {
  auto* bar = new QScrollBar(o, d->dialog_);
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setPageStep(10);
  const bool vertical = o == Qt::Vertical;
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [d, bar, vertical](int action) {
    using Act = Dialog::ScrollAct;
    std::optional<Act> act;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: act = Act::LineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: act = Act::LineDown; break;
      case QAbstractSlider::SliderPageStepSub: act = Act::PageUp; break;
      case QAbstractSlider::SliderPageStepAdd: act = Act::PageDown; break;
      case QAbstractSlider::SliderMove: act = Act::Track; break;
      default: break;
    }
    if (!act || !d->on_scroll_) return;
    const int before = bar->value();
    const int track = bar->sliderPosition();
    bar->setSliderPosition(before);  // the handler sets where the bar stands
    guarded([&] { d->on_scroll_(vertical, *act, track); });
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [d, bar, vertical] {
    if (d->on_scroll_) guarded([&] { d->on_scroll_(vertical, Dialog::ScrollAct::Thumb, bar->sliderPosition()); });
  });
  return bar;
}

}  // namespace

}  // namespace detail

void Dialog::scroll_bars(std::function<void(bool vertical, ScrollAct act, int track)> on_act) {
  detail::DialogImpl* d = impl_.get();
  d->on_scroll_ = std::move(on_act);
  if (!d->vbar_) {
    d->vbar_ = detail::make_bar(d, Qt::Vertical);
    d->hbar_ = detail::make_bar(d, Qt::Horizontal);
  }
  d->place_scroll_bars();
}

void Dialog::set_scroll_range(bool vertical, int min, int max) {
  if (QScrollBar* bar = vertical ? impl_->vbar_ : impl_->hbar_) bar->setRange(min, max);
}

void Dialog::set_scroll_pos(bool vertical, int pos) {
  if (QScrollBar* bar = vertical ? impl_->vbar_ : impl_->hbar_) {
    bar->setSliderPosition(pos);
    bar->setValue(pos);
  }
}

void Dialog::scroll_client(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (const auto& c : impl_->controls_)
    if (c->folder == 0) c->widget->move(c->widget->pos() + QPoint(dx, dy));
  impl_->scrolled_ += QPoint(dx, dy);
  impl_->dialog_->update();
}

void Dialog::on_focus(std::function<void(int id)> action) { impl_->on_focus_ = std::move(action); }

Point Dialog::scroll_offset() const { return {impl_->scrolled_.x(), impl_->scrolled_.y()}; }

Dialog* Dialog::active() {
  auto* d = dynamic_cast<detail::DialogImpl*>(detail::top_window());
  return d ? d->owner_ : nullptr;
}

}  // namespace kit
