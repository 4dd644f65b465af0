#include "accounting/accounting.h"

#include "accounting/journal_entry.h"
#include "accounting/posting.h"
#include "accounting/posting_picker.h"
#include "accounting/voucher_buffer.h"
#include "accounting/voucher_menus.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace accounting {

namespace {

std::string text_arg(const xb::Args& a, size_t i) { return i < a.size() && a[i].is_str() ? a[i].s() : std::string(); }

}  // namespace

void init_accounting() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"ZQCON43", [](xb::Args&) { ZQCON43(); return xb::Value(); }},
      {"MANAUTO", [](xb::Args&) { MANAUTO(); return xb::Value(); }},
      {"VENTAMAN", [](xb::Args&) { VENTAMAN(); return xb::Value(); }},
      {"PACONTABIL", [](xb::Args&) { PACONTABIL(); return xb::Value(); }},
      {"MARCATODOS", [](xb::Args&) { return xb::Value::logical(mark_all_on_screen()); }},
      {"MARCTRNSF", [](xb::Args& a) { return xb::Value::logical(transfer_check_on_screen(text_arg(a, 0))); }},
      {"SELEDOCUM1", [](xb::Args& a) { return xb::Value::logical(SELEDOCUM1(text_arg(a, 0))); }},
      {"ZQCON41", [](xb::Args&) { ZQCON41(); return xb::Value(); }},
      {"DLGASTCONT", [](xb::Args&) { return xb::Value::logical(DLGASTCONT().left); }},
      {"MUESTRAPEND", [](xb::Args& a) { MUESTRAPEND(text_arg(a, 0)); return xb::Value(); }},
      {"MENUTIPCMP", [](xb::Args& a) { return xb::Value::logical(MENUTIPCMP(text_arg(a, 0), text_arg(a, 1))); }},
      {"VALTIPCO", [](xb::Args& a) { return xb::Value::logical(VALTIPCO(text_arg(a, 0), text_arg(a, 1))); }},
      {"SELECFRMCNT", [](xb::Args&) { SELECFRMCNT(); return xb::Value(); }},
      {"SELECFRMCOB", [](xb::Args&) { SELECFRMCOB(); return xb::Value(); }},
      {"FINASIENTO", [](xb::Args&) { return xb::Value::integer(static_cast<int>(FINASIENTO(buffer_lines() > 0))); }},
      {"GRABAASIENTO", [](xb::Args&) {
         VoucherState st;
         st.is_new = xb::get_var("ACTUCONT").l();
         st.modifying = xb::get_var("LMODIFDOCM").l();
         st.old_key = xb::get_var("_XD").is_str() ? xb::get_var("_XD").s() : std::string();
         return xb::Value::logical(GRABAASIENTO(st));
       }},
      {"GRABAITEMCON", [](xb::Args&) { return xb::Value::logical(GRABAITEMCON()); }},
      {"PUTSLDCONTRP", [](xb::Args&) { PUTSLDCONTRP(); return xb::Value(); }},
  });
}

}  // namespace accounting
