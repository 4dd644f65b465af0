// The supplier price history ZQPREPRV: one live row per supplier and item,
// holding the last purchase of that item from that supplier (kind, number,
// date, quantity, cost per unit, discount).
//
// A purchase's save replaces each of its items' rows inside the same save
// record as its lines (the old row deleted, the new one appended), so a cut
// save leaves the history of the old state or of the new one, never a row
// of a purchase that is not stored.
#pragma once

#include <string>
#include <vector>

#include "sales/document_save_record.h"

namespace dbf {
class WorkArea;
}

namespace purchases {

// Cost per unit of a line: total ÷ quantity rounded to cents (0 for no
// quantity).
double unit_cost(double cost, double quantity);

// What the save writes to the history open in `history` for the lines
// `lines` (as stored: NO_PARTE, CANTIDAD, COSTO_TOT, DESC, TIPO, NUMERO,
// FECHA_TRA) of the purchase from `supplier`: one row per item (the last
// line of an item wins) keyed on PROV_CLI, and the live rows of that
// supplier and those items as old rows. A new row keeps the supplier name
// of the row it replaces, else takes `supplier_name`.
sales::TableWrite price_history_write(dbf::WorkArea& history, const std::string& supplier,
                                      const std::string& supplier_name, const std::vector<sales::Row>& lines);

// ACTUBASPREPRV: the history row of the current line of the work table
// BUFFER (its kind, number, date, quantity, cost and discount) for the
// line's supplier PROV_CLI (else XPROV_CLI), written at once: the row
// rewritten under its record lock, or appended when missing. True when
// written or when there is nothing to write (no line, no item, no
// supplier); false after telling the user.
bool ACTUBASPREPRV();

void register_price_history_routines();

}  // namespace purchases
