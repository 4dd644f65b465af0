// The commercial posting in the real program, in PRUEBA (inventory kind
// "P"), every document typed in its own dialog from the menu: a credit
// sale of 2 M001 at 1,000 for the sample's salesperson, a cash sale of 1
// D001, a credit sale of 12 A001 on a terminal that may sell without stock,
// a sales order, a delivery note of 1 M001, a ticket of 1 D001, a credit
// purchase of 10 A001 at 100 and a cash purchase of 5 A002 at 40, all on
// warehouse 01. "Contabilizar" lists them, the complementary accounts are
// confirmed, and the run posts all but the sale of 12 A001, which finds 10
// in the warehouse once the purchase is in: it stays pending whole and is
// told. Stock, average cost, the salesperson's commissions and the
// journal then hold what the rules give, worked by hand below.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "accounting/ledger_checker.h"
#include "app/pos_steps.h"
#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "xbase/dates.h"

namespace {

using app_test::column;
using app_test::ProgramCopy;
using app_test::u8;
using Texts = std::vector<std::string>;

std::string png(const char* name) { return app_test::png_step("posting_png", name); }

// This terminal may sell without stock (the sale of 12 A001) and sells at
// the counter from warehouse 01.
constexpr const char* kTerminal = "PUBLIC LPARMINFAC := .T.\r\nPUBLIC LPARMBDPOS := \"01\"\r\n";

// In DLG_VENTAS: the sample customer, then the sample's salesperson.
const std::string kCustomerAndSalesperson = app_test::kSampleCustomerHeader +
                                            "  set 111 \"5.1.05.18\"\n"
                                            "  set 112 \"00014\"\n"
                                            "  keys \"{Tab}\"\n";

// A sales line of `quantity` of `item` at the unit price `price` from
// warehouse 01.
std::string sales_line(const char* item, const char* quantity, const char* price) {
  return std::string("  press \"Incluír\"\n  set 113 \"") + item + "\"\n  keys \"{Tab}\"\n  set 116 \"01\"\n  set 117 \"" +
         quantity + "\"\n  keys \"{Tab}\"\n  set 118 \"" + price + "\"\n  set 119 \"0\"\n  keys \"{Enter}\"\n";
}

const std::string kAnotherDocument =
    "window ALERT\n"
    "  see \"Desea trabajar con otro comprobante\"\n"
    "  press \"Si\"\n";

// The three invoices in the sales invoices option.
std::string invoices() {
  return  // FC: 2 M001 at 1,000 (class B, 16 %).
         "window DLG_VENTAS\n" + kCustomerAndSalesperson + sales_line("m001", "2", "1000") +
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window Dlg_Fin_Vta\n"
         "  see \"2,320.00\"\n" +
         app_test::kRegisterWithoutPrinting + kAnotherDocument +
         // FE: 1 D001 at 500, cash.
         "window MuestraPend\n"
         "  press \"Nuevo\"\n"
         "window DLG_VENTAS\n"
         "  set 102 \"FE Efectivo\"\n" +
         kCustomerAndSalesperson + sales_line("d001", "1", "500") +
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         // Paid in cash.
         "window MENUTO\n"
         "  see \"Forma de pago\"\n"
         "  press \"OK\"\n"
         "window Dlg_Fin_Vta\n"
         "  see \"500.00\"\n" +
         app_test::kRegisterWithoutPrinting + kAnotherDocument +
         // FC: 12 A001 at 500, more than the warehouse holds.
         "window MuestraPend\n"
         "  press \"Nuevo\"\n"
         "window DLG_VENTAS\n" +
         kCustomerAndSalesperson + sales_line("a001", "12", "500") +
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n" +
         app_test::kAboveStockWarning +
         "window Dlg_Fin_Vta\n"
         "  see \"6,000.00\"\n" +
         app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument;
}

// A sales order of 3 M001 at 1,000.
std::string order() {
  return "window DLG_VENTAS\n" +
         app_test::kSampleCustomerHeader + sales_line("m001", "3", "1000") +
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window Dlg_Fin_Vta\n"
         "  see \"Resumen Pedido Venta\"\n" +
         app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument;
}

// A delivery note of 1 M001 at 1,000.
std::string delivery_note() {
  return "window DLG_REMISIONES\n" +
         app_test::kSampleCustomerHeader + app_test::delivery_note_line("m001", "", "", "1") +
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window DLG_FIN_REM\n"
         "  set 101 2\n"
         "  press \"OK\"\n" +
         app_test::kNoOtherDocument;
}

// A ticket of 1 D001 paid in cash.
std::string ticket() {
  return "window DLG_POS\n" + app_test::kFirstTicketHeader +
         "  set 113 \"D001\"\n"
         "  keys \"{Enter}\"\n"
         "  set 116 \"1\"\n"
         "  keys \"{Enter}\"\n"
         "  see \"# Items: 1\"\n"
         "  press \"Terminar\"\n"
         "window Dlg_Fin_Pos\n"
         "  set 116 \"500\"\n"
         "  focus 113\n"
         "  press \"200\"\n"
         // Back in the option's list, which is left.
         "window MuestraPend\n"
         "  see \"Ventas POS en el Pendiente\"\n"
         "  press \"Cancelar\"\n";
}

// A purchase from the supplier 00015: number, kind, one line.
std::string purchase(const char* number, const char* kind, const char* item, const char* quantity, const char* cost,
                     bool cash = false) {
  return std::string("window DLG_COMPRAS\n  set 101 \"") + number + "\"\n  keys \"{Tab}\"\n  set 102 \"" + kind +
         "\"\n  set 103 \"15-01-2026\"\n  keys \"{Tab}\"\n  set 104 \"2.2.05.05\"\n  set 105 \"00015\"\n"
         "  keys \"{Tab}\"\n  press \"Incluír\"\n  set 110 \"" + item + "\"\n  keys \"{Tab}\"\n  set 114 \"" +
         quantity + "\"\n  set 115 \"" + cost + "\"\n  keys \"{Enter}\"\n  keys \"{Esc}\"\n  press \"Terminar\"\n" +
         (cash ? "window MENUTO\n  see \"Forma de pago\"\n  press \"OK\"\n" : "") + "window Dlg_Fin_Cmp\n" +
         app_test::kRegisterWithoutPrinting;
}

std::string purchases() {
  return purchase("00000101", "CC Crédito", "A001", "10", "100") + kAnotherDocument +
         "window MuestraPend\n"
         "  press \"Nuevo\"\n" +
         purchase("00000102", "CE Efectivo", "A002", "5", "40", true) + app_test::kNoOtherDocument;
}

// Every option from the main menu, one after the other, then the
// program closed.
const std::string kOptions =
    "window MAIN\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Pedidos de Venta\"\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Punto de Venta\"\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Compra\"\n"
    "  menu \"Módulos/Ventas-Compras/Procesos/Contabilizar\"\n"
    "  press \"Cerrar la aplicación\"\n";

// The posting: every pending document chosen in the picker, the
// complementary accounts confirmed as the company keeps them, and the sale
// short of stock told.
std::string posting() {
  return "window PACONTABIL\n"
         "  see \"Documentos pendientes\"\n"
         "  see \"P0000001\"\n"
         "  check-layout\n" +
         png("pacontabil_ges.png") +
         "  press \"Sel/Des todos\"\n"
         "  press \"Contabilizar\"\n"
         "window ALERT\n"
         "  see \"Desea parametrizar Códigos Contables complementarios para Facturación ?\"\n"
         "  press \"Si\"\n"
         "window LEER_DATOS\n"
         "  see \"Parametrización de Códigos Contables complementarios para Facturación\"\n"
         "  see \"Caja/Banco/Otros\"\n"
         "  see \"1.1.05.05\"\n"
         "  see \"Retención I.C.A. Compra/Venta\"\n"
         "  check-layout\n" +
         png("codigos_complementarios.png") +
         "  press \"Continuar\"\n"
         // The progress box, at whichever document the run is.
         "window MSGMETER3\n"
         "  see \"Por favor espere\"\n"
         "  check-layout\n" +
         png("progreso.png") +
         "window MSGINFO\n"
         "  see \"Existen Documentos sin contabilizar por tener inventario negativo.\"\n"
         "  press \"Aceptar\"\n"
         "window title \"Documento no contabilizado\"\n"
         "  see \"Documento:      FC00000003\"\n"
         "  see \"Item:                  A001\"\n"
         "  see \"Bodega:            01\"\n"
         "  see \"Cantidad Doc.:  12.00\"\n"
         "  see \"Existencia:         10.00\"\n"
         "  check-layout\n"
         "  press \"Aceptar\"\n";
}

}  // namespace

