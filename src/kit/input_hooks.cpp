#include "kit/input_hooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

#include "kit/app.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/widgets.h"

namespace kit {

namespace {

struct HookState {
  std::optional<Color> focus_color;
  WheelHandler wheel;
  LockKeys locks;
};

HookState& state() {
  static HookState s;
  return s;
}

bool is_edit(QObject* obj) {
  return qobject_cast<QLineEdit*>(obj) || qobject_cast<QPlainTextEdit*>(obj) || qobject_cast<QTextEdit*>(obj);
}

// The edit's own palette is kept in a property while it has the focus.
const char* const kOwnBase = "zqOwnBase";

void focus_in(QWidget* w) {
  const HookState& s = state();
  if (!s.focus_color) return;
  QPalette pal = w->palette();
  // A second focus-in without a focus-out between (the window activated
  // again) must not take the focus colour for the field's own.
  if (!w->property(kOwnBase).isValid()) w->setProperty(kOwnBase, pal.color(QPalette::Active, QPalette::Base));
  detail::set_enabled_color(pal, QPalette::Base, detail::qcolor(*s.focus_color));
  w->setPalette(pal);
}

void focus_out(QWidget* w) {
  const QVariant own = w->property(kOwnBase);
  if (!own.isValid()) return;
  QPalette pal = w->palette();
  detail::set_enabled_color(pal, QPalette::Base, own.value<QColor>());
  w->setPalette(pal);
  w->setProperty(kOwnBase, QVariant());
}

int wheel_keys(const QWheelEvent& e) {
  int keys = 0;
  if (e.modifiers() & Qt::ShiftModifier) keys |= 4;
  if (e.modifiers() & Qt::ControlModifier) keys |= 8;
  if (e.buttons() & Qt::LeftButton) keys |= 1;
  if (e.buttons() & Qt::RightButton) keys |= 2;
  return keys;
}

class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    HookState& s = state();
    switch (e->type()) {
      case QEvent::FocusIn:
        if (is_edit(obj)) focus_in(static_cast<QWidget*>(obj));
        break;
      case QEvent::FocusOut:
        if (is_edit(obj)) focus_out(static_cast<QWidget*>(obj));
        break;
      case QEvent::Wheel:
        // An unhandled turn travels up to each parent as the same event:
        // only its first stop (the widget under the mouse) hands it on.
        if (s.wheel && obj->isWidgetType()) {
          auto* we = static_cast<QWheelEvent*>(e);
          if (e == last_turn_ && we->timestamp() == last_time_) break;
          last_turn_ = e;
          last_time_ = we->timestamp();
          const QPoint at = we->globalPosition().toPoint();
          // What the handler raises leaves from the window's own loop.
          bool handled = false;
          detail::guarded([&] { handled = s.wheel(wheel_keys(*we), we->angleDelta().y(), at.x(), at.y()); });
          if (handled) return true;
        }
        break;
      case QEvent::KeyPress:
        if (obj->isWidgetType() && e->spontaneous()) {
          auto* ke = static_cast<QKeyEvent*>(e);
          if (!ke->isAutoRepeat() && ke->key() == Qt::Key_CapsLock) s.locks.caps = !s.locks.caps;
          if (!ke->isAutoRepeat() && ke->key() == Qt::Key_NumLock) s.locks.num = !s.locks.num;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  const QEvent* last_turn_ = nullptr;
  quint64 last_time_ = 0;
};

void install_filter() {
  static InputFilter* filter = nullptr;
  if (filter) return;
  ensure_app();
  filter = new InputFilter;
  qApp->installEventFilter(filter);
}

}  // namespace

void set_focused_edit_color(Color color) {
  install_filter();
  state().focus_color = color;
}

std::optional<Color> focused_edit_color() { return state().focus_color; }

void set_wheel_handler(WheelHandler handler) {
  install_filter();
  state().wheel = std::move(handler);
}

bool has_wheel_handler() { return static_cast<bool>(state().wheel); }

LockKeys lock_keys() { return state().locks; }

}  // namespace kit
