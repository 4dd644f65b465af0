// Scenario steps the inventory voucher scenarios share: the options of the
// transactions menu, the end menu and the question that follows it. CP1252,
// so they go inside u8() with the steps around them.
#pragma once

#include <string>

#include "app/zq_run.h"

namespace app_test {

// The option at `path` of the inventory menu ("Transacciones/...",
// "Archivos maestros/..."), then the close box queued for when the option
// is left.
inline std::string inventory_menu(const std::string& path) {
  return "window MAIN\n  menu \"Módulos/Inventarios-Bodegas/" + path + "\"\n  press \"Cerrar la aplicación\"\n";
}

// The option `item` of the inventory transactions menu.
inline std::string inventory_option(const char* item) { return inventory_menu(std::string("Transacciones/") + item); }

// The end menu, already open, answered with `choice` (1 Guardar,
// 3 Cancelar), then no print.
inline std::string inventory_end_choice(int choice) {
  std::string s = "window title \"Terminar Asiento\"\n"
                  "  set 101 " +
                  std::to_string(choice) + "\n  press \"OK\"\n";
  if (choice == 1) s += "window ALERT\n  see \"Desea imprimir Movimiento\"\n  press \"No\"\n";
  return s;
}

// Terminar pressed and the end menu answered with `choice`.
inline std::string inventory_end_menu(int choice) { return "  press \"Terminar\"\n" + inventory_end_choice(choice); }

// The question that follows the archive in a company of inventory kind "P",
// declined: the costs stay as archived.
inline const std::string kRecalculationDeclined =
    "window ALERT\n"
    "  see \"¿ Desea recalcular costos ?\"\n"
    "  press \"Cancelar\"\n";

inline const std::string kNoOtherVoucher =
    "window ALERT\n"
    "  see \"Desea trabajar con otro comprobante\"\n"
    "  press \"No\"\n";

// No other voucher, and the program closed.
inline const std::string kNoOtherThenLeave = kNoOtherVoucher + kAnswerClosingQuestion;

// `quantity` of A001 at 100 into warehouse 01, third party 00012, typed
// into the entry voucher DLG_ENT_SAL on 15-01-2026.
inline std::string a001_typed(const std::string& quantity) {
  return "  set 102 \"15-01-2026\"\n"
         "  set 104 \"00012\"\n"
         "  keys \"{Tab}\"\n"
         "  set 110 \"a001\"\n"
         "  keys \"{Tab}\"\n"
         "  set 112 \"01\"\n"
         "  set 113 \"" + quantity + "\"\n"
         "  set 115 \"100\"\n"
         "  keys \"{Enter}\"\n";
}
inline const std::string kTenOfA001Typed = a001_typed("10");

}  // namespace app_test
