// A salesperson's commission table: a memory file in the company folder
// (the table's name + ".MEM") holding seven percentages, COMI_0 price above
// A, COMI_1..COMI_4 prices A to D, COMI_5 price below D, COMI_6 items the
// item master lacks. The sales posting reads them by these names.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace cards {

using CommissionRates = std::array<double, 7>;  // COMI_0 .. COMI_6

// Why `name` (trimmed, any case) cannot name a table, in Spanish; "" when
// it can: one to eight letters, digits, "_" or "-", so the file stays a
// plain name inside the company folder, and never the name of a memory
// file the program or a company keeps (the document numbers NUMFAC.MEM,
// NUMPTO.MEM..., a name beginning "ZQ", or a memory file there that holds
// none of the rates).
std::string table_name_problem(const std::string& name);
bool is_table_name(const std::string& name);

// The file of the table `name` (trimmed, upper-cased) in the company folder.
std::string commission_table_path(const std::string& name);

// The rates the file holds; all 0 when it is missing (a damaged file is
// told by the runtime and reads as 0 too).
CommissionRates read_commission_table(const std::string& name);

// Writes the rates; false (told) when the file was not written whole.
bool write_commission_table(const std::string& name, const CommissionRates& rates);

// DEFINE_TABLA: "Tabla de Comisiones" over the table's rates, saved on
// " &Ok "; true when saved.
bool DEFINE_TABLA(const std::string& name);

// TABLACOMIS: VALID of a salesperson's table-name field (MTABLA). Blank:
// no table. A name that is none is refused; another opens its editor.
bool TABLACOMIS();

void register_commission_table_routines();

}  // namespace cards
