// The main window: the frame in which every option runs, with the menu built
// from the menu table (menu_table.h) and painted by the program, the button
// bar of company and period functions, the status bar, the background
// picture and the closing question.
//
// INICIAL builds it and runs it until the user closes it; while it runs,
// BLOQUEAMENU and TEXTOSAYBAR act on it (and do nothing otherwise).
#pragma once

#include <string>

#include "kit/frame.h"
#include "shell/product.h"
#include "shell/running_frame.h"

namespace shell {

constexpr const char* kCloseQuestion = "¿Desea terminar su sesión?";

// Registers the routines of the main window, the login and the users
// administration by name. Calling again does nothing.
void init_main_window();

void INICIAL();

void BLOQUEAMENU(bool lock);
void TEXTOSAYBAR(const std::string& company, const std::string& period);
// The texts TEXTOSAYBAR writes: the company centred in 45 with "&" doubled,
// then "[ period ]" centred in 90.
std::string say_bar_text(const std::string& company, const std::string& period);

// The file named by the background settings file, else the default picture.
std::string background_picture();
// The picture file of a name given without extension ("PRUEBA\\_QLVFONDOS\\CALC2"),
// found in the program folder with any picture extension; empty when there
// is none.
std::string picture_file(const std::string& name);
// The text of the status bar's company item: the company and the period.
std::string status_company_text(const std::string& company, const std::string& period);

// The closing question; true when the user answers "Sí".
bool ask_end_session();

void LASTERMINLS();
void CHECKMIMEMORIA();
// The bar's pop-up menus, opened just below their buttons.
void MENUPOP();
void MENUPOP2();
// Where the bar pop-up shown now lies, in frame coordinates; empty when
// none is shown.
kit::Rect shown_bar_popup();

}  // namespace shell
