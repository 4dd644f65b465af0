// TRSay: a label whose caption is drawn raised (a highlight copy up-left and
// a shadow copy down-right) or shaded (one shadow copy down-right), on a
// transparent background so its parent shows through. Built on the kit's
// label, which paints both styles.
//
// Scripts make one with TRSay():New(row, column, text, window, picture,
// font, centred, right, border, pixels, text colour, background, width,
// height, design, update, shaded, box, raised) or TRSay():ReDefine(control,
// text, window, picture, text colour, background, update, font, shaded,
// raised) on a dialog they hold; the text is a string or a closure giving
// one. The object answers the label's messages (SetText, Refresh, cCaption,
// SetColor, Hide, Show ...) and lRaised, lShaded. Rows are 14 and columns 8
// pixels unless `pixels` says the numbers are pixels. The position is kept
// as given: the kit's dialogs are laid out in pixels, so no halving of
// dialog units applies.
#pragma once

#include <string>

#include "kit/dialog.h"

namespace ui {

// New/ReDefine: declares label `id` of `where` with the caption; shaded
// and raised default to false (a plain label). Raised wins when both are set.
kit::Say TRSay(kit::Controls& where, int id, const std::string& text, bool shaded = false, bool raised = false);

}  // namespace ui
