// The general journal (DIARIO GENERAL) of the open period in voucher order,
// and the pending vouchers (ASIENTOS PENDIENTES) printed by the same parts:
// a heading per voucher, its lines with the amount as debit or credit, the
// voucher's total when the next line belongs to another voucher, and the
// grand total. The lines printed are those meeting CONDIC1.
#pragma once

namespace accounting {

inline constexpr const char* kJournalHeading =
    "TP NUMERO   CODIGO               NOMBRE DE LA CUENTA       C.DIR DESCRIPCION DEL ASIENTO        "
    "                      DEBE                 HABER";

void ZQCON51();
void ZQCON42();
void ZQHCON51();
void ZQDCON51();
void ZQPCON51();
void ZQFCON51();

}  // namespace accounting
