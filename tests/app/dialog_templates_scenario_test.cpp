// Dialogs laid out by their templates in the real program: each is opened
// from the start-up script (an option gated by a right, from the company's
// entry script once the user has logged in), shows its texts, passes the
// layout check with the layout its template gives (grown to its content
// where the dialog grows), and is rendered to kit_png/ for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const std::string& name) {
  return ZQ_BINARY_DIR "/kit_png/plantilla_" + name + ".png";
}

// The steps every dialog takes: its texts, the layout check, the picture.
std::string look(const std::string& name, const std::string& seen) {
  return "  see \"" + seen + "\"\n  check-layout\n  png \"" + png(name) + "\"\n";
}

struct Case {
  const char* name;
  std::string startup;  // CP1252 script lines, CR LF ended
  std::string steps;    // CP1252 scenario lines
  std::string written = {};  // what the transcript must hold besides
  // An option gated by a right runs for a logged user: from the company's
  // entry script instead of the start-up script.
  bool after_login = false;
};

// A table of two rows with a memo field, the current one when the lines end.
const char* const kNotes =
    "DBCREATE(\"notas.dbf\", {{\"CODIGO\", \"C\", 4, 0}, {\"DETALLE\", \"M\", 10, 0}})\r\n"
    "DBUSEAREA(.T., NIL, \"notas.dbf\", \"NOTAS\", .F.)\r\n"
    "DBAPPEND()\r\nFIELDPUT(1, \"N1\")\r\nFIELDPUT(2, \"Primera nota\")\r\n"
    "DBAPPEND()\r\nFIELDPUT(1, \"N2\")\r\nDBGOTOP()\r\n";

// A text browse over that table with one column, whose cell EDITA1 edits.
std::string text_browse(const std::string& heading, const std::string& shown) {
  return std::string(kNotes) + "PRIVATE OB := TBROWSEDB(2, 0, 8, 79)\r\n" +
         "OB:ADDCOLUMN(TBCOLUMNNEW(\"" + heading + "\", {|| " + shown + "}))\r\nEDITA1(OB)\r\n";
}

// The code-table editor over the third parties, with the widths of its two
// columns.
std::string code_table(int key_width, int name_width) {
  return "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
         "PUBLIC EDC := {{0, \"Clave\", \"CLAVE\", " + std::to_string(key_width) + ", \"\", \".T.\"}, "
         "{0, \"Nombre\", \"NOMBRE\", " + std::to_string(name_width) + ", \"\", \".T.\"}}\r\n"
         "PUBLIC AFLBUSEDT3 := {\"CLAVE\"}\r\nPUBLIC ATFLBSEDT3 := {\"Clave\"}\r\n"
         "ZQEDCTRA3(\"Terceros\")\r\n";
}

