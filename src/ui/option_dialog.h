// The option dialog: PROMPT collects choices, MENU2 shows them as radio
// buttons in a TMiMenu dialog and returns the chosen number (0 when left
// with Salir, Esc or the close box). The public LCANCMENU says whether the
// dialog was left without choosing. Also the size helpers the dialog uses:
// CALCULANCH2, NFACTORALTO and LOG10. PINTAOTROS(dialog, option menu) by
// name puts the dialog's frame and its Continuar and Salir buttons on any
// dialog; Continuar hands its radio menu's option to the menu's nOp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui {

// PROMPT: appends {row, column, text} to AMENUPROMPTS; "$" marks the
// accelerator, else "&" goes before the trimmed text.
void PROMPT(int row, int column, const std::string& text);
std::string prompt_caption(const std::string& text);

struct Menu2Options {
  std::string title;
  double top = 0, left = 0, bottom = 0, width = 0;
  int default_option = 1;
};
// MENU2: the prompts collected so far (the list is emptied).
int MENU2(const Menu2Options& o);

double CALCULANCH2(const std::string& text);
double NFACTORALTO(int prompts);
std::optional<double> LOG10(double x);

void register_option_dialog_functions();

}  // namespace ui
