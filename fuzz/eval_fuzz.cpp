// Fuzz target for the expression compiler and evaluator: any text must end in
// a value or an error handed to the handler, never a crash, a hang or an
// escaping exception other than QuitRequest / BreakSignal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xbase/database_hook.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/core_functions.h"

namespace {

// One work area "A" with two fields, so field and alias forms get exercised.
class OneArea : public xb::DatabaseHook {
 public:
  bool get_field(std::string_view alias, std::string_view field, xb::Value& out) override {
    if (!alias.empty() && alias != "A") return false;
    if (field == "CODIGO") out = xb::Value::str("A001");
    else if (field == "IMPORTE") out = xb::Value::num(12.5, 10, 2);
    else return false;
    return true;
  }
  bool put_field(std::string_view alias, std::string_view field, const xb::Value& v) override {
    xb::Value ignored;
    return v.type() != xb::Type::Nil && get_field(alias, field, ignored);
  }
  int select_alias(std::string_view alias) override { return alias == "A" ? 1 : -1; }
  void select_area(int) override {}
};

int g_retry_budget = 0;

void seed_publics() {
  xb::release_all_publics();
  xb::declare_public("CTEXT", xb::Value::str("1+2"));
  xb::declare_public("CNAME", xb::Value::str("CTEXT"));
  xb::declare_public("AARR", xb::Value::array({xb::Value::integer(1), xb::Value::str("x")}));
}

void setup() {
  // Only the evaluator's own routines: the full runtime would let random
  // input create, rename and erase files.
  xb::register_core_functions();
  static OneArea area;
  xb::set_database_hook(&area);
  // Retry is answered now and then so that path runs too; a budget per input
  // keeps nested retries from multiplying into a timeout.
  xb::set_error_handler([](xb::Error& e) {
    if (e.can_retry && e.tries < 2 && (e.gen_code % 2) == 0 && g_retry_budget > 0) {
      --g_retry_budget;
      return xb::ErrorAction::Retry;
    }
    return xb::ErrorAction::Default;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  seed_publics();  // each input starts from the same variables
  g_retry_budget = 16;
  std::string text(reinterpret_cast<const char*>(data), size);
  {
    xb::PrivateFrame frame("FUZZ");
    try {
      xb::eval(text);
    } catch (const xb::QuitRequest&) {
    } catch (const xb::BreakSignal&) {
    }
    (void)xb::type_of(text);
  }
  // Keep the cache from growing into the fuzzer's memory budget.
  if (xb::eval_cache_size() > 2000) xb::clear_eval_cache();
  return 0;
}
