// What a user with few rights (LIMITADO: no sales, purchases, orders,
// delivery notes, point of sale, inventory, nor the administration of
// users, terminals and supervisors) can turn against the program, tried
// in the whole program: a report sent "A archivo" over the users table,
// the counters, a file outside the folder and an absolute path; the table
// editor on the users table; the routines behind the denied options
// called by name from an installation's menu row. Each is refused with a
// message, every file is left byte for byte as it was, and the next start
// works. And the administrator cannot give a salesperson a commission
// table named as the invoices' number memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "xbase/mem_file.h"
#include "xbase/runtime.h"
#include "xbase/value.h"

namespace {

namespace fs = std::filesystem;
using app_test::kTerminalArg;
using app_test::ProgramCopy;
using app_test::u8;

std::string png(const std::string& name) { return app_test::png_step("limited_png", name) + "  check-layout\n"; }

const std::string kLeave = u8(app_test::kAnswerClosingQuestion);

// Sets the places of `user`'s rights fields to "0".
void deny(const ProgramCopy& folder, const std::string& user, const std::vector<std::pair<const char*, std::vector<int>>>& places) {
  auto t = dbf::Table::open(folder.file("Saclaves.org").string(), false, false);
  const int name = t->header().field_index("NOMBRE");
  std::string rec;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    ASSERT_TRUE(t->read_record(r, rec));
    const dbf::FieldDesc& nf = t->fields()[static_cast<size_t>(name)];
    if (rec.substr(static_cast<size_t>(nf.offset), user.size()) != user) continue;
    for (const auto& [field, list] : places) {
      const int i = t->header().field_index(field);
      ASSERT_GE(i, 0) << field;
      const dbf::FieldDesc& f = t->fields()[static_cast<size_t>(i)];
      std::string rights = rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
      for (int place : list) rights[static_cast<size_t>(place) - 1] = '0';
      dbf::encode_field(f, rec.data(), xb::Value::str(rights));
    }
    t->write_record(r, rec);
    return;
  }
  ADD_FAILURE() << "no user " << user;
}

// The rights message for the option named.
std::string refused(const std::string& option, const std::string& shot = "") {
  return "window MSGSTOP\n" + u8("  see \"Usted no tiene autorización para esta opción.\"\n") + "  see \"Opción: " +
         u8(option) + "\"\n" + (shot.empty() ? "" : png(shot)) + "  press \"Aceptar\"\n";
}

// A name typed for the report's file, refused with `told`, asked again.
std::string name_refused(const std::string& typed, const std::string& told, const std::string& shot = "") {
  return "window LEER_DATOS\n"
         "  see \"Informe a un archivo\"\n"
         "  set 101 \"" + typed + "\"\n"
         "  press \"Continuar\"\n"
         "window MSGSTOP\n"
         "  see \"" + u8(told) + "\"\n" + (shot.empty() ? "" : png(shot)) + "  press \"Aceptar\"\n";
}

const std::string kLimitadoLogin =
    "window DLG_PASSWORD\n"
    "  set 11 \"limitado\"\n"
    "  set 13 \"limitado1\"\n"
    "  press \"Ingresar\"\n";

