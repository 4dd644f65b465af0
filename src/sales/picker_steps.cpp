/*
 * Carries out the pending picker and the two endings every picker shares. pick_pending rewinds the
 * pending headers and lists them through MUESTRAPEND while CABEZA is selected. It then turns the
 * user's choice into leave_picker, start_new_document, or no answer when a document was chosen.
 */
#include "sales/picker_steps.h"

#include "accounting/voucher_menus.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "sales/pending_picker.h"
#include "sales/work_files.h"
#include "xbase/memvars.h"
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
    // Skipping past the last record leaves the headers at end of file, where no document is
    // current. An empty table is already there.
    if (!h->eof()) h->skip(1);
  }
  return false;
}

std::optional<bool> pick_pending(const std::string& title, bool& leave) {
  dbf::WorkAreas& w = dbf::workareas();
  dbf::WorkArea& h = *w.area_with_alias(kPendingHeadersAlias);
  h.go_top();
  if (!xb::var_flag("LMUESTRAPEND") || h.eof()) return start_new_document();
  set_pending_list_columns();
  accounting::PendingChoice choice;
  {
    dbf::AreaSelect here(w, h.number());
    choice = accounting::MUESTRAPEND(title);
  }
  switch (choice) {
    case accounting::PendingChoice::Leave: return leave_picker(leave);
    case accounting::PendingChoice::New: return start_new_document();
    case accounting::PendingChoice::Chosen: break;
  }
  // No value means the caller works on the header that CABEZA stands on.
  return std::nullopt;
}

}  // namespace sales
