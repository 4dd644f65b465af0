// The decorations of a layout-driven card: the program's lettering ("ZQ"
// in raised gold letters on a blue band, drawn rather than loaded, so a
// card never lacks it) and the raised frames painted around its groups.
#pragma once

#include "kit/dialog.h"
#include "kit/geometry.h"
#include "kit/painter.h"

namespace common {

// Declares canvas `id` at `where` painting the lettering.
void card_lettering(kit::Controls& dlg, int id, const kit::Rect& where);

// A raised frame: light top and left edges, dark bottom and right ones.
void raised_frame(kit::Painter& p, const kit::Rect& r);

}  // namespace common
