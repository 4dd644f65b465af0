// A start that goes through: the files it handles in the program folder, the
// publics and containers it leaves (read from the program's state dump) and
// the printer ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/zq_run.h"
#include "dbf/table.h"
#include "xbase/mem_file.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// Checks that ZQdeffac.org is left as a table with the single column LINEA, text, 250 wide, and a
// refresh count of zero. The test writes a row into it before each start, so the zero shows that
// the start emptied it rather than that it was never filled. A failed ASSERT here returns only
// from this helper, so the calling test goes on.
void expect_empty_deffac(const ProgramCopy& folder) {
  auto t = dbf::Table::open(folder.file("ZQdeffac.org").string(), true, true);
  ASSERT_EQ(t->fields().size(), 1u);
  EXPECT_EQ(t->fields()[0].name, "LINEA");
  EXPECT_EQ(t->fields()[0].type, 'C');
  EXPECT_EQ(t->fields()[0].width, 250);
  EXPECT_EQ(t->refresh_count(), 0u);
}

// The first start creates the administrator, a later one logs in; both enter
// the sample company and end the session from the main window.
const std::string kEnterAndLeave = u8(
    "window SelecEmpr\n  set 101 1\n  press \"Aceptar\"\n"
    "window MAIN\n  press \"Cerrar la aplicación\"\n"
    "window ALERT\n  press \"Sí\"\n");
// Indexed by start number minus one: the first start finds no users and creates the administrator,
// and the second logs in with that same password. The lower-case "admin" that is typed shows as
// "ADMIN" in the transcript blocks below.
const std::string kLogin[] = {
    "window DLG_PRIMERUSUARIO\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  set 15 \"secreto1\"\n"
    "  press \"Crear\"\n",
    "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n",
};

// The transcript's blocks from the splash on: the splash (closed before the
// login shows), the login, the picker, the box that prepares the company,
// the closing question and the main window.
const std::string kSplash =
    "window 1 \"DLGMENINI\" title \"Torvinella Vandremoor\"\n"
    "  text 101 say \"Cargando aplicación.....\"\n"
    "  result 0\n";
// Expected login blocks, in the same order as kLogin. The password field holds eight asterisks,
// one for each character of "secreto1", while the create dialog shows both of its password fields
// empty.
const std::string kSession[] = {
    "window 2 \"DLG_PRIMERUSUARIO\" title \"Torvinella Vandremoor - Administrador del Sistema\"\n"
    "  text 9 say \"No hay usuarios definidos. Cree el usuario administrador:\"\n"
    "  text 10 say \"Usuario:\"\n"
    "  value 11 get \"ADMIN\"\n"
    "  text 12 say \"Contraseña:\"\n"
    "  value 13 get \"\"\n"
    "  text 14 say \"Confirme la contraseña:\"\n"
    "  value 15 get \"\"\n"
    "  pressed \"Crear\"\n"
    "  result 1\n",
    "window 2 \"DLG_PASSWORD\" title \"Torvinella Vandremoor - Ingreso de Usuario\"\n"
    "  text 10 say \"Usuario:\"\n"
    "  value 11 get \"ADMIN\"\n"
    "  text 12 say \"Password:\"\n"
    "  value 13 get \"********\"\n"
    "  pressed \"Ingresar\"\n"
    "  result 1\n",
};
// The MAIN block, opened as window 3, is the last one in the transcript. It is cut after its first
// three texts, so the text that depends on the year is never compared.
const std::string kAfterLogin =
    "window 4 \"SelecEmpr\" title \"Seleccione una empresa\"\n"
    "  text 101 grid \"EMPRESA|PATH\"\n"
    "  pressed \"Aceptar\"\n"
    "  result 1\n"
    "window 5 \"DLGMENSAJ\" title \" \"\n"
    "  text 2 say \"Preparando datos de la empresa seleccionada\"\n"
    "  result 0\n"
    "window 6 \"ALERT\" title \"Seleccione su opción\"\n"
    "  value 11 memo \"¿Desea terminar su sesión?\"\n"
    "  pressed \"   Sí   \"\n"
    "  result 1\n"
    "window 3 \"MAIN\" title \"Torvinella Vandremoor\"\n"
    "  text 1 say \"Seleccione su opción\"\n"
    "  text 2 say \"ABCDEFGH.001\"\n"
    "  text 3 say \"www.torvinella.com.co\"\n";

