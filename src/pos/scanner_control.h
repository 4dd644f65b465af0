// The barcode scanner at the counter: switched on ("E") and off ("D"), and
// read by a 200 ms timer while the ticket's code field waits for a code.
// The scanner's port is the one the script "AbrePto1.zq" opened
// (OAP99:nHandlS); without it every call is without effect, and a terminal
// without a scanner (LPARMLIMLB not 1) keeps selling by hand.
//
// Each tick gathers what the line delivered into whole frames (see
// scanner_frames.h). A code taken goes into the code field; a code that is
// no item leaves the field empty and reading goes on. While no code comes
// the idle clock (kit::clock_now) runs: past 59 s the status bar counts the
// seconds, past 179 s the scanner is switched off and the cashier has to
// press "Incluír" to go on.
//
// GUI thread only.
#pragma once

#include <string>

namespace pos {

// What one tick did.
enum class ScanTick {
  kNotWaiting,    // the code field has no focus: stale input dropped
  kNothing,       // no code yet (a tail waits, or nothing came)
  kIdleShown,     // no code, and the idle seconds are on the status bar
  kParked,        // idle too long: scanner off, "Incluír" focused
  kCodeTaken,     // a code of an item went into the field
  kCodeUnknown,   // codes came, none of an item: the field is empty again
};

// LPARMLIMLB is 1: a scanner reads the codes.
bool scanner_configured();
// The handle AbrePto1.zq left in OAP99:nHandlS (0 when none).
int scanner_handle();

// PRENDESCANN / APAGASCANN: true when the text went to the scanner.
bool scanner_on();
bool scanner_off();
// LEECODIGO: the code field waits for a code. Drops what the line held
// before (stale input) and (re)starts the reading timer and the idle clock.
void start_reading();
// TOMASCANN: one tick of the reading timer.
ScanTick scanner_tick();
// PARATIMER: the reading timer stops (the line is read no more).
void stop_reading();
bool reading();
// RESTAURALEC: back to reading by the scanner: manual capture off and the
// scanner switched on (after the idle rule switched it off).
void restore_reading();
// CORTASCANN (F11): manual capture; the cashier may type the code.
void manual_capture();
// OAP99:lVKF11: typing into the code field is allowed (no scanner, or
// manual capture on).
bool typing_allowed();
// The ticket closes: the timer stops, the scanner is switched off and its
// port released (UNINT_PORT), OAP99:nHandlS back to 0.
void release_scanner();

// The status text shown after `seconds` of idleness.
std::string idle_text(int seconds);

// Registers PRENDESCANN, APAGASCANN, LEECODIGO, TOMASCANN, PARATIMER,
// RESTAURALEC, CORTASCANN.
void register_scanner_functions();

}  // namespace pos
