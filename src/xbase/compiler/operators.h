// The xBase operators on values. Each either returns the result or throws an
// XbError (type mismatch, division by zero, overflow) for the running node.
//
// Numbers carry their display decimals: + and - keep the larger of the
// operands' decimals, * adds them, / ** ^ give SET DECIMALS decimals, and %
// of two whole numbers stays whole. Texts: + joins, - joins moving the left
// text's trailing blanks to the end. Dates: date +/- number is a date,
// date - date the number of days.
#pragma once

#include "xbase/value.h"

namespace xb::compiler {

enum class BinOp { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, NotEq, Less, LessEq, Greater, GreaterEq, In };

Value apply_binary(BinOp op, const Value& a, const Value& b);
Value negate(const Value& a);
// ++ and --: numbers and dates step by one.
Value step(const Value& a, int delta);
// The condition of .AND., .OR., .NOT. and IIF must be logical.
bool require_logical(const Value& v, const char* op, int sub_code);

}  // namespace xb::compiler
