#include "ui/record_lock.h"

#include "dbf/workareas.h"
#include "xbase/functions.h"

namespace ui {

bool lock_current(dbf::WorkArea& area) {
  dbf::AreaSelect here(dbf::workareas(), area.number());
  if (xb::function_exists("PROTEGER")) return xb::call_function("PROTEGER", {xb::Value::integer(0)}).l();
  return area.lock_record();
}

}  // namespace ui
