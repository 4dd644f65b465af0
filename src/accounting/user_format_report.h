// The accounting report by a user's format (ZQCON5B): the report runner
// with report key "5" over the chart's accounting cards, no criteria and no
// range; the output script "ZQINFOR" names the output whose part scripts
// ("ZQH", "ZQD", "ZQF" + the output + ".") print every line.
#pragma once

namespace accounting {

void ZQCON5B();
// The parts: each runs its output script; without an output (USAR_ARC
// false) the header says the report has none and nothing else prints.
void ZQHCON5B();
void ZQDCON5B();
void ZQFCON5B();

}  // namespace accounting
