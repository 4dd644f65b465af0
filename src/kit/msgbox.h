// Message boxes: small modal kit dialogs with a text, an icon and buttons.
// They are ordinary kit windows, so stuffed keys, the scripted user and the
// transcript see them like any dialog (resource names "MSGINFO", "MSGSTOP",
// "MSGALERT", "MSGYESNO", "MSGBOX"). ";" is not special here: pass "\n".
#pragma once

#include <string>
#include <vector>

namespace kit {

enum class MsgIcon { None, Info, Stop, Alert, Question };

struct MessageBoxSpec {
  std::string resource = "MSGBOX";
  std::string title;
  std::string text;
  std::vector<std::string> buttons = {"&Aceptar"};
  int default_button = 1;  // beyond the buttons: the first
  MsgIcon icon = MsgIcon::Info;
  bool fixed_pitch = false;
};

// The number of the button pressed (from 1), or 0 for Esc / the close box.
int message_box(const MessageBoxSpec& spec);

void msg_info(const std::string& text, const std::string& title = "Información");
void msg_stop(const std::string& text, const std::string& title = "Alto");
void msg_alert(const std::string& text, const std::string& title = "Atención");
// True for "Sí"; "No" and Esc give false.
bool msg_yes_no(const std::string& text, const std::string& title = "Seleccione");

}  // namespace kit
