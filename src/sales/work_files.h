// The tables a commercial document dialog works on.
//
// Per terminal (G_CAMINO + USER): the work table ZQwo1ges.dbf holds the
// lines of the document in the dialog (alias BUFFER); ZQRecEnc.dbf names
// that document ({TIPO, NUMERO, GES}) for the scripts that run while the
// dialog is open. Both go when the dialog closes.
//
// Shared by every terminal: the pending lines ZQPDTGIN (alias PENDIENTE,
// order TIPO+NUMERO) and the pending sales headers ZQPDTFAC (alias CABEZA,
// order NUMERO), each created from its template when the company lacks it.
// Opens go through the table layer, which retries and asks the user; a
// false result means the user gave up (the layer told why). The pending
// lines are opened only after a document save cut short was settled (a
// save that could not be settled was told and also gives false).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/done.h"

namespace sales {

inline constexpr const char* kBufferAlias = "BUFFER";
inline constexpr const char* kPendingLinesAlias = "PENDIENTE";
inline constexpr const char* kPendingHeadersAlias = "CABEZA";

// G_CAMINO + USER + "ZQwo1ges.dbf", resolved.
std::string work_table_path();
// The work table brought to its template "ZQwo1ges.ORG" (created when
// missing, rebuilt when its structure differs); false after telling why.
[[nodiscard]] bool prepare_work_table();
// A new document's work begins: the work table open (exclusive: it is this
// terminal's) as BUFFER in a new area and emptied, and the terminal's
// payment scratch table (payment_form.h) erased, so the document starts
// with no rows of another, whatever a killed session left. The caller's
// area stays selected. False after telling why it could not be.
[[nodiscard]] bool open_work_buffer();
// BUFFER closed and the work table erased with its memo and index files.
void close_work_buffer();

// ZQRecEnc.dbf of this terminal holding the one record {kind, number,
// family}; the failure says why it could not be written.
common::Done write_document_record(const std::string& kind, const std::string& number, const std::string& family);
void erase_document_record();
std::string document_record_path();

// The pending lines packed on an exclusive open (what the sales option does
// once at its start), then left open shared as PENDIENTE. False when the
// user gave up waiting for the table.
[[nodiscard]] bool open_pending_lines_packed();
// PENDIENTE opened exclusively for a moment (so the pass waits while
// another terminal holds the table; without `exclusive_moment` it does
// not), then reopened shared on its TIPO+NUMERO order. False when the user
// gave up.
[[nodiscard]] bool open_pending_lines(bool exclusive_moment = true);
// CABEZA open shared on its NUMERO order, filtered by `filter` (an option
// flag such as "TIPO=UPPER(TIPO)"; empty: none).
[[nodiscard]] bool open_pending_headers(const std::string& filter);

// A shared company table of the commercial area as its openers want it:
// made from its template when the company lacks it, each bag built from its
// key when missing, opened shared in a free area (the caller's area stays
// selected) on the order of bag `order` (1-based), filtered by `filter`.
// With `pack` it is first packed on an exclusive pass; with `exclusive` it
// stays held exclusively. False after the table layer or the report told
// why.
struct CommercialTable {
  const char* templ = "";
  std::string path;
  std::string alias;
  std::vector<std::pair<std::string, std::string>> bags;  // {bag, key}
  int order = 1;
  std::string filter;
  bool pack = false;
  const char* routine = "";
  bool exclusive = false;
};
[[nodiscard]] bool open_commercial_table(const CommercialTable& t);

}  // namespace sales
