#include "reports/criteria/report_vars.h"

#include "common/variables.h"
#include "xbase/eval.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

bool flag(std::string_view name) {
  const Value v = xb::get_var(name);
  return v.is_logical() && v.l();
}

double number(std::string_view name) {
  const Value v = xb::get_var(name);
  return v.is_num() ? v.n() : 0;
}

std::string text(std::string_view name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? v.s() : std::string();
}

void set(std::string_view name, Value v) { common::assign_or_publish(name, std::move(v)); }
void set_flag(std::string_view name, bool on) { set(name, Value::logical(on)); }
void set_text(std::string_view name, const std::string& t) { set(name, Value::str(t)); }
void set_number(std::string_view name, double n) { set(name, Value::num(n)); }
void append_text(std::string_view name, const std::string& more) { set_text(name, text(name) + more); }

namespace {

Value option_member(std::string_view member) {
  if (!xb::get_var("OAP99").is_object()) return {};
  return xb::eval("OAP99:" + std::string(member));
}

}  // namespace

bool option_flag(std::string_view member) {
  const Value v = option_member(member);
  return v.is_logical() && v.l();
}

double option_number(std::string_view member) {
  const Value v = option_member(member);
  return v.is_num() ? v.n() : 0;
}

void set_option(std::string_view member, const Value& v) {
  if (!xb::get_var("OAP99").is_object()) return;
  // The value travels in a private, never as text inside the expression.
  xb::PrivateFrame frame("SET_OPTION");
  frame.declare("XOPTVALUE_", v);
  xb::eval("OAP99:" + std::string(member) + " := XOPTVALUE_");
}

std::string area() { return xb::upper_text(xb::alltrim_text(text("G_APL"))); }

int option() { return static_cast<int>(number("OPCION")); }

bool esc_waiting() { return xb::next_key() == xb::K_ESC; }

bool condition_holds() {
  const std::string cond = xb::alltrim_text(text("CONDICION"));
  if (cond.empty()) return true;
  const Value v = xb::eval(cond);
  return !v.is_logical() || v.l();
}

std::string empty_user_criterion() { return ".T." + std::string(247, ' '); }

}  // namespace reports
