// F4 on an entry field that holds a code: the dispatcher ZQCONTRA opens the
// pick list of the field's lookup group (f4_groups.h) and, on a choice,
// writes the chosen code into the field's variable.
//
// The list's table is set up by the group's script "ZQdetg<n>.ZQ" of the
// program folder, which selects and orders the table, limits it to the
// card kind B_APLICA and fills the column list B_M; the list is
// EDITORVS (the card picker ZQDETG4 for receivable and payable cards),
// called by name. Whatever the script and the list do to the open tables,
// the caller's selected area and, in every open area, the record, order,
// scopes, filter and relations come back as they were, and so do _ME,
// MENUH, CONTLIN, COL1 and COL2. A script that fails goes to the error
// handler with its line named and then no list opens.
//
// YA_HELP is true while a list is open: F4 inside it does nothing, and so
// does F4 while ZQCONTRA already runs or while the balance rebuild ZQCON65
// is among the callers.
#pragma once

#include <string>

#include "common/f4_groups.h"

namespace common {

// The dispatcher. `var`: the variable edited ("" for the focused entry
// field's); `group`: the group given by the caller ("" to decide by the
// variable). True when a row was chosen and written.
bool ZQCONTRA(const std::string& group, const std::string& var);

// The abbreviation typed in the text variable `var` replaced by its text
// from the dictionary (DICDAT, opened from "ZQWOR09.ORG" when no area holds
// it), cut or padded to the variable's width; false when not found. With
// OAP3:lPutF3 set, ZQCONTRA does this instead of a list when the key that
// called it is F3 and no group was given.
bool expand_abbreviation(const std::string& var);

// The lookup context of the running program for `var`.
F4Context f4_context(const std::string& group, const std::string& var);

// _F4(group, force, @variable): F4 held (the last key) or `force` opens the
// group's list for the variable (by name, from C++ and older scripts). From a validation without F4: the entry
// field before the focused one, when empty, gets the group's list; for
// "G3", a key typed that the directory lacks starts the directory's add
// action with that key. Always true.
bool F4(const std::string& group, bool force, const std::string& var);

// F4 bound to the dispatcher for the entry field being edited (the key's
// handler hears its variable as the third argument).
void bind_lookup_key();

void register_f4_lookups();

}  // namespace common
