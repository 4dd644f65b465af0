// The sales document loop (ZQGESFAC): what the sales invoice, order and
// quotation options run once their flags are set. It checks that nothing
// blocks commercial work, then runs the document dialog DLGASTFAC pass
// after pass, prints a saved document through the print script "zqLlamag"
// and marks its pending header printed, and asks for another document after
// each save.
//
// Unposted work blocks sales: inventory entries waiting in ZQPDTINV and
// purchases waiting in ZQPDTGIN are warned about; in a company whose
// inventory kind G_TIPINV is "p" (perpetual) either one stops the option.
#pragma once

#include <functional>
#include <string>

#include "common/done.h"

namespace sales {

inline constexpr const char* kEntriesPending =
    "PRECAUCION: Existen Entradas sin archivar. Debe contabilizarlas primero";
inline constexpr const char* kPurchasesPending =
    "PRECAUCION: Existen compras sin archivar. Debe contabilizarlas primero";
inline constexpr const char* kAnotherDocument = "¿ Desea trabajar con otro comprobante ?";

// What one run of the loop needs from the option that starts it. The
// defaults are the sales invoice's, order's and quotation's.
struct DocumentLoop {
  // The option's code as the print formats know it ("GES42").
  std::string module;
  // Runs the dialog for one document; true when the user left the option.
  // Empty: DLGASTFAC, by name.
  std::function<bool()> dialog;
  // Either kind of unposted work stops the option in every company, not
  // only in a perpetual-inventory one.
  bool unposted_work_stops = false;
  // The kind each pass starts with; empty: "fc" under PEDIDO, else "FC".
  std::string kind{};
  // XAPL while the loop runs.
  std::string application = "FAC";
  // Opens the option's pending headers as CABEZA under the filter, packing
  // them when `first` (the option's first pass); empty: the sales headers.
  std::function<bool(const std::string& filter, bool first)> open_headers{};
  // A printed document's pending header gets its printed mark.
  bool mark_printed = true;
  // What may stop the option before its first pass (it leaves PENDIENTE
  // open); empty: the unposted-work warnings.
  std::function<bool()> guard{};
  // Each pass opens the pending lines shared at once, without the
  // exclusive moment that makes it wait for other terminals.
  bool lines_shared = false;
  // XNUMERO before the first pass.
  std::string first_number = "00000000";
  // Run at each pass once its variables are cleared and its tables open,
  // before the dialog (the option's own defaults, the number's proposal).
  std::function<void()> pass_start{};
  // A saved document is printed by the loop (else the dialog's finish
  // prints it), and the loop asks for another document after a save.
  bool prints = true;
  bool asks_another = true;
};

// The two unposted-work warnings; false when the option must stop (a
// perpetual-inventory company with either kind waiting, any company with
// `always_stop`, or the pending lines not opened because the user gave
// up). Leaves PENDIENTE open (packed unless `pack` is false).
[[nodiscard]] bool unposted_work_allows_sales(bool always_stop = false, bool pack = true);

// The pending header TIPO = kind, NUMERO = number marked printed (LIMPRE)
// under its record lock; the failure says why it could not be.
common::Done mark_printed(const std::string& kind, const std::string& number);

// Runs the print script for the document XTIPO + XNUMERO just saved and,
// with `mark`, marks it printed when the script says it printed
// (LIMPRIMIO).
void print_saved_document(const std::string& module, bool mark = true);

// The whole loop, with its private variables in a frame of its own.
void run_document_loop(const DocumentLoop& how);

// ZQGESFAC by name: the loop for the sales option that called it (its
// routine name without "ZQ": "GES42" under ZQGES42).
void ZQGESFAC();

}  // namespace sales
