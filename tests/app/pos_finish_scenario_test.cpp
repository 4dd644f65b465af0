// A counter ticket finished in the real program: a line typed in DLG_POS,
// "Terminar" opens the finish Dlg_Fin_Pos with the amount to pay, a cash
// payment over it shows the change, and "Continuar" registers the ticket
// with its payment and change rows, numbers it from the ticket counter and
// prints it on the POS printer's port (mapped to a file), marking it printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/pos_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kShots = "pos_png";

constexpr const char* kEntryScript =
    "PUBLIC CTA_APLICA := \"C\", DPTO_APLICA := \"V\"\r\n"
    "LPARMBDPOS := \"01\"\r\n"
    "LPARMPRBSP := \"B\"\r\n"
    "LPARMTPIVP := \"1\"\r\n"
    "LPARMLIMLB := 2\r\n"
    "LPARMLIMPS := 1\r\n"
    "LPARMIMPPS := \"LPT2\"\r\n"
    "PUBLIC XPUERTOPV := \"LPT2\"\r\n"
    "lSalir := .F.\r\n"
    "DLGASTPOS(@lSalir)\r\n"
    "MEMOWRIT(\"ticket.txt\", IIF(lSalir, \"S\", \"N\"))\r\n";

TEST(PosFinishScenario, ATicketPaidInCashOverItsTotalIsRegisteredWithItsChangeAndPrinted) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  folder.write("Puertos.map", "LPT2 = device " + folder.file("ticket.prn").string() + "\n");
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                               "window DLG_POS\n" +
                               app_test::kFirstTicketHeader +
                               app_test::kTwoOfM001 +
                               "  press \"Terminar\"\n"
                               "window Dlg_Fin_Pos\n"
                               "  see \"TOTAL  A  PAGAR:  $\"\n"
                               "  see \"Desactivado\"\n"
                               "  set 116 \"5000\"\n"
                               "  focus 113\n"
                               "  see \"5,000.00\"\n"
                               "  see \"Continuar\"\n"
                               "  check-layout\n" +
                               app_test::png_step(kShots, "Dlg_Fin_Pos.png") +
                               "  press \"200\"\n"
                               "window MAIN\n"
                               "  press \"Cerrar la aplicación\"\n" +
                               app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "ticket.txt"), "N");
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "EMISOR"),
            (std::vector<std::string>{"EFECTIVO", "CAMBIO"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "VALOR_PAGO", "EMISOR", "EFECTIVO"),
            std::vector<std::string>{"5000"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "GES"), std::vector<std::string>{"FVP"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "CLIENTE"), std::vector<std::string>{"00000"});
  const std::vector<std::string> number = app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO");
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(number[0].substr(0, 1), "P");
  const std::vector<xb::Value> printed_mark = app_test::field_values(folder, "PRUEBA/ZQPDTFAC.DBF", "LIMPRE");
  ASSERT_EQ(printed_mark.size(), 1u);
  EXPECT_TRUE(printed_mark[0].is_logical() && printed_mark[0].l());
  const std::string printed = app_test::read_file(folder.file("ticket.prn"));
  EXPECT_NE(printed.find(number[0]), std::string::npos) << printed;
  EXPECT_NE(printed.find("M001"), std::string::npos) << printed;
}

// A terminal killed in a ticket's finish or in its save left its typed
// payments in its scratch table temporpg.dbf, for the very number its next
// ticket takes: 100000 in cash and its change on a ticket of 3750. The next
// ticket from the menu opens its finish with nothing paid, and registers
// the cash typed and its change, nothing of the cut ticket.
TEST(PosFinishScenario, ATicketAfterAKilledOneStartsItsFinishWithNoPaymentOfIt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  namespace fs = std::filesystem;
  ProgramCopy folder;
  folder.append_to_startup("PUBLIC LPARMBDPOS := \"01\"\r\nPUBLIC LPARMPRBSP := \"B\"\r\n");
  {
    xb::init_runtime();
    dbf::init_engine();
    fs::create_directories(folder.file("PRUEBA/ABCDEFGH.001"));
    const std::string scratch = folder.file("PRUEBA/ABCDEFGH.001/temporpg.dbf").string();
    dbf::Table::create(scratch, dbf::Table::open(folder.file("PRUEBA/ZQPDTPTV.DBF").string(), true, true)->fields());
    auto t = dbf::Table::open(scratch, false, false);
    for (const auto& [issuer, amount] : {std::pair{"EFECTIVO", 100000.0}, {"CAMBIO", -96250.0}}) {
      std::string image = t->blank_record();
      for (const dbf::FieldDesc& f : t->fields()) {
        if (f.name == "TIPO") dbf::encode_field(f, image.data(), xb::Value::str("FE"));
        if (f.name == "NUMERO") dbf::encode_field(f, image.data(), xb::Value::str("P0000001"));
        if (f.name == "TIPO_DOC") dbf::encode_field(f, image.data(), xb::Value::str("EF"));
        if (f.name == "EMISOR") dbf::encode_field(f, image.data(), xb::Value::str(issuer));
        if (f.name == "VALOR_PAGO") dbf::encode_field(f, image.data(), xb::Value::num(amount, 16, 2));
      }
      ASSERT_GT(t->append(image), 0u);
    }
  }
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kPosOption +
                               "window DLG_POS\n"
                               "  see \"P0000001\"\n" +
                               app_test::kFirstTicketHeader +
                               app_test::kTwoOfM001 +
                               "  press \"Terminar\"\n"
                               "window Dlg_Fin_Pos\n"
                               "  see \"Desactivado\"\n" +
                               app_test::png_step(kShots, "Dlg_Fin_Pos_vacio.png") +
                               "  set 116 \"5000\"\n"
                               "  focus 113\n"
                               "  see \"5,000.00\"\n"
                               "  see \"Continuar\"\n"
                               "  press \"200\"\n"
                               "window MuestraPend\n"
                               "  see \"P0000001\"\n"
                               "  press \"Cancelar\"\n" +
                               app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The finish's grid held the 5000 typed and nothing else.
  const size_t finish = r.transcript.find("\"Dlg_Fin_Pos\"");
  ASSERT_NE(finish, std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("\"> EF | EFECTIVO     |                  | 5,000.00\"", finish), std::string::npos)
      << r.transcript;
  EXPECT_EQ(r.transcript.find("100,000.00"), std::string::npos) << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "EMISOR"), (std::vector<std::string>{"EFECTIVO", "CAMBIO"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "VALOR_PAGO", "EMISOR", "EFECTIVO"),
            std::vector<std::string>{"5000"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "NUMERO"), (std::vector<std::string>(2, "P0000001")));
}

}  // namespace
