// Customer and supplier cards in the real program: the supplier grid's
// add, change of code (its documents follow), search; the cards' list and
// search actions and the card created from a document's unknown code, by
// name from a company script; a card with journal lines and a third party
// of a salesperson kept; a directory with the old one-character name
// structure widened on entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::column;
using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("cards_png", name); }

using Row = std::vector<std::pair<const char*, std::string>>;

// Appends records to a table of the copy, its bags kept up to date.
void append_rows(const ProgramCopy& folder, const char* file, const std::vector<const char*>& bags,
                 const std::vector<Row>& rows) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file(file).string(), "AGREGAR", o);
  for (const char* bag : bags) w.order_list_add(folder.file(bag).string());
  for (const Row& r : rows) {
    ASSERT_TRUE(w.append_blank(false));
    for (const auto& [f, v] : r) w.put(w.field_index(f), xb::Value::str(v));
  }
  w.commit();
  w.unlock_all();
  dbf::workareas().close(w.number());
}

constexpr const char* kDocumentFields =
    "field CODIGO C 20\nfield APU_DIR C 5\nfield EMISION D 8\nfield TIPO C 2\nfield NUMERO C 8\n"
    "field MONTO N 18 2\nfield REFEREN C 8\nfield COMPROBA C 8\nfield VENCE D 8\nfield DETALLE C 35\n"
    "field BASE_GRAVA N 18 2\nfield TIPO_COMP C 2\n";

std::string set(const char* id, const char* text) { return std::string("  set ") + id + " \"" + text + "\"\n"; }

