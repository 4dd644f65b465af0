// The tax identities in the real program: the check-digit dialog from the
// menu, and the pick lists the identity fields open for a code that is not
// theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

fs::path shots() {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "cards_png";
  fs::create_directories(dir);
  return dir;
}

std::string png(const char* name) { return "  png \"" + (shots() / name).string() + "\"\n"; }

TEST(CardsScenario, TheCheckDigitDialogShowsTheDigitOfTheNumberTyped) {
  ProgramCopy folder;
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Deudores/Procesos/Dígito de verificación\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window DLG_DIGVERIF\n"
         "  see \"Cálculo del Dígito de Verificación de\"\n"
         "  see \"Cédulas o Nits\"\n"
         "  set 14 \"900123456\"\n"
         "  keys \"{Tab}\"\n"
         "  see \"8\"\n"
         "  set 14 \"860034313\"\n"
         "  keys \"{Tab}\"\n"
         "  see \"7\"\n"
         "  check-layout\n" +
         png("dlg_digverif.png") +
         "  press \"Terminar\"\n" + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
}

TEST(CardsScenario, IdentityFieldsOpenTheirPickListsForCodesNotTheirs) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // A legal person's structure is forced without asking; the natural
  // person's structure and the unknown types are chosen from the lists.
  folder.append_to_startup(
      "PUBLIC MTP_P := \"X\", MESTR_NOMB := \"9999\", MTP_N := \"99\"\r\n"
      "R1 := VALIDTIPPERS()\r\n"
      "R2 := VALIDESTRNOMB()\r\n"
      "R3 := VALIDTIPNIT()\r\n"
      "MTP_P := \"J\"\r\n"
      "MESTR_NOMB := \"1111\"\r\n"
      "R4 := VALIDESTRNOMB()\r\n"
      "MEMOWRIT(\"identidad.txt\", MTP_P + \"|\" + MESTR_NOMB + \"|\" + MTP_N + \"|\" + "
      "IIF(R1 .AND. R2 .AND. R3 .AND. R4, \"S\", \"N\"))\r\n");
  const std::string steps =
      u8("window PUTOTRSDLG\n"
         "  see \"Digite o seleccione:\"\n"
         "  check-layout\n" +
         png("tipo_persona.png") +
         "  set 11 \"Natural\"\n"
         "  press \"OK\"\n"
         "window PUTOTRSDLG\n"
         "  see \"Si el tercero es Persona Natural digite o seleccione:\"\n"
         "  check-layout\n" +
         png("estructura_nombre.png") +
         "  set 11 \"un apellido y dos nombres\"\n"
         "  press \"OK\"\n"
         "window PUTOTRSDLG\n"
         "  check-layout\n" +
         png("tipo_documento.png") +
         "  set 11 \"NIT\"\n"
         "  press \"OK\"\n" +
         app_test::kLoginAndLeave);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "identidad.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  // The second MEMOWRIT field: the legal person's structure, forced.
  EXPECT_EQ(out, "J|0000|31|S");
}

}  // namespace
