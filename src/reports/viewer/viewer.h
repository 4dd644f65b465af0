// The spooled-text viewer and the printing of text reports on page
// printers. init_viewer registers every routine of the library by name
// (after the shared helpers).
#pragma once

#include <string>

namespace viewer {

// Calling again does nothing.
void init_viewer();

// PRINTLEAME: prints the spool file through the preview on the terminal's
// normal printer (LPARMIMPNR). A "COM" printer takes the file unchanged
// through the port map; with no normal printer the user is told so and the
// file opens in the text viewer, so the report is always seen. The page
// bitmap is reset afterwards. False when nothing was shown or printed.
bool PRINTLEAME(const std::string& name);

// PRINTLEAME of the spool file `name` whose text is the host file `path`
// (a window's own copy of it); the preview is still titled `name`.
bool print_spool_as(const std::string& name, const std::string& path);

// PRT_CLOSE: the printing run of a spool file `width` characters wide,
// through the preview or straight to the normal printer.
bool PRT_CLOSE(int width, bool preview, const std::string& name);

}  // namespace viewer
