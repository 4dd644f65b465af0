// The F4 pop-ups that validation texts of entry fields and grid columns
// call: a pick list of the cards (_F4GENERAL), of the items (_F4INVENT),
// the lookup dispatcher from a grid (_F4NEW) and the marker of a column
// with a list of choices (_FSETDATTBOD).
//
// The scripts "zqDetG1.zq" (cards, alias MAESTRO) and "zqDetG2.zq" (items,
// alias DFAINV) order and scope the table to pick from and set B_M; the
// pop-up then selects that alias (the script runner gives the caller its
// area back after each script). "zqDetG.zq" runs after every choice, and
// after every card lookup whatever its outcome, since it undoes the
// chart's scope that "zqDetG1.zq" set. A code typed and confirmed with Enter that is found
// stands without a list; otherwise the pick list opens on it (or on the
// first row). Cancelling leaves the variable as typed.
//
// _F4GENERAL also writes the chosen code into the same field of the
// caller's current record. It does so only while it holds that record's
// lock, taken with the table layer's waiting lock (PROTEGER), so another
// terminal's update is never overwritten unseen; a lock the caller already
// held stays held, one taken here is released after the write.
#pragma once

#include <string>

namespace ui {

// True when the variable now holds a code the table has (confirmed with
// Enter or chosen); false after a cancel. Both return true by name, as
// the validation texts that call them expect.
bool F4GENERAL_(const std::string& code, const std::string& var, const std::string& group);
bool F4INVENT_(const std::string& code, const std::string& var);

}  // namespace ui
