/*
 * Ends a delivery note. ZQTPRALB unsets some function keys, handles an empty note, shows the
 * four-way choice from choose_delivery_finish and, on register, saves through save_delivery_note.
 * The outcome is left in CONFORME, LPREGUNTA, LCANCTODO and OAP99:lPrint for the delivery-note
 * loop to read.
 */
#include "sales/delivery_finish.h"

#include "common/container_members.h"
#include "common/messages.h"
#include "common/variables.h"
#include "kit/binding.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "sales/delivery_save.h"
#include "sales/document_totals.h"
#include "ui/print_formats.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"

namespace sales {

namespace {

using xb::Value;

// The radio control's id, which is also the control focused when the dialog opens.
constexpr int kChoices = 101;

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

}  // namespace

DeliveryChoice choose_delivery_finish() {
  // The first choice is preselected, so OK without touching the radio registers and prints.
  Value chosen = Value::integer(static_cast<int>(DeliveryChoice::RegisterAndPrint));
  kit::Dialog dlg("DLG_FIN_REM", "Terminar Remisión");
  kit::LaterFocus focus(dlg);
  dlg.default_size(300, 220);
  // "O&K": Alt+O already chooses "Ret&omar".
  dlg.radio(kChoices, {"&Registrar e imprimir", "Registrar &sin imprimir", "Ret&omar", "&Abandonar"},
            kit::bind_value(chosen));
  dlg.button(1, "O&K", [&] { dlg.end(1); }).default_button();
  dlg.on_init([&] { focus.later(kChoices); });
  // Esc, closing the window or any other ending than the OK button counts as Back.
  if (dlg.activate() != 1) return DeliveryChoice::Back;
  const int n = static_cast<int>(chosen.n());
  // A bound value outside 1 to 4 also becomes Back, so the cast never produces an undeclared
  // choice.
  return n >= 1 && n <= 4 ? static_cast<DeliveryChoice>(n) : DeliveryChoice::Back;
}

bool ZQTPRALB() {
  xb::SetKeyGuard keys;
  for (int k : {xb::K_F4, xb::K_F9, xb::K_F11}) xb::set_key(k, Value());

  // An empty note always lets the dialog close; only a No to the question also ends the whole
  // option.
  if (work_table_lines().empty()) {
    set_var("CONFORME", Value::str("C"));
    if (common::ZQSINO("¿ Desea trabajar con otra Remisión ?") != 1) set_var("LCANCTODO", Value::logical(true));
    return true;
  }

  const DeliveryChoice choice = choose_delivery_finish();
  switch (choice) {
    case DeliveryChoice::Back:
    case DeliveryChoice::Retake:
      set_var("CONFORME", Value::str("N"));
      return false;
    case DeliveryChoice::Abandon:
      set_var("CONFORME", Value::str("C"));
      set_var("LPREGUNTA", Value::logical(true));
      return true;
    case DeliveryChoice::RegisterAndPrint:
    case DeliveryChoice::Register:
      break;
  }
  const bool print = choice == DeliveryChoice::RegisterAndPrint;
  // The print format is picked before the save, and its answer does not stop the save.
  if (print) (void)ui::SELECFRM();
  if (!save_delivery_note()) {
    // Nothing stored: the user is back on the lines with the note.
    set_var("CONFORME", Value::str("N"));
    return false;
  }
  set_var("CONFORME", Value::str("S"));
  set_var("LPREGUNTA", Value::logical(true));
  (void)common::set_container_member("OAP99", "lPrint", Value::logical(print));
  return true;
}

void register_delivery_finish_functions() {
  xb::register_function("ZQTPRALB", [](xb::Args&) { return Value::logical(ZQTPRALB()); });
}

}  // namespace sales
