// The old text-screen tools of the lookup module: the text calculator
// CALCUL (keypad and tape on the text screen) with its key handlers, the
// frame of the old text lookup list HAZVEN and the statement-format
// stepper PROXBAL.
#pragma once

#include <string>
#include <vector>

namespace common {

// The calculator's state: the number being typed, the running total and
// the tape. Operators apply the entry to the total and print it with its
// sign; "=" prints a rule and the total.
class Calculator {
 public:
  void type(char digit_or_point);
  void backspace();
  void apply(char op);  // '+', '-', '*', '/'
  void equals();
  void clear_entry() { entry_.clear(); }
  void clear_tape();
  void set_decimals(int d) { decimals_ = d; }
  double total() const { return total_; }
  const std::string& entry() const { return entry_; }
  const std::vector<std::string>& tape() const { return tape_; }
  // A number as the tape shows it: 20 digits wide with the decimals.
  std::string shown(double v) const;

 private:
  double entered() const;
  std::string entry_;
  double total_ = 0;
  int decimals_ = 2;
  std::vector<std::string> tape_;
};

// Runs the calculator on the text screen until Esc; the caller's key
// handlers and screen come back afterwards. Returns the final total.
double CALCUL();

// The calculator's end: its total, and whether "=" showed that total last
// (nothing typed after it).
struct CalculatorEnd {
  double total = 0;
  bool totalled = false;
};
CalculatorEnd run_calculator();

// Binds Alt+F1 to the calculator for the entry fields of the dialog about
// to open (the caller restores the keys, as with any SET KEY): a total
// shown by "=" when the calculator ends goes back into a numeric field.
void bind_calculator_key();

// The frame of the old text lookup list: TIT, TITVEN and the keys line,
// at TOPEC, COL1 .. MAXCC, COL2.
void HAZVEN();

void register_text_calculator();

}  // namespace common
