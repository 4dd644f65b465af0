// The commercial posting: the option ZQGES47 and the run it drives
// (commercial_run.h). init_posting registers its routines by name and the
// guard that keeps a pack from renumbering the rows a run's record names;
// the program calls it once at start-up, after the areas it posts.
#pragma once

namespace posting {

void init_posting();

}  // namespace posting
