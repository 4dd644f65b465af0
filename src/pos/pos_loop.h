// The point-of-sale document loop (ZQGESFAC1): the sales loop with the
// counter's differences. The pending lines are opened shared, never
// packed; tickets start as kind "FE" numbered "P..." from the ticket
// counter; the ticket dialog DLGASTPOS runs one ticket after another
// (NVECESLOOP counts them) without asking, and its finish prints the
// ticket. The loop names the ports of the customer display (PTODISP), the
// cash drawer (XPUERTOCM) and the POS printer (XPUERTOPV) for the scripts
// that drive them, and makes sure this terminal has its record in
// zqcnttrm.
#pragma once

#include <functional>

namespace pos {

inline constexpr const char* kTerminalRecordAlias = "CntTrmPV";

// zqcnttrm (company folder, bag zqcnttrx.cdx on TERMINAL) open shared as
// CntTrmPV, standing on this terminal's record, appended when missing.
// False after the table layer told why it could not be.
[[nodiscard]] bool open_terminal_record();

// The loop. `dialog` runs one ticket and answers true when the option is to
// be left; empty: DLGASTPOS by name.
void run_ticket_loop(std::function<bool()> dialog = {});

void ZQGESFAC1();

void register_loop_functions();

}  // namespace pos
