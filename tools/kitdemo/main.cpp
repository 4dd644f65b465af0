// kitdemo: a small program on the GUI kit. A main frame with a menu and a
// button bar, a customer card laid out by the kit, and message boxes. With
// ZQ_SCENARIO set it plays that scenario and writes the transcript; without
// it, it waits for a real user.
#include <cstdio>
#include <string>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/msgbox.h"
#include "kit/scenario_run.h"
#include "xbase/codepage.h"
#include "xbase/memvars.h"

namespace {

void customer_card() {
  xb::PrivateFrame frame("CLIENTES");
  frame.declare("MNOMBRE", xb::Value::str(std::string(30, ' ')));
  frame.declare("MSALDO", xb::Value::num(0, 10, 2));
  frame.declare("MFECHA", xb::Value::date(0));
  frame.declare("MPAGO", xb::Value::integer(1));
  kit::Dialog dlg("CLIENTE", "Ficha del cliente");
  dlg.say(101, "Razón social:");
  dlg.get(102, kit::bind_var("MNOMBRE")).picture("@!").valid([] {
    return !xb::get_var("MNOMBRE").empty();
  });
  dlg.say(103, "Saldo:");
  dlg.get(104, kit::bind_var("MSALDO")).picture("@E 9,999,999.99");
  dlg.say(105, "Fecha de alta:");
  dlg.get(106, kit::bind_var("MFECHA"));
  dlg.say(107, "Forma de pago:");
  dlg.radio(108, {"Contado", "Crédito"}, kit::bind_var("MPAGO"));
  dlg.button(1, "&Aceptar", [&] {
    if (kit::msg_yes_no("¿Guardar el cliente?", "Confirme")) dlg.end(1);
  }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

}  // namespace

int main() {
  kit::ensure_app();
  std::string error;
  auto scenario = kit::ScenarioRun::from_environment(error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", xb::cp1252_to_utf8(error).c_str());
    return 2;
  }
  kit::Frame frame("Demostración del kit");
  kit::Menu file = frame.menu_bar().popup("&Archivo");
  file.item("&Clientes", customer_card, "Ficha de clientes");
  file.separator();
  file.item("&Salir", [&] { frame.request_close(); });
  frame.on_close([] { return kit::msg_yes_no("¿Desea terminar su sesión?"); });
  frame.add_button("Acerca", "Acerca de", [] { kit::msg_info("Demostración del kit\nVersión 1.0"); });
  frame.set_message("Seleccione su opción");
  frame.run();
  return scenario ? scenario->finish() : 0;
}
