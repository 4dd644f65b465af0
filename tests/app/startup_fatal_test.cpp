// The start paths that end the program: a missing or damaged file of the
// program folder, a program folder that takes no changes, and each
// disagreement about the special customer. Each shows its message and
// nothing after it (no splash), and the program ends with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

struct FatalCase {
  const char* missing;
  const char* window;       // resource of the message
  const char* title;
  const char* text_line;    // how the transcript shows the message (CP1252 here)
};

TEST(StartupFatal, MissingFilesStopWithTheirMessage) {
  const FatalCase cases[] = {
      {"QLVDLL1.DLL", "MSGSTOP", "Error grave.....",
       "  text 11 say \"Falta Librería QLVDLL1.DLL\\n\\nEl programa terminará su ejecución\""},
      {"Saclaves.org", "ALERT", "Atención...",
       "  value 11 memo \"Falta archivo controlador de Seguridades.\\nEl sistema ha sido violado.\\n"
       "Por favor contáctese con su Distribuidor. * Err\""},
      {"CODCHAR.DBF", "MSGSTOP", "Atención.....",
       "  text 11 say \"Falta archivo [CodChar.dbf] necesario para conversión de Informes\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    ProgramCopy folder;
    std::filesystem::remove(folder.file(c.missing));
    auto r = app_test::run_zq(folder, {std::string("window ") + c.window + "\n  press \"Aceptar\"\n", {}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.transcript.starts_with(
        u8(std::string("window 1 \"") + c.window + "\" title \"" + c.title + "\"\n" + c.text_line + "\n")))
        << r.transcript;
    EXPECT_EQ(r.transcript.find("DLGMENINI"), std::string::npos) << r.transcript;
    EXPECT_TRUE(r.dump.empty()) << "the start went on";
  }
}

// zqTpClie.dbf with the given rows (CLIENTE | ACTIVO | LADLL).
std::string customers(const std::string& rows) {
  return "field CLIENTE C 40\nfield ACTIVO L 1\nfield LADLL C 12\n" + rows;
}

const char* const kHead = "Error en la definición de Clientes Especiales.\\n";

struct CustomerCase {
  const char* what;
  const char* rows;
  const char* el_cliente;  // the script's ElCliente; nullptr: as installed ("")
  const char* detail;      // the message after kHead, as the transcript shows it
};

TEST(StartupFatal, SpecialCustomerErrorsStopWithTheirMessage) {
  const CustomerCase cases[] = {
      {"two active rows", "row ACME | T | Acme.dll\nrow OTRO | T | Otro.dll\n", nullptr,
       "No puede haber más de uno definido al mismo tiempo.\\nPor favor corrija el archivo \"\"zqTpClie.dbf\"\""},
      {"an active row, no customer named", "row ACME | T | Acme.dll\n", nullptr,
       "Verifique consistencia entre archivos \"\"zqTpClie.dbf\"\" y \"\"zqInici.zq\"\""},
      {"the named customer has no row", "row OTRO | T | Otro.dll\n", "ACME",
       "Verifique que el Nombre del Cliente coincida en archivos \"\"zqTpClie.dbf\"\" y \"\"zqInici.zq\"\""},
      {"the named customer is not active", "row ACME S.A. | F | Acme.dll\nrow OTRO | T | Otro.dll\n", "acme",
       "Verifique que el Cliente definido en \"\"zqInici.zq\"\" esté activo en \"\"zqTpClie.dbf\"\"."},
      {"no library named", "row ACME | T |\n", "ACME",
       "Verifique que la correspondiente DLL esté definida en el archivo \"\"zqTpClie.dbf\"\"."},
      {"the library is missing", "row ACME | T | Falta.dll\n", "ACME", "La librería \"\"Falta.dll\"\" no existe."},
  };
  bool skipped = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Naming a customer takes the start-up script, hence the script runner.
    if (c.el_cliente && !app_test::script_runner_present()) {
      skipped = true;
      continue;
    }
    ProgramCopy folder;
    folder.write_table("zqTpClie.dbf", customers(c.rows));
    if (c.el_cliente)
      folder.edit_script("ElCliente", std::string("OAEXT1:ADD(\"ElCliente\", \"") + c.el_cliente + "\")");
    auto r = app_test::run_zq(folder, {"window MSGSTOP\n  press \"Aceptar\"\n", {}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.transcript.starts_with(
        u8(std::string("window 1 \"MSGSTOP\" title \"Atención.....\"\n  text 11 say \"") + kHead + c.detail + "\"\n")))
        << r.transcript;
    EXPECT_EQ(r.transcript.find("DLGMENINI"), std::string::npos);
  }
  if (skipped) GTEST_SKIP() << "cases naming a customer need the script runner (EJECUTAR)";
}

// Every file of the folder and its bytes: a failed start changes none.
std::map<std::string, std::string> snapshot(const ProgramCopy& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), folder.path()).string()] = app_test::read_file(e.path());
  return files;
}

