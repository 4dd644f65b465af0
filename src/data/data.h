// The data files library: the table access layer that every business area
// opens, appends and locks through. init_data registers every routine of the
// library by name (after common::init_common).
#pragma once

namespace data {

// Calling again does nothing.
void init_data();

}  // namespace data
