/*
 * Connects the ledger library to the script runtime. init_accounting registers each routine under
 * its script name, wrapping the C++ entry points in adapters that turn script arguments into typed
 * values and results back into Values. Before the name table it runs the pending-journal guard and
 * the other register_ routines, and a static flag makes any later call return at once.
 */
#include "accounting/accounting.h"

#include "accounting/abbreviations.h"
#include "accounting/account_card.h"
#include "accounting/account_validators.h"
#include "accounting/budgets.h"
#include "accounting/chart_of_accounts.h"
#include "accounting/chart_tree.h"
#include "accounting/chart_scripts.h"
#include "accounting/counters_dialog.h"
#include "accounting/journal_entry.h"
#include "accounting/other_reports_tree.h"
#include "accounting/ledger_reports.h"
#include "accounting/pending_guard.h"
#include "accounting/posting.h"
#include "accounting/posting_picker.h"
#include "accounting/statement_by_format.h"
#include "accounting/statement_format_editor.h"
#include "accounting/voucher_buffer.h"
#include "accounting/voucher_menus.h"
#include "accounting/voucher_print.h"
#include "accounting/warehouses.h"
#include "common/routine_args.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/references.h"

namespace accounting {

namespace {

using xb::Value;

using common::none;

// ECONVAL checks MCODIGO when given no code.
Value econval_call(xb::Args& a) {
  // An absent or non-text first argument makes it check MCODIGO instead.
  return Value::logical(ECONVAL(xb::arg(a, 0).is_str() ? a[0].s() : xb::get_var("MCODIGO").s()));
}

// FICHACON by name: a new card's code is checked as a new account's.
Value fichacon_call(xb::Args& a) {
  // Any mode but "M", an absent one included, is treated as a new card.
  const std::string mode = common::text_arg(a, 0) == "M" ? "M" : "N";
  // For a modified card the check always passes; for a new one each validation runs ECONVAL on
  // MCODIGO, refusing a code already in the chart or one whose parent level is missing.
  return Value::logical(FICHACON(mode, [mode] { return mode == "M" || ECONVAL(xb::get_var("MCODIGO").s()); }));
}

// VALRET(base, @result, @text, [width], [decimals]): the result and the
// text go back to the caller's variables.
Value valret_call(xb::Args& a) {
  // A base or result that is not numeric counts as zero, and a zero base gives a percentage result
  // of zero.
  const double base = xb::arg(a, 0).is_num() ? a[0].n() : 0;
  const double result = xb::arg(a, 1).is_num() ? a[1].n() : 0;
  const int width = common::int_arg(a, 3, 0), decimals = common::int_arg(a, 4, 0);
  const AmountEntry e = amount_or_percentage(base, result, common::text_arg(a, 2), width, decimals, xb::last_key());
  // The result goes back with the text's picture: width + 1 digits with the decimals, or 10 digits
  // with none; for example width 8 and decimals 2 give num(result, 9, 2).
  xb::set_ref_arg(a, 1, Value::num(e.result, width > 0 ? width + 1 : 10, width > 0 ? decimals : 0));
  xb::set_ref_arg(a, 2, Value::str(e.text));
  return Value::logical(e.accepted);
}

// FICHABOD by name: the card of a new warehouse, or of the one whose
// code is given.
Value fichabod_call(xb::Args& a) { return Value::logical(FICHABOD(common::text_arg(a, 0))); }

}  // namespace

// The flag is set before any registration, so a call made while registration is still running also
// returns at once.
void init_accounting() {
  static bool done = false;
  if (done) return;
  done = true;
  // The pending-journal guard runs first, before any routine below can be reached by name.
  guard_pending_journal();
  register_chart_tree_functions();
  register_other_reports_functions();
  register_ledger_reports();
  register_statement_by_format();
  register_abbreviations();
  register_statement_format_editor();
  // Each entry binds a script name to a lambda adapter: text arguments come through text_arg, and
  // routines with no result answer an empty Value. ZQCON31 takes any non-nil first argument as its
  // flag, and FINASIENTO is given buffer_lines() > 0 and its result is cast to int.
  xb::register_functions({
      {"ZQCON43", [](xb::Args&) { ZQCON43(); return xb::Value(); }},
      {"VALIDCODCONT", [](xb::Args& a) { return Value::logical(VALIDCODCONT(common::text_arg(a, 0))); }},
      {"CHECK_CONT", [](xb::Args& a) { return Value::logical(CHECK_CONT(common::text_arg(a, 0))); }},
      {"ECONVAL", econval_call},
      {"NOMDIGES", [](xb::Args& a) { return Value::str(NOMDIGES(common::text_arg(a, 0))); }},
      {"SIHAYPDTCNT", [](xb::Args&) { return Value::logical(SIHAYPDTCNT()); }},
      {"VALRET", valret_call},
      {"ZQCON31", [](xb::Args& a) { ZQCON31(!a.empty() && !a[0].is_nil()); return Value(); }},
      {"ZQCON6A", [](xb::Args&) { return none(ZQCON6A); }},
      {"ZQEDCON", [](xb::Args&) { return none(ZQEDCON); }},
      {"ZQINCCON", [](xb::Args&) { return none(ZQINCCON); }},
      {"ZQMODCON", [](xb::Args&) { return none(ZQMODCON); }},
      {"ZQELICON", [](xb::Args&) { return none(ZQELICON); }},
      {"FICHACON", fichacon_call},
      {"ZQCON32", [](xb::Args&) { return none(ZQCON32); }},
      {"ZQCON67", [](xb::Args&) { return none(ZQCON67); }},
      {"ZQCON69", [](xb::Args&) { return none(ZQCON69); }},
      {"ZQCON6B", [](xb::Args&) { return none(ZQCON6B); }},
      {"ZQCON33", [](xb::Args&) { return none(ZQCON33); }},
      {"ZQINCPRE", [](xb::Args&) { return none(ZQINCPRE); }},
      {"ZQMODPRE", [](xb::Args&) { return none(ZQMODPRE); }},
      {"ZQELIPRE", [](xb::Args&) { return none(ZQELIPRE); }},
      {"ZQCON34", [](xb::Args&) { return none(ZQCON34); }},
      {"ZQEDBOD", [](xb::Args&) { return none(ZQEDBOD); }},
      {"ZQINCBOD", [](xb::Args&) { return none(ZQINCBOD); }},
      {"ZQMODBOD", [](xb::Args&) { return none(ZQMODBOD); }},
      {"ZQELIBOD", [](xb::Args&) { return none(ZQELIBOD); }},
      {"FICHABOD", fichabod_call},
      {"CONSECUTIVOS", [](xb::Args&) { return none(CONSECUTIVOS); }},
      {"MANAUTO", [](xb::Args&) { MANAUTO(); return xb::Value(); }},
      {"VENTAMAN", [](xb::Args&) { VENTAMAN(); return xb::Value(); }},
      {"PACONTABIL", [](xb::Args&) { PACONTABIL(); return xb::Value(); }},
      {"MARCATODOS", [](xb::Args&) { return xb::Value::logical(mark_all_on_screen()); }},
      {"MARCTRNSF", [](xb::Args& a) { return xb::Value::logical(transfer_check_on_screen(common::text_arg(a, 0))); }},
      {"SELEDOCUM1", [](xb::Args& a) { return xb::Value::logical(SELEDOCUM1_for_scripts(common::text_arg(a, 0))); }},
      {"ZQCON41", [](xb::Args&) { ZQCON41(); return xb::Value(); }},
      {"DLGASTCONT", [](xb::Args&) { return xb::Value::logical(DLGASTCONT().left); }},
      {"MUESTRAPEND", [](xb::Args& a) { (void)MUESTRAPEND(common::text_arg(a, 0)); return xb::Value(); }},
      {"MENUTIPCMP", [](xb::Args& a) { return xb::Value::logical(MENUTIPCMP(common::text_arg(a, 0), common::text_arg(a, 1))); }},
      {"VALTIPCO", [](xb::Args& a) { return xb::Value::logical(VALTIPCO(common::text_arg(a, 0), common::text_arg(a, 1))); }},
      {"SELECFRMCNT", [](xb::Args&) { SELECFRMCNT(); return xb::Value(); }},
      {"SELECFRMCOB", [](xb::Args&) { SELECFRMCOB(); return xb::Value(); }},
      {"FINASIENTO", [](xb::Args&) { return xb::Value::integer(static_cast<int>(FINASIENTO(buffer_lines() > 0))); }},
      {"GRABAASIENTO", [](xb::Args&) {
         // GRABAASIENTO takes its state from script variables: ACTUCONT marks a new voucher,
         // LMODIFDOCM a modification, and _XD gives the old key when it is text.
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