TEST(StartupState, CleanStartHandlesItsFilesAndRunsASession) {
  ProgramCopy folder;
  // The stale files are written only once, before the first start. The second pass therefore
  // checks that a start with nothing to delete still succeeds.
  for (const char* stale : {"p.dbf", "Trace.log", "Usuarios.dbf", "Usuarx1.cdx"}) folder.write(stale, "x");
  // Removed so that a start has to create it again. The end of the test checks the three columns
  // it gets.
  fs::remove(folder.file("zqTpClie.dbf"));
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    // Rewritten with a leftover row before each start, so each start separately has to empty it.
    folder.write_table("ZQdeffac.org", "field LINEA C 250\nrow left from the last session\n");
    auto r = app_test::run_zq(folder, {kLogin[start - 1] + kEnterAndLeave, {"0ABCDEFGH001"}});
    EXPECT_EQ(r.status, 0) << r.err;
    // The main window's bar (company and period) depends on the day's year.
    const std::string want = u8(kSplash + kSession[start - 1] + kAfterLogin);
    // Compares only a prefix: the transcript goes on past want with text that varies.
    EXPECT_EQ(r.transcript.substr(0, want.size()), want) << r.transcript;
    // The search starts at want.size(), so it finds the company name in MAIN's later text and not
    // in an earlier block.
    EXPECT_NE(r.transcript.find("EMPRESA DE PRUEBA", want.size()), std::string::npos) << r.transcript;
    for (const char* gone : {"p.dbf", "Trace.log", "Usuarios.dbf", "Usuarx1.cdx"})
      EXPECT_FALSE(fs::exists(folder.file(gone))) << gone;
    expect_empty_deffac(folder);
  }
  auto clientes = dbf::Table::open(folder.file("zqTpClie.dbf").string(), true, true);
  ASSERT_EQ(clientes->fields().size(), 3u);
  EXPECT_EQ(clientes->fields()[0].name, "CLIENTE");
  EXPECT_EQ(clientes->fields()[1].type, 'L');
  EXPECT_EQ(clientes->fields()[2].width, 12);
}