// "Fichas de Acreedores": a card for the customer's key 00012 (the third
// party reused), then the sample supplier card changed to the new third
// party 00088, which its ledger and pending documents follow, and the
// grid's search.
TEST(CardChangesScenario, TheSupplierGridAddsChangesTheCodeOfACardWithDocumentsAndSearches) {
  ProgramCopy folder;
  folder.write_table("PRUEBA/ZQTRAPAG.DBF", std::string(kDocumentFields) +
                                                "row 2.2.05.0500013 | 00013 |  | CC | 00000101 | -250000\n"
                                                "row 2.2.05.0500013 | 00013 |  | RC | 00000101 | 100000\n"
                                                "index ZQTRPAX2.CDX CODNUM CODIGO+NUMERO\n");
  folder.write_table("PRUEBA/ZQPDTPAG.DBF", std::string(kDocumentFields) +
                                                "row 2.2.05.0500013 | 00013 |  | CC | 00000102 | -40000\n"
                                                "index ZQPDPAX1.CDX CODNUM CODIGO+NUMERO\n");
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Acreedores/Archivos maestros/Fichas de Acreedores\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window FoldFicha\n"
      "  see \"Fichas de Acreedores\"\n"
      "  press \"Nuevo\"\n"
      "  see \"CLIENTE DE PRUEBA LTDA\"\n"
      "  set 101 \"PROVEEDOR DE PRUEBA\"\n"
      "  press \"Modificar\"\n"
      "  see \"PROVEEDOR RECODIFICADO\"\n"
      "  see \"800111222\"\n"
      "  check-layout\n" +
      png("zqpag31.png") +
      "  press \"Buscar\"\n"
      "  press \"Salir\"\n"
      "window ZQGETCOB\n"
      "  see \"Creación de Ficha\"\n" +
      set("2001", "2.2.05.05") + set("2002", "00012") +
      "  keys \"{Tab}\"\n"
      "  see \"CLIENTE DE PRUEBA LTDA\"\n"
      "  press \"Aceptar\"\n"
      "window ZQGETCOB\n"
      "  see \"ACREEDOR:    PROVEEDOR DE PRUEBA S.A.\"\n"
      "  see \"2.2.05.05\"\n" +
      set("2002", "00088") +
      "  keys \"{Tab}\"\n" +
      set("2003", "PROVEEDOR RECODIFICADO") + set("2007", "800111222") + set("2019", "5000") +
      "  check-layout\n" +
      png("zqgetcob_modificar.png") +
      "  press \"Aceptar\"\n"
      "window BUSCA1\n"
      "  set 102 3\n"
      "  set 104 \"CLIENTE\"\n"
      "  press \"Buscar\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "APLICA", "P"),
            (std::vector<std::string>{"2.2.05.0500088", "2.2.05.0500015", "2.2.05.0500012"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAPAG.DBF", "CODIGO"),
            (std::vector<std::string>{"2.2.05.0500088", "2.2.05.0500088"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAPAG.DBF", "APU_DIR"), (std::vector<std::string>{"00088", "00088"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQPDTPAG.DBF", "CODIGO"), std::vector<std::string>{"2.2.05.0500088"});
  for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"})
    EXPECT_EQ(column(folder, file, "CLAVE"), (std::vector<std::string>{"00088", "00015", "00012"})) << file;
  EXPECT_EQ(column(folder, "PRUEBA/F4Direc.dbf", "CLAVE", "APLICA", "P"), (std::vector<std::string>{"00012", "00088"}));
  EXPECT_EQ(column(folder, "PRUEBA/F4Direc.dbf", "NIT", "CLAVE", "00088"), std::vector<std::string>{"800111222"});
  // The card's terms stay in its balance record of the period.
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAPAG.01", "CREDITO", "CLAVE", "00088"), std::vector<std::string>{"5000"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "NOMBRE", "CLAVE", "00088"),
            std::vector<std::string>{"PROVEEDOR RECODIFICADO"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "NOMBRE", "CLAVE", "00013"),
            std::vector<std::string>{"PROVEEDOR DE PRUEBA S.A."})
      << "the third party the card left stays";
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQMODPAG.REN")));
}

// While another terminal holds the supplier's ledger the change of code is
// refused: after the wait the user cancels, and none of the card's records
// changes.
TEST(CardChangesScenario, AChangeOfCodeIsRefusedWhileAnotherTerminalHoldsTheLedger) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("PRUEBA/ZQTRAPAG.DBF", std::string(kDocumentFields) +
                                                "row 2.2.05.0500013 | 00013 |  | CC | 00000101 | -250000\n");
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& held = dbf::workareas().open(folder.file("PRUEBA/ZQTRAPAG.DBF").string(), "OTRA", o);
  ASSERT_TRUE(held.lock_file());
  // No wait before the question: the lock is not given back meanwhile.
  folder.append_to_startup("WAITRED(0)\r\n");
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Acreedores/Archivos maestros/Fichas de Acreedores\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window FoldFicha\n"
      "  press \"Modificar\"\n"
      "  see \"PROVEEDOR DE PRUEBA S.A.\"\n"
      "  press \"Salir\"\n"
      "window ZQGETCOB\n" +
      set("2002", "00088") +
      "  keys \"{Tab}\"\n" +
      set("2003", "PROVEEDOR RECODIFICADO") + set("2007", "800111222") + set("2019", "5000") +
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  see \"No puede Obtener un Bloqueo de Archivo en este Momento.\"\n"
      "  see \"ZQTRAPAG.DBF\"\n"
      "  press \"Cancelar\"\n"
      "window MSGSTOP\n"
      "  see \"en uso en otra terminal\"\n"
      "  see \"No se cambió el código de la ficha 2.2.05.0500013.\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  held.unlock_all();
  dbf::workareas().close(held.number());
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "APLICA", "P"),
            (std::vector<std::string>{"2.2.05.0500013", "2.2.05.0500015"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQTRAPAG.DBF", "APU_DIR"), std::vector<std::string>{"00013"});
  for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"})
    EXPECT_EQ(column(folder, file, "CLAVE"), (std::vector<std::string>{"00013", "00015"})) << file;
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAAPAG.01", "CREDITO", "CLAVE", "00013"), std::vector<std::string>{"0"});
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQMODPAG.REN")));
}

// From the company's entry script: the suppliers' list and the search by
// account and key (asked again after a code not there) through the
// text-form screens' commands, the display of the card found; a customer
// card created for a document's unknown code, whose key and name come back;
// an account created likewise.
TEST(CardChangesScenario, TheCardCommandsAndTheCardsOfADocumentRunInTheProgram) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The entry script: this terminal prints on a page printer; the card
  // commands run as the text-form screens give them, list (7) and search
  // (4), over the suppliers' cards; then the routines the documents call.
  folder.write("CierPto1.ZQ",
               "LPARMIMPNR := \"Oficina\"\r\n"
               "G_APL := \"COB\"\r\n"
               "PUBLIC XAPLICA := \"P\"\r\n"
               "ZQABRE()\r\n"
               "DBSELECTAREA(\"MAESTRO\")\r\n"
               "DBSETORDER(1)\r\n"
               "DBSEEK(\"P\")\r\n"
               "VERTICAL := .F.\r\n"
               "MENUH := 7\r\n"
               "EDCCASE()\r\n"
               "MENUH := 4\r\n"
               "EDCCASE()\r\n"
               "R1 := MAESTRO->CODIGO\r\n"
               "ZQDISCOB()\r\n"
               "XAPLICA := \"C\"\r\n"
               "XK := NEWCODCXC(\"1.3.05.05\", \"00055\", \"CLIENTE DEL DOCUMENTO\", \"C\")\r\n"
               "R2 := NEWCODCONT(\"1.3.05.10\")\r\n"
               "MEMOWRIT(\"nueva.txt\", TRIM(R1) + \"|\" + XK + \"|\" + XNOM_PROV_CLI + \"|\" + "
               "IIF(R2, \"S\", \"N\"))\r\n");
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      // The list: to a file, every code of the kind.
      "window ALERT\n"
      "  press \"A&rchivo\"\n"
      "window LEER_DATOS\n"
      "  set 101 \"acreedores.txt\"\n"
      "  press \"Continuar\"\n"
      "window ZQRANGO\n"
      "  press \"Continuar\"\n" +
      "window LEER_DATOS\n"
      "  see \"Código contable\"\n" +
      set("101", "2.2.05.05") + set("102", "00099") +
      "  check-layout\n" +
      png("zqbuscob.png") +
      "  press \"Continuar\"\n"
      "window LEER_DATOS\n" +
      set("101", "2.2.05.05") + set("102", "00013") +
      "  press \"Continuar\"\n"
      "window ZQDISCOB\n"
      "  see \"ACREEDOR:    PROVEEDOR DE PRUEBA S.A.\"\n"
      "  see \"890987654-3\"\n"
      "  check-layout\n" +
      png("zqdiscob.png") +
      "  press \"Aceptar\"\n"
      "window ZQGETCOB\n"
      "  see \"Creación de Ficha\"\n"
      "  see \"CLIENTE DEL DOCUMENTO\"\n"
      "  see \"00055\"\n"
      "  see \"1.3.05.05\"\n" +
      set("2007", "900123456") +
      "  press \"Aceptar\"\n"
      "window FICHACON\n"
      "  see \"1.3.05.10\"\n"
      "  set 13 \"CLIENTES DEL EXTERIOR\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kLoginAndLeave.substr(app_test::kCreateAdmin.size() + app_test::kEnterPrueba.size()));
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "nueva.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  EXPECT_EQ(out, "2.2.05.0500013|00055|CLIENTE DEL DOCUMENTO|S");
  const std::string list = app_test::read_file(app_test::report_file(folder, "acreedores.txt"));
  EXPECT_NE(list.find("FICHAS DE ACREEDORES"), std::string::npos) << list;
  EXPECT_NE(list.find("Codigo contable Cta.  Nombre                          Zona Tel"), std::string::npos) << list;
  EXPECT_NE(list.find("2.2.05.05       00013 PROVEEDOR DE PRUEBA S.A."), std::string::npos) << list;
  EXPECT_EQ(list.find("1.3.05.05"), std::string::npos) << "only the suppliers' cards";
  xb::init_runtime();
  dbf::init_engine();
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "APU_DIR", "CODIGO", "1.3.05.0500055"), std::vector<std::string>{"00055"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "DIREC4", "CLAVE", "00055"), std::vector<std::string>{"900123456"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAACOB.01", "CLAVE"), (std::vector<std::string>{"00012", "00055"}));
  // The account's balance record went into every period's file, at the same
  // place.
  const auto at = [&](const char* file) {
    const auto ids = column(folder, file, "ID");
    return std::find(ids.begin(), ids.end(), "1.3.05.10") - ids.begin();
  };
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "APLICA", "").back(), "1.3.05.10");
  EXPECT_EQ(at("PRUEBA/ZQDAACON.00"), at("PRUEBA/ZQDAACON.01"));
  EXPECT_EQ(at("PRUEBA/ZQDAACON.01") + 1, static_cast<long>(column(folder, "PRUEBA/ZQDAACON.01", "ID").size()));
}

