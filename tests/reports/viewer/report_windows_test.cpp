// The report windows: the text viewer, its refusal of a second report, the
// page preview that the terminal's checks see, and where PRINTLEAME sends a
// spool file (preview, serial printer, or the viewer when no printer is set).
#include "reports/viewer/report_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/app.h"
#include "kit/frame.h"
#include "kit/scripted_user.h"
#include "reports/viewer/page_preview.h"
#include "reports/viewer/viewer.h"
#include "viewer_folder.h"
#include "xbase/codepage.h"
#include "xbase/functions.h"
#include "xbase/settings.h"
#include "xbase/std_files.h"

namespace {

using viewertest::ViewerTest;
using xb::Value;

const std::string kPng = std::string(ZQ_BINARY_DIR) + "/viewer_png";

std::string report_lines() {
  std::string s;
  s += "\x1B" "M" "\x0F" "EMPRESA DE PRUEBA S.A.                      Página 1\r\n";
  s += "\xDA" + std::string(40, '\xC4') + "\xBF\r\n";
  for (int i = 1; i <= 30; ++i) {
    std::string row = " Cuenta 1105" + std::to_string(10 + i) + "  Caja número " + std::to_string(i);
    s += "\xB3" + row + std::string(40 - row.size(), ' ') + "\xB3\r\n";
  }
  s += "\xC0" + std::string(40, '\xC4') + "\xD9\r\n\f";
  return s;
}

void wait_until_closed() {
  while (viewer::EXISTEWIND() || viewer::CHECKWININF()) kit::process_events();
}

TEST_F(ViewerTest, TheViewerShowsTheLinesAndRefusesASecondReportWhileOpen) {
  // Printer codes are not shown; frames show in plain signs; "ÚLTIMA" stays
  // a word.
  spool("INFORME.TXT", "\x1BM\x0FPrimera línea del informe\r\n\xDA\xC4\xC4\xBF\r\nCuenta 1105 Caja general\r\n"
                       "\xC0\xC4\xC4\xD9\r\nÚLTIMA LÍNEA\r\n\f");
  std::filesystem::create_directories(kPng);
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("Ya hay un informe abierto en pantalla").press("Aceptar");
  user.on("LEAME")
      .see("Cuenta 1105 Caja general")
      .see("INFORME.TXT")
      .check_layout()
      .png(kPng + "/leame.png")
      .press("Cerrar");
  EXPECT_FALSE(viewer::EXISTEWIND());
  EXPECT_TRUE(xb::call_function("LEAME", {Value::str("informe.txt")}).l());
  EXPECT_TRUE(xb::call_function("EXISTEWIND").l());
  EXPECT_FALSE(xb::call_function("LEAME", {Value::str("informe.txt")}).l());
  xb::settings().century = false;  // as a report runs; closing the viewer puts it back
  wait_until_closed();
  EXPECT_TRUE(user.done()) << user.report();
  const std::string rows = xb::utf8_to_cp1252(user.transcript());
  for (const char* row : {"\"> Primera línea del informe\"", "\"  +--+\"", "\"  Cuenta 1105 Caja general\"",
                          "\"  ÚLTIMA LÍNEA\"", "\"  \"\n"})
    EXPECT_NE(rows.find(row), std::string::npos) << row << "\n" << rows;
  EXPECT_FALSE(xb::call_function("EXISTEWIND").l());
  EXPECT_TRUE(xb::settings().century);
}

TEST_F(ViewerTest, AMissingFileIsSaidAndNoWindowOpens) {
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("No se puede abrir el archivo NOHAY.TXT").press("Aceptar");
  EXPECT_FALSE(viewer::LEAME("NOHAY.TXT"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(viewer::EXISTEWIND());
}

TEST_F(ViewerTest, WithoutANormalPrinterTheUserIsToldAndTheReportShowsInTheViewer) {
  spool("A.TXT", "Informe sin impresora\r\n");
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("Debe seleccionar Impresora Normal por [Otros - Instalación Periféricos]").press("Aceptar");
  user.on("LEAME").see("Informe sin impresora").press("Cerrar");
  EXPECT_TRUE(xb::call_function("PRINTLEAME").l());
  wait_until_closed();
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(ViewerTest, ThePreviewOfATerminalSpoolFileIsSeenByTheCheckAndWritesAPdf) {
  const std::string name = "PRUEBA\\ABCDEFGH.001\\AI101010.txt";
  spool("PRUEBA/ABCDEFGH.001/AI101010.txt", report_lines() + report_lines());
  xb::set_var("LPARMIMPNR", Value::str("Oficina"));
  xb::set_var("ANCHO", Value::integer(80));
  std::filesystem::create_directories(kPng);
  bool seen_open = false;
  kit::ScriptedUser user;
  user.on("PREVIEW")
      .call([&](kit::WindowView&) { seen_open = viewer::CHECKWININF() && !viewer::EXISTEWIND(); })
      .see("Página 1 de 2")
      .press("Siguiente")
      .see("Página 2 de 2")
      .check_layout()
      .png(kPng + "/preview.png")
      .press("Guardar PDF")
      .press("Imprimir")
      .press("Cerrar");
  user.on("MSGINFO").see("Informe guardado en").press("Aceptar");
  user.on_title("Atención.....").see("La impresora \"Oficina\" no está instalada en este equipo.").press("Aceptar");
  EXPECT_TRUE(xb::call_function("PRINTLEAME", {Value::str(name)}).l());
  wait_until_closed();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(seen_open);
  EXPECT_FALSE(viewer::CHECKWININF());
  EXPECT_TRUE(std::filesystem::exists(file("PRUEBA/ABCDEFGH.001/AI101010.pdf")));
}

// A PDF already beside the report is replaced only when the user says so.
TEST_F(ViewerTest, AnExistingPdfIsReplacedOnlyAfterTheQuestion) {
  const std::string host = "PRUEBA/ABCDEFGH.001/AI121212.txt";
  spool(host, report_lines());
  xb::write_whole_file("PRUEBA/ABCDEFGH.001/AI121212.pdf", "anterior");
  xb::set_var("LPARMIMPNR", Value::str("Oficina"));
  xb::set_var("ANCHO", Value::integer(80));
  kit::ScriptedUser user;
  user.on("PREVIEW").press("Guardar PDF").call([&](kit::WindowView&) {
    std::string kept;
    EXPECT_TRUE(xb::read_whole_file("PRUEBA/ABCDEFGH.001/AI121212.pdf", kept));
    EXPECT_EQ(kept, "anterior");
  }).press("Guardar PDF").press("Cerrar");
  user.on("MSGYESNO").see("AI121212.pdf ya existe.").check_layout().press("No");
  user.on("MSGYESNO").see("¿ Desea reemplazarlo ?").press("Sí");
  user.on("MSGINFO").see("Informe guardado en").press("Aceptar");
  EXPECT_TRUE(viewer::PRINTLEAME("PRUEBA\\ABCDEFGH.001\\AI121212.txt"));
  wait_until_closed();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_GT(std::filesystem::file_size(file("PRUEBA/ABCDEFGH.001/AI121212.pdf")), 1000u);
}

// Company entry clears the terminal's spool files while their windows may
// still be on screen: each window keeps printing and saving what it shows.
TEST_F(ViewerTest, AWindowOnScreenStillPrintsItsReportAfterTheSpoolFileIsCleared) {
  const std::string name = "PRUEBA\\ABCDEFGH.001\\AI111111.txt";
  const std::string host = "PRUEBA/ABCDEFGH.001/AI111111.txt";
  xb::set_var("ANCHO", Value::integer(80));
  auto clear_spool = [&](kit::WindowView&) { std::filesystem::remove(host); };
  const std::string lost = "No se puede abrir el archivo";

  // The page preview: its PDF and its printing still have the pages.
  spool(host, report_lines() + report_lines());
  xb::set_var("LPARMIMPNR", Value::str("Oficina"));
  {
    kit::ScriptedUser user;
    user.on("PREVIEW").call(clear_spool).see("Página 1 de 2").press("Guardar PDF").press("Imprimir").press("Cerrar");
    user.on("MSGINFO").see("Informe guardado en").press("Aceptar");
    user.on_title("Atención.....").see("La impresora \"Oficina\" no está instalada en este equipo.").press("Aceptar");
    EXPECT_TRUE(viewer::PRINTLEAME(name));
    wait_until_closed();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(user.transcript().find(lost), std::string::npos) << user.transcript();
    EXPECT_GT(std::filesystem::file_size(file("PRUEBA/ABCDEFGH.001/AI111111.pdf")), 1000u);
  }

  // The text viewer: its "Imprimir" opens the preview of what it shows,
  // under the spool file's name, so the terminal's check still sees it.
  spool(host, report_lines());
  xb::set_var("LPARMIMPNR", Value::str(""));
  {
    bool preview_seen = false;
    kit::ScriptedUser user;
    user.on_title("Atención.....").see("Debe seleccionar Impresora Normal").press("Aceptar");
    user.on("LEAME")
        .call(clear_spool)
        .call([](kit::WindowView&) { xb::set_var("LPARMIMPNR", Value::str("Oficina")); })
        .press("Imprimir")
        .press("Cerrar");
    user.on("PREVIEW")
        .call([&](kit::WindowView&) { preview_seen = viewer::CHECKWININF(); })
        .see("AI111111.txt")
        .see("Página 1 de 1")
        .press("Cerrar");
    EXPECT_TRUE(viewer::PRINTLEAME(name));
    wait_until_closed();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_TRUE(preview_seen);
    EXPECT_EQ(user.transcript().find(lost), std::string::npos) << user.transcript();
  }
}

TEST_F(ViewerTest, ASerialNormalPrinterTakesTheSpoolFileUnchangedThroughThePortMap) {
  const std::string bytes = report_lines();
  spool("B.TXT", bytes);
  std::ofstream("Puertos.map") << "COM2 = device " << file("salida.prn") << "\n";
  xb::set_var("LPARMIMPNR", Value::str("COM2"));
  EXPECT_TRUE(xb::call_function("PRINTLEAME", {Value::str("B.TXT")}).l());
  std::ifstream in(file("salida.prn"), std::ios::binary);
  std::ostringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), bytes);
  EXPECT_FALSE(viewer::EXISTEWIND());
}

}  // namespace

namespace {

TEST_F(ViewerTest, InTheMainWindowTheViewerIsAChildFillingTheWorkArea) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "Cuenta 1105" + std::to_string(10 + i) + "   Caja general número " + std::to_string(i) + "\r\n";
  spool("INFORME.TXT", text);
  std::filesystem::create_directories(kPng);
  std::vector<std::string> titles;
  bool saved = false;
  {
    kit::Frame frame("Contabilidad y Gestión");
    frame.menu_bar().popup("&Archivo").item("&Salir", [&] { frame.close(); });
    frame.on_first_show([&] {
      EXPECT_TRUE(viewer::LEAME("INFORME.TXT"));
      kit::process_events();
      titles = frame.child_titles();
      saved = frame.save_png(kPng + "/leame_main.png");
      frame.close();
    });
    frame.run();
  }
  EXPECT_EQ(titles, std::vector<std::string>{viewer::kViewerTitle});
  EXPECT_TRUE(saved);
  EXPECT_FALSE(viewer::EXISTEWIND());
}

}  // namespace

namespace {

// Previews of one session pile up in the main window: tiled while each
// keeps its page's controls in view, overlapped once the tiles would cut
// them. Every one is checked after the last has opened.
TEST_F(ViewerTest, ManyPreviewsInTheMainWindowKeepTheirControlsInside) {
  std::filesystem::create_directories(kPng);
  for (const int count : {2, 4, 6, 9}) {
    SCOPED_TRACE(std::to_string(count) + " previews");
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) paths.push_back(spool("VISTA" + std::to_string(i) + ".TXT", report_lines()));
    kit::ScriptedUser user;
    for (int i = 1; i <= count; ++i) user.on("PREVIEW").see("Página 1 de 1").check_layout().press("Cerrar");
    bool saved = false;
    {
      kit::Frame frame("Contabilidad y Gestión");
      frame.on_first_show([&] {
        for (int i = 0; i < count; ++i)
          EXPECT_TRUE(viewer::open_preview("VISTA" + std::to_string(i + 1) + ".TXT", paths[i], viewer::layout_for_width(80)));
        saved = frame.save_png(kPng + "/previews_" + std::to_string(count) + ".png");
        while (!frame.child_titles().empty()) kit::process_events();
        frame.close();
      });
      frame.run();
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

}  // namespace
