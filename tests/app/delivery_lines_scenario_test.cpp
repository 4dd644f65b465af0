// The delivery note's line routines in the real program, called by name
// from the company's entry script over a work table of the document format:
// a quantity above the stock refused with its message, the option that
// skips the stock check, a line of 12 per box and 5 boxes stored as 60
// units, a line of total units only stored with boxes -1, and both lines
// loaded back as the note's grid shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// The note the lines belong to, as the delivery-note dialog leaves it; A001
// has no stock in the sample company.
const char* const kScript =
    "CREA_FIC(\"ZQwo1ges.ORG\", \"PRUEBA\\REMLIN.DBF\")\r\n"
    "DBUSEAREA(.T., , \"PRUEBA\\REMLIN.DBF\", \"BUFFER\", .F.)\r\n"
    "G_APL := \"GES\"\r\n"
    "CLAVPASS := 43\r\n"
    "MENUH := 1\r\n"
    "IVA_A := 19\r\n"
    "G_REDONDEO := 2\r\n"
    "NSUMDOCI := 0\r\n"
    "NSUMIVAT := 0\r\n"
    "XTIPO := \"FA\"\r\n"
    "XNUMERO := \"00000007\"\r\n"
    "XPROV_CLI := \"00012\"\r\n"
    "XEMISION := DATE()\r\n"
    "XMODCLI := \"A\"\r\n"
    "MBODEGA := \"01\"\r\n"
    "ENCERAVARREM()\r\n"
    "XNO_PARTE := \"A001\"\r\n"
    "LITEM := TVALFAC()\r\n"
    "XPRECIO := 100\r\n"
    "XCANTIDAD := 1\r\n"
    "LSINSTOCK := TVALBUL2()\r\n"
    "CLAVPASS := 36\r\n"
    "XCAN_BUL := 12\r\n"
    "XBULTOS := 5\r\n"
    "LCAJAS := TVALBUL2()\r\n"
    "LGRABA1 := GRABAITEMREM()\r\n"
    "XNO_PARTE := \"A001\"\r\n"
    "LITEM2 := TVALFAC()\r\n"
    "XPRECIO := 100\r\n"
    "XCANTIDAD := 7\r\n"
    "LGRABA2 := GRABAITEMREM()\r\n"
    "MENUH := 2\r\n"
    "BUFFER->(DBGOTOP())\r\n"
    "LMODI1 := MODIITEMREM()\r\n"
    "CPRIMERA := STR(XCAN_BUL, 6, 2) + STR(XBULTOS, 4) + STR(XCANTIDAD, 6, 2)\r\n"
    "BUFFER->(DBSKIP())\r\n"
    "LMODI2 := MODIITEMREM()\r\n"
    "CSEGUNDA := STR(XCAN_BUL, 6, 2) + STR(XBULTOS, 4) + STR(XCANTIDAD, 6, 2)\r\n"
    "MEMOWRIT(\"remlin.txt\", IF(LITEM, \"S\", \"N\") + IF(LSINSTOCK, \"S\", \"N\") + IF(LCAJAS, \"S\", \"N\") + "
    "IF(LGRABA1, \"S\", \"N\") + IF(LITEM2, \"S\", \"N\") + IF(LGRABA2, \"S\", \"N\") + IF(LMODI1, \"S\", \"N\") + "
    "IF(LMODI2, \"S\", \"N\") + \"|\" + CPRIMERA + \"|\" + CSEGUNDA + \"|\" + STR(NSUMDOCI, 10, 2) + "
    "STR(NSUMIVAT, 10, 2))\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

TEST(DeliveryLinesScenario, AQuantityAboveStockIsRefusedAndBoxesAndUnitsOnlyLinesAreStored) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kScript);
  const std::string entered = app_test::kCreateAdmin + app_test::kEnterPrueba;
  const std::string steps = u8(entered +
                               "window MSGSTOP\n"
                               "  see \"PRECAUCION: Cantidad mayor que la existencia actual\"\n"
                               "  press \"Aceptar\"\n" +
                               app_test::kLoginAndLeave.substr(entered.size()));
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // One unit refused without stock; under option 36 12 per box and 5
  // boxes make 60 units at 100, and 7 units at 100 make a line in units
  // only: 6,700.00 with 1,273.00 of VAT. Loaded back, the first shows 12
  // per box and 5 boxes, the second no boxes.
  EXPECT_EQ(app_test::memowrit_text(folder, "remlin.txt"),
            "SNSSSSSS| 12.00   5 60.00|  0.00   0  7.00|   6700.00   1273.00");
  EXPECT_EQ(app_test::column(folder, "PRUEBA/REMLIN.DBF", "CANTIDAD"), (std::vector<std::string>{"60", "7"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/REMLIN.DBF", "BULTOS"), (std::vector<std::string>{"5", "-1"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/REMLIN.DBF", "TIPO"), (std::vector<std::string>{"FA", "FA"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/REMLIN.DBF", "PRECI_TOT"), (std::vector<std::string>{"6000", "700"}));
}

}  // namespace
