// A kit dialog as an xBase object, so xBase code can keep one in a variable
// (a non-modal box left open in a PUBLIC) and talk to it by message:
//   END([result]) / CLOSE([result])  ends it (its valid clause permitting)
//   SHOW                             shows it non-modally
//   REFRESH                          re-reads bindings and when clauses
//   LOPEN, NRESULT, CTITLE, _CTITLE  state (CTITLE assignable)
//   SETTEXT(id, text), GETTEXT(id)   a control's caption or shown text
// Unknown messages answer false (the caller raises EG_NOMETHOD).
#pragma once

#include <memory>

#include "kit/dialog.h"
#include "xbase/value.h"

namespace kit {

xb::Value dialog_value(std::shared_ptr<Dialog> dialog);
// The innermost open dialog as such an object, without owning it: once
// that dialog is gone the object answers LOPEN false and every other
// message NIL. NIL when no dialog is open.
xb::Value active_dialog_value();
// The dialog inside such a value, or nullptr (also once it is gone).
std::shared_ptr<Dialog> dialog_of(const xb::Value& value);

}  // namespace kit
