// The sales line routines in the real program, called by name from the
// company's entry script over a work table of the document format: an item
// above its stock refused in the invoice option and taken once the terminal
// may sell without stock, the line saved with its totals, and a free-text
// line typed in its dialog.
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

// The document the lines belong to and the line typed, as the invoice
// dialog leaves them; A001 has no stock in the sample company.
const char* const kScript =
    "CREA_FIC(\"ZQwo1ges.ORG\", \"PRUEBA\\LINEAS.DBF\")\r\n"
    "DBUSEAREA(.T., , \"PRUEBA\\LINEAS.DBF\", \"BUFFER\", .F.)\r\n"
    "G_APL := \"GES\"\r\n"
    "CLAVPASS := 32\r\n"
    "MENUH := 1\r\n"
    "LPARMINFAC := .F.\r\n"
    "IVA_A := 19\r\n"
    "G_REDONDEO := 2\r\n"
    "NSUMDOCI := 0\r\n"
    "NSUMIVAT := 0\r\n"
    "XTIPO := \"FC\"\r\n"
    "XNUMERO := \"00000100\"\r\n"
    "XPROV_CLI := \"00012\"\r\n"
    "XEMISION := DATE()\r\n"
    "XORDEN_PROD := SPACE(8)\r\n"
    "XMODCLI := \"B\"\r\n"
    "MBODEGA := \"01\"\r\n"
    "ZQTDFFAC()\r\n"
    "XNO_PARTE := \"A001\"\r\n"
    "LITEM := TVALFAC()\r\n"
    "XCANTIDAD := 3\r\n"
    "LSINSTOCK := TVALCANFAC()\r\n"
    "LPARMINFAC := .T.\r\n"
    "LCONSTOCK := TVALCANFAC()\r\n"
    "XDESC := 10\r\n"
    "LGRABA := GRABAITEMFAC()\r\n"
    "LTEXTO := REG_BLANCO()\r\n"
    "MEMOWRIT(\"lineas.txt\", IF(LITEM, \"S\", \"N\") + IF(LSINSTOCK, \"S\", \"N\") + IF(LCONSTOCK, \"S\", \"N\") + "
    "IF(LGRABA, \"S\", \"N\") + IF(LTEXTO, \"S\", \"N\") + STR(NSUMDOCI, 10, 2) + STR(NSUMIVAT, 10, 2))\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

TEST(SalesLinesScenario, AnItemAboveStockALineSavedAndAFreeTextLine) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kScript);
  const std::string entered = app_test::kCreateAdmin + app_test::kEnterPrueba;
  const std::string steps =
      u8(entered +
         "window MSGALERT\n"
         "  see \"Cantidad mayor que la existencia actual.\"\n"
         "  see \"Stock en Bodega  [01]:\"\n"
         "  press \"Aceptar\"\n"
         "window MSGALERT\n"
         "  press \"Aceptar\"\n"
         "window TEXTOADIC\n"
         "  see \"Texto adicional\"\n"
         "  see \"Ingrese hasta 40 caracteres de texto [Reemplaza a Código de Producto]\"\n"
         "  check-layout\n" +
         png("texto_adicional.png") +
         "  set 102 \"Entrega en bodega norte\"\n"
         "  press \"Aceptar\"\n" +
         app_test::kLoginAndLeave.substr(entered.size()));
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The item is known, refused above stock in the invoice option, then
  // taken; 3 at 450 (level B) less 10 % is 1,215.00 with 230.85 of VAT.
  EXPECT_EQ(app_test::memowrit_text(folder, "lineas.txt"), "SNSSS   1215.00    230.85");
  EXPECT_EQ(app_test::column(folder, "PRUEBA/LINEAS.DBF", "NO_PARTE"),
            (std::vector<std::string>{"A001", "Entrega en bodega norte"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/LINEAS.DBF", "IVA"), (std::vector<std::string>{"A", ""}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/LINEAS.DBF", "PRECI_TOT"), (std::vector<std::string>{"1215", "0"}));
}

}  // namespace
