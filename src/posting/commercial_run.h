// The commercial posting run: the chosen pending documents (purchases,
// sales invoices and tickets, delivery notes, purchase and sales orders)
// go, document by document in the pending lines' TIPO+NUMERO order, into
// the current period: each line moves its item's balance by the weighted
// average cost rule (inventory::apply_cost_line, CostWriter::
// CommercialPosting) and its warehouse's stock (the script "ZQinbod"), and
// is copied into the period's movements (orders: the order lines); a sales
// invoice adds its salesperson's commission; each document but orders
// gives its voucher (document_voucher.h). Then the headers and payments
// move into their histories, every posted row leaves the pending tables,
// and the vouchers and the instalment rows of the posted invoices are
// written into the pending journal for the ledger's posting.
//
// A sales document (or delivery note) that would take more than the stock
// of a warehouse holds, a document naming a warehouse the stock table has
// no column for, or a purchase of an item the master lacks with no account
// to debit its cost to, is refused whole: its lines, header and payments
// stay pending, and nothing of it changes.
//
// All or nothing against a kill or a full disk: posting_record.h. The run
// expects what the option sets up: the pending lines (PENDIENTE, TIPO+
// NUMERO order), the ticket payments (PENDIENpv) and the invoice payments
// (AbonFac) held exclusively, the posting lock held, the core tables open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/done.h"
#include "posting/complementary_accounts.h"
#include "posting/document_voucher.h"
#include "posting/posting_record.h"

namespace posting {

struct RunOutcome {
  // False: a failure was told; what was done stays named by the record,
  // which the next run finishes first.
  bool complete = false;
  size_t posted = 0;             // documents posted
  std::vector<Refusal> refused;  // documents left pending, in run order
  std::vector<std::string> vouchers;  // keys of the journal's new vouchers (TIPO_COMP+COMPROBA)
};

// PENDIENTE, PENDIENpv and AbonFac opened exclusively (each made from its
// template when the company lacks it), the core tables opened first when
// they are not; false after the table layer told why.
[[nodiscard]] bool open_pending_tables();
void close_pending_tables();

// The path of the record a run keeps (posting_record.h), and of the pending
// lines it stands beside.
std::string run_record_path();
std::string pending_lines_file();

// Stages 1 to 4 for `keys` (kind + number, 10 characters each; a key of no
// document, or of a kind no group takes, is left out) with the vouchers'
// `accounts`.
[[nodiscard]] RunOutcome post_documents(const std::vector<std::string>& keys, const ComplementaryAccounts& accounts);

// Stages 2 to 4 of the record a killed run left, when there is one (its
// outcome; `complete` and nothing else when there is none). A record of
// another period, or damaged, is told and nothing is posted.
[[nodiscard]] RunOutcome settle_interrupted_run();

// Stage 5: closes the run's tables, runs "ZQcuadr", hands `vouchers` to the
// ledger's posting unattended and removes the record.
void hand_to_ledger(const std::vector<std::string>& vouchers);

// The document a run is posting, for the routines scripts call by name
// while it runs (the warehouse script runs inside it); null between
// documents and outside a run.
struct ActiveDocument {
  Group group = Group::Sale;
  std::string kind, number;
  DocumentVoucher* voucher = nullptr;
  CommissionState* commission = nullptr;
  const SalesHeader* sale = nullptr;
  const PurchaseHeader* purchase = nullptr;
  // The closing step (VERFAC, VERCMP) runs once, whoever runs it first.
  bool closed = false;
  std::optional<SalespersonChange> change;
};
ActiveDocument* active_document();
// The document's closing step, when it has not run yet (a missing header
// is told on the status line).
void close_document(ActiveDocument& d);

// The guard that keeps a pack from renumbering the rows a run's record
// names.
void register_run_guards();

}  // namespace posting
