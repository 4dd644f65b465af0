// The inventory area: its routines by name, registered once at start-up.
#pragma once

namespace inventory {

void init_inventory();

}  // namespace inventory
