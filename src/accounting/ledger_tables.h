// The tables a ledger report reads: the chart (MAESTRO, kept open by the
// company's core set or opened here), the account names (NOMBRE) and the
// balance files of the periods it needs. What this object opened it closes,
// and the area selected before it is selected again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accounting/balance_append.h"
#include "accounting/cents.h"

namespace dbf {
class WorkArea;
}

namespace accounting {

// A card's balance record as the reports read it.
struct BalanceAmounts {
  std::optional<Cents> opening = 0, debits = 0, credits = 0, accumulated = 0;  // SALDO_ANT ... DEBITO_ACC
  bool found = false;
};

// Whether the period's balance file (balance_file_of) is there.
bool period_exists(const std::string& period);
// "05" from 5.
std::string period_text(int period);

class LedgerTables {
 public:
  LedgerTables();
  ~LedgerTables();
  LedgerTables(const LedgerTables&) = delete;
  LedgerTables& operator=(const LedgerTables&) = delete;

  // The chart under MAESTRO in code order (APLICA+CODIGO) and the names
  // under NOMBRE.
  bool open_chart();
  // A period's balance file under `alias` ("SALDOS" is the one card_balance
  // reads by default). False, without a message, when the file is missing.
  bool open_balances(const std::string& period, const std::string& alias = "SALDOS");
  // Opens a table through DBUSE (created from `structure` when missing and
  // its bags built from their keys) and keeps it open until the end.
  bool open(const std::string& file, const std::string& alias, const std::vector<std::string>& bags,
            const std::vector<std::string>& keys, bool create_journal);
  // MAESTRO selected on its first accounting card.
  void select_accounts();

 private:
  int previous_;
  std::vector<int> opened_;
};

// Seeks the accounting card `code` in the chart (its order APLICA+CODIGO).
bool seek_card(dbf::WorkArea& chart, const std::string& code);
// The balance record of the chart's current card in the file open under
// `alias`.
BalanceAmounts card_balance(dbf::WorkArea& chart, const std::string& alias = "SALDOS");
// The name of the chart's current card (its NOMBRE record).
std::string card_name(dbf::WorkArea& chart);
// Name and balance of the accounting card `code`, the chart's position kept.
struct CardFacts {
  bool found = false;
  std::string name;
  BalanceAmounts balance;
};
CardFacts card_facts(const std::string& code, const std::string& alias = "SALDOS");

// The report variables every ledger report sets: parts "CON" + option
// (xtemp), the accounting area's report menu and option, the width, the
// walk's condition, and a range of 20-character codes of accounting cards.
void accounting_report_vars(const std::string& xtemp, int option, int width, const std::string& condition);

}  // namespace accounting
