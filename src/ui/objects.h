// xBase objects for the kit pieces that the program's boxes hand to code
// blocks and keep in public variables: a label (SetText, VarPut, Refresh,
// cCaption, SetColor, Hide, Show, Cargo) and a box, that is, a dialog the
// object may own (End, Close, Refresh, lEnd). Messages to a box whose
// dialog has gone do nothing.
#pragma once

#include <functional>
#include <memory>

#include "kit/dialog.h"
#include "kit/timer.h"
#include "xbase/value.h"

namespace ui {

// A code block made of a C++ function (closures the program builds for
// scripts: standard menu items, a separator's when-clause).
xb::Value native_block(std::function<xb::Value(xb::Args&)> fn);

// A control number no template uses, for controls scripts add to a
// dialog with New.
int next_control_id();

// A font as scripts hold one (cFaceName, nHeight, lBold; End does nothing:
// the kit makes fonts as it needs them).
xb::Value font_object(const std::string& face, int height, bool bold = false);
// A grid (browse) as scripts hold one: Refresh, nAt, GoTop, GoBottom.
xb::Value grid_object(kit::Grid grid);
// The grid behind an object made by grid_object (an empty handle if none).
kit::Grid grid_of(const xb::Value& v);

xb::Value say_object(kit::Say say);
// The label behind an object made by say_object (an empty handle if none).
kit::Say say_of(const xb::Value& v);

// A box: a dialog, the timers of its animation and anything else that must
// live exactly as long as it. Boxes are made by make_box, which keeps each
// one alive until it closes; publics and handles only refer to it. A box
// still open when the program ends is left to the operating system: by then
// the window system is gone and must not be called.
struct Box {
  std::unique_ptr<kit::Dialog> dialog;
  std::vector<std::unique_ptr<kit::Timer>> timers;
  std::vector<std::shared_ptr<void>> keep;
  bool modal = false;
  // Closes the dialog (non-modal boxes: hides and ends it) and stops the
  // timers. Safe to call twice.
  void close();
  bool is_open() const { return dialog && dialog->is_open(); }
};

std::shared_ptr<Box> make_box();

// A box object that refers to a box (non-modal boxes kept in publics).
xb::Value box_object(const std::shared_ptr<Box>& box);
// A box object that only refers to a dialog living elsewhere (modal boxes
// handing themselves to a code block).
xb::Value dialog_object(kit::Dialog& dialog);
// The box an object refers to, while it lives.
std::shared_ptr<Box> box_of(const xb::Value& v);
// The open or laid-out dialog behind any window value scripts hold (a box,
// a box's dialog, a kit dialog object); nullptr for anything else.
kit::Dialog* dialog_in(const xb::Value& v);

}  // namespace ui
