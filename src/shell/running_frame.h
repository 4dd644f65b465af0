// The main window while INICIAL runs it: the window itself and the objects
// scripts reach it through (window_objects.h) both ask here, so neither
// needs the other's header.
#pragma once

#include "kit/frame.h"

namespace shell {

// The colours of the bar's company and period text.
constexpr kit::Color kSayBarText = kit::rgb(0, 0, 118);
constexpr kit::Color kSayBarBack = kit::rgb(245, 245, 245);

// The running main window, or nullptr.
kit::Frame* main_window();
// INICIAL puts its window in place for its run and nullptr after.
void set_main_window(kit::Frame* frame);

}  // namespace shell
