// The window effects scripts and screens call by name: a window sliding in
// downwards (EXPLODEELDLG1) or upwards (EXPLODEELDLG2), the main window
// fading out (FADE), any effect by its flags (ANIMATEWINDOW), and a window
// whose close box does nothing (QUITA_X). A window is named by the dialog
// object a script holds; none names the main window. Where windows cannot
// be animated, they are simply shown or hidden (kit/window_effects.h).
#pragma once

#include "kit/dialog.h"

namespace cards {

void EXPLODEELDLG1(kit::Dialog& dialog);  // slides in downwards, 400 ms
void EXPLODEELDLG2(kit::Dialog& dialog);  // slides in upwards, 600 ms
// The main window fades out and hides in a second; where it cannot fade
// it is hidden at once. False when there is no main window.
bool FADE();
// The close box and Esc do nothing: the window closes only through its
// own buttons.
void QUITA_X(kit::Dialog& dialog);

void register_window_effect_routines();

}  // namespace cards