TEST(LimitedUserScenario, NothingALimitedUserTypesOrCallsWritesWhatHisRightsDeny) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The administrator makes LIMITADO through "Seguridad › Usuarios del
  // sistema".
  const std::string make = app_test::kCreateAdmin + app_test::kEnterPrueba +
                           "window MAIN\n"
                           "  menu \"Seguridad/Usuarios del sistema\"\n" +
                           u8("  press \"Cerrar la aplicación\"\n") +
                           "window DLG_USUARIOS\n"
                           "  press \"Nuevo\"\n"
                           "  press \"Salir\"\n"
                           "window DLG_DATOSUSUARIO\n"
                           "  set 11 \"limitado\"\n  set 13 \"limitado1\"\n  set 15 \"limitado1\"\n"
                           "  set 17 \"EMPRESA DE PRUEBA\"\n"
                           "  press \"Grabar\"\n" +
                           kLeave;
  auto r = app_test::run_zq(folder, {make, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Sales, purchases, orders, quotations, delivery notes and point of sale;
  // every inventory option; users, terminals and supervisors.
  deny(folder, "LIMITADO", {{"V01", {10, 11, 12, 13, 14, 15, 16}},
                            {"V10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
                            {"V42", {1, 2, 3}}});
  // An installation's menu row whose script calls, by name, the routines
  // behind the options LIMITADO may not choose.
  folder.write_table("zqMenu.ini",
                     app_test::read_file(fs::path(ZQ_SOURCE_DIR) / "install/zqMenu.ini.tbl") +
                         "row 3035 | 1 | &Rutinas por nombre | Rutinas llamadas por nombre |  | EJECUTAR(\"ZQPRBLIM\") | "
                         "| ZQPRBLIM | 03 | 01 |  |  | \n");
  folder.write("PRUEBA/ZQPRBLIM",
               "ZQGESFAC()\r\nDLGASTALB()\r\nZQINV(\"16\")\r\nNEW_ARTICULO()\r\nXTIPO := \"EN\"\r\nDLGASTINV()\r\n"
               "ZQGESCMP()\r\n");
  const fs::path outside = folder.path().parent_path() / (folder.path().filename().string() + "_fuera.txt");
  const std::vector<std::string> kept = {"Saclaves.org", "PRUEBA/ZQDOCUM.DBF", "PRUEBA/ZQPDTFAC.DBF", "PRUEBA/ZQPDTGIN.DBF",
                                         "PRUEBA/ZQDFAINV.DBF", "PRUEBA/ZQPDTALB.DBF", "PRUEBA/ZQPDTINV.DBF"};
  std::vector<std::string> before;
  for (const std::string& f : kept) before.push_back(app_test::read_file(folder.file(f)));

  const std::string limited =
      kLimitadoLogin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Contabilidad/Informes/Balance de comprobación\"\n"
         "  menu \"Otros/Editar una tabla\"\n"
         "  menu \"Otros/Rutinas por nombre\"\n"
         "  press \"Cerrar la aplicación\"\n") +
      "window ALERT\n"
      "  press \"A&rchivo\"\n" +
      name_refused("Saclaves.org", "tiene el nombre de una tabla del programa o de una empresa", "nombre_tabla.png") +
      name_refused("PRUEBA/ZQDOCUM.DBF", "no es un nombre de archivo simple", "nombre_con_carpeta.png") +
      name_refused("../x", "no es un nombre de archivo simple") +
      name_refused(outside.string(), "no es un nombre de archivo simple") +
      "window LEER_DATOS\n"
      "  press \"Cancelar\"\n"
      "window CGETFILE\n"
      "  set 102 \"Saclaves.org\"\n"
      "  press \"Aceptar\"\n"
      "window MSGSTOP\n" +
      u8("  see \"Use la opción \"\"Seguridad › Usuarios del sistema\"\"\"\n") + png("editor_usuarios.png") +
      "  press \"Aceptar\"\n" +
      refused("Facturas de Venta", "rutina_por_nombre.png") + refused("Remisiones") +
      refused("Fichas de Inventario") + refused("Fichas de Inventario") + refused("Entradas de Inventario") +
      refused("Facturas de Compra") + kLeave;
  r = app_test::run_zq(folder, {limited, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(app_test::read_file(folder.file(kept[i])), before[i]) << kept[i];
  EXPECT_FALSE(fs::exists(folder.path().parent_path() / "x"));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO").empty()) << "no invoice registered";

  // The next start works, for him as for anyone.
  r = app_test::run_zq(folder, {kLimitadoLogin + app_test::kEnterPrueba + "window MAIN\n" +
                                    u8("  press \"Cerrar la aplicación\"\n") + kLeave,
                                {kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
}

// A salesperson's commission table named as the invoices' number memory is
// refused when the name is typed; the memory file stays as it was.
TEST(LimitedUserScenario, ACommissionTableCannotTakeTheNameOfTheInvoicesNumberMemory) {
  ProgramCopy folder;
  xb::init_runtime();
  xb::write_mem_file(folder.file("PRUEBA/NUMFAC.MEM").string(), {{"XNUMERO", xb::Value::str("00000007")}});
  const std::string memory = app_test::read_file(folder.file("PRUEBA/NUMFAC.MEM"));
  const std::vector<std::string> tables = app_test::column(folder, "PRUEBA/ZQDAAGVE.01", "TABLA");
  const std::string steps = app_test::kCreateAdmin + app_test::kEnterPrueba +
                            u8("window MAIN\n"
                               "  menu \"Módulos/Ventas-Compras/Archivos maestros/Fichas de Vendedores\"\n"
                               "  press \"Cerrar la aplicación\"\n") +
                            "window FoldFicha\n"
                            "  press \"Modificar\"\n"
                            "  press \"Salir\"\n"
                            "window ZQGETGES\n"
                            "  set 2018 \"NUMFAC\"\n"
                            "  focus 2019\n"
                            "  set 2018 \"\"\n"
                            "  press \"Cancelar\"\n"
                            "window MSGSTOP\n"
                            "  see \"es el nombre de un archivo del programa\"\n" +
                            png("tabla_numfac.png") + "  press \"Aceptar\"\n" + kLeave;
  auto r = app_test::run_zq(folder, {steps, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_EQ(app_test::read_file(folder.file("PRUEBA/NUMFAC.MEM")), memory);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDAAGVE.01", "TABLA"), tables);
}

// A bag from elsewhere (a restored backup) whose key would erase a file:
// the directory's option refuses it when it opens the table, naming the
// tag and the function, and the directory's reindex builds it again from
// the key the program gives; the file is never touched.
TEST(LimitedUserScenario, ABagWhoseKeyCallsFeraseIsRefusedAndTheReindexRebuildsIt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("PRUEBA/victima.txt", "intacto");
  xb::init_runtime();
  dbf::init_engine();
  const std::string bag = folder.file("PRUEBA/ZQDIRX2.CDX").string();
  fs::remove(bag);
  {
    auto b = dbf::open_index_bag(bag, false, true);
    dbf::TagInfo info;
    info.name = "ZQDIRX2";
    info.key_expr = "SUBSTR(NOMBRE,1,15)+LEFT(STR(FERASE(\"" + folder.file("PRUEBA/victima.txt").string() + "\")),0)";
    info.for_expr = "!Deleted()";
    info.key_length = 15;
    b->create_tag(info, {});
    b->flush();
  }
  const std::string steps =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Deudores/Archivos maestros/Fichas de Terceros\"\n"
         "  menu \"Módulos/Fichas de Terceros/Procesos/Reindexar archivos\"\n"
         "  press \"Cerrar la aplicación\"\n") +
      "window ERRORDLG\n" + u8("  see \"La etiqueta ZQDIRX2 usa FERASE, que no se permite en un índice\"\n") +
      png("indice_ferase.png") + "  press \"Omitir\"\n" +
      // The option goes on without the refused bag.
      "window FoldFicha\n"
      "  press \"Salir\"\n" +
      u8("window MSGALERT\n"
         "  see \"ZQDIRX2.CDX estaba dañado (La etiqueta ZQDIRX2 usa FERASE\"\n"
         "  see \"Se reconstruyó a partir de\"\n") +
      png("indice_reconstruido.png") + "  press \"Aceptar\"\n" + kLeave;
  auto r = app_test::run_zq(folder, {steps, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_EQ(app_test::read_file(folder.file("PRUEBA/victima.txt")), "intacto");
  EXPECT_EQ(dbf::check_table(folder.file("PRUEBA/ZQDIR.DBF").string(), {folder.file("PRUEBA/ZQDIRX1.CDX").string(), bag}),
            std::vector<std::string>{});
}

}  // namespace
