#include "kit/app.h"

#include <QApplication>
#include <QFontMetrics>
#include <cstdlib>

#include "kit/internal/fonts.h"
#include "kit/internal/qtext.h"

namespace kit {

namespace {
std::string& folder_ref() {
  static std::string folder;
  return folder;
}
}  // namespace

void ensure_app() {
  if (QApplication::instance()) return;
  const bool has_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!has_display && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "zq";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setFont(detail::default_font());
  app->setQuitOnLastWindowClosed(false);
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

int text_width(const std::string& text, const std::string& face, int height) {
  ensure_app();
  return QFontMetrics(detail::make_font(face, height)).horizontalAdvance(detail::q(text));
}

int text_height(const std::string& face, int height) {
  ensure_app();
  return QFontMetrics(detail::make_font(face, height)).height();
}

}  // namespace kit
