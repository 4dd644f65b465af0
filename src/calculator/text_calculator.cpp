#include "calculator/text_calculator.h"

#include <cmath>
#include <cstdio>

#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "kit/text_screen.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

kit::TextScreen& S() { return kit::text_screen(); }

// The calculator in use, for the key handlers called by name.
Calculator*& running_calculator() {
  static Calculator* c = nullptr;
  return c;
}

int var_int(const char* name, int dflt) {
  const Value v = xb::get_var(name);
  return v.is_num() ? static_cast<int>(v.n()) : dflt;
}

using xb::var_text;

constexpr int kTop = 3, kLeft = 50, kBottom = 21, kRight = 78;

void draw(const Calculator& c) {
  const kit::TextColor frame = kit::parse_text_color("W+/B");
  S().fill(kTop, kLeft, kBottom, kRight, U' ', frame);
  S().frame(kTop, kLeft, kBottom, kRight, true, frame);
  S().write_text(kTop, kLeft + 9, " Calculadora ", frame);
  const char* pad[] = {"  7  8  9   /", "  4  5  6   *", "  1  2  3   -", "  0  .  =   +",
                       "  C Borra   D Decimales", "  E Nueva cinta   Esc Sale"};
  for (int i = 0; i < 6; ++i) S().write_text(kTop + 1 + i, kLeft + 2, pad[i], frame);
  S().write_text(kTop + 8, kLeft + 2, std::string(24, '\xC4'), frame);
  const auto& tape = c.tape();
  const int rows = kBottom - kTop - 11;
  const size_t first = tape.size() > static_cast<size_t>(rows) ? tape.size() - static_cast<size_t>(rows) : 0;
  for (size_t i = first; i < tape.size(); ++i)
    S().write_text(kTop + 9 + static_cast<int>(i - first), kLeft + 2, tape[i], frame);
  std::string entry = c.entry().empty() ? "0" : c.entry();
  if (entry.size() < 24) entry = std::string(24 - entry.size(), ' ') + entry;
  S().write_text(kBottom - 1, kLeft + 2, entry, kit::parse_text_color("N/W"));
  S().show();
}

void with_calculator(void (*fn)(Calculator&)) {
  if (Calculator* c = running_calculator()) fn(*c);
}

}  // namespace

void Calculator::type(char c) {
  if (c == '.' && entry_.find('.') != std::string::npos) return;
  if (entry_.size() < 20) entry_ += c;
}

void Calculator::backspace() {
  if (!entry_.empty()) entry_.pop_back();
}

double Calculator::entered() const { return entry_.empty() ? 0 : std::atof(entry_.c_str()); }

std::string Calculator::shown(double v) const { return xb::format_number_plain(v, decimals_, 20); }

void Calculator::apply(char op) {
  const double v = entered();
  switch (op) {
    case '+': total_ += v; break;
    case '-': total_ -= v; break;
    case '*': total_ *= v; break;
    case '/':
      if (v == 0) {
        tape_.push_back(shown(v) + " / ERROR");  // a division by zero leaves the total
        entry_.clear();
        return;
      }
      total_ /= v;
      break;
    default: return;
  }
  tape_.push_back(shown(v) + " " + op);
  entry_.clear();
}

void Calculator::equals() {
  if (!entry_.empty()) apply('+');
  tape_.push_back(std::string(20, '-'));
  tape_.push_back(shown(total_) + " =");
}

void Calculator::clear_tape() {
  tape_.clear();
  total_ = 0;
  entry_.clear();
}

double CALCUL() { return run_calculator().total; }

CalculatorEnd run_calculator() {
  if (running_calculator()) return {running_calculator()->total(), false};  // Alt+F1 only while idle
  Calculator calc;
  running_calculator() = &calc;
  struct Reset {
    ~Reset() { running_calculator() = nullptr; }
  } reset;
  xb::SetKeyGuard keys;
  const auto saved = S().save(kTop, kLeft, kBottom, kRight);
  for (int k = xb::K_ALT_F1; k >= xb::K_ALT_F1 - 9; --k) xb::set_key(k, Value());
  for (;;) {
    draw(calc);
    const int key = xb::inkey(true);
    if (key == xb::K_ESC || key == 0) break;
    const char c = key > 0 && key < 256 ? static_cast<char>(key) : '\0';
    const char* handler = c == '+' ? "SMAS" : c == '-' ? "SMENOS" : c == '*' ? "SPOR" : c == '/' ? "SDIV"
                          : c == '=' || key == xb::K_ENTER ? "SIGUAL"
                          : c == 'C' || c == 'c' ? "SC" : c == 'D' || c == 'd' ? "SD" : c == 'E' || c == 'e' ? "SE"
                                                                                                                : nullptr;
    if (handler) {
      xb::call_function(handler);
    } else if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
      calc.type(c == ',' ? '.' : c);
    } else if (key == xb::K_BS) {
      calc.backspace();
    }
  }
  S().restore(saved);
  const auto& tape = calc.tape();
  const bool totalled = calc.entry().empty() && !tape.empty() && tape.back().size() > 2 &&
                        tape.back().compare(tape.back().size() - 2, 2, " =") == 0;
  return {calc.total(), totalled};
}

