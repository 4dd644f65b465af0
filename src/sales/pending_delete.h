// Deleting a pending commercial document from its pending picker: its
// lines (PENDIENTE) and header (CABEZA), the quantities its order lines had
// delivered (SUPLIDO in ZQTRAPED) and, for a sales document, the delivery
// notes it had taken (DESMARCA_ALB, when the delivery notes are there), its
// instalment rows (ZQPDTFIN), down payments (ZQPDTABF) and their cash
// receipts (ZQPDTCRC).
//
// All or nothing after a kill: before the first write an intent record in
// the terminal folder names the document and, for each order line, the
// SUPLIDO it held and the one it is to hold; every step is written so that
// doing it again changes nothing, and the record goes when the last step
// is done. A record left by a kill is finished by the next pending picker
// of the terminal (settle_pending_delete).
//
// The order lines are read and given back under the orders' file lock, so
// a reception another terminal registers meanwhile is kept: the delete
// moves each line by what the document had taken. A line finished after a
// kill gets its new SUPLIDO only while it still holds the one the record
// names; one another terminal moved since is left as that terminal left
// it, never lowered twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sales/document_rights.h"

namespace sales {

// An order line's delivered quantity before and after the delete.
struct SuppliedBack {
  uint32_t record = 0;    // in ZQTRAPED
  int64_t supplied = 0;   // SUPLIDO to hold, in hundredths
  int64_t was = -1;       // SUPLIDO it held, in hundredths; -1: not known
};

struct PendingDelete {
  std::string kind, number, customer;
  std::vector<SuppliedBack> orders;
};

// Which family's document is deleted: where its intent record lies (one a
// family, so each picker finishes only its own), the routine a failure
// names, and whether the sales document's extras (taken delivery notes,
// instalments, down payments, cash receipts) go with it.
struct DeleteScope {
  std::string record_file;  // in the terminal folder
  std::string routine;
  bool sales_extras = true;
  // The first letter of the order kinds its lines take from ("f" sales
  // orders, "c" purchase orders) and the header's third-party field.
  char order_letter = 'f';
  std::string party_field = "CLIENTE";
  // Further company tables whose rows of the document go with it: the
  // public naming the table, its file, and its kind and number fields.
  struct OwnRows {
    const char* var;
    const char* file;
    const char* kind_field;
    const char* number_field;
  };
  std::vector<OwnRows> own_rows = {};
  // The option that owns the family's documents, whose right a delete
  // needs (sales_document_option(): the sales invoices', orders' or
  // quotations').
  const char* (*owner)() = sales_document_option;
};
const DeleteScope& sales_delete_scope();

// The document `kind` + `number` of the scope's family deleted, PENDIENTE
// and CABEZA open as its picker holds them; false, told, when it could not
// be done: nothing was written, or the intent stays for the next picker.
[[nodiscard]] bool delete_pending_in(const DeleteScope& scope, const std::string& kind, const std::string& number);
// Finishes the scope's delete a kill cut short; true when there was none
// or it got finished, false (told) when it is still pending.
bool settle_pending_in(const DeleteScope& scope);

// True while a delete whose owner's right was checked, or a cut delete
// being finished, carries out its steps: the routines it calls by name
// (DESMARCA_ALB) then need no right of their own, so that finishing a cut
// delete never stops half way for the user who happens to open next.
bool carrying_out_delete();

// The intent record's place and text.
std::string pending_delete_record_path();
std::string pending_delete_text(const PendingDelete& d);
bool parse_pending_delete(const std::string& text, PendingDelete& d);

// Deletes the document `kind` + `number` (PENDIENTE and CABEZA open, as the
// picker holds them). False, told, when it could not be done: nothing was
// written, or the intent stays for the next picker to finish.
[[nodiscard]] bool delete_pending_document(const std::string& kind, const std::string& number);

// Finishes a delete a kill cut short; true when there was none or it got
// finished, false (told) when it is still pending.
bool settle_pending_delete();

}  // namespace sales
