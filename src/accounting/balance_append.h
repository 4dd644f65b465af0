// Adding a card's balance records: one blank record in every balance file
// of the year from period "00" up to the current one, all at the same
// record number (an account's APU_DAA; an item's record in the item
// master). The balance table is the ledger's unless another per-period
// table is named (PeriodBalances).
//
// Invariant kept: the balance files of a year stay parallel by record
// number. So the append is all or nothing: every file is opened and
// file-locked first (no other terminal can append meanwhile) and their
// record counts compared; only when all are locked and equal is a record
// appended to each. When one file's append fails (a full disk, an I/O
// error) the records already added to the others are taken back, so the
// counts stay equal; the counts are checked again after. Locks are released
// when the appender goes out of scope.
//
// Renaming an account rewrites the ID (the card's code) of its balance
// record in every balance file of the year, "00" to "13", with all those
// records locked before the first write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace accounting {

// The balance file of `period` ("00".."13"): the current period's path
// with that period's extension.
std::string balance_file_of(const std::string& period);

// A per-period balance table as an add sees it: the current period's file
// and bag, the field that names the card in each record (empty: none), and
// the words of its messages.
struct PeriodBalances {
  std::string file;
  std::string bag;
  std::string id_field = "ID";
  std::string adding = "Incluyendo cuenta en período ";  // + period
  std::string not_added = "No se incluyó la cuenta.";
};
// The ledger's: ZQDAACON of the current period.
PeriodBalances ledger_balances();
// `path` of a per-period table with `period` as its extension.
std::string period_file_of(const std::string& path, const std::string& period);

// Opens this period's balance file under `alias` (closing an area of that
// alias first) with its bag keyed on the record number, in a new area; the
// caller's area stays selected. False when it could not be opened.
bool open_current_balances(const char* alias);

// A balance file as an add names it: its period, the table and its bag
// keyed on the record number (kept with the records it indexes).
struct BalanceFileName {
  std::string period;
  std::string path;
  std::string bag;
  bool operator==(const BalanceFileName&) const = default;
};

class RecordReader;
// The balance files of an add as its intent record keeps them: their count,
// then a line "F period path bag" each. Read back false when malformed.
void put_balance_files(std::string& out, const std::vector<BalanceFileName>& files);
bool read_balance_files(RecordReader& r, std::vector<BalanceFileName>& files);

class BalanceAppender {
 public:
  // `current_alias`: the alias under which the caller already holds the
  // current period's file open (used instead of a second open), or empty.
  explicit BalanceAppender(std::string current_alias = "DAACON", PeriodBalances table = ledger_balances());
  ~BalanceAppender();
  BalanceAppender(const BalanceAppender&) = delete;
  BalanceAppender& operator=(const BalanceAppender&) = delete;

  // Opens and locks every file; false with error() when one is missing,
  // cannot be opened or locked (the user cancelled the wait) or the counts
  // differ. Nothing is written.
  bool prepare();
  // Opens and locks the files named (those that still exist), for settling
  // an add cut short; false with error() when one cannot be opened or
  // locked. Their counts are not compared.
  bool reopen(const std::vector<BalanceFileName>& files);
  // The files prepare() locked.
  std::vector<BalanceFileName> files() const;
  // The record count of every file (after prepare()).
  uint32_t count() const { return count_; }
  // The record number the new records will take (after prepare()).
  uint32_t next_record() const { return count_ + 1; }
  // Appends one blank record (its id field = `code`) to every file,
  // showing the table's "adding" text + period for each earlier period.
  // False with error() when a file could not take it or did not end with
  // next_record() records; the records added are then taken back (error()
  // says whether that worked).
  // `fill` gives other fields of the new record their values (a card's
  // balance record carries its key and terms from the start).
  bool append(const std::string& code, const std::vector<std::pair<std::string, xb::Value>>& fill = {});
  const std::string& error() const { return error_; }
  // After append() failed: whether every record it added went back out.
  bool taken_back() const { return taken_back_; }
  // Takes the new record back out of every file that has it (also after a
  // successful append, when the account's other writes failed); the files
  // that kept it, one per line (empty when none did).
  std::string take_back();
  // Takes back, last first, the records past `count` of every file while
  // they are an add's of `code` (its id, or blank: appended, never
  // filled; without an id field, blank); the files left with a record
  // past `count`, one per line.
  std::string take_back_past(uint32_t count, const std::string& code);

  struct File;

 private:
  std::string current_alias_;
  PeriodBalances table_;
  std::vector<std::unique_ptr<File>> files_;
  uint32_t count_ = 0;
  std::string code_;
  std::string error_;
  bool taken_back_ = false;
};

class BalanceIds {
 public:
  explicit BalanceIds(std::string current_alias = "DAACON");
  ~BalanceIds();
  BalanceIds(const BalanceIds&) = delete;
  BalanceIds& operator=(const BalanceIds&) = delete;

  // Opens every balance file of the year and locks its record `record`;
  // false with error() when one cannot be opened, lacks the record or the
  // lock is refused. Nothing is written.
  bool prepare(uint32_t record);
  // Writes `code` as the ID of the locked records; false with error() when
  // a write failed (the files named).
  bool write(const std::string& code);
  const std::string& error() const { return error_; }

 private:
  std::string current_alias_;
  std::vector<std::unique_ptr<BalanceAppender::File>> files_;
  uint32_t record_ = 0;
  std::string error_;
};

}  // namespace accounting
