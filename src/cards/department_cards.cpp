#include "cards/department_cards.h"

#include "accounting/account_validators.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "kit/focused_field.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

// While the chart is looked up, the card grid's slice of MAESTRO (its
// filter and scopes on one kind of card) would hide the accounts, which
// are cards of kind blank; the slice is put back afterwards.
class ChartInView {
 public:
  ChartInView() : m_(dbf::workareas().area_with_alias("MAESTRO")) {
    if (!m_) return;
    filter_ = m_->filter_block();
    filter_text_ = m_->filter_text();
    top_ = m_->scope(0);
    bottom_ = m_->scope(1);
    m_->clear_filter();
    m_->set_scope(0, Value());
    m_->set_scope(1, Value());
  }
  ~ChartInView() {
    if (!m_) return;
    m_->set_filter(filter_, filter_text_);
    m_->set_scope(0, top_);
    m_->set_scope(1, bottom_);
  }
  ChartInView(const ChartInView&) = delete;
  ChartInView& operator=(const ChartInView&) = delete;

 private:
  dbf::WorkArea* m_;
  xb::BlockPtr filter_;
  std::string filter_text_;
  Value top_, bottom_;
};

}  // namespace

bool NEW_DPTO(const std::string& account, const std::string& key, const std::string& name,
              const std::string& kind) {
  if (!xb::function_exists("ZQINCGES")) {
    kit::msg_stop("La creación de fichas de vendedores y compradores no está instalada.", "Atención.....");
    return false;
  }
  // The add finds its defaults in the card's image and in the kind of the
  // grid it would run from; a buyer's card has no salesperson record.
  xb::PrivateFrame frame("NEW_DPTO");
  frame.declare("M_APLICA", Value::str(xb::upper_text(xb::alltrim_text(kind))));
  frame.declare("XAPU_DAA", Value::integer(0));
  common::PUBLICA("XCODIGO", Value::str(xb::padr_text(xb::alltrim_text(account), 15)));
  common::PUBLICA("MCODCONT", Value::str(xb::padr_text(xb::alltrim_text(account), 15)));
  common::PUBLICA("MCLAVE", Value::str(xb::padr_text(xb::alltrim_text(key), 5)));
  common::PUBLICA("MNOMBRE", Value::str(name));
  const Value written = xb::call_function("ZQINCGES");
  return written.is_logical() && written.l();
}

bool EVALGES() {
  const std::string code = xb::upper_text(xb::rtrim_text(xb::var_text("MCODCONT")));
  if (xb::alltrim_text(code).empty()) return false;
  bool valid = false;
  {
    ChartInView chart;
    valid = accounting::VALIDCODCONT(code);
  }
  if (valid) common::PUBLICA("XCODIGO", Value::str(xb::padr_text(xb::alltrim_text(code), 15)));
  return valid;
}

int TOMAELGET1() { return kit::field_of_var("MCLAVE").id; }

void register_department_card_routines() {
  using common::text_arg;
  xb::register_functions({
      {"NEW_DPTO",
       [](xb::Args& a) {
         return Value::logical(NEW_DPTO(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3)));
       }},
      {"EVALGES", [](xb::Args&) { return Value::logical(EVALGES()); }},
      {"TOMAELGET1", [](xb::Args&) { return Value::integer(TOMAELGET1()); }},
  });
}

}  // namespace cards
