// F11 and F12 of the commercial documents: a new customer (or supplier)
// card and a new item created without leaving the document.
//
// The card and item dialogs are entry forms of their own: they bind the
// function keys, fill the record-image variables (M + field) and the X
// variables of their tables and select their areas. Everything the document
// had is put back afterwards, so the document goes on exactly where it was;
// the dialog gives its focus back to the control that had it.
#pragma once

#include <string>

namespace sales {

// NEW_PROVCLI: the card add of the document's card kind (CTA_APLICA "C"
// customers, "P" suppliers); the key of the card written, empty when none.
std::string NEW_PROVCLI();
// NEW_PRODUCT: the item add; true when the user accepted an item.
bool NEW_PRODUCT();

void register_new_card_functions();

}  // namespace sales
