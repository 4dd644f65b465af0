// After a run that posted the opening voucher (key "IN" + "INICIO",
// document "IN" + "INICIO", TF "00"): the opening documents written to the
// receivable and payable archives by earlier opening vouchers are removed,
// since the opening voucher now carries them. In ZQTRACOB and then ZQTRAPAG,
// when present, every line whose TIPO is "IN" and whose NUMERO, REFEREN and
// COMPROBA all begin with "INICIO" is deleted under a file lock, with the
// archive's existing index bags open so that they follow.
#pragma once

namespace accounting {

void purge_opening_documents();

}  // namespace accounting
