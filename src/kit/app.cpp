/*
 * Creates one QApplication for the process on first use. Every public function here calls
 * ensure_app first, so callers need no separate setup step. ensure_app chooses the offscreen
 * platform when there is no display, filters one Qt log line, and sets the default font, a blank
 * window icon and the key-wait hook. The program folder is a plain string kept in a function-local
 * static and does not depend on Qt.
 */
#include "kit/app.h"

#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "kit/color.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "kit/internal/fonts.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/qtext.h"

namespace kit {

namespace {
std::string& folder_ref() {
  static std::string folder;
  return folder;
}
}  // namespace

namespace {
// The offscreen platform says, once per fixed-size window, that it cannot
// pass size hints on; nothing is wrong, so that one line is kept quiet.
QtMessageHandler default_handler = nullptr;
void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Any message containing that word is dropped whatever its type; all other messages go to the
  // handler that was installed before, if there was one.
  if (text.contains(QStringLiteral("propagateSizeHints"))) return;
  if (default_handler) default_handler(type, context, text);
}
}  // namespace

void ensure_app() {
  if (QApplication::instance()) return;
  // Installed before the application is built, so messages logged during startup are filtered too.
  default_handler = qInstallMessageHandler(message_handler);
  const bool has_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // offscreen is chosen only when neither display variable is set and QT_QPA_PLATFORM is unset, so
  // an explicit setting always wins.
  if (!has_display && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "zq";
  static char* argv[] = {name, nullptr};
  // The application is never deleted and lives until the process ends.
  auto* app = new QApplication(argc, argv);
  app->setFont(detail::default_font());
  // Closing the last dialog must not end the application, since more windows may follow.
  app->setQuitOnLastWindowClosed(false);
  // No toolkit logo in title bars until the program sets its own icon.
  QPixmap blank(16, 16);
  blank.fill(Qt::transparent);
  app->setWindowIcon(QIcon(blank));
  detail::install_key_wait_hook();
}

void process_events() {
  ensure_app();
  QApplication::processEvents();
}

void set_program_folder(const std::string& folder) { folder_ref() = folder; }
const std::string& program_folder() { return folder_ref(); }

void beep() {
  ensure_app();
  QApplication::beep();
}

// The frequency and length are ignored.
void tone(int, int) { beep(); }

int screen_width() {
  ensure_app();
  return QGuiApplication::primaryScreen()->geometry().width();
}

int screen_height() {
  ensure_app();
  return QGuiApplication::primaryScreen()->geometry().height();
}

Color system_color(SystemColor which) {
  ensure_app();
  const QPalette pal = QApplication::palette();
  QColor c;
  switch (which) {
    case SystemColor::ButtonFace: c = pal.color(QPalette::Button); break;
    case SystemColor::Highlight3D: c = pal.color(QPalette::Light); break;
    case SystemColor::Shadow3D: c = pal.color(QPalette::Dark); break;
    case SystemColor::Selection: c = pal.color(QPalette::Highlight); break;
    case SystemColor::SelectionText: c = pal.color(QPalette::HighlightedText); break;
    case SystemColor::Window: c = pal.color(QPalette::Window); break;
    case SystemColor::WindowText: c = pal.color(QPalette::WindowText); break;
  }
  // Any alpha in the palette colour is dropped.
  return rgb(c.red(), c.green(), c.blue());
}

int text_width(const std::string& text, const std::string& face, int height) {
  ensure_app();
  return QFontMetrics(detail::make_font(face, height)).horizontalAdvance(detail::q(text));
}

int text_height(const std::string& face, int height) {
  ensure_app();
  return QFontMetrics(detail::make_font(face, height)).height();
}

}  // namespace kit
