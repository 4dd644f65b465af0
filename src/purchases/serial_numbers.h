// The serial numbers of the serial-numbered items (SERIADO) of a purchase.
//
// While the purchase is typed they wait in the terminal's work table
// TempSer3.dbf (alias TEMPSER3), one row per unit, each tied to its line
// by the line's record number in the work table BUFFER (RENGLON). The save
// moves them into the company's serial table ZQDFASER (alias dfaser), under
// the purchase's kind, number and date, RENGLON then counting the stored
// lines from 1, inside the purchase's own all-or-nothing write. SI_ES_SERI
// says a purchase has serial numbers to store (set by their capture, by a
// reopened purchase that had some, or by a script that filled the work
// table itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/done.h"
#include "sales/document_save_record.h"

namespace dbf {
class WorkArea;
}

namespace purchases {

inline constexpr const char* kSerialWorkAlias = "TEMPSER3";
inline constexpr const char* kSerialAlias = "dfaser";
inline constexpr int kSerialWidth = 30;

// The terminal's TempSer3.dbf, resolved.
std::string serial_work_path();
// The company's serial table (public ZQDFASER, else G_CAMINO + ZQDFASER.DBF).
std::string serial_table_path();

// The serial table made from its template "ZQdfaser.org" when the company
// lacks it.
common::Done prepare_serial_table();

// True when the item master marks the item serial-numbered.
bool item_needs_serials(const std::string& code);

// The work table made from its template when missing, opened for this
// terminal alone and emptied (a new purchase). False after telling why.
[[nodiscard]] bool open_serial_work();
// The work table closed and the terminal's serial work files erased
// (TempSer3.dbf, TempSer.dbf, TempSex1.cdx, TempSex2.cdx).
void close_serial_work();

// The serial numbers tied to work line `line`, in the order captured.
std::vector<std::string> line_serials(uint32_t line);
// Work line `line` (of item `item`, warehouse `warehouse`) takes exactly
// these serial numbers; the ones it had go. SI_ES_SERI becomes true.
common::Done put_line_serials(uint32_t line, const std::string& item, const std::string& warehouse,
                              const std::vector<std::string>& serials);
// Work line `line` loses its serial numbers (the line was deleted).
common::Done drop_line_serials(uint32_t line);

// What is wrong with `serials` typed for work line `line` of item `item`
// and quantity `quantity`, empty when nothing: their count must be the
// whole quantity, none empty or repeated, none on another line of the
// purchase, and for a purchase that is not a return none of the item
// still in the company from an earlier purchase (`kind`/`number` the
// purchase being changed, whose own rows do not count).
std::string serials_problem(const std::vector<std::string>& serials, double quantity, uint32_t line,
                            const std::string& item, const std::string& kind, const std::string& number);

// The first live work line of a serial-numbered item whose serial numbers
// do not match its quantity, as a message for the user; empty when none
// (always empty for a purchase order).
std::string missing_serials_message();

// A reopened purchase (its lines copied into BUFFER in the order stored):
// its serial rows go back into the work table, each on its line, and
// SI_ES_SERI is true when it had any. The caller opened the work table.
common::Done load_purchase_serials(const std::string& kind, const std::string& number);

// The write of the serial table inside the purchase's save: the work
// table's rows of the lines stored (`recnos`: the BUFFER record of each
// stored line, in order) under `kind`, `number`, `date` and `supplier`;
// for a changed purchase its old rows (old kind and number) deleted.
// Throws when the work table cannot be read.
sales::TableWrite serial_table_write(dbf::WorkArea& table, const std::vector<uint32_t>& recnos, const std::string& kind,
                                     const std::string& number, const xb::Value& date, const std::string& supplier,
                                     bool changing, const std::string& old_kind, const std::string& old_number);

// The serial rows of a stored purchase (for the deletion of a pending
// purchase), by record number; none when the table is missing.
std::vector<sales::OldRow> stored_serial_rows(dbf::WorkArea& table, const std::string& kind, const std::string& number);

}  // namespace purchases
