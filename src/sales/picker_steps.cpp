#include "sales/picker_steps.h"

#include "common/variables.h"
#include "dbf/workareas.h"
#include "sales/work_files.h"
#include "xbase/value.h"

namespace sales {

bool leave_picker(bool& leave) {
  leave = true;
  common::assign_or_publish("LCANCTODO", xb::Value::logical(true));
  return false;
}

bool start_new_document() {
  if (dbf::WorkArea* h = dbf::workareas().area_with_alias(kPendingHeadersAlias)) {
    h->go_bottom();
    if (!h->eof()) h->skip(1);
  }
  return false;
}

}  // namespace sales
