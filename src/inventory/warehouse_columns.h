// Squaring the stock per warehouse with the warehouses and the items
// (CUADRABOD, what the maintenance script "ZQdabod" and the area's reindex
// "ZQtask3" run): every period's stock table ZQDAABOD gets a column
// "BOD" + code for each warehouse of ZQBOD, the columns and rows it had
// kept with their data, and exactly one row per item: its bag on NO_PARTE
// rebuilt when it does not key every row, the rows of an item beyond the
// first added into it warehouse by warehouse and deleted, and a row (at
// zero) for every item of the master lacking one. What had to be mended
// is told to the user. The archive keeps a line of a warehouse without a
// column pending until this has run.
#pragma once

namespace inventory {

// False after telling why when a table could not be brought up to date.
bool CUADRABOD();

void register_warehouse_columns();

}  // namespace inventory
