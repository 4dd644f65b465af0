// The sales invoice option ZQGES42: sets the option's flags (FACTURA, the
// print form family WFORMA, the pending-header filter FILTRO, the number
// memory file XFNUMFAC NUMFAC.MEM, "_nTot_fac" in the keyed store) and the
// instalment privates, runs the document loop and clears its flags after.
// ZQGES45 (sales orders) and ZQGES45A (quotations) run the same loop over
// lower-case kinds, numbered from counters 3 and 4 into NUMPFAC.MEM.
// Registers ZQGES42, ZQGES45, ZQGES45A and the loop ZQGESFAC by name.
#pragma once

namespace sales {

void ZQGES42();
void ZQGES45();
void ZQGES45A();

void register_sales_option_functions();

}  // namespace sales
