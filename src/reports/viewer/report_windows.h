// The report windows a terminal keeps open: the text viewer (LEAME) and the
// page preview of a spool file. They are MDI children of the main window
// (top-level windows when there is none), owned here until they close.
//
// The checks that keep reports from piling up: EXISTEWIND is true while a
// text viewer is open (its title is "Informes Torvinella"); CHECKWININF is
// true while a window whose title holds this terminal's folder (G_CAMINO +
// USER), a preview of one of its spool files, is open. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "kit/dialog.h"

namespace viewer {

inline constexpr const char* kViewerTitle = "Informes Torvinella";

// Shows a report window and keeps it until it is closed.
void adopt_report_window(std::unique_ptr<kit::Dialog> window);

bool EXISTEWIND();
bool CHECKWININF();

// LEAME: shows the text file line by line; false after telling the user
// why it did not (a viewer already open, a missing file).
bool LEAME(const std::string& name);

// FRESIZE: the control fills the window's client area below its top.
void FRESIZE(kit::Dialog& window, kit::Control& control);

}  // namespace viewer
