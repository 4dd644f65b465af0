// Money in exact cents.
//
// Amounts live in the tables as N fields with 2 decimals (read as doubles).
// Every sum the ledger compares or stores is made in 64-bit integer cents:
// an amount is rounded once to the nearest cent (half away from zero) when
// read, sums are exact, and a sum is written back as cents / 100, which the
// field's 2 decimals render exactly. One limit, kMaxCents, holds for every
// amount and every sum: the journal entry refuses a line or a voucher total
// beyond it (saying the limit, kMaxAmountText), posting leaves such a
// voucher pending, and a balance that would pass it is an error, never a
// wrapped or rounded figure. Below it a double still holds every cent
// exactly, and the entry's pictures show every amount it accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "xbase/value.h"

namespace accounting {

using Cents = int64_t;

// 9,999,999,999,999.99: thirteen integer digits, below 2^53 cents (about
// 9.007e15).
inline constexpr Cents kMaxCents = 999'999'999'999'999;
inline constexpr const char* kMaxAmountText = "9,999,999,999,999.99";

// The amount in cents; nullopt when it is not a finite number within
// kMaxCents.
std::optional<Cents> to_cents(double amount);
std::optional<Cents> to_cents(const xb::Value& amount);

// a + b, or nullopt when the magnitude of the result passes kMaxCents.
std::optional<Cents> add_cents(Cents a, Cents b);

// The value a 2-decimal field stores for `c`.
xb::Value cents_value(Cents c, int width = 18);

// `c` as a message shows an amount: "-1,234,567.05".
std::string cents_text(Cents c);

}  // namespace accounting