// A third party whose only card is a salesperson's (the sample's salesperson
// 00014) is not deleted, and the message names the salespeople's department
// alone.
TEST(CardChangesScenario, AThirdPartyOfASalespersonIsNotDeleted) {
  ProgramCopy folder;
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Deudores/Archivos maestros/Fichas de Terceros\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window FoldFicha\n"
      "  set 101 \"VENDEDOR DE PRUEBA\"\n"
      "  press \"Borrar\"\n"
      "  press \"Salir\"\n"
      "window MSGSTOP\n"
      "  see \"00014  -  VENDEDOR DE PRUEBA\"\n"
      "  see \"*  Vendedores\"\n"
      "  check-layout\n" +
      png("elidir_vendedores.png") +
      "  press \"Aceptar\"\n" + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.transcript.find("*  Deudores"), std::string::npos) << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "NOMBRE", "CLAVE", "00014"),
            std::vector<std::string>{"VENDEDOR DE PRUEBA"});
}

// A customer card whose code a posted line of the opening period carries
// has movements: it is not deleted, though its balance is zero.
TEST(CardChangesScenario, ACardWithLinesInAPeriodJournalIsNotDeleted) {
  ProgramCopy folder;
  append_rows(folder, "PRUEBA/ZQTRACON.00", {"PRUEBA/ZQTRCOX1.00", "PRUEBA/ZQTRCOX2.00"},
              {{{"CODIGO", "1.3.05.0500012"}, {"TIPO_COMP", "NT"}, {"COMPROBA", "00000001"}, {"CTA_DIR", "00012"},
                {"APLICA", "C"}, {"DPTO", "COB"}}});
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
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
  xb::init_runtime();
  dbf::init_engine();
  EXPECT_EQ(column(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "APLICA", "C"), std::vector<std::string>{"1.3.05.0500012"});
  EXPECT_EQ(column(folder, "PRUEBA/ZQDAACOB.01", "CLAVE"), std::vector<std::string>{"00012"});
}

