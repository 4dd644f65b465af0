// The reports over the chart: the chart of accounts (PLAN DE CUENTAS), the
// level-3 groups with their balances (MAYOR Y BALANCES), and the cash
// daybook (CAJA DIARIO), the journal's lines of a date range totalled per
// third-level parent.
#pragma once

namespace accounting {

void ZQCON57();
void ZQHCON57();
void ZQDCON57();

void ZQCON5A();
void ZQHCON5A();
void ZQDCON5A();
void ZQFCON5A();

void ZQCON59();
void ZQHCON59();
void ZQDCON59();
void ZQFCON59();

}  // namespace accounting
