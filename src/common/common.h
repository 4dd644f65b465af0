// The shared helpers library of the business areas. init_common registers
// every routine of the library by name (after ui::init_ui).
#pragma once

namespace common {

// Calling again does nothing.
void init_common();

}  // namespace common