// A company whose directory still has the one-character name structure and
// no commercial defaults: entering it widens the field to the four-digit
// codes, adds the defaults the document dialogs keep, and keeps its data.
TEST(CardChangesScenario, AnOldDirectoryOpensWithTheFourDigitNameStructure) {
  ProgramCopy folder;
  fs::remove(folder.file("PRUEBA/ZQDIRX1.CDX"));
  fs::remove(folder.file("PRUEBA/ZQDIRX2.CDX"));
  folder.write_table("PRUEBA/ZQDIR.DBF",
                     "field CLAVE C 5\nfield NOMBRE C 40\nfield DIREC1 C 40\nfield DIREC2 C 25\nfield DIREC3 C 25\n"
                     "field DIREC4 C 15\nfield ZONA C 3\nfield TLF1 C 15\nfield TLF2 C 15\nfield OBSERVA C 40\n"
                     "field NRO_DIAS C 3\nfield TP_P C 1\nfield ESTR_NOMB C 1\nfield TP_N C 2\nfield C_DPTO C 2\n"
                     "field C_MNCP C 3\nfield PAIS C 3\nfield AUTORIZA C 10\n"
                     "row 00000 | EMPRESA DE PRUEBA | CALLE 10 # 20-30 | CENTRO | BOGOTA | 900000001-1\n"
                     "row 00012 | CLIENTE DE PRUEBA LTDA | CARRERA 7 # 12-40 | CHAPINERO | BOGOTA | 800123456-7 |"
                     " | | | | 30 | J | 0 | 31\n"
                     "row 00013 | PROVEEDOR DE PRUEBA S.A. | AVENIDA 68 # 1-20 | INDUSTRIAL | MEDELLIN | "
                     "890987654-3 | | | | | 60 | N | 1 | 13\n");
  auto r = app_test::run_zq(folder, {u8(app_test::kLoginAndLeave), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQDIR.DBF").string(), true, true);
  const int f = t->header().field_index("ESTR_NOMB");
  ASSERT_GE(f, 0);
  EXPECT_EQ(t->fields()[static_cast<size_t>(f)].width, 4);
  for (const char* added : {"COBR_PAGA", "AUTORETE", "DESCUENTO", "CTA_VENCOM", "VEND_COMP"})
    EXPECT_GE(t->header().field_index(added), 0) << added;
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "CLAVE"), (std::vector<std::string>{"00000", "00012", "00013"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "ESTR_NOMB"), (std::vector<std::string>{"", "0", "1"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "TP_N"), (std::vector<std::string>{"", "31", "13"}));
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "NRO_DIAS", "CLAVE", "00013"), std::vector<std::string>{"60"});
}

}  // namespace
