// Adding a customer or supplier card: its balance record (in every balance
// file of the year, parallel by record number), the card in MAESTRO
// pointing at that record, and its row in the lookup table F4Direc. The
// three are written all or nothing: each is taken back when a later write
// fails, and an intent record beside the balance files lets the next add
// of the kind settle an add a kill cut short (finished when the card got
// written, else taken back).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "accounting/balance_append.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace cards {

struct NewCard {
  char kind = 'C';      // 'C' receivable, 'P' payable
  std::string account;  // the account part, trimmed
  std::string key;      // the third party's key, trimmed
  std::string name;     // the third party's name and tax number, for F4Direc
  std::string nit;
  xb::Value credit = xb::Value::integer(0);
  std::string status = "A ";
  std::string vat = "1";
  std::string price = "A";
};

// The card's code: trimmed account + key, padded to 20.
std::string card_code(const std::string& account, const std::string& key);

enum class CardAdd { kWritten, kExisted, kFailed };

// Needs the core tables open (MAESTRO). kExisted writes nothing: a card of
// that kind, account and key is there. kFailed has said why.
CardAdd add_card(const NewCard& card);

// Settles an add of `kind` a kill cut short; false (said) when what it left
// could not be finished or taken back.
bool settle_card_add(char kind);

// The balance file (current period; 'B' the banks') and its bag of `kind`
// ('C' or 'P'), as the period script names them.
std::string card_balances_file(char kind);
std::string card_balances_bag(char kind);
// The balances of `kind` as an add appends them.
accounting::PeriodBalances card_balances(char kind);

// Stands MAESTRO `m` on the live card of `kind` and `code` (card_code),
// whatever filter the area holds; the area's order and filter are kept.
// False when there is none.
bool seek_card(dbf::WorkArea& m, char kind, const std::string& code);

// Appends to MAESTRO `m` (the caller holds its lock) the card of `kind`,
// account part and key, pointing at balance record `record`; empty, or
// what failed.
std::string append_card(dbf::WorkArea& m, char kind, const std::string& account, const std::string& key,
                        uint32_t record);

// The name and tax number of `key` in the directory `d`, for a lookup row
// written when an add is settled; empty when it is not there. The area's
// order and record are kept.
std::pair<std::string, std::string> directory_party(dbf::WorkArea& d, const std::string& key);

}  // namespace cards
