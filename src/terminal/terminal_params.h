// The terminal's parameters in a company (the PUBLIC variables whose names
// begin with LPARM), the VAT rate table of the installation and the printer
// port names of the text reports.
//
// Invariant: the parameter file, "IVA.MEM" and "PUERTO.MEM" are only ever
// restored through the expected-variable lists below, so a file in a shared
// folder can set these names, with these types, and nothing else.
#pragma once

#include <string>
#include <vector>

#include "terminal/mem_restore.h"
#include "xbase/value.h"

namespace common {

struct TerminalParam {
  const char* name;
  xb::Value start;      // the value of a terminal without parameter file
  bool kept_on_reset;   // INICIPARAM leaves it alone (serial settings, LPARMACBTP)
  const char* types;    // type letters a parameter file may hold for it
};

// Every terminal parameter, in a fixed order.
const std::vector<TerminalParam>& terminal_params();
// Declares every parameter as a PUBLIC holding its start value.
void reset_terminal_params(bool all);

// The parameter file of this terminal in the current company:
// G_CAMINO + USER + "QlvParam.mem".
std::string terminal_param_file();
// Restores the parameters from `path` (expected names and types only).
int restore_terminal_params(const std::string& path);
// Writes every parameter into `path`.
void save_terminal_params(const std::string& path);

// PUERTO(index): "LPT1", "LPT2", "LPT3", "COM1" .. "COM4" for 0..6; an empty
// text for any other index.
std::string PUERTO(int index);

// The printer ports of a terminal without its "PUERTO.MEM": P_CHR "|", the
// normal printer P_LIS on LPT1 (0), P_LISPV 1, P_LISCM 5, P_LISDS 6. Start-up,
// company entry and the printer set-up all take these, so a report goes to
// the same port whichever of them ran last.
void set_printer_port_defaults();

// The VAT rates IVA_A .. IVA_D and IVA_AS .. IVA_DS as publics: restored
// from "IVA.MEM" of the program folder, or the defaults (IVA_B 16, the others
// 0) saved there when the file is missing.
void CREA_IVA();

// What each shared memory file may hold.
std::vector<ExpectedVar> terminal_param_vars();
std::vector<ExpectedVar> vat_rate_vars();
std::vector<ExpectedVar> printer_port_vars();  // PUERTO.MEM

void register_terminal_param_functions();

}  // namespace common
