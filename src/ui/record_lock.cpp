#include "ui/record_lock.h"

#include "dbf/workareas.h"
#include "runner/net.h"

namespace ui {

bool lock_current(dbf::WorkArea& area) {
  dbf::AreaSelect here(dbf::workareas(), area.number());
  return runner::PROTEGER(0);
}

}  // namespace ui
