// The company's terminal registry and semaphore: how terminals of one
// company see each other.
//
// Registry: the table G_CAMINO + "zqUsers" (template "ZQUsers.org"), one row
// per terminal that ever entered the company: TERMINAL (the terminal's folder
// name, 12 characters) and ACTIVO ("S" while it works in the company, "N"
// otherwise). Rows are written under their record lock.
//
// Semaphore: the file G_CAMINO + "ZQSemaph", first byte "%" while a terminal
// holds it for maintenance; the holder keeps it open exclusively, so others
// see it taken even before the byte is written.
#pragma once

#include <string>

#include "common/done.h"

namespace data {

// Marks `terminal` (first 12 characters count) active or inactive in the
// registry of the company folder `camino` ("PRUEBA\"). A terminal without a
// row gets one when it becomes active (never for an empty name); the
// registry is created from its template when missing. Fails, saying why,
// when the registry could not be opened (a damaged file) or the row not
// locked.
common::Done set_terminal_active(const std::string& camino, const std::string& terminal, bool active);
// The registry's ACTIVO of a terminal: "S", "N", or "" without a row.
std::string terminal_state(const std::string& camino, const std::string& terminal);
// True when a terminal other than `terminal` is marked active.
bool other_terminal_active(const std::string& camino, const std::string& terminal);

// GNEXIT: at program end, marks this terminal inactive in the company it
// entered (nothing when none was entered or the start failed).
void GNEXIT();

// The semaphore. Handles are what SEMLOCK returns; -1 means refused.
int SEMLOCK(int tries = 200);
bool SEMSTATUS();
void SEMUNLOCK(int handle);
bool SEMCRASH();
// VERIFUSUA: 999999999 when another terminal is active, -1 when the
// semaphore was refused, else the semaphore's handle.
int VERIFUSUA();

// DELIMPRESOS: erases this terminal's spool files in the company.
void DELIMPRESOS();

void register_terminal_registry_functions();

}  // namespace data
