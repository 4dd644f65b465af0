// Archiving one pending inventory document (GENPNCNTI): its lines leave
// the pending file, change the item balances by the weighted average cost
// rule (apply_cost_line) and the stock per warehouse (the script "ZQinbod"),
// enter the period's movement file and, with a voucher number, sum their
// costs into the document's accounting voucher in the pending journal.
//
// Open when called: PENDIENTE (the pending file, exclusively, in TIPO+NUMERO
// order, on the document's first line), DAAINV, TRAINV and DFAINV
// (ZQDFINX1), as the archive option opens them, and DAABOD (opened for the
// call when it is not). The memvars XFECHA_COM,
// XCTA_EN, XCTA_SA, XCTA_AJ give the voucher's date and counter-accounts;
// the sums of IRCONT (archive_voucher.h) are emptied by the caller.
//
// A line stays pending, and the document's others archive, when its item
// is missing from the master or when it moves stock in a warehouse the
// stock table has no column for (the warehouse maintenance "ZQdabod" makes
// it): archived there, the stock per warehouse would no longer add up to
// the item's balance. The document is written all or nothing against a
// kill through its intent record (archive_intent.h).
//
// A transfer moves stock between warehouses and never the item's value: its
// entry lines are archived with its exit document, right after the exit
// lines and under the same intent record, each at the cost its exit line
// left at (matched by item and place), giving back what that exit took.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inventory/archive_intent.h"
#include "inventory/archive_voucher.h"

namespace inventory {

// What archiving one document did.
struct DocumentArchive {
  bool failed = false;      // a write failed (told); the intent record stays
  size_t archived = 0;      // lines taken to archive
  size_t left = 0;          // lines left pending
  std::vector<std::string> vouchers;  // keys (TIPO_COMP+COMPROBA) of the voucher written
};

// Documents archived together under one intent record (archive_intent.h),
// so that the disk is synced a few times a batch rather than a document.
// Open as for archive_document, an interrupted archive settled first.
class ArchiveBatch {
 public:
  ArchiveBatch();
  // Takes in the document at the current record of PENDIENTE (left after
  // it): its lines that can archive and its voucher, summed into the
  // document's sums (IRCONT) that the caller emptied. False after telling
  // why (a total beyond the largest amount).
  [[nodiscard]] bool add_document(DocumentArchive& result);
  size_t lines() const { return lines_; }
  // Archives the documents taken in; false after telling why. `progress`
  // is told each document's number as it goes.
  [[nodiscard]] bool archive(const std::function<void(const std::string&)>& progress = {});

 private:
  struct PendingDocument {
    ArchiveDocument archive;
    VoucherHeader header;
    bool year_end = false;
  };
  // Takes the current pending line into `doc` when it can archive, its cost
  // (or `voucher_cost`) summed for the voucher; false after telling why.
  [[nodiscard]] bool take_line(PendingDocument& doc, std::optional<double> voucher_cost, DocumentArchive& result);
  // The document's voucher, and the document into the batch.
  void finish(PendingDocument& doc, DocumentArchive& result);

  ArchiveIntent intent_;
  size_t lines_ = 0;
};

// GENPNCNTI: the document at the current record of PENDIENTE as a batch
// of its own; the pending file is left on the record after the document.
DocumentArchive archive_document();

// Finishes the document a killed run left half archived (its record beside
// the pending file), with the tables open as for archive_document. True
// when there was none or it is finished; false after telling why not.
[[nodiscard]] bool settle_interrupted_archive();

// The company's inventory kind is "p": archives post their vouchers.
bool perpetual_company();

// The stock a warehouse column holds for an item (0 without a row).
double stock_cell(const std::string& item, const std::string& warehouse);

void register_archive_document();

}  // namespace inventory
