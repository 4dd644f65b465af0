// RECALCOS: the cost recalculation. From the current period to the last
// open inventory period, each period's item balances are rebuilt from its
// opening (the previous period's closing figures) and its archived
// movement lines, item by item in item and date order (ZQTRINX2's order),
// by the recalculation's cost rule (cost_engine.h): every exit gets its
// average cost again; an exit archived while the stock was short (marked
// -1) takes its cost from the stock on hand and from the later entries that
// cover the shortfall, in this period and the following ones; a
// final-production entry is valued at its components' exits. Then the
// order history's lines of the period move what is on order.
//
// Promises, whatever kills it or fills the disk:
//   - each period's balance file is built whole under a work name beside it
//     and renamed into place: it holds its old figures or its new ones,
//     never a half-emptied file, and its records keep their numbers
//     (the master's record numbers) and deletion marks;
//   - the look-ahead's marks on later entries (CANT_PROC, PROCESADO) are
//     cleared in every period the run will walk before its first pass, and
//     live only in the run: a run cut short leaves no mark a second run
//     would take as already used;
//   - a second run from the same state gives the same result, so a run cut
//     short is finished by running it again.
// It needs the movement and balance files of those periods (and the order
// history) to itself: while another terminal has one open the run is
// refused before anything is written. A dead archive is finished first.
#pragma once

#include <string>

namespace inventory {

struct RecalcRun {
  bool done = false;            // every period was rebuilt (else the user was told why)
  bool production_met = false;  // a final-production entry was valued: its components may come later
  size_t unplaced = 0;          // lines skipped: item not in the master, or no balance record for it
};

// The recalculation from G_PERIODO to G_ULTINV (the periods with their
// movement file, balance file and ZQTRINX2 bag).
[[nodiscard]] RecalcRun recalculate_costs();

// ZQINV62 / ZQGES62: the option (nothing in a company of inventory kind
// "p"): "¿ Desea recalcular costos ?", then the recalculation, a second
// time when a final-production entry was met.
void ZQINV62();
void ZQGES62();

void register_recalculation_functions();

}  // namespace inventory
