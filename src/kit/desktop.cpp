/*
 * Reads the primary screen's available area, raises this process's own top-level windows found by
 * title, and queries or sets the system clipboard. Each function calls ensure_app first.
 */
#include "kit/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "kit/app.h"
#include "kit/internal/qtext.h"
#include "xbase/memvars.h"

namespace kit {

DesktopArea desktop_area() {
  ensure_app();
  DesktopArea a;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return a;
  QRect r = screen->availableGeometry();
  a.top = r.top();
  a.left = r.left();
  // QRect's right()/bottom() are the last pixel inside; the edges are one past.
  a.right = r.left() + r.width();
  a.bottom = r.top() + r.height();
  return a;
}

bool bring_to_front(const std::string& text) {
  ensure_app();
  // Both titles are upper-cased, so the match is a case-insensitive substring test. The active
  // window is tried first, then the other top-level windows in Qt's order.
  const std::string wanted = xb::upper_name(text);
  std::vector<QWidget*> order;
  if (QWidget* active = QApplication::activeWindow()) order.push_back(active);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != QApplication::activeWindow()) order.push_back(w);
  for (QWidget* w : order) {
    // Hidden windows are skipped, but a minimized one is still a candidate and is restored before
    // it is raised.
    if (!w->isVisible() && !w->isMinimized()) continue;
    if (xb::upper_name(detail::from_q(w->windowTitle())).find(wanted) == std::string::npos) continue;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
    return true;
  }
  return false;
}

bool clipboard_has_content() {
  ensure_app();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && !data->formats().isEmpty();
}

void set_clipboard_text(const std::string& text) {
  ensure_app();
  // An empty text clears the clipboard instead of putting an empty string on it.
  if (text.empty()) QGuiApplication::clipboard()->clear();
  else QGuiApplication::clipboard()->setText(detail::q(text));
}

}  // namespace kit
