// What a purchase leaves on its supplier's directory record for the next
// one: the warehouse it was received in.
#pragma once

#include <string>

namespace purchases {

// The directory record's AUTORIZA with its first two characters (the
// default warehouse) replaced by `warehouse`, the rest kept; a blank
// warehouse leaves it as it is.
std::string authorised_with_warehouse(const std::string& authorised, const std::string& warehouse);

// ACTOTRSCMP1: the document's warehouse XBODEGA as the default of the
// supplier XPROV_CLI (directory alias DIREC), written under the record's
// lock. True when written or when there is nothing to write (no supplier,
// no warehouse, no directory open, supplier not in it); false after telling the user when
// the write failed.
bool ACTOTRSCMP1();

void register_supplier_defaults_routines();

}  // namespace purchases
