// CREAFILTRO: lets the user order the current table by some of its fields.
//
// A prompt dialog titled "Datos Orden" asks one number per field (the
// field's place in the key, 0 = not used) and "(+)Asc (-)Des"; the fields
// with a number, in the order of their numbers (equal numbers keep the
// table's order), make the key: a text field as is, a date as
// DTOS(field), a number as 'A'+STR(field), a logical as
// IIF(field,'B','A'). A non-empty key becomes the order of the bag
// "ZQFILTRO.CDX" (over all records) and the table goes to its top. The
// order built is always ascending.
//
// After a cancel the script end flag _EXIT, when it exists, is cleared: the
// prompt's cancel must not end the script that asked for the ordering.
#pragma once

#include "xbase/value.h"

namespace data {

// The key text built (also left in FILTRONUEV), or .T. for a table without
// fields.
xb::Value CREAFILTRO();

void register_order_prompt_functions();

}  // namespace data
