// A readable listing of the process-wide state, for support and for tests
// that start the real program: the open work areas ("@ number ALIAS"), then
// every visible variable in name order, one a line ("NAME T value"), and
// after each variable holding a TPublic container one line per member
// ("NAME:MEMBER T value"). T is the type letter; texts are quoted (so
// trailing blanks show), numbers as STR() trims them, dates as DTOS,
// logicals .T./.F., arrays as their elements in braces, blocks as their
// source text, other objects as their class. Last, under the line
// kRoutinesHeading, every routine registered by name in the process (the
// program's, the add-ons' and the kit's), one name a line in name order, so
// support can see what an installation offers. The text is CP1252.
#pragma once

#include <string>

namespace shell {

constexpr const char* kRoutinesHeading = "[Rutinas registradas]";

std::string state_listing();

// Writes `preface` and state_listing() (as UTF-8) to the file named by the
// environment variable ZQ_STATE_DUMP, when it is set; nothing otherwise.
// True when ZQ_STATE_DUMP_EXIT is "1" as well: the caller ends the start
// there (tests that need only the state then never wait for a login).
bool dump_state_if_asked(const std::string& preface = {});

}  // namespace shell
