// SET(n [, value]): the xBase SET switches by number, over the one Settings
// record (settings.h). Numbers are the usual _SET_* values. Switches the
// runtime does not act on (colours, console, printer, ...) are kept and
// returned, so a program that saves and restores them works. The output
// switches (CONSOLE, PRINTER, ALTERNATE, DEVICE, PRINTFILE, ALTFILE) belong
// to the output streams (output_streams.h).
//
// A new value of the wrong type leaves the switch as it was; logical
// switches also take "ON" and "OFF". The date format carries the century:
// a format with "yyyy" sets CENTURY ON, one with "yy" OFF, and SET() reads
// the format as dates show it under the current CENTURY.
#pragma once

#include "xbase/value.h"

namespace xb {

constexpr int _SET_EXACT = 1;
constexpr int _SET_FIXED = 2;
constexpr int _SET_DECIMALS = 3;
constexpr int _SET_DATEFORMAT = 4;
constexpr int _SET_EPOCH = 5;
constexpr int _SET_PATH = 6;
constexpr int _SET_DEFAULT = 7;
constexpr int _SET_EXCLUSIVE = 8;
constexpr int _SET_SOFTSEEK = 9;
constexpr int _SET_UNIQUE = 10;
constexpr int _SET_DELETED = 11;
constexpr int _SET_CANCEL = 12;
constexpr int _SET_DEBUG = 13;
constexpr int _SET_TYPEAHEAD = 14;
constexpr int _SET_COLOR = 15;
constexpr int _SET_CURSOR = 16;
constexpr int _SET_CONSOLE = 17;
constexpr int _SET_ALTERNATE = 18;
constexpr int _SET_ALTFILE = 19;
constexpr int _SET_DEVICE = 20;
constexpr int _SET_EXTRA = 21;
constexpr int _SET_EXTRAFILE = 22;
constexpr int _SET_PRINTER = 23;
constexpr int _SET_PRINTFILE = 24;
constexpr int _SET_MARGIN = 25;
constexpr int _SET_BELL = 26;
constexpr int _SET_CONFIRM = 27;
constexpr int _SET_ESCAPE = 28;
constexpr int _SET_INSERT = 29;
constexpr int _SET_EXIT = 30;
constexpr int _SET_INTENSITY = 31;
constexpr int _SET_SCOREBOARD = 32;
constexpr int _SET_DELIMITERS = 33;
constexpr int _SET_DELIMCHARS = 34;
constexpr int _SET_WRAP = 35;
constexpr int _SET_MESSAGE = 36;
constexpr int _SET_MCENTER = 37;
constexpr int _SET_SCROLLBREAK = 38;
constexpr int _SET_OPTIMIZE = 44;

// SET(n): the current value (NIL for an unknown number).
Value get_set(int n);
// SET(n, value [, additive]): installs the value and returns the previous
// one; `additive` .T. appends to the file of PRINTFILE or ALTFILE.
Value change_set(int n, const Value& value, const Value& additive = {});

// A logical switch value: .T./.F., or "ON"/"OFF" in any case (blanks
// ignored); false, leaving `out` alone, for anything else.
bool logical_switch_value(const Value& v, bool& out);

// SET CENTURY: returns the previous state.
bool set_century(bool on);

// Registers SET, SETCENTURY and __SETCENTURY.
void register_set_functions();

}  // namespace xb
