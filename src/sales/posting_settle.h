// A commercial posting run a killed terminal left over the pending
// documents. The posting (a layer above the documents) says how such a run
// is finished; every commercial option asks at the start of each pass,
// before it lists, changes or adds pending documents, so that no document
// a run took is offered, changed or posted again (the guard of
// accounting/pending_run_guard.h: finished there and then, or refused with
// a plain message while another terminal posts or holds the lines).
#pragma once

#include <functional>

namespace sales {

// The posting's settler: true when the option may go on.
using PostingSettle = std::function<bool()>;
void set_posting_settle(PostingSettle settle);

// True when no run was left or it is finished now; false when the option
// must stop (the user was told why). Nothing of the option may hold the
// pending lines open meanwhile.
[[nodiscard]] bool settle_posting_run();

}  // namespace sales
