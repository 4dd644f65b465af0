// The lines of a transfer between warehouses while it is typed: the
// quantity check against the source warehouse's stock and the line's store
// into the voucher's buffer (alias BUFFER, the movement lines' structure).
//
// The line being typed lives in the pending file's record image (MNO_PARTE,
// MBODEGA the source, MCANTIDAD, MCOSTO_TOT ...), the header in XNUMERO,
// XFECHA_TRA, XPROV_CLI, XORDEN_PROD, XNPEDIDO, the destination in MBODENT,
// the unit cost the stock display suggested in XCOSTO, the stock per
// warehouse in the rows of SUMA ({code, name, quantity, ...}), the
// document's total in NSUMDOCI.
#pragma once

#include <cstdint>
#include <string>

namespace inventory {

// The stock of `warehouse` in SUMA; false when it has no row there.
bool warehouse_stock(const std::string& warehouse, double& stock);

// "Cantidad mayor que la existencia actual." + two line breaks + the source
// warehouse's stock.
std::string over_stock_text(const std::string& warehouse, double stock);

// What the quantity check decided.
enum class QuantityCheck {
  Refused,   // the quantity stays in the control
  Passed,    // the line may be stored
  Backwards  // the user is leaving backwards: let go, nothing stored
};

// TVALCAN2: the transfer line's quantity against the source warehouse's
// stock. A quantity of zero or less, or a source without a row in SUMA, is
// refused; a quantity above the stock is told and, in a company whose
// inventory kind is "p", refused (else accepted after the warning), unless
// the user leaves backwards (`backwards`: Up or Shift+Tab). A line that
// passes gets MCOSTO_TOT := XCOSTO x quantity. OAP1:lHayInvent and XEXACT
// tell the rest of the voucher what was found.
QuantityCheck check_transfer_quantity(bool backwards);
bool TVALCAN2();

// GRABAITEMTRN: stores the typed line into the buffer, over record
// `editing` (0: appended), with the header, the transfer mark and, in a
// production adjustment, the finished item as ART_AJUST instead of the
// reference; runs the line script "ZQINV41" and adds the line's cost to
// NSUMDOCI. Returns the record stored, 0 when nothing was (no item, or the
// buffer refused the write, told through the error handler).
uint32_t store_transfer_line(uint32_t editing);

// ENCERAVARTRN's data part: empties the line's fields (item, quantity,
// unit, costs), keeping the header and both warehouses.
void clear_transfer_line();

// MODIITEMTRN's data part: loads buffer record `recno` into the line's
// fields and takes its cost out of NSUMDOCI (it is added again when the
// line is stored). False at end of file.
bool load_transfer_line(uint32_t recno);

// Whether the running voucher is a production adjustment (LESAJUSPRD).
bool production_adjustment();

void register_transfer_line_functions();

}  // namespace inventory
