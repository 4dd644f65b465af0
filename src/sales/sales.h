// The sales subsystem: the commercial document loop, the sales invoice
// dialog, its totals and save, instalment sales. init_sales registers its
// routines by name; the program calls it once, after the cards'.
#pragma once

namespace sales {

void init_sales();

}  // namespace sales
