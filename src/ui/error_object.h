// The error object: a run-time error as a value of class "ERROR", so that
// ERRORDIALOG and ERRORMESSAGE can be called by name with one. Its messages
// read the error (GENCODE, SUBSYSTEM, SUBCODE, SEVERITY, DESCRIPTION,
// OPERATION, FILENAME, OSCODE, CANRETRY, CANDEFAULT, TRIES, ARGS, CARGO);
// CARGO can also be set (_CARGO). The object shares the error it was made
// from: what the handler sets there (the cargo of a division by zero) the
// failing operation sees.
#pragma once

#include <memory>

#include "xbase/error.h"
#include "xbase/value.h"

namespace ui {

xb::Value error_object(std::shared_ptr<xb::Error> e);

// The error a value holds, or nullptr when it is no error object.
std::shared_ptr<xb::Error> error_of(const xb::Value& v);

}  // namespace ui
