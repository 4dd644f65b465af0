// The commercial posting: the option ZQGES47 and the run it drives
// (commercial_run.h). init_posting registers its routines by name, the
// guard that keeps a pack from renumbering the rows a run's record names,
// and the settler the document options call to finish a killed run; the
// program calls it once at start-up, after the areas it posts.
#pragma once

namespace posting {

void init_posting();

}  // namespace posting
