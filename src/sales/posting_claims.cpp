/*
 * Keeps one claims callback per process in a function-local static, which set_posting_claims
 * replaces. While none is set, may_change_pending returns a default Done, so every document counts
 * as free. chosen_document_free shows the refusal's reason in an alert.
 */
#include "sales/posting_claims.h"

#include "common/field_reads.h"
#include "kit/msgbox.h"

namespace sales {

namespace {

PostingClaims& claims() {
  static PostingClaims c;
  return c;
}

}  // namespace

void set_posting_claims(PostingClaims c) { claims() = std::move(c); }

common::Done may_change_pending(const std::string& kind, const std::string& number) {
  return claims() ? claims()(kind, number) : common::Done{};
}

bool chosen_document_free(dbf::WorkArea& h) {
  const common::Done free = may_change_pending(common::field_text(h, "TIPO"), common::field_text(h, "NUMERO"));
  if (!free) kit::msg_alert(free.why, "Atención.....");
  return free.ok;
}

}  // namespace sales
