// The point-of-sale option in the real program, from the menu: in PRUEBA
// with several ticket series the terminal's series is asked for in the
// dialog "Definir Origen de Facturas para POS y Terminales" the first time;
// a terminal left without one leaves the option at once, told why; the
// series chosen in the grid's drop-down is stored for the terminal and its
// ticket opens. Without series the option opens the ticket proposing the
// ticket counter's number.
#include <gtest/gtest.h>

#include <string>

#include "app/pos_steps.h"
#include "app/zq_run.h"
#include "xbase/std_strings.h"

namespace {

using app_test::kPosOption;
using app_test::ProgramCopy;
using app_test::u8;

// The series dialog as the terminal first sees it: its own row, no series.
const std::string kSeriesDialog =
    "window DLG_TERMPOS\n"
    "  see \"Definir Origen de Facturas para POS y Terminales\"\n"
    "  see \"Doble Click o [Enter] para seleccionar Origen\"\n"
    "  see \"ABCDEFGH.001\"\n";

// The counter's warehouse, and several series when asked.
void terminal_settings(const ProgramCopy& folder, bool series) {
  folder.append_to_startup(std::string("PUBLIC LPARMBDPOS := \"01\"\r\n") +
                           (series ? "PUBLIC LPARMMLFAP := .T.\r\n" : ""));
}

TEST(PosOptionScenario, ATerminalWithoutASeriesLeavesTheOptionAtOnce) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  terminal_settings(folder, true);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(kPosOption + kSeriesDialog + app_test::png_step("pos_png", "origen_facturas_pos.png") +
         "  check-layout\n"
         "  press \"Salir\"\n"
         "window title \"Atención.....\"\n"
         "  see \"Esta terminal no tiene Origen de Facturas POS asignado.\"\n"
         "  press \"Aceptar\"\n") +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/TermlPOS.dbf", "TERMINAL"), std::vector<std::string>{"ABCDEFGH.001"});
  // Nothing of a ticket was started.
  EXPECT_EQ(r.transcript.find("DLG_POS"), std::string::npos) << r.transcript;
}

TEST(PosOptionScenario, TheSeriesChosenInTheGridIsTheTerminals) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  terminal_settings(folder, true);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8(kPosOption + kSeriesDialog +
                                  "  see \"ORIGEN FACT.\"\n"
                                  "  edit-cell 103 2 \"POS - CAJA DOS\"\n"
                                  "  see \"POS - CAJA DOS\"\n"
                                  "  press \"Salir\"\n"
                                  "window DLG_POS\n"
                                  "  see \"Factura de Venta POS\"\n"
                                  "  keys \"{Esc}\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/TermlPOS.dbf", "NLAFAC_P"), std::vector<std::string>{"2"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/TermlPOS.dbf", "ORIG_FACT"), std::vector<std::string>{"POS - CAJA DOS"});
}

TEST(PosOptionScenario, WithoutSeriesTheOptionOpensATicketOfTheTicketCounter) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  terminal_settings(folder, false);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8(kPosOption +
                                  "window DLG_POS\n"
                                  "  see \"Factura de Venta POS\"\n"
                                  "  see \"P0000001\"\n"
                                  "  keys \"{Esc}\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The terminal's record for the counter's last choices is there.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqcnttrm.dbf", "TERMINAL"), std::vector<std::string>{"ABCDEFGH.001"});
}

}  // namespace
