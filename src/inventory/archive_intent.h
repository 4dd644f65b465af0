// The intent record of a batch of inventory documents being archived, so
// that a run killed in the middle of a document is finished by the next
// run without counting any line twice.
//
// Order of the writes (the pending file is held exclusively throughout):
//   1. the record is written whole (a work name, synced, renamed): the
//      period's files, the movement file's record count before the batch,
//      and for each document its pending lines to archive in order and its
//      voucher's journal lines;
//   2. for each line, with its balance record locked: a note of the stock
//      cell before the script "ZQinbod" runs ("S0"), the script, a note that
//      it ran ("S"); a note of the balance record's figures before and
//      after the line ("B"), the write; the append of the line to the
//      movement file, a note ("M");
//   3. after each document's lines: a note of the pending journal's count
//      ("J0"), the voucher's lines, a note ("J");
//   4. the batch's pending lines are marked deleted and the pending file
//      and the pending journal committed;
//   5. the record is removed.
// A batch syncs the disk a few times whatever its size (the record, the
// commits of stage 4): the notes and the table writes between need none,
// since a killed program cannot lose what the system already holds.
// Notes are appended as the steps go (a kill cannot lose what the system
// already holds); a note cut short counts for nothing. The next run settles
// a record before anything else: a line with "M" is whole; otherwise each
// step runs again unless what it leaves is already there: the stock cell
// holding the value before plus the line's quantity, the balance record
// holding the figures after, the movement file holding the line after the
// count; a voucher with "J0" and no "J" has its lines after the count taken
// back and written again. A record whose lines or files no longer match
// what it names is damage: nothing is archived until it is looked into.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "accounting/record_file.h"
#include "inventory/archive_voucher.h"
#include "inventory/cost_engine.h"

namespace inventory {

struct ArchiveDocument {
  std::string kind, number;
  std::vector<uint32_t> lines;  // pending records to archive, in order
  std::vector<VoucherLine> voucher;
};

struct ArchiveIntent {
  std::string period;
  std::string balances, stock, movements, journal;  // the files written
  uint32_t movements_before = 0;                     // ZQTRAINV's record count at the start
  std::vector<ArchiveDocument> documents;

  // Notes of a run cut short; lines by their place in the batch (the
  // documents' lines one after the other), vouchers by their document's.
  struct BalanceNote {
    ItemBalance before, after;
    double line_cost = 0;
  };
  std::map<size_t, double> stock_before;  // S0
  std::set<size_t> script_ran;            // S
  std::map<size_t, BalanceNote> balance;  // B
  std::set<size_t> moved;                 // M
  std::map<size_t, uint32_t> journal_before;  // J0
  std::set<size_t> journal_done;              // J
};

// An item balance's nine figures in a record, in thousandths (every field
// holds 3 decimals at most), and a text as one hex word: the words every
// inventory intent record is written in.
void put_balance_words(std::string& out, const ItemBalance& b);
ItemBalance read_balance_words(accounting::RecordReader& words);
void put_text_word(std::string& out, const std::string& s);

// The record's file beside the pending inventory file.
std::string archive_intent_path();

// Stage 1; false when the file system refused.
[[nodiscard]] bool write_archive_intent(const std::string& path, const ArchiveIntent& intent);
// nullopt when there is none; `damaged` when one is there but unreadable.
std::optional<ArchiveIntent> read_archive_intent(const std::string& path, bool& damaged);
void remove_archive_intent(const std::string& path);

// Appends the notes of stages 2 and 3; a failed write throws.
class ArchiveNotes {
 public:
  explicit ArchiveNotes(std::string path) : notes_(std::move(path), "para anotar el archivo") {}
  ArchiveNotes(const ArchiveNotes&) = delete;
  ArchiveNotes& operator=(const ArchiveNotes&) = delete;

  void stock_before(size_t line, double value);
  void script_ran(size_t line);
  void balance(size_t line, const ArchiveIntent::BalanceNote& b);
  void moved(size_t line);
  void journal_before(size_t document, uint32_t count);
  void journal_done(size_t document);

 private:
  void append(const std::string& text);
  accounting::NoteAppender notes_;
};

}  // namespace inventory
