// The record of an account being added to the chart, and how the next
// opener settles an add that was cut short.
//
// Adding an account writes, in this order, holding the file lock of every
// balance file of the year throughout:
//   1. the add record beside the chart (ZQMAE.INC, written whole under a
//      work name, synced, renamed, its folder synced): the code, the record
//      counts of the chart and of the names before the add, and each
//      balance file with the count they all had;
//   2. one blank balance record (ID = the code) in every balance file;
//   3. the name record;
//   4. the card, pointing at both;
//   5. the add record goes.
// Each write is committed (synced) before the next. A kill, or a power
// cut, at any instant therefore leaves no record (nothing written, or the
// account whole) or one that the next opener of the chart settles, under
// the file locks of every balance file it names (a live add still holds
// them, so a record found under them is a dead add's): when the card is
// in, the add was finished and only the record goes; otherwise it is
// undone: the name and card records it appended are marked deleted and its
// balance records are taken back out of every file, so the balance files
// stay parallel by record number and no balance record is left without its
// account. The user adds the account again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounting/balance_append.h"
#include "dbf/work_area.h"

namespace accounting {

struct AccountAdd {
  std::string code;
  uint32_t cards_before = 0;
  uint32_t names_before = 0;
  uint32_t balances_before = 0;  // every balance file's count
  std::vector<BalanceFileName> balances;
};

// The record's file beside the chart's table.
std::string account_add_path(const std::string& chart_table);

// Stage 1; false when the file system refused (nothing is left).
bool write_account_add(const std::string& path, const AccountAdd& add);

// Marks deleted the records past `before` of `table` (the chart or its
// names) that an add of `code` appended: those with that CODIGO, and the
// blank ones no other terminal is filling. False when one of them stays
// live.
bool delete_added(dbf::WorkArea& table, uint32_t before, const std::string& code);

enum class AddSettled { Nothing, Finished, Undone, Failed };
struct AddSettleResult {
  AddSettled what = AddSettled::Nothing;
  std::string code;   // the account the record was adding
  std::string error;  // why it failed (Failed)
};

// Settles an add record left beside the chart `cards` (with its names
// `names`), taking the balance files' locks (the usual wait, which the
// user may cancel; the area under `current_alias` is used for the file it
// holds). Failed leaves the record in place.
AddSettleResult settle_account_add(dbf::WorkArea& cards, dbf::WorkArea& names, const std::string& current_alias);
// Tells the user what `r` settled (nothing for Nothing); false for Failed,
// told through the error handler.
[[nodiscard]] bool tell_account_settled(const AddSettleResult& r);

}  // namespace accounting
