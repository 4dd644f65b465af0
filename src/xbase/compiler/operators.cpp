/*
 * Evaluates xBase binary and unary operators on Value operands, returning a new Value or raising a
 * type mismatch, division-by-zero or string-overflow error. apply_binary chooses a helper from the
 * operator and the two operand types. Number pairs go to arithmetic, text pairs to join, and dates
 * mixed with numbers to date_value. Relations are checked by comparable and then passed to the
 * compare.h routines. Each failure goes through mismatch, which pairs the operator's symbol with a
 * fixed sub-code. Decimal counts and the exact flag are read from settings() on every call.
 */
#include "xbase/compiler/operators.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "xbase/compare.h"
#include "xbase/compiler/faults.h"
#include "xbase/settings.h"

namespace xb::compiler {

namespace {

constexpr int kMaxDecimals = 16;

// Caps a decimal count at kMaxDecimals: * on operands with 10 and 9 decimals gives 19, which is
// stored as 16. Counts of 16 or less, negative ones included, pass through unchanged.
int clamp_dec(int d) { return d > kMaxDecimals ? kMaxDecimals : d; }

// Symbol shown in error messages. The switch covers every BinOp, so "?" is reached only for a
// value outside the enum.
const char* op_text(BinOp op) {
  switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Mod: return "%";
    case BinOp::Pow: return "^";
    case BinOp::Eq: return "=";
    case BinOp::ExactEq: return "==";
    case BinOp::NotEq: return "<>";
    case BinOp::Less: return "<";
    case BinOp::LessEq: return "<=";
    case BinOp::Greater: return ">";
    case BinOp::GreaterEq: return ">=";
    case BinOp::In: return "$";
  }
  return "?";
}

// Sub-code reported with a type mismatch for each operator; mismatch pairs it with the symbol from
// op_text.
int sub_code(BinOp op) {
  switch (op) {
    case BinOp::Add: return 1081;
    case BinOp::Sub: return 1082;
    case BinOp::Mul: return 1083;
    case BinOp::Div: return 1084;
    case BinOp::Mod: return 1085;
    case BinOp::Pow: return 1088;
    case BinOp::Eq: return 1071;
    case BinOp::ExactEq: return 1070;
    case BinOp::NotEq: return 1072;
    case BinOp::Less: return 1073;
    case BinOp::LessEq: return 1074;
    case BinOp::Greater: return 1075;
    case BinOp::GreaterEq: return 1076;
    case BinOp::In: return 1109;
  }
  return 0;
}

// Declared noreturn, so callers use it as the last statement on a path that must return a Value.
[[noreturn]] void mismatch(BinOp op, const Value& a, const Value& b) {
  type_mismatch(op_text(op), sub_code(op), {a, b});
}

// The day is truncated toward zero before the range check, so day 100 plus 10.7 gives day 110, and
// -0.5 truncates to -0, which passes. Results outside 0..1e8, and NaN, raise a mismatch instead of
// reaching the int32_t cast.
Value date_value(double day, BinOp op, const Value& a, const Value& b) {
  day = std::trunc(day);
  if (!(day >= 0 && day <= 1e8)) mismatch(op, a, b);  // also rejects NaN
  return Value::date(static_cast<int32_t>(day));
}

Value join(const Value& a, const Value& b, bool move_blanks, BinOp op) {
  const std::string& x = a.s();
  const std::string& y = b.s();
  // The size is checked before anything is allocated, so a result that would be too long throws
  // without being built.
  if (x.size() + y.size() > kMaxString) string_overflow(op_text(op));
  std::string r;
  r.reserve(x.size() + y.size());
  if (move_blanks) {
    // For -, the left text's trailing blanks move after the right text: "ab  " - "cd" gives "abcd
    // ", the same length as a plain join.
    size_t keep = x.size();
    while (keep > 0 && x[keep - 1] == ' ') --keep;
    r.append(x, 0, keep);
    r += y;
    r.append(x.size() - keep, ' ');
  } else {
    r = x;
    r += y;
  }
  return Value::str(std::move(r));
}

// Add and Sub keep the larger decimal count, Mul adds the two counts, and Div and Pow take
// settings().decimals; every result is built with width -1.
Value arithmetic(BinOp op, const Value& a, const Value& b) {
  const double x = a.n(), y = b.n();
  const int da = a.dec(), db = b.dec();
  switch (op) {
    case BinOp::Add: return Value::num(x + y, -1, clamp_dec(da > db ? da : db));
    case BinOp::Sub: return Value::num(x - y, -1, clamp_dec(da > db ? da : db));
    case BinOp::Mul: return Value::num(x * y, -1, clamp_dec(da + db));
    case BinOp::Div:
      if (y == 0) zero_division("/", 1340, {a, b});
      return Value::num(x / y, -1, settings().decimals);
    case BinOp::Mod:
      if (y == 0) zero_division("%", 1341, {a, b});
      // Mod of two operands with 0 decimals each gives 0 decimals, so 7 % 3 gives 1 with no
      // fraction; otherwise the set decimals apply. std::fmod keeps the sign of x, so -7 % 3 gives
      // -1.
      return Value::num(std::fmod(x, y), -1, (da == 0 && db == 0) ? 0 : settings().decimals);
    case BinOp::Pow: return Value::num(std::pow(x, y), -1, settings().decimals);
    default: break;
  }
  // Reached only when arithmetic is called with an operator that is not arithmetic.
  mismatch(op, a, b);
}

// Two texts can always be compared. Other pairs must be of the same type, and that type must be
// number, date or logical, so arrays, blocks, objects and NIL are refused here.
bool comparable(const Value& a, const Value& b) {
  if (a.is_str() && b.is_str()) return true;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Num:
    case Type::Date:
    case Type::Logical:
      return true;
    default:
      return false;
  }
}

