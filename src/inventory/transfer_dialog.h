// The transfer dialog "DLG_TRANSF_INV": a transfer between warehouses, or a
// production adjustment (LESAJUSPRD), typed into the voucher's buffer.
//
// The voucher run opens it by name (WTRANSF) with the buffer open as
// BUFFER, the pending file's record image as the line's fields and the
// header in the X publics. The header comes first; the lines follow once
// it is accepted. Each line is stored when its quantity passes TVALCAN2;
// the radio choice sets LCONTBTRN (whether the transfer makes its
// accounting voucher; always in a production adjustment). Ending goes
// through the voucher's end menu (FINASIENTINV), which saves.
#pragma once

#include <string>

namespace inventory {

// The two texts under the radio choice, as the system shows them.
inline constexpr const char* kWithVoucher = "Se generará Asiento Contable correspondiente a la presente Transferencia";
inline constexpr const char* kWithoutVoucher =
    "No se generará Asiento Contable correspondiente a la presente Transferencia";

// WTRANSF: runs the dialog; true when the user left it with an empty
// buffer, so the whole run is cancelled.
bool WTRANSF(const std::string& title);

// The line routines the dialog's controls run, by name as well.
bool GRABAITEMTRN();
void ENCERAVARTRN();
void MODIITEMTRN();
void ACCBTN3TRN();

void register_transfer_dialog_functions();

}  // namespace inventory
