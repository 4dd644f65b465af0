// ALERT and ALERTCOURR: the program's modal message dialog, used for every
// question and warning (this definition of the name is the one registered
// for the whole process, so the kit's own users reach it by name too).
//
// The message (";" breaks lines) is shown in a read-only text box sized to
// the text, with the program's icon at the left and the buttons in one
// centred row. The result is the number of the button pressed (from 1), or
// 0 when the dialog is closed with Esc or its close box. Stuffed keys answer
// it as typed keys: Enter presses the button that has the focus (the
// default one at start).
//
// The sizes follow one rule (alert_layout), kept apart from the widgets so
// it can be checked on its own. Texts are CP1252.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui {

struct AlertOptions {
  std::string message = "Diálogo de Alerta";
  std::vector<std::string> buttons = {"&Aceptar"};
  std::string title = "Atención...";
  int default_button = 1;
};

// Where everything goes, in pixels of the dialog's outer frame.
struct AlertLayout {
  std::vector<std::string> lines;  // the message as shown
  int text_x = 70, text_y = 25;
  int text_w = 0, text_h = 0;
  bool v_scroll = false, h_scroll = false;
  int button_w = 0, button_h = 0, button_y = 0, first_button_x = 0;
  int dialog_w = 0, dialog_h = 0;
};

// `fixed_pitch` selects the ALERTCOURR rules (Courier, wider limits).
AlertLayout alert_layout(const AlertOptions& o, bool fixed_pitch);

int ALERT(const AlertOptions& o);
int ALERTCOURR(const AlertOptions& o);

// "Desea borrar registro ?" with No first, as the line grids ask before a
// line goes; true on Si.
bool confirm_delete_record(const std::string& title);

// The xBase argument list (message, buttons, title, default, icon) as
// options: NIL takes the default, a text as buttons is one button.
AlertOptions alert_options(const xb::Args& args);

void register_alert_functions();

}  // namespace ui
