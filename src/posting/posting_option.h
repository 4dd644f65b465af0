// ZQGES47, "Contabilizar" in the commercial area's processes: the user
// picks the pending documents to post and confirms the complementary
// accounts; the run (commercial_run.h) posts them, the vouchers go to the
// ledger's posting unattended, and the documents left pending are told.
//
// Before anything else the option holds the pending lines exclusively (a
// terminal of the same company waits there), takes the posting lock (a
// terminal of another company is told that another terminal is posting),
// finishes what a killed run left, and settles a document save cut short.
#pragma once

namespace posting {

void ZQGES47();

// What a killed run left, finished for an option of the pending documents
// before it lists them (sales/posting_settle.h); false when the option must
// stop, the user told why.
bool finish_dead_run_for_documents();

}  // namespace posting
