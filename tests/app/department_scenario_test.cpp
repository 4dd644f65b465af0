// Salesperson and purchasing department cards in the real program, added as
// the installation's scripts reach them: through the text-form dispatcher
// EDCCASE with the area "GES" and the kind in M_APLICA (here from the
// company's entry script). A salesperson with a commission table and a
// linked payable account, then a purchasing department; what MAESTRO, the
// salesperson file, the payables and F4Direc hold after is read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "xbase/mem_file.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("cards_png", name); }

// `field` of the live records of a table whose `key_field` is `key`, "|"
// between them.
std::string fields_where(const ProgramCopy& folder, const char* file, const char* key_field, const std::string& key,
                         const char* field) {
  if (!fs::exists(folder.file(file))) return "(no file)";
  std::string out;
  for (const xb::Value& v : app_test::field_values(folder, file, field, key_field, key))
    out += (out.empty() ? "" : "|") + (v.is_str() ? xb::alltrim_text(v.s()) : std::to_string(v.n()).substr(0, 4));
  return out;
}

constexpr const char* kEntryScript =
    "G_APL := \"GES\"\r\n"
    "ZQABRE()\r\n"
    "M_APLICA := \"V\"\r\n"
    "MENUH := 1\r\n"
    "EDCCASE()\r\n"
    "M_APLICA := \"D\"\r\n"
    "EDCCASE()\r\n";

std::string set(const char* id, const char* text) { return std::string("  set ") + id + " \"" + text + "\"\n"; }

TEST(DepartmentScenario, ASalespersonWithItsCommissionsAndAPurchasingDepartment) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         // The salesperson: the supplier's third party, a commission table
         // and the payable account that its commissions are owed on.
         "window ZQGETGES\n"
         "  see \"Creación de Ficha\"\n"
         "  see \"Tabla de comisiones:\"\n"
         "  see \"Contrapartida Contable:\"\n" +
         set("2001", "5.1.05.06") + set("2002", "00013") +
         "  keys \"{Tab}\"\n"
         "  see \"PROVEEDOR DE PRUEBA S.A.\"\n" +
         set("2019", "2.5") + set("2020", "2.2.05.05") + set("2018", "NORTE") +
         "  check-layout\n" +
         png("zqgetges_vendedor.png") +
         // Leaving the table's name opens its editor.
         "  press \"&Aceptar\"\n"
         "window DEFINE_TABLA\n"
         "  see \"Tabla de Comisiones\"\n"
         "  see \"%Comis.\"\n"
         "  see \"Precio >A: \"\n"
         "  see \"No Reg.  : \"\n" +
         set("101", "4") + set("105", "5.5") + set("107", "1.25") +
         "  check-layout\n" +
         png("define_tabla.png") +
         "  press \" &Ok \"\n"
         // The purchasing department: no commission fields.
         "window ZQGETGES\n"
         "  see \"Creación de Ficha\"\n" +
         set("2001", "1.4.35.05") + set("2002", "00012") +
         "  keys \"{Tab}\"\n"
         "  see \"CLIENTE DE PRUEBA LTDA\"\n"
         "  check-layout\n" +
         png("zqgetges_comprador.png") +
         "  press \"&Aceptar\"\n"
         "window MAIN\n"
         "  press \"Cerrar la aplicación\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // MAESTRO: the salesperson on its record 2 of the salesperson file, its
  // payable card on a new payables record, the buyer on record 0.
  EXPECT_EQ(fields_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "5.1.05.0600013", "APLICA"), "V");
  EXPECT_EQ(fields_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "5.1.05.0600013", "APU_DAA"), "2.00")
      << "after the sample's salesperson";
  EXPECT_EQ(fields_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "2.2.05.0500013", "APLICA"), "P")
      << "the sample's supplier card of 00013 on 2.2.05.05 is reused";
  EXPECT_EQ(fields_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.4.35.0500012", "APLICA"), "D");
  EXPECT_EQ(fields_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.4.35.0500012", "APU_DAA"), "0.00");
  // The salesperson file of both periods; the payables untouched.
  for (const char* file : {"PRUEBA/ZQDAAGVE.00", "PRUEBA/ZQDAAGVE.01"}) {
    EXPECT_EQ(fields_where(folder, file, "TABLA", "NORTE", "CCC"), "2.2.05.05") << file;
    EXPECT_EQ(fields_where(folder, file, "TABLA", "NORTE", "CGLOB"), "2.50") << file;
  }
  EXPECT_EQ(fields_where(folder, "PRUEBA/ZQDAAPAG.01", "CLAVE", "00013", "CODIGO"), "2.2.05.05");
  // F4Direc: one row for each new card.
  EXPECT_EQ(fields_where(folder, "PRUEBA/F4DIREC.DBF", "CLAVE", "00013", "APLICA"), "V");
  EXPECT_EQ(fields_where(folder, "PRUEBA/F4DIREC.DBF", "CLAVE", "00012", "APLICA"), "D");
  // The commission table file with the rates typed.
  const auto vars = xb::read_mem_file(folder.file("PRUEBA/NORTE.MEM").string());
  std::string rates;
  for (const auto& v : vars) rates += v.name + "=" + std::to_string(v.value.n()).substr(0, 4) + " ";
  EXPECT_EQ(rates, "COMI_0=5.50 COMI_1=4.00 COMI_2=0.00 COMI_3=0.00 COMI_4=0.00 COMI_5=0.00 COMI_6=1.25 ");
}

}  // namespace
