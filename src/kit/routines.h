// The kit's routines reachable by name from scripts and menu actions:
// MSGINFO, MSGSTOP, MSGALERT (text, title) show a message box and return
// NIL; MSGYESNO and MSGNOYES (text, title) ask and return .T. for "Sí"
// (MSGNOYES preselects "No"). Texts are converted with no OEM step.
// The program's screen layer registers them at start-up right after its
// own alert, so start-up messages reached by name have a dialog.
#pragma once

namespace kit {

void register_kit_routines();

}  // namespace kit
