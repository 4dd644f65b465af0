// Loading of the add-on libraries: QLVDLL1.DLL (production, required),
// QLVDLL2.DLL (point-of-sale transfer) and the special customer's library,
// all in the program folder. They are ELF shared objects whatever their
// names say; names are matched ignoring case.
//
// A loaded library stays mapped until the process ends, even when
// "released": the function table keeps routines whose code lives in it, and
// unmapping it would leave those entries pointing at nothing. Releasing only
// forgets it as loaded. Not thread safe (GUI thread only).
#pragma once

#include <string>
#include <string_view>

namespace shell {

struct AddonLoad {
  bool ok = false;
  std::string error;  // why it failed (CP1252 text), empty when ok
  int registered = 0; // names the library added to the function table
};

// Loads the library file `name` (through the path layer, so its case does
// not matter) and runs its entry point. Loading the same file again does
// nothing and is ok.
AddonLoad load_addon(std::string_view name);

// True while a library of that file name (ignoring case and folder) is
// loaded and not released.
bool addon_loaded(std::string_view file_name);
void release_addon(std::string_view file_name);

// The start-up's loading of the two companion libraries from the program
// folder (the current folder). A missing or unloadable QLVDLL1.DLL ends the
// start (MSGSTOP, LERRORINIC, xb::QuitRequest); QLVDLL2.DLL is loaded when
// present and its failure is not fatal.
void load_companion_addons();

}  // namespace shell
