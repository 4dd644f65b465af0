// The supervisor's approval of the counter's sensitive actions:
//   "01" a line with a negative quantity   "02" change a line
//   "03" delete a line                     "09" a unit price other than the item's
// The shell asks for the supervisor's code and logs the approval; an
// approval also marks the ticket as one a supervisor stepped into
// (OAPOS:lIntervSup). Without the shell's routine nothing is approved: a
// sensitive action is never let through unasked.
#pragma once

#include <string>

namespace pos {

bool supervisor_approves(const std::string& code);

}  // namespace pos
