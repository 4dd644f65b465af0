// Launchers of the commercial delivery report "ZQGES51" without its
// parameter dialog: the report reads the keys it would have been typed
// from CKEYINF1/CKEYINF3 and LNOWAITINF tells it not to wait.
#pragma once

namespace reports {

void NEWINF1();  // deliveries ("ENTRG"), then the script "zqEntrg2"
void NEWINF2();  // salespeople ("PROVN"), direct postings only

}  // namespace reports
