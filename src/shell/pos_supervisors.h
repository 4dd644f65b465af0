// Point-of-sale supervisors: the approval of sensitive point-of-sale actions
// by a supervisor's code, its log in the company, and the maintenance of the
// supervisors.
//
// Invariants:
// - The supervisors table (zqSupPos.dbf, program folder) keeps each code
//   only as a password hash made by the users' routine; a typed code is
//   trimmed, upper-cased, checked against every hash and wiped.
// - Whether actions need a supervisor is an explicit setting of the program
//   folder ("zqSupPos.ini"), not the presence of rows: a missing or
//   unreadable setting counts as on, and with it on a missing or empty
//   table refuses the action. Adding the first supervisor turns it on.
// - BROWSUPPOS checks its menu right itself: scripts can call it by name.
#pragma once

#include <string>

#include "shell/rights.h"

namespace shell {

// Whether point-of-sale actions need a supervisor's approval.
bool supervisor_control_on();
void set_supervisor_control(bool on);

// True when the action `code` ("01" .. "09") may go on; an approval is
// logged in G_CAMINO + "zqAprPos.dbf" and names the supervisor in
// OAPOS:NombSup.
bool LGETPASSUPP(const std::string& code);
// The supervisors maintenance "Supervisores P.O.S.".
void BROWSUPPOS();

void register_pos_supervisor_functions();

}  // namespace shell
