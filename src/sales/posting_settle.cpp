/*
 * Keeps one settler per process in a function-local static; while none is set, settle_posting_run
 * lets the option go on.
 */
#include "sales/posting_settle.h"

namespace sales {

namespace {

PostingSettle& settler() {
  static PostingSettle s;
  return s;
}

}  // namespace

void set_posting_settle(PostingSettle settle) { settler() = std::move(settle); }

bool settle_posting_run() { return settler() ? settler()() : true; }

}  // namespace sales
