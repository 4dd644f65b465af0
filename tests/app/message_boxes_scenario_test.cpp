// The program's message boxes in the real program, on a screen of 1024x768
// and on one of 800x600: each question shows its text whole (wrapped, never
// in a box that must be scrolled), its title whole, and passes the layout
// check; each is rendered for a person to look at.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/zq_run.h"
#include "dbf/table.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// Two pending vouchers for the journal entry's list of pending vouchers.
void pending_vouchers(const ProgramCopy& folder) {
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  t += "row 1.1.05.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | SIETE | 70 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | SIETE | -70 | | | | CON\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
}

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

std::string png_file(const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The steps that look at a box: its text whole, the layout sound, a picture.
std::string look_at(const Box& b, const std::string& size) {
  return std::string("  see \"") + b.see + "\"\n" + "  check-layout\n" + "  png \"" +
         png_file(std::string(b.name) + "_" + size + ".png") + "\"\n" + "  press \"" + b.answer + "\"\n";
}

// Each box reached as a user reaches it: the journal entry's list of pending
// vouchers (a voucher chosen that exists) and its question after a voucher;
// a card of the chart deleted; a right of the users' table changed and the
// window left; the journal entry opened while another terminal holds the
// chart alone; the main window closed.
TEST(MessageBoxesScenario, EachQuestionShowsWholeOnBothScreens) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}}) {
    const std::string size = std::to_string(width);
    SCOPED_TRACE(size);
    ProgramCopy folder;
    pending_vouchers(folder);
    const std::string at_main = folder.path().string() + ".at_main", held = folder.path().string() + ".held";
    const std::string steps =
        app_test::kCreateAdmin + app_test::kEnterPrueba +
        "window MAIN\n"
        "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
        "  menu \"Módulos/Contabilidad/Archivos maestros/Plan de Cuentas\"\n"
        "  menu \"Seguridad/Usuarios del sistema\"\n"
        // The chart left, the tables the company's entry opened are closed:
        // the other terminal may now take the chart alone.
        "  touch \"" + at_main + "\"\n"
        "  wait-file \"" + held + "\"\n"
        "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
        "  press \"Cerrar la aplicación\"\n"
        "window MuestraPend\n"
        "  set 150 1\n"
        "  press \"Modif/Elim\"\n"
        "window ALERT\n" + look_at(kBoxes[0], size) +
        "window DLG_AS_CONTAB\n"
        "  see \"SIETE\"\n"
        "  press \"Terminar\"\n"
        "window title \"Terminar Asiento\"\n"
        "  set 101 3\n"
        "  press \"OK\"\n"
        "window ALERT\n" + look_at(kBoxes[1], size) +
        "window FoldFicha\n"
        "  press \"Borrar\"\n"
        "  press \"Salir\"\n"
        "window ALERT\n" + look_at(kBoxes[2], size) +
        "window DLG_USUARIOS\n"
        "  set 150 \"ADMIN\"\n"
        "  set 101 1\n"
        "  set 151 1\n"
        "  focus 151\n"
        "  keys \"{Enter}\"\n"
        "  press \"Salir\"\n"
        "window ALERT\n" + look_at(kBoxes[3], size) +
        "window ALERT\n" + look_at(kBoxes[4], size) +
        "window ALERT\n"
        "  see \"¿Desea terminar su sesión?\"\n"
        "  see \"Seleccione su opción\"\n"
        "  check-layout\n"
        "  png \"" + png_file("terminar_sesion_" + size + ".png") + "\"\n"
        "  press \"Sí\"\n";
    app_test::RunOptions options{u8(steps), {app_test::kTerminalArg}};
    options.env = {app_test::screen_setting(folder, width, height), "ZQ_MAIN_SIZE=" + size + "x" + std::to_string(height)};
    const pid_t pid = app_test::start_zq(folder, options, "boxes");
    int status = 0;
    bool ended = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(at_main) && !ended && std::chrono::steady_clock::now() < give_up) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
      // The other terminal: the chart's cards opened exclusively until ZQ ends.
      auto hold = dbf::Table::open(folder.file("PRUEBA/ZQMAE.DBF").string(), false, false);
      std::ofstream(held).put(0);
      if (!ended) waitpid(pid, &status, 0);
    }
    auto r = app_test::collect_zq(folder, "boxes", status);
    fs::remove(at_main);
    fs::remove(held);
    EXPECT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
    for (const Box& b : kBoxes) EXPECT_TRUE(fs::exists(png_file(std::string(b.name) + "_" + size + ".png"))) << b.name;
  }
}

}  // namespace
