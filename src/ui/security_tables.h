// The tables that say who may do what: the users and their rights
// (Saclaves.org, and the work copies BuffPsw*.dbf its administration
// edits), the point-of-sale supervisors (zqSupPos.dbf) and the log of
// their approvals (zqAprPos.dbf), and the company's registry of active
// terminals (zqUsers.dbf). Only their own administration options, which
// check their own rights, write them: the generic table editors refuse
// them, so a user denied the administration cannot give himself rights
// cell by cell.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace ui {

// The refusal for the table file at `path` (any folder, any case), naming
// the administration option to use; "" for any other table.
std::string security_table_refusal(const std::string& path);

// True, after telling the user why, when a generic editor must not write
// the table of `area` (nullptr: the current work area's).
bool editor_refuses(dbf::WorkArea* area = nullptr);

}  // namespace ui
