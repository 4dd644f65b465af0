/*
 * Creates cards from the document screens. NEWCODCONT opens the tables if needed and, in a private
 * frame, points the period and balance paths at the last open period. It then opens DAACON on
 * those balances for ZQINCCON and checks the chart afterwards. NEWCODCXC hands the add to
 * add_card_for_document and publishes the new card's name. Both put back the caller's selected
 * area.
 */
#include "cards/card_on_the_fly.h"

#include "accounting/account_validators.h"
#include "accounting/balance_append.h"
#include "accounting/chart_of_accounts.h"
#include "accounting/journal_line.h"
#include "cards/customer_cards.h"
#include "common/core_tables.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

}  // namespace

bool NEWCODCONT(const std::string& account) {
  // ZQABRE runs when either MAESTRO or NOMBRE has no area.
  if (!W().area_with_alias("MAESTRO") || !W().area_with_alias("NOMBRE")) common::ZQABRE();
  const std::string last = xb::alltrim_text(xb::var_text("G_ULTPER"));
  xb::PrivateFrame frame("NEWCODCONT");
  // The new account's balance records go into every file up to the last
  // open period, so that the files stay parallel however far back the
  // user works: the period and the balance path are the last period's
  // while the add runs, and the caller's afterwards.
  if (!last.empty()) {
    // When G_ULTPER is empty nothing is overridden, and the add runs on the caller's period.
    frame.declare("ZQDAACON", Value::str(accounting::period_file_of(accounting::balance_file_path(), last)));
    frame.declare("ZQDAACOX", Value::str(accounting::period_file_of(accounting::balance_index_path(), last)));
    frame.declare("G_PERIODO", Value::str(last));
  }
  // The account is trimmed and padded to 20, so " 4300 " becomes "4300" followed by 16 blanks.
  frame.declare("MCODIGO", Value::str(xb::padr_text(xb::alltrim_text(account), 20)));
  frame.declare("MAPLICA", Value::str(" "));
  const int previous = W().selected();
  const bool had_balances = W().area_with_alias("DAACON") != nullptr;
  // The caller's DAACON is closed so the current balances can be opened under that alias; it is
  // not reopened here.
  if (had_balances) W().close(W().find_alias("DAACON"));
  if (accounting::open_current_balances("DAACON")) {
    accounting::ZQINCCON();
    W().close(W().find_alias("DAACON"));
  }
  W().select(previous);
  // The result comes from the chart rather than from ZQINCCON, so an add the user cancelled
  // returns false.
  return accounting::is_account_card(xb::alltrim_text(account));
}

std::string NEWCODCXC(const std::string& account, const std::string& key, const std::string& name,
                      const std::string& kind) {
  // Any kind other than "P" is treated as 'C'.
  const char k = xb::alltrim_text(kind) == "P" ? 'P' : 'C';
  const int previous = W().selected();
  const std::string added = add_card_for_document(k, xb::alltrim_text(account), xb::alltrim_text(key), name);
  W().select(previous);
  // XNOM_PROV_CLI is published only when a card was written, taken from MNOMBRE with trailing
  // blanks trimmed.
  if (!added.empty()) common::PUBLICA("XNOM_PROV_CLI", Value::str(xb::rtrim_text(xb::var_text("MNOMBRE"))));
  return added;
}

void register_on_the_fly_routines() {
  xb::register_functions({
      {"NEWCODCONT", [](xb::Args& a) { return Value::logical(NEWCODCONT(common::text_arg(a, 0))); }},
      {"NEWCODCXC",
       [](xb::Args& a) {
         return Value::str(NEWCODCXC(common::text_arg(a, 0), common::text_arg(a, 1), common::text_arg(a, 2),
                                     common::text_arg(a, 3)));
       }},
  });
}

}  // namespace cards
