// The subsidiary ledger (LIBRO AUXILIAR): the open period's journal by
// account and date, each account opening with its heading and its balance
// brought forward ("SALDO  ANTERIOR") and closing with its total and
// balance; optionally one line per account, day, voucher type and side
// ("Movimiento del día"), totalled in the terminal's work table "con53".
#pragma once

#include <string>
#include <vector>

namespace accounting {

inline constexpr const char* kLedgerColumns =
    "FECHA   | ASTO.     | TP NUMERO   | DESCRIPCION DEL ASIENTO         | CTA.D |                 DEBE |"
    "                HABER |                SALDO";

// HCON53: the account's heading (a box from column 67 with its parent group
// and itself) and the columns.
std::vector<std::string> HCON53(const std::string& code);

void ZQCON53();
void ZQHCON53();
void ZQDCON53();
void ZQPCON53();

}  // namespace accounting
