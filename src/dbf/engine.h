// The table engine's start-up: registers the database functions (DBUSEAREA,
// DBSKIP, ORDCREATE, ...) in the runtime's function table and installs the
// database hook through which the evaluator reaches fields by name,
// `alias->field` and `alias->(expression)`. Call once after
// xb::init_runtime(); calling again does nothing.
#pragma once

#include <functional>
#include <string>

namespace dbf {

void init_engine();

// What the engine tells the user without stopping the operation (a
// read-only open that must read records its indexes cannot vouch for).
// The program shows it in a message; without a handler it goes to the
// standard error output.
void set_notice_handler(std::function<void(const std::string&)> handler);
void notice(const std::string& text);

}  // namespace dbf
