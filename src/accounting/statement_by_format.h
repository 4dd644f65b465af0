// Statements printed by a user's format (ZQBALREP): the balance sheet or
// the profit and loss (public BALANCE) of the company, or consolidated
// over companies (public CONSOLIDACION, ZQINI43), one line per row of the
// format's definition table, through the report runner and the statement
// header of the chart-root statements.
//
// Consolidated rows read the books of the company folder they name, and
// only of a folder of the company catalogue. Those books are opened under
// aliases of their own: the company's table paths are never pointed
// elsewhere, so no way out of the print leaves a posting aimed at another
// company.
#pragma once

namespace accounting {

void ZQBALREP();
// A format's lines printed one by one by the detail script of the output
// the user chose ("ZQD" + output + "."), report key "5", 180 columns,
// under the statement header: the statement options' "Usando Formato" S.
// The lines print the amounts the last statement by that format kept.
void print_format_by_output(bool balance_sheet);
// The consolidated print: "Impresión de" the balance sheet or the profit
// and loss, then the company is chosen again.
void ZQINI43();

void register_statement_by_format();

}  // namespace accounting