// An empty left operand is never contained, so "" $ "abc" is false.
bool contains(const std::string& needle, const std::string& hay) {
  if (needle.empty()) return false;
  return std::string_view(hay).find(needle) != std::string_view::npos;
}

}  // namespace

// Every case either returns or ends in mismatch, which never returns, so no case falls through
// into the next one.
Value apply_binary(BinOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinOp::Add:
      if (a.is_num() && b.is_num()) return arithmetic(op, a, b);
      if (a.is_str() && b.is_str()) return join(a, b, false, op);
      // A date plus a number, in either order, is a date; date_value drops the number's fraction.
      if (a.is_date() && b.is_num()) return date_value(a.d() + b.n(), op, a, b);
      if (a.is_num() && b.is_date()) return date_value(a.n() + b.d(), op, a, b);
      mismatch(op, a, b);
    case BinOp::Sub:
      if (a.is_num() && b.is_num()) return arithmetic(op, a, b);
      if (a.is_str() && b.is_str()) return join(a, b, true, op);
      if (a.is_date() && b.is_num()) return date_value(a.d() - b.n(), op, a, b);
      // Date minus date is a plain number of days with default width and decimals, and it may be
      // negative.
      if (a.is_date() && b.is_date()) return Value::num(static_cast<double>(a.d()) - b.d());
      mismatch(op, a, b);
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::Mod:
    case BinOp::Pow:
      if (a.is_num() && b.is_num()) return arithmetic(op, a, b);
      mismatch(op, a, b);
    case BinOp::In:
      if (a.is_str() && b.is_str()) return Value::logical(contains(a.s(), b.s()));
      mismatch(op, a, b);
    case BinOp::Eq:
    case BinOp::ExactEq:
    case BinOp::NotEq: {
      // NIL equals only NIL and may be compared with anything.
      if (a.is_nil() || b.is_nil()) {
        bool eq = a.is_nil() && b.is_nil();
        return Value::logical(op == BinOp::NotEq ? !eq : eq);
      }
      // == also accepts two arrays, two blocks or two objects and compares them with
      // values_exactly_equal; = and <> refuse such pairs.
      if (op == BinOp::ExactEq) {
        if (comparable(a, b) || (a.type() == b.type() && (a.is_array() || a.is_block() || a.is_object())))
          return Value::logical(values_exactly_equal(a, b));
        mismatch(op, a, b);
      }
      if (!comparable(a, b)) mismatch(op, a, b);
      bool eq = values_equal(a, b);
      return Value::logical(op == BinOp::NotEq ? !eq : eq);
    }
    case BinOp::Less:
    case BinOp::LessEq:
    case BinOp::Greater:
    case BinOp::GreaterEq: {
      if (!comparable(a, b)) mismatch(op, a, b);
      // settings().exact is passed on, so the ordering of texts follows the current exact setting.
      int c = compare_values(a, b, settings().exact);
      switch (op) {
        case BinOp::Less: return Value::logical(c < 0);
        case BinOp::LessEq: return Value::logical(c <= 0);
        case BinOp::Greater: return Value::logical(c > 0);
        default: return Value::logical(c >= 0);
      }
    }
  }
  mismatch(op, a, b);
}

Value negate(const Value& a) {
  if (!a.is_num()) type_mismatch("-", 1080, {a});
  // The result keeps the operand's width and decimals.
  return Value::num(-a.n(), a.width(), a.dec());
}

// A number keeps its width and decimals. A date is clamped at day 0, so decrementing day 0 stays
// at 0. Any other type raises a mismatch whose symbol, ++ or --, follows the sign of delta.
Value step(const Value& a, int delta) {
  if (a.is_num()) return Value::num(a.n() + delta, a.width(), a.dec());
  if (a.is_date()) {
    double day = static_cast<double>(a.d()) + delta;
    if (day < 0) day = 0;
    return Value::date(static_cast<int32_t>(day));
  }
  type_mismatch(delta > 0 ? "++" : "--", delta > 0 ? 1086 : 1087, {a});
}

// Returns the logical's value; op and sub_code name the construct in the error.
bool require_logical(const Value& v, const char* op, int sub_code) {
  if (!v.is_logical()) type_mismatch(op, sub_code, {v});
  return v.l();
}

}  // namespace xb::compiler
