// The tax identities in the real program: the check-digit dialog from the
// menu, and the pick lists the identity fields open for a code that is not
// theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("cards_png", name); }

// Types two numbers into the check-digit dialog and, after each Tab, expects the digit it shows: 8
// for 900123456 and 7 for 860034313. The MAIN window's close press follows the menu step, yet runs
// only after the dialog that the menu opened has closed.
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
  // The run must end with status 0; on failure its error text and step transcript are printed.
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
}

// The appended startup lines give each identity field a code that is not its own ("X", "9999",
// "99"), so each of the first three validators opens a PUTOTRSDLG list. The fourth call, on the
// legal person "J" with "1111", opens none, which is why the steps hold three windows.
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
  // Choosing "NIT" in the third list is what turns MTP_N from "99" into "31" in the expected
  // output.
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
  // The file is read before the assertion so that its text appears in the failure message.
  const std::string out = app_test::memowrit_text(folder, "identidad.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  // The second MEMOWRIT field: the legal person's structure, forced.
  EXPECT_EQ(out, "J|0000|31|S");
}

// The fields of the directory card, in the layout's order.
constexpr const char* kKey = "2001";
constexpr const char* kName = "2002";
constexpr const char* kNumber = "2006";
constexpr const char* kPersonType = "2011";
constexpr const char* kNameStructure = "2012";
constexpr const char* kDocumentType = "2013";

// Builds one "set" step that writes the quoted text into the control with the given id.
std::string set(const char* id, const char* text) { return std::string("  set ") + id + " \"" + text + "\"\n"; }

// Scans every record of the sample's ZQDIR.DBF and counts those whose right-trimmed CLAVE equals
// `key`. It returns the right-trimmed `wanted` field of the last match, or an empty string when
// none match. `count` is reset on each call.
std::string directory_field(const ProgramCopy& folder, const std::string& key, const char* wanted, int* count) {
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQDIR.DBF").string(), true, true);
  const int k = t->header().field_index("CLAVE"), w = t->header().field_index(wanted);
  std::string image, found;
  *count = 0;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    // Skips records that fail to read and those whose first byte is '*', which marks a deleted
    // record in the dBase layout.
    if (!t->read_record(r, image) || image[0] == '*') continue;
    if (xb::rtrim_text(dbf::decode_field(t->fields()[static_cast<size_t>(k)], image.data(), nullptr).s()) != key)
      continue;
    ++*count;
    found = xb::rtrim_text(dbf::decode_field(t->fields()[static_cast<size_t>(w)], image.data(), nullptr).s());
  }
  return found;
}

// Through "Fichas de Terceros": a new third party with its identity (the
// legal person's name structure forced by its field), a second add with a
// key the directory holds refused, and the deletion of a third party that
// a customer card uses refused, naming the department.
TEST(CardsScenario, TheDirectoryAddsAThirdPartyRefusesAKeyItHoldsAndKeepsOneInUse) {
  // The checks after the run read the DBF files from this process, so the runtime and the table
  // engine are set up first.
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  // Each FoldFicha press opens its own window, and the window blocks below are matched in that
  // order. The first "Nuevo" leads to a new card 00099. The second leads to a card with key 00012,
  // which is refused and then cancelled. "Borrar" on the third party searched as "CLIENTE DE
  // PRUEBA" leads to the stop message naming Deudores.
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Deudores/Archivos maestros/Fichas de Terceros\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window FoldFicha\n"
         "  see \"Fichas de Terceros\"\n"
         "  press \"Nuevo\"\n"
         "  press \"Nuevo\"\n"
         "  set 101 \"CLIENTE DE PRUEBA\"\n"
         "  press \"Borrar\"\n"
         "  press \"Salir\"\n"
         "window ZQGETDIR\n"
         "  see \"Creación de Ficha\"\n" +
         set(kKey, "00099") + set(kName, "TERCERO NUEVO SAS") + set(kNumber, "900.123.456") +
         set(kPersonType, "J") + set(kNameStructure, "1111") + set(kDocumentType, "31") +
         "  check-layout\n" + png("zqgetdir.png") +
         "  press \"Aceptar\"\n"
         "window ZQGETDIR\n" +
         set(kKey, "00012") + set(kName, "OTRO CON LA MISMA CLAVE") +
         "  press \"Aceptar\"\n"
         "window MSGSTOP\n"
         "  see \"El código 00012 ya existe en Fichas de Terceros.\"\n"
         "  press \"Aceptar\"\n"
         "window ZQGETDIR\n"
         "  press \"Cancelar\"\n"
         "window MSGSTOP\n"
         "  see \"no puede ser borrada pues tiene fichas asociadas en los siguientes departamentos:\"\n"
         "  see \"*  Deudores\"\n"
         "  check-layout\n"
         "  press \"Aceptar\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  int count = 0;
  EXPECT_EQ(directory_field(folder, "00099", "NOMBRE", &count), "TERCERO NUEVO SAS");
  EXPECT_EQ(count, 1);
  // The card was typed with "1111", but the legal person type "J" forces the stored structure to
  // "0000".
  EXPECT_EQ(directory_field(folder, "00099", "ESTR_NOMB", &count), "0000");
  EXPECT_EQ(directory_field(folder, "00099", "TP_N", &count), "31");
  EXPECT_EQ(directory_field(folder, "00012", "NOMBRE", &count), "CLIENTE DE PRUEBA LTDA");
  // A count of one for 00012 shows both that the refused duplicate was not written and that the
  // refused deletion left the record in place.
  EXPECT_EQ(count, 1) << "the key stays unique and the used third party stays";
}

