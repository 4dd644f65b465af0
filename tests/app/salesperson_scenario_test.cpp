// "Fichas de Vendedores" in the real program: the sample's salesperson
// changed twice with a commission table and a commission account (one
// payable card and one payables record whatever the number of changes),
// then its delete refused while the last period shows its year-to-date
// sales, and a new salesperson added from the browse; "Fichas Departamento
// de Compras" opens on the buyers only (the sample's purchasing department).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

using app_test::column;
using app_test::ProgramCopy;
using app_test::u8;
using Texts = std::vector<std::string>;

std::string png(const char* name) { return app_test::png_step("cards_png", name); }

std::string set(const char* id, const char* text) { return std::string("  set ") + id + " \"" + text + "\"\n"; }

// Puts `v` into `field` of record `record` of a table of the copy.
void put_value(const ProgramCopy& folder, const char* file, uint32_t record, const char* field, const xb::Value& v) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file(file).string(), "PONER", o);
  ASSERT_TRUE(w.go_to_locked(record));
  w.put(w.field_index(field), v);
  w.commit();
  w.unlock_all();
  dbf::workareas().close(w.number());
}

// The card dialog's fields of a salesperson (the layout ZQGES.PAN).
constexpr const char* kTable = "2018";
constexpr const char* kGlobal = "2019";
constexpr const char* kCommissionAccount = "2020";

TEST(SalespersonScenario, ACommissionAccountMakesOnePayableCardAndSalesKeepTheCard) {
  ProgramCopy folder;
  // The sample's salesperson sold this year.
  put_value(folder, "PRUEBA/ZQDAAGVE.01", 1, "ACUVTAS", xb::Value::num(1250000, 16, 2));
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Ventas-Compras/Archivos maestros/Fichas de Vendedores\"\n"
      "  menu \"Módulos/Ventas-Compras/Archivos maestros/Fichas Departamento de Compras\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window FoldFicha\n"
      "  see \"Fichas de Vendedores\"\n"
      "  see \"5.1.05.18\"\n"
      "  see \"VENDEDOR DE PRUEBA\"\n"
      "  check-layout\n" +
      png("zqges31.png") +
      "  press \"Modificar\"\n"
      "  press \"Modificar\"\n"
      "  press \"Borrar\"\n"
      "  press \"Nuevo\"\n"
      "  press \"Salir\"\n"
      "window ZQGETGES\n"
      "  see \"VENDEDOR:    VENDEDOR DE PRUEBA\"\n"
      "  see \"Contrapartida Contable:\"\n" +
      set(kGlobal, "3.5") + set(kCommissionAccount, "2.2.05.05") + set(kTable, "NORTE") +
      "  check-layout\n" +
      png("zqgetges_modificar.png") +
      "  press \"&Aceptar\"\n"
      "window DEFINE_TABLA\n"
      "  see \"Tabla de Comisiones\"\n"
      "  see \"%Comis.\"\n" +
      set("101", "4") +
      "  check-layout\n" +
      png("tabla_comisiones.png") +
      "  press \" &Ok \"\n"
      // Changed again: the commission account is there already, the
      // table's name the same (its editor opens only for a new name).
      "window ZQGETGES\n"
      "  see \"2.2.05.05\"\n"
      "  see \"NORTE\"\n" +
      set(kGlobal, "4") +
      "  press \"&Aceptar\"\n"
      "window MSGSTOP\n"
      "  see \"Cuentas con movimiento no pueden ser eliminadas\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      // A new salesperson from the browse: the customer's third party.
      "window ZQGETGES\n"
      "  see \"Creación de Ficha\"\n" +
      set("2001", "5.1.05.06") + set("2002", "00012") +
      "  keys \"{Tab}\"\n"
      "  see \"CLIENTE DE PRUEBA LTDA\"\n"
      "  press \"&Aceptar\"\n"
      "window FoldFicha\n"
      "  see \"Fichas Departamento de Compras\"\n"
      "  see \"1.4.35.05\"\n"
      "  see \"00016\"\n"
      "  check-layout\n" +
      png("zqges32.png") +
      "  press \"Salir\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  // One payable card on one new payables record of each period, after the
  // sample's two suppliers'.
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "APU_DAA", "CODIGO", "2.2.05.0500014"), Texts{"3"});
  for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"})
    EXPECT_EQ(column(folder, file, "CODIGO", "CLAVE", "00014"), Texts{"2.2.05.05"}) << file;
  EXPECT_EQ(column(folder, "PRUEBA/F4Direc.dbf", "CODCONT", "APLICA", "P"), Texts{"2.2.05.05"});
  // The settings in the salesperson's record; the card and its sales kept.
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "CCC"), (Texts{"2.2.05.05", ""}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "TABLA"), (Texts{"NORTE", ""}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "ACUVTAS"), (Texts{"1250000", "0"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "APLICA", "CODIGO", "5.1.05.1800014"), Texts{"V"});
  // The new salesperson on the next record of each period's file.
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "APU_DAA", "CODIGO", "5.1.05.0600012"), Texts{"2"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.00", "CGLOB").size(), 2u);
}

