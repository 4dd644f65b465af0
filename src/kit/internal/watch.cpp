#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <vector>

#include "kit/internal/kit_window.h"
#include "kit/internal/qt_keys.h"
#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "xbase/keyboard.h"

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
struct KeyWait {
  std::function<bool(int)> accept;
  std::optional<int> got;
};
KeyWait*& key_wait() {
  static KeyWait* w = nullptr;
  return w;
}
bool& aborted_flag() {
  static bool a = false;
  return a;
}

std::function<void(const std::string&)>& unattended() {
  static std::function<void(const std::string&)> h;
  return h;
}

std::exception_ptr& pending() {
  static std::exception_ptr p;
  return p;
}

bool is_open(KitWindow* w) {
  auto& v = open_windows();
  return std::find(v.begin(), v.end(), w) != v.end() && w->is_open();
}

// Reports every key the window system delivers to a kit window to the
// runtime (LASTKEY). Only the first receiver counts: a key that propagates
// to parents is one key. Keys the kit types itself (stuffed keys, the
// scripted user) are reported by type_key.
class TypedKeyFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && e->spontaneous() && obj->isWidgetType()) {
      auto* w = static_cast<QWidget*>(obj);
      QWidget* focus = QApplication::focusWidget();
      if (w == focus || (!focus && w->isWindow())) {
        int key = xbase_key(*static_cast<QKeyEvent*>(e));
        if (key != 0 && note_typed_key(key)) return true;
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

// A modal window opened after `w` is still open: it, not `w`, has the input.
bool under_modal(KitWindow* w) {
  auto& v = open_windows();
  for (auto it = v.rbegin(); it != v.rend() && *it != w; ++it)
    if ((*it)->modal() && !(*it)->beside() && (*it)->is_open()) return true;
  return false;
}

// Keys and the scripted user act on an active window, as a user would: on
// a real display activation comes from the window system a moment after
// the window shows (focus changes, and so the gets' valid clauses, need
// it). `tries` bounds the wait (about a second) for window systems that
// never activate.
void answer_when_idle(KitWindow* w, int tries = 100) {
  QTimer::singleShot(0, w->widget(), [w, tries] {
    if (!is_open(w)) return;
    if (w->busy() || under_modal(w)) {
      // Its own code is running (and pumping events), or a modal window
      // opened over it takes the input: wait until it returns or closes.
      // Activating it meanwhile would take the activation (and with it the
      // focus events) from the window the user is working in.
      QTimer::singleShot(10, w->widget(), [w, tries] { answer_when_idle(w, tries); });
      return;
    }
    if (w->beside()) {
      // Nothing to activate and no stuffed keys to take: only a watcher
      // that names the window acts on it.
      auto list = watchers();
      for (WindowWatcher* watcher : list) watcher->answer(w);
      return;
    }
    if (!w->widget()->isActiveWindow() && tries > 0) {
      w->widget()->activateWindow();
      QTimer::singleShot(10, w->widget(), [w, tries] { answer_when_idle(w, tries - 1); });
      return;
    }
    if (deliver_stuffed_keys(w)) return;  // keys first; they re-enter here when done
    auto list = watchers();
    for (WindowWatcher* watcher : list) watcher->answer(w);
    if (list.empty() && w->modal() && unattended()) {
      unattended()("ventana sin respuesta: " + w->describe());
      if (is_open(w)) w->force_close();
    }
  });
}

void deliver_next_key(KitWindow* w) {
  QTimer::singleShot(0, w->widget(), [w] {
    if (!is_open(w)) return;
    int key = 0;
    if (!xb::take_key(key)) {
      answer_when_idle(w);
      return;
    }
    w->type_key(key);
    if (is_open(w)) deliver_next_key(w);
  });
}
}  // namespace

bool note_typed_key(int key) {
  xb::set_last_key(key);
  KeyWait* wait = key_wait();
  if (!wait || wait->got) return false;
  if (!wait->accept || wait->accept(key)) wait->got = key;
  return true;
}

bool key_wait_ready() { return key_wait() && !key_wait()->got; }

void set_aborted(bool on) { aborted_flag() = on; }

void install_key_wait_hook() {
  static bool done = false;
  if (done) return;
  done = true;
  // INKEY with a wait: pump events until a key is typed in some kit window
  // (it goes to the buffer, where INKEY takes it), the time is up, or a
  // scenario run gave up.
  xb::set_key_wait_hook([](int timeout_ms) {
    if (aborted_flag()) return false;
    KeyWait wait{{}, std::nullopt};
    KeyWait* outer = key_wait();
    key_wait() = &wait;
    notify_key_wait();
    QTimer wake;
    bool timed_out = false;
    if (timeout_ms >= 0) {
      wake.setSingleShot(true);
      QObject::connect(&wake, &QTimer::timeout, [&timed_out] { timed_out = true; });
      wake.start(timeout_ms);
    }
    while (!wait.got && !timed_out && !aborted_flag() && xb::keys_waiting() == 0 && !has_pending())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    key_wait() = outer;
    if (wait.got) xb::push_key(*wait.got);
    return !aborted_flag();
  });
}
bool aborted() { return aborted_flag(); }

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

void offer_window(KitWindow* w) {
  if (is_open(w)) answer_when_idle(w);
}

KitWindow* top_window() {
  auto& v = open_windows();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (!(*it)->beside()) return *it;
  return nullptr;
}

bool deliver_stuffed_keys(KitWindow* w) {
  int key = 0;
  if (!xb::take_key(key)) return false;
  w->type_key(key);
  if (is_open(w)) deliver_next_key(w);
  return true;
}

void notify_key_wait() {
  auto list = watchers();
  for (WindowWatcher* w : list) w->key_wait_started();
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

namespace kit {

void set_unattended_handler(std::function<void(const std::string&)> handler) {
  detail::unattended() = std::move(handler);
}

int wait_key(const std::function<bool(int)>& accept) {
  ensure_app();
  int k = 0;
  while (xb::take_key(k))
    if (!accept || accept(k)) return k;
  detail::KeyWait wait{accept, std::nullopt};
  detail::KeyWait* outer = detail::key_wait();
  detail::key_wait() = &wait;
  detail::notify_key_wait();
  while (!wait.got && !detail::aborted() && !detail::has_pending())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  detail::key_wait() = outer;
  detail::rethrow_pending();
  return wait.got ? *wait.got : K_ESC;
}

}  // namespace kit