// The third option asks for the state dump; the empty scenario runs no dialog steps.
TEST(StartupState, PublicsAndContainersHoldTheirStartValues) {
  ProgramCopy folder;
  auto r = app_test::run_zq(folder, {"", {"012345678ABC"}, true});
  ASSERT_FALSE(r.dump.empty()) << r.err;
  // Created by the entry procedure, PUBLICWIN, OBJPUBLICO and VARIABPUBL, and
  // what the start-up read from the program folder's tables.
  const char* const lines[] = {
      "LERRORINIC L .F.",
      "LSELEEMPRE L .F.",
      "CLAVPASS N 0",
      "ODLGMSGINI L .F.",
      "CPROGRAM C \"012345678ABC\"",
      "_FORM A {\"EXT\"}",
      "LSELEPESQ L .T.",
      "G_NOMBRE C \"SISTEMA ADMINISTRATIVO \"",
      "G_PERIODO C \"**\"",
      "MEN1 C \"Seleccione su opción\"",
      "ZQBALCON C \"ZQBALCON.DBF\"",
      "LPARMBPSBZ N 9600",
      "OAP99:CPRECEX C \"A\"",
      "OAEXT1:LHAYCLIESP L .F.",
      "OAEXT1:CDLLCLIE C \"\"",
      "ONEWDIR:NNUMIND N 1",
      "R1 C \"-\"",
      "R2 C \"=\"",
      "COMPRIME C \"    \"",
      "CONTROL4 C \"    \"",
  };
  // The dump name is the text before the first space. For example, "OAP99:CPRECEX C \"A\"" is
  // looked up as "OAP99:CPRECEX". u8 is needed because some expected lines hold accented text.
  for (const char* want : lines) {
    std::string name = std::string(want).substr(0, std::string(want).find(' '));
    EXPECT_EQ(app_test::dump_line(r.dump, name), u8(want));
  }
  // rfind with position 0 returns 0 only when the line starts with the given text, so this is a
  // prefix test.
  EXPECT_EQ(app_test::dump_line(r.dump, "ACODIGOS").rfind("ACODIGOS A {{\"CHR(27)+CHR(87)+CHR(1)", 0), 0u);
  // The last code pair pads "CHR(12)" with 33 spaces before its tag "CNT".
  EXPECT_NE(app_test::dump_line(r.dump, "ACODIGOS").find("{\"CHR(12)" + std::string(33, ' ') + "\", \"CNT\"}}"),
            std::string::npos);
  EXPECT_NE(r.dump.find(" CONTROL\n"), std::string::npos) << "the company catalogue stays open as CONTROL";
  const std::string ancho = app_test::dump_line(r.dump, "ORESMON:NANCHO");
  ASSERT_FALSE(ancho.empty());
  // Skips the "ORESMON:NANCHO N " prefix and reads the number after it, which has to be positive.
  EXPECT_GT(std::stoi(ancho.substr(std::string("ORESMON:NANCHO N ").size())), 0);

  // The expectations above have already run. A build without the runner still reports the test as
  // skipped because the scripted part could not be checked.
  if (!app_test::script_runner_present()) GTEST_SKIP() << "the start-up script needs the script runner (EJECUTAR)";
  // Set by the start-up script.
  const char* const scripted[] = {
      "USER C \"12345678.ABC\\\"",
      "USERTERMIN C \"12345678.ABC\\\"",
      "NETER L .F.",
      "OAEXT1:ELCLIENTE C \"\"",
  };
  // These expected lines are plain ASCII, so unlike the ones above they are compared without u8.
  for (const char* want : scripted) {
    std::string name = std::string(want).substr(0, std::string(want).find(' '));
    EXPECT_EQ(app_test::dump_line(r.dump, name), want);
  }
  // A code block dumps as "NAME B {|", and each per-area container dumps as an array, "NAME A {".
  for (const char* block : {"CREAFIC", "_VALMES", "_MAS30", "_MASN", "MARIZQ"})
    EXPECT_EQ(app_test::dump_line(r.dump, block).rfind(std::string(block) + " B {|", 0), 0u) << block;
  for (const char* per_area : {"INDICES", "ULT_REC", "ULT_IND", "ABIERTA"})
    EXPECT_EQ(app_test::dump_line(r.dump, per_area).rfind(std::string(per_area) + " A {", 0), 0u) << per_area;
}