std::vector<Case> cases() {
  const std::string notes = std::string(kNotes);
  return {
      {"acercade", "ACERCADE(\"Torvinella Vandremoor\", \"12.01\")\r\n",
       "window ACERCADE\n" + look("acercade", "Versión 12.01") + "  press \"OK\"\n"},
      {"formatos", "BROWSEFRM()\r\n",
       "window BROWSEFRM\n" + look("browsefrm", "Detalle") +
           "  press \"Incluir\"\n"
           "  press \"Continuar\"\n"
           "window AGREGAFRM\n" +
           look("agregafrm", "Descripción:") + "  press \"Cancelar\"\n"},
      {"lista_ancha",
       "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
       "BROWSAUX1(CLAVE, {\"CLAVE\", \"NOMBRE\", \"DIREC1\"}, {\"Clave\", \"Nombre\", \"Dirección\"}, \"Tercero\", 120, 60)\r\n",
       "window BROWSAUX1\n" + look("browsaux1_ancha", "Dirección") + "  press \"Cancelar\"\n"},
      {"lista",
       "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
       "BROWSAUX1(CLAVE, {\"CLAVE\", \"NOMBRE\"}, {\"Clave\", \"Nombre\"}, \"Tercero\")\r\n",
       "window BROWSAUX1\n" + look("browsaux1", "Nombre") +
           "  press \"Buscar\"\n"
           "  press \"Cancelar\"\n"
           "window BUSCA1\n" +
           look("busca1", "Dato a buscar") + "  press \"Cancelar\"\n"},
      {"calendario", "MICALENDAR()\r\n", "window CALEND2\n" + look("calend2", "Hoy") + "  press \"Salir\"\n"},
      {"archivo", "MIDBU()\r\n", "window CGETFILE\n" + look("cgetfile", "Archivo:") + "  press \"Cancelar\"\n", {}, true},
      {"criterios", "PUBLIC OPCION := 2\r\nLAG_APL_INV()\r\n",
       "window CRITERIOS\n" + look("criterios", "Modalidad del precio") + "  press \"Cancelar\"\n"},
      {"campo", text_browse("CODIGO", "CODIGO"),
       "window EDITA1\n" + look("edita1", "CODIGO") + "  press \"Cancelar\"\n"},
      {"memo", text_browse("DETALLE", "\"MemoTexto\""),
       "window EDITA1MEMO\n" + look("edita1memo", "Detalle de la novedad") + "  see \"Primera nota\"\n  press \"Cancelar\"\n"},
      {"getmemo", "GETMEMO(\"Nota de prueba\", 5, 10, 15, 60, .F.)\r\n",
       "window GETMEMO\n" + look("getmemo", "Nota de prueba") + "  press \"Abortar\"\n"},
      {"getmemo_editable", "GETMEMO(\"Nota de prueba\", 2, 5, 20, 75, .T.)\r\n",
       "window GETMEMO\n" + look("getmemo_editable", "Grabar") + "  press \"Abortar\"\n"},
      {"menuto", "MENUTO({\"Contado\", \"Crédito a treinta días\", \"Cheque posfechado\"}, \"Forma de pago\")\r\n",
       "window MENUTO\n" + look("menuto", "Forma de pago") + "  press \"OK\"\n"},
      {"msglist", "MSGLIST({\"Primera línea\", \"Segunda línea\", \"Tercera línea\"}, \"Lista de pruebas\")\r\n",
       "window MSGLIST\n" + look("msglist", "Primera línea") + "  press \"Close\"\n"},
      {"pangiro", "PUBLIC TUAPLIC := \"Acreedores\"\r\nPANGIRO(1500000)\r\n",
       "window PANGIRO\n" + look("pangiro", "Código contable efectos por Acreedores:") + "  press \"Cancelar\"\n"},
      {"pesquisa",
       "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
       "ORDLISTADD(\"PRUEBA\\ZQDIRX1.CDX\")\r\n"
       "PUBLIC MPROVCLI := \"     \"\r\n"
       "PESQUISA(\"DIRE\", \"ZZZZZ\", {\"CLAVE\", \"NOMBRE\"}, NIL, NIL, NIL, \"MPROVCLI\")\r\n",
       "window PESQUISA\n" + look("pesquisa", "NOMBRE") + "  press \"Cancelar\"\n"},
      {"documentos",
       "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
       "PUBLIC B_M := {{\"Clave\", \"CLAVE\", NIL, NIL, 12}, {\"Nombre\", \"NOMBRE\", NIL, NIL, 30}}\r\n"
       "SELEDOCUM1(\"Terceros a procesar\")\r\n",
       "window SELEDOCUM1\n" + look("seledocum1", "DobleClick o Enter") + "  press \"Cancelar\"\n"},
      {"opciones", "PROMPT(2, 4, \"$Resumido\")\r\nPROMPT(3, 4, \"$Detallado por documento\")\r\nMENU2(NIL, \"Informe\", 5, 10, 12, 0, 1)\r\n",
       "window TMIMENU\n" + look("tmimenu", "Seleccione su opción:") + "  press \"Salir\"\n"},
      // The code-table editor in its three sizes: the usual table, a narrow
      // one with the buttons beside the grid, and a wide one.
      {"codigos", code_table(12, 40), "window ZQEDCTRA3\n" + look("zqedctra3", "Nombre") + "  press \"Terminar\"\n"},
      {"codigos_estrechos", code_table(5, 20),
       "window ZQEDCTRA3\n" + look("zqedctra3_estrecho", "Nombre") + "  press \"Terminar\"\n"},
      {"codigos_anchos", code_table(12, 60),
       "window ZQEDCTRA3\n" + look("zqedctra3_ancho", "Nombre") + "  press \"Terminar\"\n"},
      {"impresoras", "ZQINI51()\r\n",
       "window ZQINI51\n" + look("zqini51", "Secuencia para cancelar compresión") + "  press \"Cancelar\"\n", {}, true},
      // The copier closes itself once the copy ends: the transcript shows it
      // ran, its picture comes from the template alone (box_layouts_test).
      {"copia", "COPYFILES({\"ZQINICI.ZQ\"}, {\"copia.zq\"}, 512)\r\n", "",
       "window 1 \"COPY_FILES\" title \"Copiando archivos\"\n  text 101 say \"Origen: ZQINICI.ZQ\"\n"
       "  text 102 say \"Destino: copia.zq\"\n"},
      {"ivas", "ZQINI54()\r\n", "window ZQINI54\n" + look("zqini54", "IVA D  -  [Intermedio]:") + "  press \"Ok\"\n", {}, true},
      {"tabla", notes + "BROWSEFW(\"Notas\", \"Campos\")\r\n",
       "window BROWSEFW\n" + look("browsefw", "Campos") +
           "  keys \"{Enter}\"\n"
           "  keys \"{Right}\"\n"
           "  double-click 101\n"
           "  press \"Salir\"\n"
           "window RECMODIFY\n" +
           look("recmodify", "CODIGO:") + "  press \"Cancelar\"\n"
           "window MEMOEDIT\n" +
           look("memoedit", "Primera nota") + "  press \"Cancelar\"\n"},
  };
}

class DialogTemplates : public ::testing::TestWithParam<Case> {};

TEST_P(DialogTemplates, TheDialogFollowsItsTemplate) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  std::filesystem::create_directories(ZQ_BINARY_DIR "/kit_png");
  const Case& c = GetParam();
  ProgramCopy folder;
  std::string scenario = c.steps + app_test::kLoginAndLeave;
  if (c.after_login) {
    folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + c.startup);
    const std::string entered = app_test::kCreateAdmin + app_test::kEnterPrueba;
    scenario = entered + c.steps + app_test::kLoginAndLeave.substr(entered.size());
  } else {
    folder.append_to_startup(c.startup);
  }
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find(c.written), std::string::npos) << r.transcript;
}

INSTANTIATE_TEST_SUITE_P(Program, DialogTemplates, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
