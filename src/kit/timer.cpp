#include "kit/timer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "kit/app.h"
#include "kit/internal/kit_window.h"

namespace kit {

struct Timer::Impl {
  QTimer timer;
  Action action;
};

Timer::Timer(int interval_ms, Action action) : impl_(std::make_unique<Impl>()) {
  ensure_app();
  impl_->action = std::move(action);
  impl_->timer.setInterval(interval_ms);
  Impl* impl = impl_.get();
  QObject::connect(&impl_->timer, &QTimer::timeout, [impl] {
    detail::guarded(impl->action);
    if (detail::has_pending()) impl->timer.stop();
  });
}

Timer::~Timer() = default;
void Timer::start() { impl_->timer.start(); }
void Timer::stop() { impl_->timer.stop(); }
bool Timer::active() const { return impl_->timer.isActive(); }
void Timer::set_interval(int ms) { impl_->timer.setInterval(ms); }

void wait_until(const std::function<bool()>& done) {
  ensure_app();
  while (!done() && !detail::has_pending())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  detail::rethrow_pending();
}

}  // namespace kit
