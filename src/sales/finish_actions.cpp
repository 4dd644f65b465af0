/*
 * Builds the summary's choice radio and proceed button over a caller-owned choice. The button
 * caption follows the radio, and the dialog's validation reads a flag that only the button sets.
 */
#include "sales/finish_actions.h"

#include <memory>

#include "kit/binding.h"
#include "kit/dialog.h"
#include "ui/print_formats.h"
#include "xbase/value.h"

namespace sales {

// Both register choices share the Continuar caption; only retake and abandon get their own.
std::string finish_button_caption(FinishChoice c) {
  switch (c) {
    case FinishChoice::Retake:
      return "Ret&oma";
    case FinishChoice::Abandon:
      return "&Abandona";
    default:
      return "&Continuar";
  }
}

void add_finish_actions(kit::Dialog& dlg, FinishChoice& choice, std::function<bool()> may_register) {
  using xb::Value;
  // Set by the button only: any other way out of the dialog is a retake.
  auto proceeding = std::make_shared<bool>(false);
  dlg.radio(130, {"Registrar e &imprimir", "Registrar &sin imprimir", "Re&tomar", "A&bandonar"},
            kit::bind([&choice] { return Value::integer(static_cast<int>(choice)); },
                      [&choice](const Value& v) { choice = static_cast<FinishChoice>(static_cast<int>(v.n())); }))
      .on_change([&dlg, &choice] { dlg.item(200).set_text(finish_button_caption(choice)); });
  dlg.button(200, finish_button_caption(choice),
             [&dlg, &choice, proceeding, may_register] {
               const bool registers = choice == FinishChoice::RegisterAndPrint || choice == FinishChoice::Register;
               // A refused register returns before the flag is set, so the dialog stays open. With
               // no callback, the register goes ahead.
               if (registers && may_register && !may_register()) return;
               // The result of the format choice is not checked: the dialog closes whatever it
               // returns.
               if (choice == FinishChoice::RegisterAndPrint) (void)ui::SELECFRM();
               *proceeding = true;
               dlg.end(1);
             })
      .default_button()
      .set_tooltip("Proceder según acción seleccionada");
  dlg.valid([&choice, proceeding] {
    if (!*proceeding) choice = FinishChoice::Retake;
    return true;
  });
}

}  // namespace sales
