// Squaring the stock per warehouse with the warehouses and the items
// (CUADRABOD, what the maintenance script "ZQdabod" runs after warehouses
// were added or changed): every period's stock table ZQDAABOD gets a
// column "BOD" + code for each warehouse of ZQBOD, the columns and rows it
// had kept with their data, and a row (at zero) for every item of the
// master lacking one. The archive keeps a line of a warehouse without a
// column pending until this has run.
#pragma once

namespace inventory {

// False after telling why when a table could not be brought up to date.
bool CUADRABOD();

void register_warehouse_columns();

}  // namespace inventory
