// A delivery note registered and printed in the real program: the option's
// formats are listed for GES43, the plain one shows the saved note with its
// units per box and boxes in the viewer, and the text-printer one prints it
// on the pre-printed form REMISION through the terminal's printer port,
// which the port map sends to a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// The option, a note of the sample customer of 12 per box in 1 box of M001
// (20 in stock), registered with printing: the format choice follows.
std::string note_registered_and_printed(const std::string& format_steps) {
  return app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window DLG_REMISIONES\n" +
         app_test::kSampleCustomerHeader + app_test::delivery_note_line("M001", "12", "1", "12") +
         "  see \"# Items: 1\"\n"
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window DLG_FIN_REM\n"
         "  set 101 1\n"
         "  press OK\n" +
         format_steps + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
}

// A fresh copy of the program and the number counter 5 will give.
class DeliveryPrintScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    const std::vector<std::string> counters = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
    ASSERT_GE(counters.size(), 5u);
    number = counters[4];
  }
  ProgramCopy folder;
  std::string number;
};

TEST_F(DeliveryPrintScenario, ANoteRegisteredAndPrintedIsShownInTheOptionsFormat) {
  const std::string scenario = note_registered_and_printed(
      app_test::kListedFormatOnScreen +
      "window LEAME\n"
      "  see \"REMISION DE MERCANCIA  FA " +
      number +
      "\"\n"
      "  see \"Cliente: 00012 CLIENTE DE PRUEBA LTDA\"\n"
      "  see \"M001\"\n"
      "  close\n");
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "NUMERO"), (std::vector<std::string>{number}));
}

TEST_F(DeliveryPrintScenario, TheTextPrinterFormatPrintsTheNoteOnItsForm) {
  const std::string out = folder.file("remision.prn").string();
  std::ofstream(folder.file("Puertos.map"), std::ios::binary) << "LPT1 = device " << out << "\nLPT2 = device " << out
                                                              << "\n";
  const std::string scenario = note_registered_and_printed(
      "window ALERT\n"
      "  see \"Desea seleccionar Formato\"\n"
      "  press \"Si\"\n"
      "window BROWSEFRM\n"
      "  see \"REM1\"\n"
      "  set 101 \"REMN\"\n"
      "  press \"Continuar\"\n");
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  const std::string printed = app_test::read_file(out);
  for (const std::string& text :
       {std::string("REMISION DE MERCANCIA  FA ") + number, std::string("Cliente: 00012 CLIENTE DE PRUEBA LTDA"),
        std::string("M001"), std::string("     12.00    12.00      1"),
        std::string("TOTAL                              12.00               1")})
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  EXPECT_NE(printed.find('\x0C'), std::string::npos) << "the form ends with its page";
}

}  // namespace