TEST(StartupState, TheDumpListsEveryRoutineTheProgramRegistered) {
  ProgramCopy folder;
  auto r = app_test::run_zq(folder, {"", {}, true});
  const std::vector<std::string> names = app_test::dump_routines(r.dump);
  ASSERT_FALSE(names.empty()) << r.dump;
  // Sorted, with no two equal neighbours. In a sorted list that means no name appears twice.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name listed twice";
  // The error handler, the screen pieces, the table engine, the start-up,
  // an add-on library's own routine and the kit's.
  for (const char* name : {"ERRORSYS", "ERRORDIALOG", "ERRORMESSAGE", "ALERT", "DBUSEAREA", "RECNO", "FINAL$",
                           "VERQLVDLL1", "MSGSTOP"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // Routine names are no variables: the section stands apart from them.
  EXPECT_EQ(app_test::dump_line(r.dump, "ERRORSYS"), "");
}

TEST(StartupState, AStartArgumentThatIsNoIdentityLeavesTheTerminalWithoutFolder) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "the start-up script needs the script runner (EJECUTAR)";
  // Unlike the identity "012345678ABC" used elsewhere, the first argument is one character short,
  // the second starts with 1 and the third carries "../". Each one leaves USER empty.
  for (const char* arg : {"01234567ABC", "112345678ABC", "0../../..ABC"}) {
    SCOPED_TRACE(arg);
    ProgramCopy folder;
    auto r = app_test::run_zq(folder, {"", {arg}, true});
    EXPECT_EQ(app_test::dump_line(r.dump, "USER"), "USER C \"\"");
  }
}

TEST(StartupState, PrinterPortsDefaultWithoutPortFileElseComeFromIt) {
  {
    ProgramCopy folder;
    auto r = app_test::run_zq(folder, {"", {}, true});
    // With no PUERTO.MEM, every port variable takes its default.
    for (const char* want : {"P_FAC N 1", "P_LIS N 0", "P_LET N 1", "P_CHR C \"|\"", "P_LISPV N 1", "P_LISCM N 5",
                             "P_LISDS N 6"})
      EXPECT_EQ(app_test::dump_line(r.dump, std::string(want).substr(0, std::string(want).find(' '))), want);
  }
  {
    ProgramCopy folder;
    // Sets only P_LIS and P_CHR. After this start P_FAC reads as a logical false, and the three
    // P_LIS* ports keep their defaults.
    xb::write_mem_file(folder.file("PUERTO.MEM").string(),
                       {{"P_LIS", xb::Value::num(2)}, {"P_CHR", xb::Value::str("#")}});
    auto r = app_test::run_zq(folder, {"", {}, true});
    for (const char* want : {"P_FAC L .F.", "P_LIS N 2", "P_CHR C \"#\"", "P_LISPV N 1", "P_LISCM N 5",
                             "P_LISDS N 6"})
      EXPECT_EQ(app_test::dump_line(r.dump, std::string(want).substr(0, std::string(want).find(' '))), want);
  }
  // The third case depends on the folder that the start-up script picks for the terminal, so it is
  // skipped without the runner.
  if (!app_test::script_runner_present()) GTEST_SKIP() << "the terminal's folder needs the start-up script";
  // The terminal's own folder, when it holds a printer table, wins over the
  // program folder for both files.
  ProgramCopy folder;
  fs::create_directories(folder.file("12345678.ABC"));
  // IMPRESOR holds eight characters. Its first four become COMPRIME ("ABCD") and its next four
  // become EXPANDE ("EFGH"), while CONTROL1 stays four blanks.
  folder.write_table("12345678.ABC/ZQINS.ORG",
                     "field RAYA1 C 1\nfield RAYA2 C 1\nfield IMPRESOR C 8\nrow * | _ | ABCDEFGH\n");
  xb::write_mem_file(folder.file("12345678.ABC/PUERTO.MEM").string(), {{"P_LIS", xb::Value::num(3)}});
  // This argument is the one that earlier gave USER the folder "12345678.ABC", which is why the
  // files are placed there.
  auto r = app_test::run_zq(folder, {"", {"012345678ABC"}, true});
  for (const char* want : {"R1 C \"*\"", "R2 C \"_\"", "COMPRIME C \"ABCD\"", "EXPANDE C \"EFGH\"",
                           "CONTROL1 C \"    \"", "P_LIS N 3"})
    EXPECT_EQ(app_test::dump_line(r.dump, std::string(want).substr(0, std::string(want).find(' '))), want);
}

TEST(StartupState, TheActiveSpecialCustomersLibraryLoads) {
  const std::string fields = "field CLIENTE C 40\nfield ACTIVO L 1\nfield LADLL C 12\n";
  {
    // No active row: nothing loads and the start goes on.
    ProgramCopy folder;
    // The only row is inactive, so LHAYCLIESP stays false and the start does not stop.
    folder.write_table("zqTpClie.dbf", fields + "row DRAVENLO S.A. | F | Dravenlo.DLL\n");
    auto r = app_test::run_zq(folder, {"", {}, true});
    EXPECT_EQ(app_test::dump_line(r.dump, "OAEXT1:LHAYCLIESP"), "OAEXT1:LHAYCLIESP L .F.") << r.err;
  }
  if (!app_test::script_runner_present()) GTEST_SKIP() << "naming the customer needs the start-up script";
  ProgramCopy folder;
  // The first row is inactive and names no library, and it is passed over. The script names
  // "Dravenlo", which differs in case and length from the row's "DRAVENLO S.A.", yet the active
  // row is still taken.
  folder.write_table("zqTpClie.dbf", fields + "row OTRO | F |\nrow DRAVENLO S.A. | T | Dravenlo.DLL\n");
  folder.edit_script("ElCliente", "OAEXT1:ADD(\"ElCliente\", \"Dravenlo\")");
  auto r = app_test::run_zq(folder, {"", {}, true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(app_test::dump_line(r.dump, "OAEXT1:LHAYCLIESP"), "OAEXT1:LHAYCLIESP L .T.");
  // The library name is kept exactly as the row's LADLL spells it.
  EXPECT_EQ(app_test::dump_line(r.dump, "OAEXT1:CDLLCLIE"), "OAEXT1:CDLLCLIE C \"Dravenlo.DLL\"");
}

}  // namespace
