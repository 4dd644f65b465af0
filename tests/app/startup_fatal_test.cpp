// The start paths that end the program: a missing file of the program folder
// and each disagreement about the special customer. Each shows its message
// and nothing after it (no splash), and the program ends with status 1.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
