// xBase objects for the main window's pieces that the program keeps in
// publics, so scripts and options can talk to them by message:
//
//   OWIN      the main window   CTITLE, CMSG, SETMSG(text), REFRESH,
//                               END / CLOSE (asks the closing question),
//                               OMENU, OBAR, BMOUSEWHEEL, _BMOUSEWHEEL(block)
//   OMENUWIN  its menu bar      DISABLE, ENABLE, AITEMS, NLEVEL, LMENUBAR
//   OBARWIN   its button bar    DISABLE, ENABLE, ABUTTONS
//   OBTNBn    one bar button    ENABLE, DISABLE, LACTIVE, CTOOLTIP, CLICK,
//                               NTOP, NLEFT, NWIDTH, NHEIGHT
//   OSAYBAR   the bar's text    SETTEXT(text), VARPUT(text), CCAPTION,
//                               VARGET, REFRESH
//   OFONTLBX  a font            CFACENAME, NHEIGHT, NWIDTH, LBOLD, LITALIC,
//                               END, RELEASE
//
// The window pieces act on the running main window; once it has closed
// their messages do nothing and answer NIL. Re-enabling the menu keeps the
// items the user has no right to disabled.
#pragma once

#include <string>

#include "kit/binding.h"
#include "xbase/value.h"

namespace shell {

// A font description: face and height in the kit's units (negative:
// character height in points, as the program writes it).
xb::Value font_object(const std::string& face, int height);

xb::Value frame_object();
xb::Value menu_bar_object();
xb::Value button_bar_object();
// Button `number` (from 1) of the bar, with the action it runs.
xb::Value button_object(int number, const std::string& tooltip, kit::Action action);
xb::Value say_bar_object();

// BOTON_ON / BOTON_OFF: a bar button turned on (enabled, red text under the
// mouse, a grey-to-white gradient, border 2) or off (disabled, flat grey,
// no border). False when `button` is not a bar button.
bool set_bar_button_on(const xb::Value& button, bool on);

}  // namespace shell
