// The item tables of the selected company: where they are, bringing them to
// their templates' structures, and opening them under the aliases every
// inventory routine expects.
//
// Paths come from the table-path publics of the catalogue and period
// scripts (G_CAMINO + the file name until they ran). Record n of every
// ZQDAAINV period file belongs to the item at record n of ZQDFAINV.
#pragma once

#include <string>
#include <vector>

#include "accounting/balance_append.h"
#include "dbf/work_area.h"

namespace inventory {

std::string item_master_path();
std::string balances_path();             // ZQDAAINV of the current period
std::string balances_path(const std::string& period);
std::string stock_path();                // ZQDAABOD of the current period
std::string stock_path(const std::string& period);
std::string stock_bag_path();            // ZQDABOX1 (NO_PARTE) of the current period
std::string stock_bag_path(const std::string& period);
std::string movements_path(const std::string& period);  // ZQTRAINV
// A bag of the movement file of `period` (ZQTRINX1, ZQTRINX2, ZQTRINX3,
// ZQTRINX4, ZQTRINX7) and the balances' bag (ZQDAAINX) of a period.
std::string movements_bag_path(const char* bag, const std::string& period);
std::string balances_bag_path(const std::string& period);
// The movement file's five bags with their keys, in the order the archive
// opens them.
struct BagKey {
  const char* bag;
  const char* key;
};
inline constexpr BagKey kMovementBags[] = {{"ZQTRINX1", "TIPO+NUMERO"},
                                           {"ZQTRINX7", "TIPO+NUMERO+NO_PARTE"},
                                           {"ZQTRINX2", "NO_PARTE+SUBSTR(DTOS(FECHA_TRA),3,6)+FECHA+HORA"},
                                           {"ZQTRINX3", "SUBSTR(DTOS(FECHA_TRA),3,6)+TIPO"},
                                           {"ZQTRINX4", "PROV_CLI"}};
std::string order_history_path();         // ZQTRAPED
std::string delivery_headers_path();      // ZQTRAALB
// The company's periods as two digits from `from` to `to` ("00" to "13").
std::vector<std::string> periods_between(const std::string& from, const std::string& to);
std::string components_path();
std::string product_lines_path();
std::string pending_path();               // ZQPDTINV
std::string warehouses_path();            // ZQBOD
std::string supplier_prices_path();       // ZQPREPRV

// The item balances as an add appends to them.
accounting::PeriodBalances item_balances();

// Brings the company's inventory tables that exist (the master, every
// period's balances and movements, the pending movements, the components,
// the product lines, the settings) to their templates' structures, records
// kept in place; makes the master, the components, the product lines and
// the current period's stock table when missing. The stock table is never
// rebuilt: its warehouse columns are not in its template.
void bring_item_tables_up_to_date();

// Opens `path` under `alias` in a new area with the bags named (built from
// the keys when missing) and orders set to the first; the caller's area is
// selected again. False (after the table layer told why) when not opened.
bool open_table(const std::string& path, const char* alias, const std::vector<std::string>& bags,
                const std::vector<std::string>& keys);
// The master as DFAINV (its four orders: code, account, name, barcode).
bool open_item_master();
// The current period's balances as DAAINV (record-number order).
bool open_item_balances();
// The current period's stock per warehouse as DAABOD (item order).
bool open_stock();
// The components as COMINV (orders: component, composite item).
bool open_components();
// The warehouses as BOD (warehouse code order).
bool open_warehouses();
void close_alias(const char* alias);

// The master record of `code` (upper-cased, trimmed) read through the
// unfiltered area SoloNuPart when it is open, else DFAINV; the areas keep
// their position. 0 when there is none.
uint32_t find_item(const std::string& code);
// Its name; empty when there is no such item.
std::string item_name(const std::string& code);
// Its unit (UNIDAD); empty when there is no such item.
std::string item_unit(const std::string& code);
// Its VAT class (IVA); empty when there is no such item.
std::string item_vat_class(const std::string& code);
// Its physical location (UBIC_FIS, as stored); empty when there is no such
// item. A location beginning "+" marks a charge item of the purchases: a
// line that stands for other charges rather than goods.
std::string item_location(const std::string& code);

// Writes the record image into the current record of `w`: every field whose
// image variable (M + field) exists; a logical edited as "S"/"N" is stored
// as true/false.
void write_item_image(dbf::WorkArea& w);

// Trimmed text of a variable ("" when it is not a text).
std::string var_text(const char* name);

}  // namespace inventory
