// The finish of a delivery note ("Terminar" in the delivery-note dialog):
// a small choice dialog, register (and print), retake the lines or abandon
// the note, and the save of delivery_save.h.
#pragma once

namespace sales {

// What the user chose; Back is Esc: none of the four, back to the lines.
enum class DeliveryChoice { Back = 0, RegisterAndPrint = 1, Register = 2, Retake = 3, Abandon = 4 };

// The choice dialog "DLG_FIN_REM", the focus on the first choice.
DeliveryChoice choose_delivery_finish();

// ZQTPRALB: an empty note asks whether to go on with another one (not:
// LCANCTODO, the option ends); otherwise the choice. Register sets
// CONFORME "S", LPREGUNTA and, to print, OAP99:lPrint (after the format
// was picked) and saves; abandon sets CONFORME "C" and LPREGUNTA, saving
// nothing. True when the delivery-note dialog may close; false on retake,
// Esc, and a register that stored nothing (told), which keep the note.
bool ZQTPRALB();

// Registers ZQTPRALB.
void register_delivery_finish_functions();

}  // namespace sales
