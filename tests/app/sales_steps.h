// Scenario steps the sales invoice scenarios share: the option, a credit
// invoice's header for the sample customer, a line of A001, the stock
// warning, the summary registered without printing and the question that
// follows it. CP1252, so they go inside u8() with the steps around them.
#pragma once

#include <string>

namespace app_test {

// The sales invoices option, then the close box queued for when it is left.
inline const std::string kSalesInvoicesOption =
    "window MAIN\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
    "  press \"Cerrar la aplicación\"\n";

// In DLG_VENTAS: the emission date 15-01-2026, the receivable account
// 1.3.05.05 and the sample customer 00012, each confirmed.
inline const std::string kSampleCustomerHeader =
    "  set 103 \"15-01-2026\"\n"
    "  keys \"{Tab}\"\n"
    "  set 104 \"1.3.05.05\"\n"
    "  set 105 \"00012\"\n"
    "  keys \"{Tab}\"\n";

// A new line: item A001 (typed in lower case), confirmed.
inline const std::string kItemA001Typed =
    "  press \"Incluír\"\n"
    "  set 113 \"a001\"\n"
    "  keys \"{Tab}\"\n";

// The rest of that line: 2 from warehouse 01 at 100, no discount, entered.
inline const std::string kTwoAt100Entered =
    "  set 116 \"01\"\n"
    "  set 117 \"2\"\n"
    "  set 118 \"100\"\n"
    "  set 119 \"0\"\n"
    "  keys \"{Enter}\"\n";

// A line of 2 of A001 at 100 from warehouse 01.
inline const std::string kTwoOfA001Line = kItemA001Typed + kTwoAt100Entered;

// The warning of a quantity above the stock, on a terminal that may sell
// without stock.
inline const std::string kAboveStockWarning =
    "window MSGALERT\n"
    "  see \"Cantidad mayor que la existencia actual\"\n"
    "  press \"Aceptar\"\n";

// In the summary Dlg_Fin_Vta: registered without printing.
inline const std::string kRegisterWithoutPrinting =
    "  set 130 2\n"
    "  press 200\n";

// After registering with printing: no format chosen (the option's listed
// one prints) and the printed text sent to the screen.
inline const std::string kListedFormatOnScreen =
    "window ALERT\n"
    "  see \"Desea seleccionar Formato\"\n"
    "  press \"No\"\n"
    "window ALERT\n"
    "  see \"A dónde desea enviar el informe\"\n"
    "  press \"Pantalla\"\n";

inline const std::string kNoOtherDocument =
    "window ALERT\n"
    "  see \"Desea trabajar con otro comprobante\"\n"
    "  press \"No\"\n";

// The delivery-note option, then the close box queued for when it is left.
inline const std::string kDeliveryNotesOption =
    "window MAIN\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
    "  press \"Cerrar la aplicación\"\n";

// In DLG_REMISIONES, with the focus on the item: a line of `item` from
// warehouse 01 at 100 with the units per box, boxes and total units typed
// (an empty text leaves that field as the line started), entered from the
// total units. A saved line leaves the focus on the next line's item.
inline std::string delivery_note_line_typed(const std::string& item, const std::string& per_box,
                                            const std::string& boxes, const std::string& total) {
  std::string steps = "  set 113 \"" + item + "\"\n  keys \"{Tab}\"\n  set 116 \"01\"\n  set 117 \"100\"\n";
  if (!per_box.empty()) steps += "  set 118 \"" + per_box + "\"\n";
  if (!boxes.empty()) steps += "  set 119 \"" + boxes + "\"\n";
  steps += "  set 120 \"" + total + "\"\n  keys \"{Enter}\"\n";
  return steps;
}

// The same line started with "Incluír".
inline std::string delivery_note_line(const std::string& item, const std::string& per_box, const std::string& boxes,
                                      const std::string& total) {
  return "  press \"Incluír\"\n" + delivery_note_line_typed(item, per_box, boxes, total);
}

// The refusal of a delivery note's quantity above the stock.
inline const std::string kNoteAboveStock =
    "window MSGSTOP\n"
    "  see \"PRECAUCION: Cantidad mayor que la existencia actual\"\n"
    "  press \"Aceptar\"\n";

}  // namespace app_test