struct Damage {
  const char* file;
  const char* how;
  std::string (*damage)(const std::string& bytes);
  const char* what;    // how the message names the file (CP1252)
  const char* reason;  // part of the engine's reason (CP1252)
};

TEST(StartupFatal, DamagedFilesStopWithOneMessageNamingFileAndReasonAndChangeNothing) {
  const Damage cases[] = {
      {"Saclaves.org", "header cut short", [](const std::string& b) { return b.substr(0, 100); },
       "La tabla de usuarios \"\"Saclaves.org\"\"", "Archivo DBF dañado"},
      {"ZQCTL.ORG", "last record cut short", [](const std::string& b) { return b.substr(0, b.size() - 20); },
       "El catálogo de empresas \"\"ZQCTL.ORG\"\"", "Archivo DBF truncado"},
      {"zqMenu.ini", "half of it lost", [](const std::string& b) { return b.substr(0, b.size() / 2); },
       "La tabla del menú \"\"zqMenu.ini\"\"", "Archivo DBF truncado"},
      {"CODCHAR.DBF", "not a table at all", [](const std::string&) { return std::string(200, 'x'); },
       "La tabla de códigos de impresora \"\"CODCHAR.DBF\"\"", "no es una tabla DBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.how);
    ProgramCopy folder;
    folder.write(c.file, c.damage(app_test::read_file(folder.file(c.file))));
    const auto before = snapshot(folder);
    auto r = app_test::run_zq(folder, {"window MSGSTOP\n  press \"Aceptar\"\n", {}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.transcript.starts_with(u8("window 1 \"MSGSTOP\" title \"Error grave.....\"\n"
                                            "  text 11 say \"No se puede iniciar el programa.\\n\\n") +
                                         u8(c.what) + " no se puede usar:"))
        << r.transcript;
    EXPECT_NE(r.transcript.find(u8(c.reason)), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find("DLGMENINI"), std::string::npos) << r.transcript;
    // Standard error says the same, for a start without anyone at the screen.
    EXPECT_NE(r.err.find("No se puede iniciar el programa."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(u8(c.reason)), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot(folder) == before) << "the failed start changed the program folder";
  }
}

// A program folder that takes no new file ends the start with that reason,
// not with a word about tables in use at other terminals.
TEST(StartupFatal, AReadOnlyProgramFolderStopsWithItsReason) {
  namespace fs = std::filesystem;
  ProgramCopy folder;
  if (const std::string why = app_test::why_other_user_cannot_run(folder); !why.empty()) GTEST_SKIP() << why;
  const auto before = snapshot(folder);
  auto set_writable = [&](bool on) {
    const auto perms = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto how = on ? fs::perm_options::add : fs::perm_options::remove;
    fs::permissions(folder.path(), on ? perms | fs::perms::owner_all : perms, how);
    for (const auto& e : fs::recursive_directory_iterator(folder.path())) fs::permissions(e.path(), perms, how);
  };
  set_writable(false);
  app_test::RunOptions options{"window MSGSTOP\n  press \"Aceptar\"\n", {}};
  options.as_other_user = true;
  auto r = app_test::run_zq(folder, options);
  set_writable(true);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.transcript.starts_with(u8("window 1 \"MSGSTOP\" title \"Error grave.....\"\n"
                                          "  text 11 say \"No se puede iniciar el programa.\\n\\n"
                                          "La carpeta del programa \"\"")))
      << r.transcript;
  EXPECT_NE(r.transcript.find(u8("no hay permiso para escribir en la carpeta")), std::string::npos) << r.transcript;
  EXPECT_EQ(r.transcript.find(u8("en uso en otra terminal")), std::string::npos) << r.transcript;
  EXPECT_NE(r.err.find(u8("no hay permiso para escribir en la carpeta")), std::string::npos) << r.err;
  EXPECT_TRUE(snapshot(folder) == before);
}

}  // namespace
