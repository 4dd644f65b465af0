// The whole-table editors: MIBROWSEG (dialog "Edit_Tabl" over the current
// table, every field a column edited in place), BROWSEFW (the same with the
// caller's actions), MIDBU (asks for a table file and edits it), and the
// actions they share: EDITCELL, RECMODIFY, RECDELETE.
//
// Writes: every cell is written while holding its record's lock, taken in
// one try; a record another terminal holds shows "Fichero no disponible"
// and nothing is written. RECDELETE packs the table only when it is open
// exclusively: on a shared open the record is deleted and stays in the file
// (a pack needs the table to itself).
#pragma once

#include <string>

#include "kit/data_grid.h"
#include "xbase/value.h"

namespace ui {

void MIBROWSEG(const std::string& title);
void MIDBU();

// The actions over a grid object (data_grid_object.h).
bool EDITCELL(const xb::Value& grid);
bool RECMODIFY(const xb::Value& grid);
bool RECDELETE(const xb::Value& grid);

// The file chooser of MIDBU: a file name typed or picked from the current
// folder; empty when cancelled.
std::string ask_file_name(const std::string& title);

void register_table_editor_functions();

}  // namespace ui
