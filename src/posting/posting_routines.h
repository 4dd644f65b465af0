// The commercial posting's routines by name (posting_routines.cpp).
#pragma once

namespace posting {

void register_posting_routines();

}  // namespace posting
