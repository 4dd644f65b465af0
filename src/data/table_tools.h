// Small services over the current table: the duplicate-key check of entry
// forms, structure comparison, the empty-table notice, fixed-width text
// import, fresh aliases and the work-area diagnostics.
#pragma once

#include <string>

#include "xbase/value.h"

namespace data {

// Seeks `key` in the current order: true when a record is found that is not
// the one being edited (the private LREG holds its number, -1 or missing
// while adding). Leaves the pointer on what the seek found.
bool DUPLICA2(const xb::Value& key);
// DUPLICA2 with the message `label` + " ya existe"; false for a duplicate.
// The record pointer is restored either way.
bool CHKDUP(const xb::Value& key, const std::string& label);

// Two structure arrays of rows {name, type, width, decimals}: same length,
// and every row equal (names compared with "=", under SET EXACT).
bool IGUALEST(const xb::Value& a, const xb::Value& b);

// At end of file: the notice "<<< Archivo sin registros >>>" and true.
bool VACIO();

// Appends the lines of a text file to the current table, each cut into the
// fields by their widths in structure order (only text fields take their
// piece). Stops at the first empty line or the end of the file. Returns the
// number of records appended.
long DBAPPSDF(const std::string& file);

// prefix + the process's alias counter, incremented first, as 4 digits.
std::string GETNEWALIAS(const std::string& prefix);

// Closes every area 1..20 whose alias begins with `prefix`.
void CHECKUSEAREA(const std::string& prefix);
// Message boxes listing the areas 1..20 with their aliases, or an array.
void CHECKALIAS(const std::string& heading = {});
void CHECKARRAY(const xb::Value& array, int column = 0, const std::string& heading = {});

void register_table_tool_functions();

}  // namespace data
