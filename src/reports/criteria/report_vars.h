// Reading and setting the public report variables (TITULO, CONDICION,
// CRITERIO, ...) from C++: a missing variable or one of another type reads
// as the empty value of the type asked for; a set goes to the visible
// variable of that name, or to a new public, so it outlives the routine.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace reports {

bool flag(std::string_view name);
double number(std::string_view name);
std::string text(std::string_view name);

void set(std::string_view name, xb::Value v);
void set_flag(std::string_view name, bool on);
void set_text(std::string_view name, const std::string& text);
void set_number(std::string_view name, double n);
// Appends to a text variable (an empty text when it is not one).
void append_text(std::string_view name, const std::string& more);

// A member of the running-option container OAP99 (false / 0 without it).
bool option_flag(std::string_view member);
double option_number(std::string_view member);
void set_option(std::string_view member, const xb::Value& v);

// The application area (G_APL, upper case) and option number (OPCION).
std::string area();
int option();

// Whether an Esc is waiting in the keyboard buffer: the user asked to stop.
bool esc_waiting();

// The report's "while" condition CONDICION on the current record (an empty
// condition, or one that is not logical, holds).
bool condition_holds();

// SAL_CRI's empty state: ".T." padded with blanks to 250 characters.
std::string empty_user_criterion();

}  // namespace reports
