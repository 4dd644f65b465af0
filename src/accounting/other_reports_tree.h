// "Seleccione Origen Factura": a tree picker of further reports or
// processes a caller offers. Each entry runs the script "ZQ" + its code.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace kit {
class Dialog;
class TTreeView;
class TTreeLink;
}  // namespace kit

namespace accounting {

// One entry of the list: rows are arrays {code, text}; a row that is a
// text alone is its own code and text.
struct OtherReport {
  std::string code, text;
};
std::vector<OtherReport> other_reports_of(const xb::Value& list);

// The picker: the chosen entry's number (from 1), 0 when cancelled. A
// double click runs the entry's script and closes the picker with it.
int ARBOLOTRINF(const xb::Value& list);

// Its tree: one branch "Otros Informes / Proces." holding the first 35
// characters of every entry, each node keeping its entry's number.
void ARMARTREEOTRINF(kit::TTreeView& tree, const std::vector<OtherReport>& entries);
void MENUTREEOTRINF(int row);  // a right click: nothing to offer
void CLICKTREEOTRINF(const kit::TTreeLink* node, kit::Dialog& dlg);
// Runs "ZQ" + the entry's code (from AOTRINF when the caller keeps the
// list there) and closes the picker; false for the branch itself.
bool HACEDBLCLICOTRINF(const kit::TTreeLink* node, kit::Dialog& dlg, const std::vector<OtherReport>& entries);

void register_other_reports_functions();

}  // namespace accounting
