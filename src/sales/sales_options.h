// The sales invoice option ZQGES42: sets the option's flags (FACTURA, the
// print form family WFORMA, the pending-header filter FILTRO, the number
// memory file XFNUMFAC NUMFAC.MEM, "_nTot_fac" in the keyed store) and the
// instalment privates, runs the document loop and clears its flags after.
// Registers ZQGES42 and the loop ZQGESFAC by name.
#pragma once

namespace sales {

void ZQGES42();

void register_sales_option_functions();

}  // namespace sales
