// The kit's routines reachable by name from scripts and menu actions:
// MSGINFO, MSGSTOP, MSGALERT (text, title) show a message box and return
// NIL; MSGYESNO and MSGNOYES (text, title) ask and return .T. for "Sí"
// (MSGNOYES preselects "No"). Texts are converted with no OEM step.
// The program calls register_kit_routines() once at start-up, after its
// own modules, so a routine of the program with the same name wins.
#pragma once

namespace kit {

void register_kit_routines();

}  // namespace kit
