#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <vector>

#include "kit/internal/kit_window.h"
#include "kit/internal/qt_keys.h"
#include "kit/keyboard.h"

namespace kit::detail {

namespace {
std::vector<KitWindow*>& open_windows() {
  static std::vector<KitWindow*> v;
  return v;
}
std::vector<WindowWatcher*>& watchers() {
  static std::vector<WindowWatcher*> v;
  return v;
}
std::exception_ptr& pending() {
  static std::exception_ptr p;
  return p;
}

bool is_open(KitWindow* w) {
  auto& v = open_windows();
  return std::find(v.begin(), v.end(), w) != v.end() && w->is_open();
}

// Reports every key typed in a kit window to the runtime (LASTKEY). Only the
// first receiver counts: a key that propagates to parents is one key.
class TypedKeyFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && obj->isWidgetType()) {
      auto* w = static_cast<QWidget*>(obj);
      QWidget* focus = QApplication::focusWidget();
      if (w == focus || (!focus && w->isWindow())) {
        int key = xbase_key(*static_cast<QKeyEvent*>(e));
        if (key != 0 && keyboard_port().typed) keyboard_port().typed(key);
      }
    }
    return false;
  }
};

void install_key_filter() {
  static TypedKeyFilter* filter = nullptr;
  if (filter) return;
  filter = new TypedKeyFilter;
  qApp->installEventFilter(filter);
}

void answer_when_idle(KitWindow* w) {
  QTimer::singleShot(0, w->widget(), [w] {
    if (!is_open(w)) return;
    if (w->busy()) {
      // Its own code is running (and pumping events): wait until it returns.
      QTimer::singleShot(10, w->widget(), [w] { answer_when_idle(w); });
      return;
    }
    if (deliver_stuffed_keys(w)) return;  // keys first; they re-enter here when done
    auto list = watchers();
    for (WindowWatcher* watcher : list) watcher->answer(w);
  });
}

void deliver_next_key(KitWindow* w) {
  QTimer::singleShot(0, w->widget(), [w] {
    if (!is_open(w)) return;
    std::optional<int> key = keyboard_port().take();
    if (!key) {
      answer_when_idle(w);
      return;
    }
    w->type_key(*key);
    if (is_open(w)) deliver_next_key(w);
  });
}
}  // namespace

void window_opened(KitWindow* w) {
  install_key_filter();
  open_windows().push_back(w);
  auto list = watchers();
  for (WindowWatcher* watcher : list) watcher->opened(w);
  answer_when_idle(w);
}

void window_closed(KitWindow* w) {
  auto& v = open_windows();
  auto it = std::find(v.begin(), v.end(), w);
  if (it == v.end()) return;
  auto list = watchers();
  for (WindowWatcher* watcher : list) watcher->closed(w);
  v.erase(std::find(v.begin(), v.end(), w));
}

KitWindow* top_window() {
  auto& v = open_windows();
  return v.empty() ? nullptr : v.back();
}

bool deliver_stuffed_keys(KitWindow* w) {
  std::optional<int> key = keyboard_port().take();
  if (!key) return false;
  w->type_key(*key);
  if (is_open(w)) deliver_next_key(w);
  return true;
}

void add_watcher(WindowWatcher* w) { watchers().push_back(w); }
void remove_watcher(WindowWatcher* w) {
  auto& v = watchers();
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

void guarded(const std::function<void()>& fn) {
  if (!fn) return;
  try {
    fn();
  } catch (...) {
    if (!pending()) pending() = std::current_exception();
    // Unwind the innermost modal window so its activate() rethrows.
    for (auto it = open_windows().rbegin(); it != open_windows().rend(); ++it)
      if ((*it)->modal()) {
        (*it)->force_close();
        break;
      }
  }
}

void rethrow_pending() {
  if (!pending()) return;
  std::exception_ptr p = pending();
  pending() = nullptr;
  std::rethrow_exception(p);
}

bool has_pending() { return static_cast<bool>(pending()); }

}  // namespace kit::detail
