/*
 * Runs show and hide effects on a dialog's window or the main window with Qt property animations.
 * A fade animates windowOpacity; other effects animate geometry from or to a one-pixel slit. Both
 * public calls find a widget and pass it to animate. When animations are off or the time is not
 * positive, animate shows or hides the window at once. Each animation is parented to its widget
 * and deletes itself when stopped. A hiding effect restores the opacity or geometry after hiding,
 * so the next show is whole.
 */
#include "kit/window_effects.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QRect>
#include <QWidget>

#include "kit/frame.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_dialog.h"

namespace kit {

namespace {

// The slit the window grows from (or shrinks to), by the flags' direction.
QRect slit_of(const QRect& g, unsigned flags) {
  // The centre wins over every direction. Example: a 200×100 window at (10,20) going top to bottom
  // starts as a strip at (10,20), 200 wide and 1 high.
  if (flags & effect::kFromCentre) return QRect(g.center(), QSize(1, 1));
  if (flags & effect::kTopToBottom) return QRect(g.x(), g.y(), g.width(), 1);
  if (flags & effect::kBottomToTop) return QRect(g.x(), g.bottom(), g.width(), 1);
  if (flags & effect::kLeftToRight) return QRect(g.x(), g.y(), 1, g.height());
  if (flags & effect::kRightToLeft) return QRect(g.right(), g.y(), 1, g.height());
  // With no direction flag the top strip is used; kSlide is not read, so slide and roll share this
  // geometry.
  return QRect(g.x(), g.y(), g.width(), 1);
}

void show_at_once(QWidget* w, unsigned flags) {
  if (flags & effect::kHide) {
    w->hide();
    return;
  }
  w->show();
  if (flags & effect::kActivate) w->activateWindow();
}

bool animate(QWidget* w, int ms, unsigned flags) {
  const bool hide = flags & effect::kHide;
  // The fallback still returns true, so callers cannot tell an instant change from an animation.
  if (!window_effects_animated() || ms <= 0) {
    show_at_once(w, flags);
    return true;
  }
  QPropertyAnimation* a = nullptr;
  if (flags & effect::kBlend) {
    a = new QPropertyAnimation(w, "windowOpacity", w);
    a->setStartValue(hide ? 1.0 : 0.0);
    a->setEndValue(hide ? 0.0 : 1.0);
    // After a fade-out hides the window, its opacity is reset to 1 so a later plain show is
    // visible.
    if (hide) QObject::connect(a, &QPropertyAnimation::finished, w, [w] {
      w->hide();
      w->setWindowOpacity(1.0);
    });
  } else {
    const QRect whole = w->geometry();
    a = new QPropertyAnimation(w, "geometry", w);
    a->setStartValue(hide ? whole : slit_of(whole, flags));
    a->setEndValue(hide ? slit_of(whole, flags) : whole);
    if (hide) QObject::connect(a, &QPropertyAnimation::finished, w, [w, whole] {
      w->hide();
      w->setGeometry(whole);
    });
  }
  a->setDuration(ms);
  if (!hide) {
    // Set to 0 before show, so a fade-in does not first show the window fully opaque.
    if (flags & effect::kBlend) w->setWindowOpacity(0.0);
    w->show();
    if (flags & effect::kActivate) w->activateWindow();
  }
  a->start(QAbstractAnimation::DeleteWhenStopped);
  return true;
}

}  // namespace

// Needs a widget QApplication and a platform other than offscreen.
bool window_effects_animated() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::platformName() != QStringLiteral("offscreen");
}

bool animate_window(Dialog& dialog, int ms, unsigned flags) {
  detail::DialogImpl* d = detail::Access::dialog(dialog);
  if (!d || !d->dialog_) return false;
  // Hiding is allowed on a closed dialog; showing is not.
  if (!d->open_ && !(flags & effect::kHide)) return false;
  return animate(d->dialog_, ms, flags);
}

bool animate_main_window(int ms, unsigned flags) {
  if (!main_frame()) return false;
  // The first top-level QMainWindow found is animated.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) return animate(w, ms, flags);
  return false;
}

}  // namespace kit
