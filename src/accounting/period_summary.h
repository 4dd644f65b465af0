// The period summary (RESUMEN DE PERIODOS): each detail account's debits
// and credits over a range of periods. The sums are taken from every
// period's balance file; the cumulative fields, which a posting to a closed
// period leaves stale until balances are carried forward again, are checked
// against them and a difference is told.
#pragma once

#include <string>

namespace accounting {

// RESABRIR: opens the balance files of the summary's periods; false after
// saying "Período no encontrado" for a missing one.
bool RESABRIR();
// NEXTCON52: the summary's sums for the chart's current account.
void NEXTCON52();

void ZQCON52();
void ZQHCON52();
void ZQDCON52();
void ZQFCON52();

}  // namespace accounting
