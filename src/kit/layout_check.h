// The layout checker: what a user would see wrong in a kit window's layout.
//
//   for (const auto& f : kit::layout_faults(dlg)) ...   // laid out, open or not
//   user.on("EMPRESA").check_layout()                   // on an open window
//
// Each fault is one Spanish sentence naming the controls (id, kind, text):
// - a shown control lying wholly or partly outside its window (or page);
// - two shown controls overlapping (a group box or folder that contains a
//   control is not an overlap; controls of different pages never meet);
// - a text wider or taller than its control at its font (says, buttons,
//   check boxes, radio options, group titles, grid headings vs columns);
// - the same Alt+letter ("&" mark, case ignored) on two controls that can
//   answer it together: the same page, or the window's own controls.
// - a window title wider than the window's title bar leaves room for (the
//   window manager would cut it);
// - a message box whose text box needs scrolling to be read.
// Hidden controls are not checked. Empty: nothing to fix.
#pragma once

#include <string>
#include <vector>

#include "kit/window_view.h"

namespace kit {

class Dialog;

// The Alt+letter a caption answers: the letter after a single "&" ("&&" is
// a plain ampersand), upper case through the runtime's CP1252 rule, so
// Alt+ñ and Alt+Ñ are one key; 0 when the caption has none.
char accelerator(const std::string& caption);

// The width a window needs for its title bar to show `title` (CP1252)
// whole: the title at the title bar's font, the window icon and buttons.
int title_bar_need(const std::string& title);

std::vector<std::string> layout_faults(const std::vector<ControlLayout>& controls);
std::vector<std::string> layout_faults(const std::vector<ControlLayout>& controls, const WindowLayout& window);
std::vector<std::string> layout_faults(const WindowView& window);
// Lays the dialog out first when it was not shown yet.
std::vector<std::string> layout_faults(Dialog& dialog);

}  // namespace kit
