// The terminal's printer set-up in a company: the printer table ZQins.Org
// (its current record's IMPRESOR holds the compress sequence in characters
// 1-4 and the cancel sequence in 5-8; IMPREFAC and IMPRELET hold the control
// sequences of invoices and letters) and the port memory PUERTO.MEM
// (P_LIS, P_LISPV, P_LISCM, P_LISDS: ports counted from 0 over LPT1, LPT2,
// LPT3, COM1, COM2, COM3, COM4).
#pragma once

#include <string>

namespace data {

// Company entry's printer set-up: when `folder` (the terminal's folder in
// the company) holds the printer table, restores its PUERTO.MEM (or sets
// the port defaults) and loads R1, R2, COMPRIME, EXPANDE, CONTROL1 to
// CONTROL4 from the table. Without the table nothing changes.
void load_terminal_printer(const std::string& folder);

// ZQINI51: edits the ports and the compress sequences.
void ZQINI51();

void register_printer_functions();

}  // namespace data
