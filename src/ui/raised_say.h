// TRSay: a label whose caption is drawn raised (a highlight copy up-left and
// a shadow copy down-right) or shaded (one shadow copy down-right), on a
// transparent background so its parent shows through. Built on the kit's
// label, which paints both styles.
#pragma once

#include <string>

#include "kit/dialog.h"

namespace ui {

// New/ReDefine: declares label `id` of `where` with the caption; shaded
// and raised default to false (a plain label). Raised wins when both are set.
kit::Say TRSay(kit::Controls& where, int id, const std::string& text, bool shaded = false, bool raised = false);

}  // namespace ui
