// The intent record of a commercial posting run, beside the pending lines
// (ZQPDTGIN.CTB), so that a run killed at any write, or stopped by a full
// disk, is finished by the next run with every document's effects applied
// exactly once.
//
// Order of the writes (the pending lines and the pending payments are held
// exclusively and the posting lock is held throughout):
//   1. the record is written whole (a work name, synced, renamed): the
//      period and the files the run writes, the counts of the movement and
//      order-line histories before the run, the settings the vouchers are
//      worked out with, and for each chosen document its pending lines in
//      order, its header, its payments and its instalment rows by record
//      number;
//   2. for each document, in order: "A" once it passed its checks, or "R"
//      with the reason it is refused (it then stays pending whole); for
//      each of its lines, with the item's balance record locked: the stock
//      cell before the script "ZQinbod" runs ("S0"), a note that it ran
//      ("S"), the balance record's figures before and after the line with
//      the line's cost before and after ("B"), the write, the line's new
//      cost in the pending line, the line appended to its history ("M");
//      then the salesperson record's totals before and after ("G"), the
//      write, and the document's voucher as worked out ("V");
//   3. the pending journal's count ("J0"), every voucher and the accepted
//      documents' instalment rows written through the voucher save
//      (voucher_save.h), a note ("J");
//   4. for each history table (headers, payments): its count ("H0"), the
//      rows appended, a note ("H"); then the posted rows are marked
//      deleted in every pending table, committed, a note ("D");
//   5. the vouchers are posted unattended (ZQCON43), and the record goes.
// Notes are appended without a sync as the steps go (a killed program
// cannot lose what the system already holds); a note cut short counts for
// nothing. The next run settles a record before anything else: a noted
// step is not done again, a step half done is finished or taken back by
// what its note says (a cell or record holding the figures before gets the
// figures after; rows appended after a noted count are taken back and
// written again), and a document not yet worked is worked as the first run
// would have. A record whose rows or files no longer match it is damage:
// nothing is posted until it is looked into. Nothing packs a table the
// record names while it is there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "accounting/record_file.h"
#include "inventory/cost_engine.h"
#include "posting/commission.h"
#include "posting/document_voucher.h"

namespace posting {

struct PlannedDocument {
  std::string kind, number;
  std::vector<uint32_t> lines;             // ZQPDTGIN, in order
  uint32_t header = 0;                     // its header's record (0: none)
  std::vector<uint32_t> ticket_payments;   // ZQPDTPTV
  std::vector<uint32_t> invoice_payments;  // ZQPDTABF
  std::vector<uint32_t> receipts;          // ZQPDTCRC
  std::vector<uint32_t> conversions;       // ZQPDTFIN
  std::string key() const { return kind + number; }
};

// Why a document stays pending, as the end of the run tells it.
struct Refusal {
  std::string key, item, warehouse;
  double quantity = 0, available = 0;
  std::string reason;  // set for a refusal other than negative stock
  bool operator==(const Refusal&) const = default;
};

struct PostingRecord {
  std::string period;
  // The files, resolved: the pending lines, the current balances, stock,
  // movements and order lines, the pending journal.
  std::string lines, balances, stock, movements, orders, journal;
  uint32_t movements_before = 0, orders_before = 0;
  ComplementaryAccounts accounts;
  bool perpetual = false;
  std::array<double, 4> vat_rates{};
  std::string working_date;
  int rounding = 0;
  std::vector<PlannedDocument> documents;

  // Notes of a run cut short; lines by their place in the run (the
  // documents' lines one after the other).
  struct BalanceNote {
    inventory::ItemBalance before, after;
    double cost_before = 0, cost_after = 0;
    bool shortage = false;
  };
  struct SalespersonNote {
    uint32_t record = 0;
    SalespersonTotals before, after;
  };
  std::set<size_t> accepted;                    // A
  std::map<size_t, Refusal> refused;            // R
  std::map<size_t, double> stock_before;        // S0
  std::set<size_t> script_ran;                  // S
  std::map<size_t, BalanceNote> balance;        // B
  std::set<size_t> moved;                       // M
  std::map<size_t, SalespersonNote> salesperson;  // G
  std::map<size_t, std::vector<JournalLine>> vouchers;  // V
  std::optional<uint32_t> journal_before;       // J0
  bool journal_done = false;                    // J
  std::map<std::string, uint32_t> history_before;  // H0, by table
  std::set<std::string> history_done;              // H
  bool deleted = false;                            // D
};

// The record's file beside the pending lines `lines_path`.
std::string posting_record_path(const std::string& lines_path);

// Stage 1; false when the file system refused.
[[nodiscard]] bool write_posting_record(const std::string& path, const PostingRecord& r);
// nullopt when there is none; `damaged` when one is there but unreadable.
std::optional<PostingRecord> read_posting_record(const std::string& path, bool& damaged);
void remove_posting_record(const std::string& path);

// Appends the notes of stages 2 to 4; a failed write throws dbf::DbfError.
class PostingNotes {
 public:
  explicit PostingNotes(std::string path) : notes_(std::move(path), "para anotar la contabilización") {}
  PostingNotes(const PostingNotes&) = delete;
  PostingNotes& operator=(const PostingNotes&) = delete;

  void accepted(size_t document);
  void refused(size_t document, const Refusal& r);
  void stock_before(size_t line, double value);
  void script_ran(size_t line);
  void balance(size_t line, const PostingRecord::BalanceNote& b);
  void moved(size_t line);
  void salesperson(size_t document, const PostingRecord::SalespersonNote& g);
  void voucher(size_t document, const std::vector<JournalLine>& lines);
  void journal_before(uint32_t count);
  void journal_done();
  void history_before(const std::string& table, uint32_t count);
  void history_done(const std::string& table);
  void deleted();

 private:
  void append(const std::string& text);
  accounting::NoteAppender notes_;
};

}  // namespace posting