void bind_calculator_key() {
  xb::set_key(xb::K_ALT_F1, xb::native_block([](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? a[2].s() : std::string();
    const CalculatorEnd end = run_calculator();
    if (end.totalled && !var.empty() && xb::var_exists(var)) {
      const Value v = xb::get_var(var);
      if (v.is_num()) xb::set_var(var, Value::num(end.total, v.width(), v.dec()));
    }
    return Value();
  }));
}

void HAZVEN() {
  const int top = var_int("TOPEC", 7), left = var_int("COL1", 15), right = var_int("COL2", 64);
  const int bottom = var_int("MAXCC", kit::TextScreen::kRows - 4);
  const kit::TextColor c = kit::parse_text_color("W+/B");
  S().fill(top, left, bottom, right, U' ', c);
  S().frame(top, left, bottom, right, true, c);
  const std::string title = var_text("TIT");
  const int width = right - left + 1;
  if (!title.empty())
    S().write_text(top, left + std::max(1, (width - static_cast<int>(title.size())) / 2), title.substr(0, width - 2), c);
  S().write_text(top + 1, left + 1, var_text("TITVEN").substr(0, static_cast<size_t>(std::max(0, width - 2))), c);
  S().write(bottom, left + 1, U"\u2191\u2193 ", c);
  S().write_text(bottom, left + 4, std::string("PgUp PgDn <Enter>=(Selecciona) <Esc>=(Salir)").substr(0, std::max(0, width - 5)), c);
  S().show();
}

namespace {

// PROXBAL: the statement-format list LISBAL one record on (down arrow) or
// back, its NOMBAL written into the field's variable.
void PROXBAL(const xb::Args& a) {
  const std::string var = xb::upper_name(text_arg(a, 2));
  const int area = dbf::workareas().find_alias("LISBAL");
  if (var.empty() || area == 0) return;
  dbf::WorkArea& w = *dbf::workareas().area(area);
  w.skip(xb::last_key() == xb::K_DOWN ? 1 : -1);
  if (w.eof()) w.go_bottom();
  if (w.bof()) w.go_top();
  const int f = w.field_index("NOMBAL");
  if (f >= 0 && !w.eof()) xb::set_var(var, w.get(f));
}

}  // namespace

void register_text_calculator() {
  xb::register_functions({
      {"CALCUL", [](xb::Args&) { return Value::num(CALCUL(), -1, 2); }},
      {"SMAS", [](xb::Args&) { with_calculator([](Calculator& c) { c.apply('+'); }); return Value(); }},
      {"SMENOS", [](xb::Args&) { with_calculator([](Calculator& c) { c.apply('-'); }); return Value(); }},
      {"SPOR", [](xb::Args&) { with_calculator([](Calculator& c) { c.apply('*'); }); return Value(); }},
      {"SDIV", [](xb::Args&) { with_calculator([](Calculator& c) { c.apply('/'); }); return Value(); }},
      {"SIGUAL", [](xb::Args&) { with_calculator([](Calculator& c) { c.equals(); }); return Value(); }},
      {"SC", [](xb::Args&) { with_calculator([](Calculator& c) { c.clear_entry(); }); return Value(); }},
      {"SD", [](xb::Args&) {
         // The next digit typed is the number of decimals; anything else keeps 2.
         with_calculator([](Calculator& c) {
           const int k = xb::inkey(true);
           c.set_decimals(k >= '0' && k <= '9' ? k - '0' : 2);
         });
         return Value();
       }},
      {"SE", [](xb::Args&) { with_calculator([](Calculator& c) { c.clear_tape(); }); return Value(); }},
      {"HAZVEN", [](xb::Args&) { HAZVEN(); return Value(); }},
      {"PROXBAL", [](xb::Args& a) { PROXBAL(a); return Value(); }},
  });
}

}  // namespace common
