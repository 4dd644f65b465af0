// The third parties' normalisation in the real program: from the menu, a
// legal person's NIT and a natural person's number corrected in the grid,
// "&Validar DV" run twice, the guide opened and put away, the close box
// doing nothing; the directory read afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("cards_png", name); }

// A field of the directory record with `key`, trimmed.
std::string directory_field(const ProgramCopy& folder, const std::string& key, const char* wanted) {
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQDIR.DBF").string(), true, true);
  const int k = t->header().field_index("CLAVE"), w = t->header().field_index(wanted);
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    auto text = [&](int f) {
      return xb::alltrim_text(dbf::decode_field(t->fields()[static_cast<size_t>(f)], image.data(), nullptr).s());
    };
    if (text(k) == key) return text(w);
  }
  return "(no existe)";
}

TEST(NormalisationScenario, TheScreenCorrectsTheThirdPartiesAndGivesTheNitItsCheckDigit) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  const std::string guide_seen = folder.file("guia_vista").string();
  // Grid columns, from 1: 3 person type, 4 name structure, 5 number, 6 type.
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MAIN\n"
         "  menu \"Módulos/Deudores/Procesos/Normalización datos de Terceros\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window BRW_ZQDIR\n"
         "  see \"Normalización datos de Terceros\"\n"
         "  see \"Recuerde: Si el tercero es persona natural digite primero\"\n"
         "  see \"Verifique y modifique, de ser necesario, los datos de cada tercero.....\"\n"
         "  close\n"
         "  set 101 \"CLIENTE DE PRUEBA\"\n"
         "  edit-cell 101 3 \"J\"\n"
         "  edit-cell 101 4 \"1111\"\n"
         "  edit-cell 101 5 \"900.123.456\"\n"
         "  edit-cell 101 6 \"31\"\n"
         "  set 101 \"PROVEEDOR DE PRUEBA\"\n"
         "  edit-cell 101 3 \"N\"\n"
         "  edit-cell 101 4 \"0000\"\n"
         "  edit-cell 101 5 \"79.123.456\"\n"
         "  edit-cell 101 6 \"13\"\n"
         "  press \"Validar DV\"\n"
         "  see \"900123456-8\"\n"
         "  press \"Validar DV\"\n"
         "  see \"900123456-8\"\n"
         "  check-layout\n" +
         png("brw_zqdir.png") +
         "  press \"Guía\"\n"
         "  wait-file \"" + guide_seen + "\"\n"
         "  press \"Guía\"\n"
         "  press \"Salir\"\n"
         "window MSGINFO\n"
         "  see \"Estructura errónea\"\n"
         "  keys \"{Enter}\"\n"
         "window Guia\n"
         "  see \"Tipo Persona:\"\n"
         "  see \"1011 - Persona Natural: un apellido y dos nombres\"\n"
         "  see \"definido por la DIAN\"\n"
         "  check-layout\n" +
         png("guia.png") +
         "  touch \"" + guide_seen + "\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(directory_field(folder, "00012", "DIREC4"), "900123456-8");
  EXPECT_EQ(directory_field(folder, "00012", "ESTR_NOMB"), "0000") << "a legal person's structure is forced";
  EXPECT_EQ(directory_field(folder, "00012", "TP_N"), "31");
  EXPECT_EQ(directory_field(folder, "00013", "DIREC4"), "79123456") << "a natural person's number is only cleaned";
  EXPECT_EQ(directory_field(folder, "00013", "ESTR_NOMB"), "0000") << "kept, and the user told";
  EXPECT_EQ(directory_field(folder, "00000", "DIREC4"), "900000001-1") << "a record without identity untouched";
  EXPECT_NE(r.transcript.find("window"), std::string::npos);
}

}  // namespace
