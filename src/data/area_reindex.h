// The table catalogue and the reindex of each business area.
//
// ZQINARC runs the installation's catalogue script "ZQinarc.ZQ" (it sets the
// table-path publics of the company just entered) and points the F4 card
// table at the company folder. Each area's reindex, ZQNTX + area code, runs
// that area's reindex task script ("ZQtask1" accounting ... "ZQtask7"
// directory); ZQINDEX runs them all. The scripts are installation data, so
// an area whose script is missing reindexes nothing.
#pragma once

namespace data {

void ZQINARC();
void ZQINDEX();
void register_area_reindex_functions();

}  // namespace data
