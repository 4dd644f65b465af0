// The output routines of the runtime over the output streams
// (output_streams.h): QOUT and QQOUT ("?" and "??", their arguments joined
// by one blank), DEVPOS, DEVOUT and DEVOUTPICT (@...SAY), __EJECT and EJECT,
// PROW, PCOL, SETPRC and ISPRINTER. The switches are SET(n, value
// [, additive]) with the numbers of std_set.h.
#pragma once

namespace xb {

void register_output_functions();

}  // namespace xb
