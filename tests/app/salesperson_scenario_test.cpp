// "Fichas de Vendedores" in the real program: the sample's salesperson
// changed twice with a commission table and a commission account (one
// payable card and one payables record whatever the number of changes),
// then its delete refused while the last period shows its year-to-date
// sales; "Fichas Departamento de Compras" opens on the buyers only.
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

// Puts `n` into `field` of record `record` of a table of the copy.
void put_number(const ProgramCopy& folder, const char* file, uint32_t record, const char* field, double n) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file(file).string(), "PONER", o);
  ASSERT_TRUE(w.go_to_locked(record));
  w.put(w.field_index(field), xb::Value::num(n, 16, 2));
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
  put_number(folder, "PRUEBA/ZQDAAGVE.01", 1, "ACUVTAS", 1250000);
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
      "window FoldFicha\n"
      "  see \"Fichas Departamento de Compras\"\n"
      "  check-layout\n" +
      png("zqges32.png") +
      "  press \"Salir\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  // One payable card on one new payables record of each period.
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "APU_DAA", "CODIGO", "2.2.05.0500014"), Texts{"2"});
  for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"})
    EXPECT_EQ(column(folder, file, "CODIGO", "CLAVE", "00014"), Texts{"2.2.05.05"}) << file;
  EXPECT_EQ(column(folder, "PRUEBA/F4Direc.dbf", "CODCONT", "APLICA", "P"), Texts{"2.2.05.05"});
  // The settings in the salesperson's record; the card and its sales kept.
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "CCC"), Texts{"2.2.05.05"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "TABLA"), Texts{"NORTE"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAGVE.01", "ACUVTAS"), Texts{"1250000"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "APLICA", "CODIGO", "5.1.05.1800014"), Texts{"V"});
}

}  // namespace
