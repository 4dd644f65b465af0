// Shared helpers of the evaluator tests: a fixture that runs each test in its
// own routine frame with a recording error handler, a one-line rendering of
// values, and small test routines registered once.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"
#include "xbase/value.h"

namespace evaltest {

// "T value": C/M text, N with its decimals, D as DTOS, L as T/F, A length.
inline std::string show(const xb::Value& v) {
  std::string out(1, v.type_letter());
  out += ' ';
  char buf[64];
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: out += v.s(); break;
    case xb::Type::Num:
      std::snprintf(buf, sizeof buf, "%.*f", v.dec(), v.n());
      out += buf;
      break;
    case xb::Type::Date: out += xb::day_to_dtos(v.d()); break;
    case xb::Type::Logical: out += v.l() ? "T" : "F"; break;
    case xb::Type::Array: out += std::to_string(v.a()->items.size()); break;
    case xb::Type::Block: out += v.b()->text(); break;
    case xb::Type::Object: out += v.o()->class_name(); break;
    case xb::Type::Nil: break;
  }
  return out;
}

inline void register_test_routines() {
  xb::init_runtime();
  xb::register_functions({
      {"T_DATE", [](xb::Args& a) {
         return xb::Value::date(xb::ymd_to_day(static_cast<int>(xb::arg(a, 0).n()),
                                               static_cast<int>(xb::arg(a, 1).n()),
                                               static_cast<int>(xb::arg(a, 2).n())));
       }},
      {"T_SIDE", [](xb::Args&) { return xb::Value::integer(1); }},
      {"T_ARGC", [](xb::Args& a) { return xb::Value::integer(static_cast<long long>(a.size())); }},
  });
}

// Each test runs as routine "TEST" with its own privates; errors are recorded
// and answered by `answer` (Default unless a test changes it).
class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_routines();
    xb::settings() = xb::Settings{};
    frame_.emplace("TEST");
    old_ = xb::set_error_handler([this](xb::Error& e) {
      errors.push_back(e);
      return answer ? answer(e) : xb::ErrorAction::Default;
    });
  }
  void TearDown() override {
    xb::set_error_handler(std::move(old_));
    frame_.reset();
  }

  std::string ev(const std::string& text) { return show(xb::eval(text)); }

  std::vector<xb::Error> errors;
  std::function<xb::ErrorAction(xb::Error&)> answer;

 private:
  std::optional<xb::PrivateFrame> frame_;
  xb::ErrorHandler old_;
};

}  // namespace evaltest
