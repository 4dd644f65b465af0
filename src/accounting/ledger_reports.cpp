#include "accounting/ledger_reports.h"

#include "accounting/analytic_ledger.h"
#include "accounting/certificates.h"
#include "accounting/chart_reports.h"
#include "accounting/journal_report.h"
#include "accounting/period_summary.h"
#include "accounting/statements.h"
#include "accounting/report_text.h"
#include "accounting/subsidiary_ledger.h"
#include "accounting/trial_balance.h"
#include "accounting/user_format_report.h"
#include "common/routine_args.h"
#include "xbase/functions.h"

namespace accounting {

namespace {

using xb::Value;

using common::none;

}  // namespace

void register_ledger_reports() {
  xb::register_functions({
      {"ZQCON51", [](xb::Args&) { return none(ZQCON51); }},
      {"ZQCON42", [](xb::Args&) { return none(ZQCON42); }},
      {"ZQHCON51", [](xb::Args&) { return none(ZQHCON51); }},
      {"ZQDCON51", [](xb::Args&) { return none(ZQDCON51); }},
      {"ZQPCON51", [](xb::Args&) { return none(ZQPCON51); }},
      {"ZQFCON51", [](xb::Args&) { return none(ZQFCON51); }},
      {"ZQCON53", [](xb::Args&) { return none(ZQCON53); }},
      {"ZQHCON53", [](xb::Args&) { return none(ZQHCON53); }},
      {"ZQDCON53", [](xb::Args&) { return none(ZQDCON53); }},
      {"ZQPCON53", [](xb::Args&) { return none(ZQPCON53); }},
      {"HCON53", [](xb::Args& a) {
         for (const std::string& l : HCON53(common::text_arg(a, 0))) print_line(l);
         return Value();
       }},
      {"ZQCON54", [](xb::Args&) { return none(ZQCON54); }},
      {"ZQHCON54", [](xb::Args&) { return none(ZQHCON54); }},
      {"ZQDCON54", [](xb::Args&) { return none(ZQDCON54); }},
      {"ZQFCON54", [](xb::Args&) { return none(ZQFCON54); }},
      {"ZQCON52", [](xb::Args&) { return none(ZQCON52); }},
      {"ZQHCON52", [](xb::Args&) { return none(ZQHCON52); }},
      {"ZQDCON52", [](xb::Args&) { return none(ZQDCON52); }},
      {"ZQFCON52", [](xb::Args&) { return none(ZQFCON52); }},
      {"NEXTCON52", [](xb::Args&) { return none(NEXTCON52); }},
      {"RESABRIR", [](xb::Args&) { return Value::logical(RESABRIR()); }},
      {"ZQCON55", [](xb::Args&) { return none(ZQCON55); }},
      {"ZQCON56", [](xb::Args&) { return none(ZQCON56); }},
      {"ZQHCON55", [](xb::Args&) { return none(ZQHCON55); }},
      {"ZQDCON55", [](xb::Args&) { return none(ZQDCON55); }},
      {"ZQREPBAL", [](xb::Args& a) { ZQREPBAL(!a.empty() && a[0].is_logical() ? a[0].l() : true); return Value(); }},
      {"BUSSALDO", [](xb::Args& a) { return cents_value(BUSSALDO(common::text_arg(a, 0))); }},
      {"ZQESCBAL", [](xb::Args& a) { ZQESCBAL(common::text_arg(a, 0)); return Value(); }},
      {"ZQCON57", [](xb::Args&) { return none(ZQCON57); }},
      {"ZQHCON57", [](xb::Args&) { return none(ZQHCON57); }},
      {"ZQDCON57", [](xb::Args&) { return none(ZQDCON57); }},
      {"ZQCON59", [](xb::Args&) { return none(ZQCON59); }},
      {"ZQHCON59", [](xb::Args&) { return none(ZQHCON59); }},
      {"ZQDCON59", [](xb::Args&) { return none(ZQDCON59); }},
      {"ZQFCON59", [](xb::Args&) { return none(ZQFCON59); }},
      {"ZQCON5A", [](xb::Args&) { return none(ZQCON5A); }},
      {"ZQHCON5A", [](xb::Args&) { return none(ZQHCON5A); }},
      {"ZQDCON5A", [](xb::Args&) { return none(ZQDCON5A); }},
      {"ZQFCON5A", [](xb::Args&) { return none(ZQFCON5A); }},
      {"ZQCON58", [](xb::Args&) { return none(ZQCON58); }},
      {"ZQHCON58", [](xb::Args&) { return none(ZQHCON58); }},
      {"ZQDCON58", [](xb::Args&) { return none(ZQDCON58); }},
      {"ZQABRIR", [](xb::Args& a) {
         return Value::integer(ZQABRIR(common::text_arg(a, 0), a.size() > 1 && a[1].is_num() ? static_cast<int>(a[1].n()) : 0,
                                       a.size() > 2 && a[2].is_num() ? static_cast<int>(a[2].n()) : 13));
       }},
      {"ZQCON5B", [](xb::Args&) { return none(ZQCON5B); }},
      {"ZQHCON5B", [](xb::Args&) { return none(ZQHCON5B); }},
      {"ZQDCON5B", [](xb::Args&) { return none(ZQDCON5B); }},
      {"ZQFCON5B", [](xb::Args&) { return none(ZQFCON5B); }},
      {"ZQCON5C", [](xb::Args&) { return none(ZQCON5C); }},
      {"ZQCON5D", [](xb::Args&) { return none(ZQCON5D); }},
      {"ZQHCON5C", [](xb::Args&) { return none(ZQHCON5C); }},
      {"ZQDCON5C", [](xb::Args&) { return none(ZQDCON5C); }},
      {"ZQFCON5C", [](xb::Args&) { return none(ZQFCON5C); }},
      {"ZQHCON5D", [](xb::Args&) { return none(ZQHCON5C); }},
      {"ZQDCON5D", [](xb::Args&) { return none(ZQDCON5C); }},
      {"ZQFCON5D", [](xb::Args&) { return none(ZQFCON5C); }},
      {"TITULO59B", [](xb::Args&) { return none(TITULO59B); }},
      {"PADRE", [](xb::Args& a) { return Value::str(PADRE(common::text_arg(a, 0))); }},
      {"CAMBIA", [](xb::Args& a) {
         return Value::str(CAMBIA(common::text_arg(a, 0), common::text_arg(a, 1), common::text_arg(a, 2)));
       }},
      {"CHECKESC", [](xb::Args&) { return Value::logical(CHECKESC()); }},
  });
}

}  // namespace accounting
