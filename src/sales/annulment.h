// The annul box of the document dialogs (sales invoice, delivery note,
// point of sale). An annulled document keeps one line, "ANULADA", in the
// work table (BUFFER) and the keyed value "Anulada" true, which the save
// reads to register it with its number although its total is 0.
#pragma once

namespace dbf {
class WorkArea;
}

namespace sales {

// Empties the work table (its lines are gone, the file packed).
void clear_work_lines(dbf::WorkArea& buffer);

// The box was ticked (`ticked`) or cleared by the user; returns what the
// box shows afterwards. Ticking asks; at the point of sale (LPTOVTA) a Si
// also needs a supervisor's approval "04". A confirmed annulment leaves
// the one "ANULADA" line; clearing the box empties the work table.
bool ANULAFAC(bool ticked);
// By name: ANULAFAC([ticked]); without the argument the box's variable
// LANULAFAC gives the state, and gets the box's state afterwards.

void register_annulment_functions();

}  // namespace sales
