// The page preview of a spool file: an MDI child titled with the file's name
// (so CHECKWININF sees a spool file of this terminal on screen) that shows
// the pages one at a time as they will print, and prints them on the normal
// printer or writes them to a PDF file beside the spool file.
#pragma once

#include <string>

#include "reports/viewer/spool_pages.h"

namespace viewer {

// Opens the preview of the spool file `name` (host file `path`); false
// after telling the user why not. The preview works on its own copy of the
// file, so it stays whole when the spool file is cleared.
bool open_preview(const std::string& name, const std::string& path, const SpoolLayout& layout);

// The PDF file written beside a spool file: its name with ".pdf".
std::string pdf_name_for(const std::string& path);

}  // namespace viewer
