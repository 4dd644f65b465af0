// The actions of a document's summary, the same for a sale and a purchase:
// register and print, register, retake the lines or abandon, and the
// button that proceeds with the choice.
#pragma once

#include <functional>
#include <string>

namespace kit {
class Dialog;
}

namespace sales {

// What the user chose in the summary.
enum class FinishChoice { RegisterAndPrint = 1, Register = 2, Retake = 3, Abandon = 4 };

// The caption of the summary's button for a choice.
std::string finish_button_caption(FinishChoice c);

// Adds to `dlg` the radio of the choices (item 130) and the button (200)
// whose caption follows it. The button ends the dialog, after asking for
// the print format when the choice prints; leaving with Esc is a retake,
// back to the lines. A register choice first asks `may_register` (when
// given), which tells why not and keeps the summary open. `choice` (the
// one shown first) must outlive `dlg`.
void add_finish_actions(kit::Dialog& dlg, FinishChoice& choice, std::function<bool()> may_register = {});

}  // namespace sales
