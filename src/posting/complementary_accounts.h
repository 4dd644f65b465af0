// The seventeen complementary accounts of the commercial posting: where a
// document or an item that names no account of its own is posted (the
// cash side of cash documents, cost of sales, revenue, returns, VAT,
// withholdings, discounts and surcharges). They live in the company
// settings ZQWOR10 (one record) and are set up in the prompt dialog
// "Parametrización de Códigos Contables complementarios para Facturación"
// before each run; TRANSPOR is kept there and posted to by nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/done.h"

namespace posting {

enum class Account {
  Caja,
  CtoVenta,
  Ventas,
  DvCompra,
  DvVenta,
  Soportado,
  Impuesto,
  RetEnt,
  RetVen,
  RetIvac,
  RetIva,
  RetIcac,
  RetIca,
  RetCar,
  GastoDes,
  Recargo,
  Transpor,
};
inline constexpr size_t kAccountCount = 17;

// The settings field of each account, in the order of Account.
const std::array<const char*, kAccountCount>& account_fields();

struct ComplementaryAccounts {
  std::array<std::string, kAccountCount> codes;  // trimmed
  const std::string& operator[](Account a) const { return codes[static_cast<size_t>(a)]; }
  std::string& operator[](Account a) { return codes[static_cast<size_t>(a)]; }
  bool operator==(const ComplementaryAccounts&) const = default;
};

// The accounts the settings hold (all empty when there is no record).
ComplementaryAccounts read_complementary_accounts();
// Writes them into the settings' one record (appended when the table is
// empty).
[[nodiscard]] common::Done save_complementary_accounts(const ComplementaryAccounts& a);

// CHEZQWOR10: false when all seventeen are empty.
bool CHEZQWOR10(const ComplementaryAccounts& a);

// VALIDCODCNTFAC2: an empty code passes; a code that starts with ".",
// holds "..", has "." at position 20, ends with "." or is not an account
// of the chart (MAESTRO, card kind blank) fails.
bool VALIDCODCNTFAC2(const std::string& code);

// One row of the set-up dialog: its prompt and the accounts it edits (the
// purchase account first where a row has two).
struct AccountRow {
  const char* prompt;
  std::vector<Account> accounts;
};
const std::vector<AccountRow>& account_rows();

// VALIDCODCNTFAC: the entries that fail VALIDCODCNTFAC2, each with its
// row's prompt; empty when all pass.
struct FailedEntry {
  std::string prompt, code;
};
std::vector<FailedEntry> VALIDCODCNTFAC(const ComplementaryAccounts& a);
// The message that lists them.
std::string failed_entries_text(const std::vector<FailedEntry>& failed);

// The set-up as the run asks it: "Debe parametrizar..." straight into the
// dialog when every account is empty, else the question whether to set
// them up. The accounts to post with, or nullopt when the user cancelled or
// an entry failed (the message listing them shown).
std::optional<ComplementaryAccounts> ask_complementary_accounts(const ComplementaryAccounts& offered);

}  // namespace posting
