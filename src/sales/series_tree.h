// The choice of invoice series for a new sales document: a tree dialog
// "Seleccione Origen Factura" over the series texts (AMULTIFAC), whose
// root stands for the first series.
//
// Items count as the series list does: 1 is the root and the first series,
// n the n-th series; 0 is no choice. The document counter of item n is 1
// for the first series and 21 + n for the others (series_counter).
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace kit {
class Dialog;
class TTreeView;
struct TTreeLink;
}  // namespace kit

namespace sales {

// The counter record of series item `item` (0 or 1: the first series).
int series_counter(int item);

// The texts of a series list value (an array of texts; anything else is
// an empty list).
std::vector<std::string> series_texts(const xb::Value& list);

// Fills the tree: the root "Origen Facturas" and one node per series (its
// first 35 characters), all open, the root selected.
void ARMARTREE(kit::TTreeView& tree, const std::vector<std::string>& series);
// Right click on a node: tells the next number of that series.
void MENUTREE(const kit::TTreeLink* node);
// A node clicked: its text becomes the dialog's title.
void CLICKTREE(const kit::TTreeLink* node, kit::Dialog& dlg);
// A node double clicked: chooses it (closes the dialog with its item).
void HACEDBLCLIC(const kit::TTreeLink* node, kit::Dialog& dlg);

// The dialog: the chosen item, or 0 when cancelled.
int ARBOL1(const std::vector<std::string>& series);

void register_series_tree_functions();

}  // namespace sales
