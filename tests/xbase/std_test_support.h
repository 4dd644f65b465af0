// Helpers for the tests of the standard functions: short value builders,
// a closure made from a C++ lambda, calls by name, and a fixture that
// starts the runtime and puts the SET state back after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"
#include "xbase/value.h"

namespace stdtest {

using xb::Args;
using xb::Value;

inline Value C(std::string s) { return Value::str(std::move(s)); }
inline Value N(double d, int width = -1, int dec = 0) { return Value::num(d, width, dec); }
inline Value L(bool b) { return Value::logical(b); }
inline Value D(int y, int m, int d) { return Value::date(xb::ymd_to_day(y, m, d)); }
inline Value BlankDate() { return Value::date(0); }
inline Value NIL() { return Value(); }
inline Value A(std::vector<Value> items) { return Value::array(std::move(items)); }

class LambdaBlock : public xb::Block {
 public:
  explicit LambdaBlock(std::function<Value(Args&)> f) : f_(std::move(f)) {}
  Value call(Args& args) override { return f_(args); }
 private:
  std::function<Value(Args&)> f_;
};
inline Value B(std::function<Value(Args&)> f) {
  return Value::block(std::make_shared<LambdaBlock>(std::move(f)));
}

inline Value call(const char* name, Args args) { return xb::call_function(name, args); }

// Text of a result for comparisons and failure messages.
inline std::string show(const Value& v) {
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return "C:\"" + v.s() + "\"";
    case xb::Type::Num: return "N:" + std::to_string(v.n()) + "/" + std::to_string(v.dec());
    case xb::Type::Date: return "D:" + xb::day_to_dtos(v.d());
    case xb::Type::Logical: return v.l() ? "L:.T." : "L:.F.";
    case xb::Type::Nil: return "NIL";
    default: return std::string(1, v.type_letter());
  }
}

// Same type and value (numbers exactly, with their decimals).
inline bool same(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return a.s() == b.s();
    case xb::Type::Num: return a.n() == b.n() && a.dec() == b.dec();
    case xb::Type::Date: return a.d() == b.d();
    case xb::Type::Logical: return a.l() == b.l();
    case xb::Type::Nil: return true;
    default: return false;
  }
}

// One row of a table of calls: routine, arguments, expected result.
struct Case {
  const char* fn;
  Args args;
  Value expected;
};

// Runs every row; reports each mismatch with its row number.
inline void run_cases(const std::vector<Case>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Value got;
    try {
      got = call(c.fn, c.args);
    } catch (const xb::XbError& e) {
      ADD_FAILURE() << "row " << i << " " << c.fn << ": error " << e.what();
      continue;
    }
    EXPECT_TRUE(same(got, c.expected))
        << "row " << i << " " << c.fn << ": got " << show(got) << ", expected " << show(c.expected);
  }
}

// The generic code of the error a call raises, or 0 when it raises none.
inline int error_code_of(const char* fn, Args args) {
  try {
    call(fn, std::move(args));
  } catch (const xb::XbError& e) {
    return e.error()->gen_code;
  }
  return 0;
}

class StdFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    saved_ = xb::settings();
  }
  void TearDown() override { xb::settings() = saved_; }
 private:
  xb::Settings saved_;
};

}  // namespace stdtest
