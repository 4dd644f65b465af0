// Start-up of the runtime: registers every standard function in the function
// table and installs the defaults. Call once, before anything is evaluated;
// calling again does nothing.
#pragma once

namespace xb {

void init_runtime();

}  // namespace xb
