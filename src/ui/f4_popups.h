// The F4 pop-ups that validation texts of entry fields and grid columns
// call: a pick list of the cards (_F4GENERAL), of the items (_F4INVENT),
// the lookup dispatcher from a grid (_F4NEW) and the marker of a column
// with a list of choices (_FSETDATTBOD).
//
// The scripts "zqDetG1.zq" (cards) and "zqDetG2.zq" (items) select and
// order the table to pick from and set B_M; "zqDetG.zq" runs after every
// choice of a card. A code typed and confirmed with Enter that is found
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

bool F4GENERAL_(const std::string& code, const std::string& var, const std::string& group);
bool F4INVENT_(const std::string& code, const std::string& var);

}  // namespace ui
