// The line being typed in a sales document (invoice, return, order,
// quotation; the delivery-note and point-of-sale dialogs share the item and
// quantity checks) and its writes into the terminal's work table BUFFER.
//
// The line lives in memory variables the dialog binds to its controls:
// XNO_PARTE (code, 40), XDESCRIP (the item's name), XIVA_ART and MIVA (VAT
// class), XUNIDAD, MBODEGA (warehouse), XCANTIDAD, XPRECIO (unit price
// before discount), XDESC (discount %), XCOSTO (unit cost), XCONSUMO,
// XPEDIDO (remaining order quantity, 9999999.99 when the line comes from no
// order), XBULTOS, XMARCA, XORDEN_PROD, XNPEDIDO (origin mark), MGRUPFAM,
// MFECHA/MHORA (entry stamp), and the item's figures XEXACT (stock),
// XDISPON (quantity to buy), NO_IN_INV (the code is not in the item
// master). The header is XPROV_CLI, XTIPO, XNUMERO, XEMISION; MENUH is 1
// while a line is added, 2 while one is changed (the work table's current
// record). The running totals are those of line_totals.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/data_grid.h"
#include "sales/line_totals.h"

namespace dbf {
class WorkArea;
}

namespace sales {

// The largest quantity and line amount a line takes.
inline constexpr double kMaxQuantity = 9'999'999.99;
inline constexpr double kMaxLineAmount = 99'999'999'999.99;
// XPEDIDO of a line that comes from no order.
inline constexpr double kNoOrder = 9'999'999.99;
// NPEDIDO of a line taken from a delivery note (F8); ORDEN_PROD holds the
// note's number.
inline constexpr const char* kFromDeliveryNote = "REMISION";

// ZQTDFFAC: the line variables as a document opens (item 40 blanks, VAT
// "A", quantity 1, price, cost and discount 0, no order, no boxes).
void ZQTDFFAC();
// ENCERAVARFAC: the line variables after a line was saved (item 15 blanks,
// VAT blank, unit 15 blanks, quantity 1, figures 0); the warehouse stays.
void ENCERAVARFAC();

// TVALFAC: the code in XNO_PARTE, found as an item code or its barcode (the
// code then replaces it), loads the item's figures and shows its stock; a
// code missing from the item master is taken only when the user answers
// "Si". False refuses the code.
bool TVALFAC();

// The stock XEXACT less what the document's other lines of the item in
// XNO_PARTE already take (a return's negative lines give theirs back): the
// stock figure leaves out the document in the dialog, so without them two
// lines could each take the whole stock. The line being changed (record
// `editing` when given, else the work table's current record while MENUH
// is 2) is not counted. Rounded to 2 decimals.
double stock_left_for_line(uint32_t editing = 0);

// What the stock check makes of a quantity above the stock: option code
// `option` (CLAVPASS) 32 is the sales invoice, 37 the point of sale.
bool stock_shortage_accepted(int option, bool invoice_may_exceed, bool pos_may_exceed);

// TVALCANFAC: the checks of XCANTIDAD in order (limit, zero, remaining
// order, stock, delivered quantity); a return's quantity becomes negative.
bool TVALCANFAC();

// GRABAITEMFAC: writes the line into the work table by field name: over
// the record `editing` when given, else over the current record while MENUH
// is 2, else appended; keeps the running totals and clears the line.
// False when refused (amount limit, the line script, a failed write):
// nothing is written and the totals are as they were.
bool GRABAITEMFAC(uint32_t editing = 0);

// MODIITEMFAC: loads the work table's current line into the line variables
// (unit price and cost back from the totals, 0 for a quantity 0) and
// remembers its quantity in YCANTIDAD; its record number, 0 when there is
// no line.
uint32_t MODIITEMFAC();

// Which of a document's lines "Eliminar" refuses: a sales document's lines
// that came from a delivery note or an order (deleting them would keep
// what they took); a delivery note's only those taken from an order (its
// boxes are its own); none of a purchase's, whose lines receive their
// orders only when the purchase is saved.
enum class TiedLines { Refused, OrderRefused, Allowed };

// "Eliminar": deletes the work table's current line after "Desea borrar
// registro ?", takes it out of the running totals (its amount in
// `amount_field`, its VAT in the document's VAT mode `mode`) and stands the
// grid `grid` (when given) where the line was (ESTABILDELFAC). A tied line
// is refused by `tied`. True when deleted.
bool delete_work_line(kit::DataGrid* grid = nullptr, TiedLines tied = TiedLines::Refused,
                      const char* amount_field = "PRECI_TOT", char mode = '1');

// Writes a line of the work table by field name: `fill` puts the fields of
// record `record` (a new one when 0) while it is locked. A write the disk
// refuses is told to the user as `operation` failing to write `what`, and a
// line appended half-written is taken back: the work table never keeps a
// line the running totals do not count. False then.
bool write_work_line(dbf::WorkArea& lines, uint32_t record, const std::function<void(dbf::WorkArea&)>& fill,
                     const std::string& operation, const std::string& what);

// When the line being saved was first typed: the stamp it already carries
// when it is changed, else MFECHA/MHORA as the item check set them, else
// now (FECHA as YYYYMMDD, HORA as HH:MM:SS).
struct EntryStamp {
  std::string date, time;
};

// Saves the line being typed into the work table: over record `editing`
// when given, else over the current record while MENUH is 2, else as a new
// record. The old line leaves the running totals (in the VAT mode of
// `figures`) and `figures` join them;
// `accepted` (when given) may still refuse the line then; `fill` puts the
// fields (`appended` for a new record) through write_work_line under
// `operation`. False when refused, when there is no line to change or when
// the write failed: the totals are then as they were.
bool save_work_line(uint32_t editing, const LineFigures& figures, const std::function<bool()>& accepted,
                    const std::function<void(dbf::WorkArea&, bool appended, const EntryStamp&)>& fill,
                    const std::string& operation);

// True when the work table stands on a line that is there (not at its end,
// not deleted).
bool on_live_line(dbf::WorkArea& lines);

void register_line_entry_functions();
// The line routines of this file, the free-text line and the F11/F12 adds.
void register_lines_functions();

}  // namespace sales