// In the journal entry a third party key the directory lacks opens the
// card to create it, with the key typed; the line takes the key the card
// was written with.
TEST(CardsScenario, TheJournalEntryCreatesAnUnknownThirdPartyAndTakesItsKey) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  // Setting key 00077 in control 106 opens the card, which takes the ZQGETDIR block. The entry's
  // own steps resume once it closes, so "see 00078" checks that the line now holds the key the
  // card was written with.
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window title \"Tipo de Asiento\"\n"
         "  set 101 1\n"
         "  press \"OK\"\n"
         "window DLG_AS_CONTAB\n"
         "  set 104 \"15-01-2026\"\n"
         "  keys \"{Tab}\"\n"
         "  set 105 \"1.1.05.05\"\n"
         "  set 106 \"00077\"\n"
         "  set 107 \"EC\"\n"
         "  see \"00078\"\n"
         "  see \"TERCERO DEL ASIENTO\"\n"
         "  close\n"
         "window ZQGETDIR\n"
         "  see \"Creación de Ficha\"\n"
         "  see \"00077\"\n" +
         set(kKey, "00078") + set(kName, "TERCERO DEL ASIENTO") +
         "  press \"Aceptar\"\n" + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  int count = 0;
  // Only the name is checked here; the count is filled but not asserted.
  EXPECT_EQ(directory_field(folder, "00078", "NOMBRE", &count), "TERCERO DEL ASIENTO");
}

}  // namespace

namespace {

// The live records of a table whose `field` is `value`.
int count_where(const ProgramCopy& folder, const char* file, const char* field, const std::string& value) {
  // The same field is passed both as the column returned and as the column matched, so the
  // result's size is the number of matching records.
  return static_cast<int>(app_test::field_values(folder, file, field, field, value).size());
}

}  // namespace

// Through "Fichas de Deudores": a customer card on 1.3.05.05 for the
// supplier's key 00013 reuses its directory record and brings one balance
// record and one F4Direc row; the sample's existing card of 00012 created
// again writes nothing but the directory.
TEST(CardsScenario, ACustomerCardReusesTheThirdPartyAndAddsItsBalanceAndLookupRow) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  // The card's account goes in control 2001 and the third party's key in 2002. After Tab, the
  // directory name of that key must appear before "Aceptar" is pressed.
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Deudores/Archivos maestros/Fichas de Deudores\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window FoldFicha\n"
         "  see \"Fichas de Deudores\"\n"
         "  check-layout\n" +
         png("zqcob31.png") +
         "  press \"Nuevo\"\n"
         "  see \"PROVEEDOR DE PRUEBA S.A.\"\n"
         "  see \"890987654-3\"\n" +
         png("zqcob31_nueva.png") +
         "  press \"Nuevo\"\n"
         "  press \"Salir\"\n"
         "window ZQGETCOB\n"
         "  see \"Creación de Ficha\"\n" +
         set("2001", "1.3.05.05") + set("2002", "00013") +
         "  keys \"{Tab}\"\n"
         "  see \"PROVEEDOR DE PRUEBA S.A.\"\n"
         "  check-layout\n" +
         png("zqgetcob.png") +
         "  press \"Aceptar\"\n"
         "window ZQGETCOB\n" +
         set("2001", "1.3.05.05") + set("2002", "00012") +
         "  keys \"{Tab}\"\n"
         "  see \"CLIENTE DE PRUEBA LTDA\"\n"
         "  press \"Aceptar\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  int count = 0;
  EXPECT_EQ(directory_field(folder, "00013", "NOMBRE", &count), "PROVEEDOR DE PRUEBA S.A.");
  EXPECT_EQ(count, 1) << "the third party is reused, not added again";
  EXPECT_EQ(count_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.3.05.0500013"), 1);
  EXPECT_EQ(count_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.3.05.0500012"), 1);
  // Each key ends with exactly one balance record in ZQDAACOB.01.
  EXPECT_EQ(count_where(folder, "PRUEBA/ZQDAACOB.01", "CLAVE", "00013"), 1);
  EXPECT_EQ(count_where(folder, "PRUEBA/ZQDAACOB.01", "CLAVE", "00012"), 1);
  EXPECT_EQ(count_where(folder, "PRUEBA/F4Direc.dbf", "CLAVE", "00013"), 1);
  // Re-creating the existing card of 00012 adds no F4Direc row, while the new card of 00013 adds
  // one.
  EXPECT_EQ(count_where(folder, "PRUEBA/F4Direc.dbf", "CLAVE", "00012"), 0);
}

// A card whose balance is not zero is not deleted.
TEST(CardsScenario, ACardWithABalanceIsNotDeleted) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  {
    // Before the program runs, the first balance record of ZQDAACOB.01 is given a SALDO of 1500
    // through a new work area with alias SALDOS. The record is locked before the write, committed,
    // and unlocked. The area is then closed so that the program opens the file itself.
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDAACOB.01").string(), "SALDOS", o);
    w.go_to(1);
    ASSERT_TRUE(w.lock_record(1));
    w.put(w.field_index("SALDO"), xb::Value::num(1500, -1, 2));
    w.commit();
    w.unlock_all();
    dbf::workareas().close(w.number());
  }
  // "Borrar" on the card must end in the stop message about accounts with movement.
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Deudores/Archivos maestros/Fichas de Deudores\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window FoldFicha\n"
         "  press \"Borrar\"\n"
         "  press \"Salir\"\n"
         "window MSGSTOP\n"
         "  see \"Cuentas con movimiento no pueden ser eliminadas\"\n"
         "  press \"Aceptar\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The card's ZQMAE record is still there, so the refused deletion removed nothing.
  EXPECT_EQ(count_where(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.3.05.0500012"), 1);
}
