// The analytic ledger (MAYOR ANALITICO): each detail account of a range,
// its journal lines period by period over a range of periods, with the
// balance brought forward, a total per period and the account's closing.
#pragma once

#include <string>

namespace accounting {

// ZQABRIR: the first period from `from` up to `to` whose journal and its
// index by code exist and hold lines of `code`; -1 when none does (or the
// user held Esc).
int ZQABRIR(const std::string& code, int from, int to);

void ZQCON58();
void ZQHCON58();
void ZQDCON58();

}  // namespace accounting
