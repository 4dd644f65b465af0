#include "ui/card_actions.h"

#include "dbf/workareas.h"
#include "runner/script_runner.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

// The two lists the letters are looked up in; a match at position p
// (from 1) gives the digit (p + 3) / 4.
constexpr const char* kFirstList = "TMA,ENC,TPR,TDF,TGE,TDE,TAS,TRP";
constexpr const char* kSecondList = "MAS,INC,DIS,LST,BUS,MOD,ELI,DDT";

const char* action_name(CardAction which) {
  switch (which) {
    case CardAction::Add: return "ZQINC";
    case CardAction::Modify: return "ZQMOD";
    case CardAction::Delete: return "ZQELI";
  }
  return "ZQINC";
}

}  // namespace

std::string card_script_name(const std::string& action) {
  if (action.size() < 5) return {};
  const std::string letters = xb::upper_text(action.substr(2, 3));
  for (const std::string list : {kFirstList, kSecondList}) {
    const size_t at = list.find(letters);
    if (at != std::string::npos) return "ZQ" + std::to_string((at + 1 + 3) / 4) + letters;
  }
  return {};
}

void run_card_action(CardAction which, int card_area) {
  xb::set_var("MENUH", xb::Value::integer(static_cast<int>(which)));
  const std::string action = action_name(which);
  dbf::AreaSelect back(dbf::workareas(), card_area);
  const xb::Value xapl = xb::get_var("XAPL");
  const std::string area_code = xapl.is_str() ? xb::alltrim_text(xapl.s()) : std::string();
  if (!area_code.empty()) {
    xb::eval(action + area_code + "()");
    return;
  }
  runner::EJECUTAR(card_script_name(action));
}

}  // namespace ui