TEST(CommercialPostingScenario, ThePendingDocumentsArePostedFromTheMenuAndTheOneShortOfStockIsTold) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup(kTerminal);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8(kOptions + invoices() + order() + delivery_note() + ticket() + purchases() +
                                  posting()) +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // Pending: the refused sale whole, nothing else.
  EXPECT_EQ(column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO"), Texts{"00000003"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), Texts{"00000003"});
  for (const char* file : {"PRUEBA/ZQPDTCMP.DBF", "PRUEBA/ZQPDTALB.DBF", "PRUEBA/ZQPDTPTV.DBF", "PRUEBA/ZQPDTCON.DBF"})
    EXPECT_TRUE(column(folder, file, "NUMERO").empty()) << file;
  // In the histories.
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAINV.01", "TIPO"), (Texts{"CC", "CE", "FA", "FC", "FE", "FE"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAPED.DBF", "TIPO"), Texts{"fc"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAFAC.01", "NUMERO"), (Texts{"00000001", "00000002", "P0000001"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQPEDVTA.DBF", "TIPO"), Texts{"fc"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRACMP.01", "NUMERO"), (Texts{"00000101", "00000102"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAALB.DBF", "ALBPER"), Texts{"01"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAPTV.01", "EMISOR"), Texts{"EFECTIVO"});

  // Stock and average cost: A001 10 bought at 100; M001 20 at 600 less 1
  // delivered and 2 sold, worth 12,000 - 600 - 1,200; D001 4 at 300 less
  // the cash sale and the ticket.
  const Texts in = column(folder, "PRUEBA/ZQDAAINV.01", "ENTRA_ACT");
  const Texts out = column(folder, "PRUEBA/ZQDAAINV.01", "SALID_ACT");
  const Texts value = column(folder, "PRUEBA/ZQDAAINV.01", "COSTO_ACT");
  const Texts average = column(folder, "PRUEBA/ZQDAAINV.01", "ULT_COPAC");
  ASSERT_GE(in.size(), 5u);
  EXPECT_EQ((Texts{in[0], out[0], value[0], average[0]}), (Texts{"10", "0", "1000", "100"})) << "A001";
  EXPECT_EQ((Texts{in[3], out[3], value[3], average[3]}), (Texts{"4", "2", "600", "300"})) << "D001";
  EXPECT_EQ((Texts{in[4], out[4], value[4], average[4]}), (Texts{"20", "3", "10200", "600"})) << "M001";
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAINV.01", "ALBA_ACT")[4], "1");
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAABOD.01", "BOD01", "NO_PARTE", "A001"), Texts{"10"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAABOD.01", "BOD01", "NO_PARTE", "M001"), Texts{"17"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAABOD.01", "BOD01", "NO_PARTE", "D001"), Texts{"2"});

  // The salesperson sold 2,000 + 500 + 500 and earned 1 % of each line at
  // its price A (20 + 5 + 5) and 2 % of each net (40 + 10 + 10).
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "PERVTAS"), Texts{"3000"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "PERCOM"), Texts{"90"});

  // Every voucher in the journal and balanced; the books sound.
  std::map<std::string, long> vouchers;
  const std::vector<xb::Value> kinds = app_test::field_values(folder, "PRUEBA/ZQTRACON.01", "TIPO_COMP");
  const std::vector<xb::Value> numbers = app_test::field_values(folder, "PRUEBA/ZQTRACON.01", "COMPROBA");
  const std::vector<xb::Value> amounts = app_test::field_values(folder, "PRUEBA/ZQTRACON.01", "MONTO");
  for (size_t i = 0; i < amounts.size(); ++i)
    vouchers[kinds[i].s() + numbers[i].s()] += std::lround(amounts[i].n() * 100);
  EXPECT_EQ(vouchers, (std::map<std::string, long>{{"CC00000101", 0},
                                                   {"CE00000102", 0},
                                                   {"FC00000001", 0},
                                                   {"FE00000002", 0},
                                                   {"FEP0000001", 0}}));
  for (const std::string& fault : ledgertest::check_ledger((folder.path() / "PRUEBA/").string(), {}))
    ADD_FAILURE() << fault;
}