// The text-form commands of the salespeople, as the text screens give them
// with the area "GES" from the company's entry script: the list (7) to a
// file, the search (4) of a code that is not there and then of the
// salesperson, and the display of the card found.
TEST(SalespersonScenario, TheListSearchAndDisplayOfTheSalespeople) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  put_value(folder, "PRUEBA/ZQDAAGVE.01", 1, "CCC", xb::Value::str("2.2.05.05"));
  folder.write("CierPto1.ZQ",
               "LPARMIMPNR := \"Oficina\"\r\n"
               "G_APL := \"GES\"\r\n"
               "PUBLIC M_APLICA := \"V\"\r\n"
               "ZQABRE()\r\n"
               "DBSELECTAREA(\"MAESTRO\")\r\n"
               "DBSETORDER(1)\r\n"
               "DBSEEK(\"V\")\r\n"
               "DBSKIP(-1)\r\n"
               "VERTICAL := .F.\r\n"
               "MENUH := 7\r\n"
               "EDCCASE()\r\n"
               "MENUH := 4\r\n"
               "EDCCASE()\r\n"
               "R1 := MAESTRO->CODIGO\r\n"
               "ZQDISGES()\r\n"
               "MEMOWRIT(\"hallado.txt\", TRIM(R1))\r\n");
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window ALERT\n"
      "  press \"A&rchivo\"\n"
      "window LEER_DATOS\n"
      "  set 101 \"vendedores.txt\"\n"
      "  press \"Continuar\"\n"
      "window ZQRANGO\n"
      "  press \"Continuar\"\n"
      "window LEER_DATOS\n"
      "  see \"Código contable\"\n" +
      set("101", "5.1.05.18") + set("102", "00099") +
      "  check-layout\n" +
      png("zqbusges.png") +
      "  press \"Continuar\"\n"
      "window LEER_DATOS\n" +
      set("101", "5.1.05.18") + set("102", "00014") +
      "  press \"Continuar\"\n"
      "window ZQDISGES\n"
      "  see \"VENDEDOR:    VENDEDOR DE PRUEBA\"\n"
      "  see \"2.2.05.05\"\n"
      "  check-layout\n" +
      png("zqdisges.png") +
      "  press \"Aceptar\"\n" +
      app_test::kLoginAndLeave.substr(app_test::kCreateAdmin.size() + app_test::kEnterPrueba.size()));
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  const std::string found = app_test::memowrit_text(folder, "hallado.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << found;
  EXPECT_EQ(found, "5.1.05.1800014");
  const std::string list = app_test::read_file(app_test::report_file(folder, "vendedores.txt"));
  EXPECT_NE(list.find("VENDEDORES"), std::string::npos) << list;
  EXPECT_NE(list.find(u8("Codigo contable Cta.  Departamento de Ventas         Com.Glob. C.cont.comis.")),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("5.1.05.18       00014 VENDEDOR DE PRUEBA"), std::string::npos) << list;
  EXPECT_NE(list.find("2.00 2.2.05.05"), std::string::npos) << list;
  EXPECT_EQ(list.find("2.2.05.0500013"), std::string::npos) << "only the salespeople";
}

}  // namespace
