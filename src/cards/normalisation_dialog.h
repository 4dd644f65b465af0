// "Normalización datos de Terceros": the whole directory in one grid, open
// as DirecTmp, where person type, name structure, document number and type
// and address codes are reviewed and corrected before the third parties
// are reported to the tax authority. Each edit is written at once under the
// record's lock; "&Validar DV" cleans every document number and gives the
// legal persons' tax numbers their check digit.
#pragma once

#include <string>

#include "kit/data_grid.h"

namespace cards {

void NORMALZDIR();  // the menu option: its right, the directory, the screen
void BRW_ZQDIR();   // the screen over the open DirecTmp

// The name structure written for an edit of that column: a legal person's
// is always "0000". `wrong` says a natural person was left with "0000".
struct StructureEdit {
  std::string structure;
  bool wrong = false;
};
StructureEdit structure_after_edit(const std::string& person_type, const std::string& structure);

// "&Validar DV": the cleaning pass (VALIDADV01) over the directory the
// grid shows; the grid back on the record it showed, with the focus.
void validate_shown_directory(kit::DataGrid grid);

void register_normalisation_routines();

}  // namespace cards
