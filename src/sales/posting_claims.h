// The pending documents a commercial posting run claims. The posting (a
// layer above the documents) says who answers; every pending picker asks
// before the user changes or deletes the document chosen, so that a run
// cut short is never finished from lines changed after it began.
#pragma once

#include <functional>
#include <string>

#include "common/done.h"

namespace dbf {
class WorkArea;
}

namespace sales {

// Done when no posting run claims the document `kind` + `number`, else
// why it may not be changed now.
using PostingClaims = std::function<common::Done(const std::string& kind, const std::string& number)>;
void set_posting_claims(PostingClaims claims);

common::Done may_change_pending(const std::string& kind, const std::string& number);

// The document the pending headers `h` stand on, as a picker chose it:
// true when it may be changed or deleted; otherwise the user is told why
// and the picker shows its list again.
bool chosen_document_free(dbf::WorkArea& h);

}  // namespace sales
