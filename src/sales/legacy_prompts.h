// The text-mode document screens' last helpers called by name: the print
// question after a document, the payment row removal and the arrow keys of
// a comment line.
//
// Memory variables they share with the scripts that call them:
//   CLIPBOARD   holds CHR(219), a block, after a print was asked for: the
//               caller prints when it finds the block there.
//   XPAGADO     the paid total: the payment rows summed.
//   XPOR_PAGAR  the control amount: what is still to pay; it grows by a
//               removed row.
#pragma once

#include <string>

namespace sales {

inline constexpr const char* kPrintSignal = "\xDB";

// The question for a form letter: "A" delivery note, "P" order, "C"
// purchase, "F" (or anything else) invoice.
std::string print_question(const std::string& form_letter);

// IMP_FAC: asks the print question; on yes the format is chosen and the
// block left in CLIPBOARD. IMP_FACPV (point of sale) asks without the
// format choice. True when the block was left; CLIPBOARD is emptied
// otherwise so that an old block prints nothing.
bool IMP_FAC(const std::string& form_letter);
bool IMP_FACPV(const std::string& form_letter);

// SUMELIM: deletes the current row of the payment rows (FORMPAG), sets
// XPAGADO to the rows left and adds the removed amount to XPOR_PAGAR.
// False, with nothing changed, when there is no current row.
bool SUMELIM();

// The comment line of the text-mode line screen: Up goes back to the 14th
// field (the line's item code, where a new line starts), Down to the field
// after `field`. Both answer the field number the screen's reader moves to.
// Called by name as SET KEY handlers of Up and Down (no field number given)
// they work from the focused entry field, and the kit's reader moves the
// focus to the number they answer.
int UP_COMMENT(int field);
int DO_COMMENT(int field);

void register_legacy_prompt_functions();

}  // namespace sales
