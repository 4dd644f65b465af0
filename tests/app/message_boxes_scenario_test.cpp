// The program's message boxes in the real program, on a screen of 1024x768
// and on one of 800x600: each question shows its text whole (wrapped, never
// in a box that must be scrolled), its title whole, and passes the layout
// check; each is rendered for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// Appended to the start-up script: the questions the program asks while
// working, with their own texts, buttons and titles (the record-exists
// question through its routine), and a table held by this process while
// the table layer tries to open it again (the retry message at once).
const std::string kStartLines =
    "PUBLIC _MODELI := .T.\r\n"
    "ZQMODELI()\r\n"
    "ALERT(\"¿ Desea trabajar con otro comprobante ?\", {\"  &Si  \", \"  &No  \"}, \"Atención......\")\r\n"
    "ALERT(\"Desea eliminar registro ?\", {\"  &Si  \", \"  &No  \"}, \"Atención.....\")\r\n"
    "ALERT(\"Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.;"
    "Para que éstas sean efectivas debe grabarlas y luego,;reiniciar su programa Torvinella Vandremoor.\", "
    "{\"  &Grabar  \", \" &Cancelar \"}, \"Atención.....\")\r\n"
    "DBCREATE(\"retenida.dbf\", {{\"COD\", \"C\", 6, 0}})\r\n"
    "DBUSEAREA(.T., , \"retenida.dbf\", \"RET\", .F., .F.)\r\n"
    "WAITRED(0)\r\n"
    "NETUSE(\"retenida.dbf\", \"OTRA\")\r\n"
    "WAITRED(3)\r\n"
    "DBCLOSEALL()\r\n";

struct Box {
  const char* name;    // of its picture
  const char* see;     // a piece of its text
  const char* answer;  // the button pressed
};

const Box kBoxes[] = {
    {"movimiento_existe", "Movimiento ya existe", "Modificar"},
    {"otro_comprobante", "¿ Desea trabajar con otro comprobante ?", "No"},
    {"eliminar_registro", "Desea eliminar registro ?", "No"},
    {"modificaciones_usuarios", "reiniciar su programa Torvinella Vandremoor.", "Cancelar"},
    {"archivo_abierto", "No puede Obtener un Archivo Abierto en este Momento.", "Cancelar"},
};

// The offscreen platform's screen of the given size.
std::string screen_setting(const ProgramCopy& folder, int width, int height) {
  const fs::path config = folder.path().string() + ".screen.json";
  std::ofstream(config) << "{\"screens\": [{\"name\": \"pantalla\", \"x\": 0, \"y\": 0, \"width\": " << width
                        << ", \"height\": " << height
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
  return "QT_QPA_PLATFORM=offscreen:configfile=" + config.string();
}

std::string png_file(const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

TEST(MessageBoxesScenario, EachQuestionShowsWholeOnBothScreens) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}}) {
    const std::string size = std::to_string(width);
    SCOPED_TRACE(size);
    ProgramCopy folder;
    folder.append_to_startup(kStartLines);
    std::string steps;
    for (const Box& b : kBoxes)
      steps += std::string("window ALERT\n") + "  see \"" + b.see + "\"\n" + "  check-layout\n" + "  png \"" +
               png_file(std::string(b.name) + "_" + size + ".png") + "\"\n" + "  press \"" + b.answer + "\"\n";
    steps += app_test::kCreateAdmin + app_test::kEnterPrueba +
             "window MAIN\n"
             "  press \"Cerrar la aplicación\"\n"
             "window ALERT\n"
             "  see \"¿Desea terminar su sesión?\"\n"
             "  see \"Seleccione su opción\"\n"
             "  check-layout\n"
             "  png \"" + png_file("terminar_sesion_" + size + ".png") + "\"\n"
             "  press \"Sí\"\n";
    app_test::RunOptions options{u8(steps), {app_test::kTerminalArg}};
    options.env = {screen_setting(folder, width, height)};
    auto r = app_test::run_zq(folder, options);
    EXPECT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  }
}

}  // namespace
