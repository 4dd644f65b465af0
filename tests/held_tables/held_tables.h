// The supervisor's approval of the test program: a routine by name that
// runs the script of held_tables_test.cpp's choice, then approves.
#pragma once

#include <string>

namespace heldtest {

void register_supervisor_stand_in();
// The lines the approval runs as a script ("" : none).
void set_approval_script(const std::string& lines);

}  // namespace heldtest
