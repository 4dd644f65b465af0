// Running debit and credit totals of the voucher dialogs.
//
// XDEBITO sums the positive amounts (MONTO of the current voucher line, in
// the current work area) and XCREDITO the negative ones, kept negative.
// Only the journal ("CON"), the receivable/payable/treasury vouchers
// ("TCO") and the bank ("BAN") keep totals (XAPL). Bank lines of type "A"
// never count. ZQTRS takes out exactly what ZQTSU put in, so a line
// changed or removed (ZQTRS before, ZQTSU after) never makes them drift.
#pragma once

#include <string>

namespace common {

void ZQTSU();
void ZQTRS();
// The totals row: LIN (3) at column 7, XDEBITO at 15, XCREDITO at 38 and
// their sum at 61 (17 wide, 2 decimals), 78 characters.
std::string totals_row();
// "Movimiento ya existe": RESPU 1 modify, 2 delete, 0 closed; when changes
// are not allowed (_MODELI false) RESPU 0 and one Esc in the keyboard.
int ZQMODELI();

}  // namespace common
