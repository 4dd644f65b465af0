// xBase objects for the kit pieces that the program's boxes hand to code
// blocks and keep in public variables: a label (SetText, VarPut, Refresh,
// cCaption, SetColor, Hide, Show, Cargo) and a box, that is, a dialog the
// object may own (End, Close, Refresh, lEnd). Messages to a box whose
// dialog has gone do nothing.
#pragma once

#include <memory>

#include "kit/dialog.h"
#include "kit/timer.h"
#include "xbase/value.h"

namespace ui {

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

}  // namespace ui
