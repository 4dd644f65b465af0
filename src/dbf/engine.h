// The table engine's start-up: registers the database functions (DBUSEAREA,
// DBSKIP, ORDCREATE, ...) in the runtime's function table and installs the
// database hook through which the evaluator reaches fields by name,
// `alias->field` and `alias->(expression)`. Call once after
// xb::init_runtime(); calling again does nothing.
#pragma once

namespace dbf {

void init_engine();

}  // namespace dbf
