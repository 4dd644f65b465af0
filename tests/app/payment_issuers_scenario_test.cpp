// The payment issuers and the VAT mode chooser in the real program: the
// option from the menu adds a bank and a card issuer, refuses a kind other
// than BC or TC and a pair already there; the chooser, opened from the
// company's entry script, gives the mode chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

TEST(PaymentIssuersScenario, IssuersAreAddedAndABadKindOrARepeatedPairRefused) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  // Grid columns: 1 kind, 2 issuer. The third row's kind "XX" is refused
  // with a message, its issuer VISA under TC (already there) on the status
  // line; the row is left with its kind alone.
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Ventas-Compras/Archivos maestros/Emisores de Pago\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window ZQEDCTRA3\n"
      "  see \"Emisores de Pago\"\n"
      "  edit-cell 101 1 \"bc\"\n"
      "  edit-cell 101 2 \"banco de bogota\"\n"
      "  press \"Incluir\"\n"
      "  edit-cell 101 1 \"TC\"\n"
      "  edit-cell 101 2 \"VISA\"\n"
      "  see \"BANCO DE BOG\"\n"
      "  check-layout\n" +
      png("emisores.png") +
      "  press \"Incluir\"\n"
      "  keys \"{Left}XX{Enter}\"\n"
      "  keys \"{Esc}TC{Enter}{Right}VISA{Enter}{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window MSGSTOP\n"
      "  see \"Tipos Válidos => BC=Banco  TC=Tarjeta de Crédito\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQemisor.dbf", "TIPO"), (std::vector<std::string>{"BC", "TC", "TC"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQemisor.dbf", "EMISOR"),
            (std::vector<std::string>{"BANCO DE BOG", "VISA", ""}))
      << "the repeated pair is refused; the row keeps its kind";
}

TEST(PaymentIssuersScenario, TheVatModeChooserGivesTheModeChosen) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) +
                                  "MEMOWRIT(\"modo.txt\", ELTIPOIVA() + XXRECARGO)\r\n");
  const std::string entered = app_test::kCreateAdmin + app_test::kEnterPrueba;
  const std::string steps = u8(entered +
                               "window ELTIPOIVA\n"
                               "  see \"Aplicación del I.V.A.\"\n"
                               "  check-layout\n" +
                               png("eltipoiva.png") +
                               "  set 101 \"&3. IVA incluído en Precios\"\n"
                               "  press \"OK\"\n" +
                               app_test::kLoginAndLeave.substr(entered.size()));
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "modo.txt"), "33");
}

}  // namespace
