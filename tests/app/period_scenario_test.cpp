// Periods in the real program: "Cambio de Período" moves PRUEBA from
// January to a new February, whose balances start where January's end, and
// a voucher the journal entry dates in February (its date starts as the
// working date) posts into February's files while January's stay as they
// were; the company picker left with Esc keeps PRUEBA; the main window, the
// period dialog and the working-date dialog at 800x600 and 1024x768.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
namespace fs = std::filesystem;

// One period's figures for an account, as the balance table holds them; all three start at zero.
struct Balance {
  double opening = 0, debits = 0, credits = 0;
};

// The balance records of a period by account code (through the cards'
// APU_DAA), read with the engine.
std::map<std::string, Balance> balances(const ProgramCopy& folder, const std::string& period) {
  // Each helper starts the runtime and the engine itself, since the tests call these helpers both
  // before and after the program runs.
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  // Selecting area 0 before each open asks for an unused work area, as SELECT 0 does in xBase, so
  // this open does not replace another one.
  w.select(0);
  dbf::WorkArea& m = w.open(folder.file("PRUEBA/ZQMAE.DBF").string(), "CARDS", {true, true, true});
  // Account code to the card's APU_DAA record number.
  std::map<std::string, int> pointer;
  for (m.go_top(); !m.eof(); m.skip(1)) {
    // Deleted cards are skipped, and so is any card whose APLICA is not a single blank; only the
    // remaining cards get an entry.
    if (m.deleted() || m.get(m.field_index("APLICA")).s() != " ") continue;
    std::string code = m.get(m.field_index("CODIGO")).s();
    code.erase(code.find_last_not_of(' ') + 1);
    // The same record number is used for whichever period's table is read below, so the cards
    // point at the same row in every period.
    pointer[code] = static_cast<int>(m.get(m.field_index("APU_DAA")).n());
  }
  // The cards are closed before the balance table is opened, and area 0 is selected again so that
  // open also lands in a free area.
  w.close(m.number());
  w.select(0);
  dbf::WorkArea& b = w.open(folder.file("PRUEBA/ZQDAACON." + period).string(), "SALDOS", {true, true, true});
  std::map<std::string, Balance> out;
  for (const auto& [code, r] : pointer) {
    // A pointer of zero, below zero or past the last record is skipped, so that code is left out
    // of the map; callers check count() before at(), which would throw on it.
    if (r < 1 || static_cast<uint32_t>(r) > b.record_count()) continue;
    b.go_to(static_cast<uint32_t>(r));
    // SALDO_ANT is the opening balance, DEBITOS and CREDITOS the period's movements.
    out[code] = {b.get(b.field_index("SALDO_ANT")).n(), b.get(b.field_index("DEBITOS")).n(),
                 b.get(b.field_index("CREDITOS")).n()};
  }
  // Closed so that no work area stays open on the company's files when the program or the next
  // helper opens them.
  w.close(b.number());
  return out;
}

// January's cash account moved before the change: 300 in, 100 out.
void january_cash_movement(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& m = w.open(folder.file("PRUEBA/ZQMAE.DBF").string(), "CARDS", {true, true, true});
  uint32_t rec = 0;
  for (m.go_top(); !m.eof(); m.skip(1))
    if (m.get(m.field_index("CODIGO")).s().rfind("1.1.05.05 ", 0) == 0 && m.get(m.field_index("APLICA")).s() == " ")
      rec = static_cast<uint32_t>(m.get(m.field_index("APU_DAA")).n());
  w.close(m.number());
  // Inside this void helper the ASSERT returns at once when no cash card was found, so record 0 is
  // never read.
  ASSERT_GT(rec, 0u);
  // The table is opened directly, not through a work area, so a raw record image can be read,
  // changed and written back.
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQDAACON.01").string(), false, false);
  std::string image;
  ASSERT_TRUE(t->read_record(rec, image));
  // Writes 300 into DEBITOS and then 100 into CREDITOS inside the image, in place. With January's
  // opening of 500,000 the card closes at 500,200, which is February's expected opening for cash.
  dbf::encode_field(t->fields()[static_cast<size_t>(t->header().field_index("DEBITOS"))], image.data(),
                    xb::Value::num(300));
  dbf::encode_field(t->fields()[static_cast<size_t>(t->header().field_index("CREDITOS"))], image.data(),
                    xb::Value::num(100));
  // Only the figures of the balance row change; the rest of the image is written back as it was
  // read.
  t->write_record(rec, image);
}

// The lines of a period's journal as "ACCOUNT DATE AMOUNT".
std::vector<std::string> journal_lines(const ProgramCopy& folder, const std::string& period) {
  // Rows come in record order, so the expected vector lists the voucher's lines in the order they
  // were posted.
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& j = w.open(folder.file("PRUEBA/ZQTRACON." + period).string(), "DIARIO", {true, true, true});
  std::vector<std::string> lines;
  for (j.go_top(); !j.eof(); j.skip(1)) {
    std::string code = j.get(j.field_index("CODIGO")).s();
    code.erase(code.find_last_not_of(' ') + 1);
    // Dates come out as DD-MM-YYYY, as in "10-02-2026". Amounts are cut to whole units, and a
    // credit shows as negative: -1000 for the bank's line.
    lines.push_back(code + " " + xb::day_to_text(j.get(j.field_index("FECHA_COM")).d()) + " " +
                    std::to_string(static_cast<long>(j.get(j.field_index("MONTO")).n())));
  }
  w.close(j.number());
  return lines;
}

// The period held in ULT_PER of the first record of ZQCTL.ORG, or an empty string when that record
// cannot be read.
std::string catalogue_last_period(const ProgramCopy& folder) {
  auto t = dbf::Table::open(folder.file("ZQCTL.ORG").string(), true, true);
  std::string image;
  if (!t->read_record(1, image)) return {};
  return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index("ULT_PER"))], image.data(), nullptr)
      .s();
}

fs::path shots() {
  // ZQ_BINARY_DIR comes from the build; create_directories does nothing when the folder is already
  // there, so this can be called for every picture.
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "period_png";
  fs::create_directories(dir);
  return dir;
}

TEST(PeriodScenario, FebruaryIsMadeFromJanuaryAndAVoucherDatedInItPostsIntoItsFiles) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // January's movement is written before the program runs, so the change of period starts from 300
  // in and 100 out on the cash card.
  january_cash_movement(folder);
  // A try killed while it wrote February left its work file behind.
  folder.write("PRUEBA/.~99999.ZQDAACON.02", "a medio escribir");
  // The period script's names, noted each time it runs (company entry and
  // the change).
  {
    // Appended as a new line at the end of the period script. The temporary stream is closed when
    // the statement ends, before the program reads the script. Each run of the script adds its
    // three names and a ";", which gives the two groups checked below.
    std::ofstream(folder.file("ZQinper.ZQ"), std::ios::app)
        << "MEMOWRIT(\"periodo.txt\", MEMOREAD(\"periodo.txt\") + ZQDAACON + \"|\" + ZQTRACON + \"|\" + ZQTRCOX2 + "
           "\";\")\r\n";
  }
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  see \"Enero 2026 [01]\"\n"
                                  "  menu \"Empresa/Cambio de Período\"\n"
                                  "  see \"Febrero 2026 [02]\"\n"
                                  "  see \"Seleccione su opción\"\n"
                                  "  png \"" +
                                  (shots() / "main_1024.png").string() +
                                  "\"\n"
                                  "  check-layout\n"
                                  "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window CAMBIOPER\n"
                                  "  see \"01\"\n"
                                  "  check-layout\n"
                                  "  png \"" +
                                  (shots() / "cambioper_1024.png").string() +
                                  "\"\n"
                                  "  set 102 \"2\"\n"
                                  "  press \"Ok\"\n"
                                  "window ALERT\n"
                                  "  see \"El período 02 no existe\"\n"
                                  "  press \"Si\"\n"
                                  "window title \"Tipo de Asiento\"\n"
                                  "  set 101 1\n"
                                  "  press \"OK\"\n"
                                  "window DLG_AS_CONTAB\n"
                                  "  see \"01-02-2026\"\n"
                                  "  set 104 \"10-02-2026\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  set 105 \"1.1.05.05\"\n"
                                  "  set 106 \"00012\"\n"
                                  "  set 107 \"EC\"\n"
                                  "  set 108 \"1\"\n"
                                  "  set 109 \"Consignación de febrero\"\n"
                                  "  set 110 \"1000\"\n"
                                  "  focus 111\n"
                                  "  keys \"{Enter}\"\n"
                                  "  set 105 \"1.1.10.05\"\n"
                                  "  focus 111\n"
                                  "  keys \"{Enter}\"\n"
                                  "  press \"Terminar\"\n"
                                  "window title \"Terminar Asiento\"\n"
                                  "  set 101 4\n"
                                  "  press \"OK\"\n"
                                  "window ALERT\n"
                                  "  see \"Desea imprimir Comprobante\"\n"
                                  "  press \"No\"\n"
                                  "window PACONTABIL\n"
                                  "  set 150 \"NT00000001\"\n"
                                  "  double-click 150\n"
                                  "  press \"Contabilizar\"\n"
                                  "window MSGINFO\n"
                                  "  see \"Asientos contabilizados: 1\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window ALERT\n"
                                  "  see \"Desea trabajar con otro comprobante\"\n"
                                  "  press \"No\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // ZQDAAGVE.02 exists only if February's files were made.
  EXPECT_TRUE(fs::exists(folder.file("PRUEBA/ZQDAAGVE.02")));
  // The leftover work file from the killed try is gone after February has been made.
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/.~99999.ZQDAACON.02")));
  EXPECT_EQ(r.transcript.find("Creando los archivos"), std::string::npos) << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "periodo.txt"),
            "PRUEBA\\ZQDAACON.01|PRUEBA\\ZQTRACON.01|PRUEBA\\ZQTRCOX2.01;"
            "PRUEBA\\ZQDAACON.02|PRUEBA\\ZQTRACON.02|PRUEBA\\ZQTRCOX2.02;");
  // The catalogue now records 02 as the company's last period.
  EXPECT_EQ(catalogue_last_period(folder), "02");
  const auto feb = balances(folder, "02");
  // Opening balances: cash 500,000 + 300 − 100 = 500,200; group 1.1.05. stays at 500,000 because
  // the 200 was written on the cash card only; class 1. is 500,000 + 2,000,000 = 2,500,000, with
  // the voucher's 1000 on each side.
  const struct {
    const char* code;
    double opening, debits, credits;
  } expected[] = {
      // PRUEBA opens January with 500,000.00 in cash and 2,000,000.00 in
      // the bank; January adds 200 to the cash (on its card alone).
      {"1.1.05.05", 500200, 1000, 0}, {"1.1.05.", 500000, 1000, 0}, {"1.1.10.05", 2000000, 0, 1000},
      {"1.", 2500000, 1000, 1000}};
  for (const auto& e : expected) {
    // Checked first so that at() cannot throw on a code that has no balance row.
    ASSERT_TRUE(feb.count(e.code)) << e.code;
    EXPECT_DOUBLE_EQ(feb.at(e.code).opening, e.opening) << e.code;
    EXPECT_DOUBLE_EQ(feb.at(e.code).debits, e.debits) << e.code;
    EXPECT_DOUBLE_EQ(feb.at(e.code).credits, e.credits) << e.code;
  }
  // January kept its figures; the voucher is in February's journal only.
  const auto jan = balances(folder, "01");
  // January still shows exactly the 300 and 100 written before the run, and no credit on the bank.
  EXPECT_DOUBLE_EQ(jan.at("1.1.05.05").debits, 300);
  EXPECT_DOUBLE_EQ(jan.at("1.1.05.05").credits, 100);
  EXPECT_DOUBLE_EQ(jan.at("1.1.10.05").credits, 0);
  EXPECT_EQ(journal_lines(folder, "02"),
            (std::vector<std::string>{"1.1.05.05 10-02-2026 1000", "1.1.10.05 10-02-2026 -1000"}));
  // No January journal file exists after the run, so the voucher wrote nothing into January.
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQTRACON.01")));
}

// February cannot be put in place (a folder holds its balance table's
// name): the error handler tells why in Spanish, the company stays in
// January with nothing of February made, and the bar no longer says it is
// being made.
TEST(PeriodScenario, APeriodThatCannotBeMadeSaysWhyAndLeavesNothingBehind) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // A directory sitting on the path of February's balance table makes creating that file fail.
  fs::create_directory(folder.file("PRUEBA/ZQDAACON.02"));
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Empresa/Cambio de Período\"\n"
                                  "  see \"Enero 2026 [01]\"\n"
                                  "  see \"Seleccione su opción\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window CAMBIOPER\n"
                                  "  set 102 \"2\"\n"
                                  "  press \"Ok\"\n"
                                  "window ALERT\n"
                                  "  see \"El período 02 no existe\"\n"
                                  "  press \"Si\"\n"
                                  "window ERRORDLG\n"
                                  "  see \"No se creó el período 02\"\n"
                                  "  see \"ZQDAACON.02: es una carpeta, no un archivo\"\n"
                                  "  check-layout\n"
                                  "  png \"" +
                                  (shots() / "periodo_no_creado.png").string() +
                                  "\"\n"
                                  "  press \"Omitir\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // On failure: the progress text never appears, ZQDAAGVE.02 is not made, and the catalogue keeps
  // 01.
  EXPECT_EQ(r.transcript.find("Creando los archivos"), std::string::npos) << r.transcript;
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQDAAGVE.02")));
  // Scans PRUEBA for any name starting with ".~" (a prefix test through rfind at position 0), so
  // no work file of the failed try is left behind.
  for (const auto& e : fs::directory_iterator(folder.file("PRUEBA")))
    EXPECT_NE(e.path().filename().string().rfind(".~", 0), 0u) << e.path();
  EXPECT_EQ(catalogue_last_period(folder), "01");
}

// Esc in the company picker returns to the main window with PRUEBA still selected; the period
// dialog is then cancelled.
TEST(PeriodScenario, ThePickerLeftWithEscKeepsTheCompany) {
  ProgramCopy folder;
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  press \"Seleccionar Empresa\"\n"
                                  "  see \"EMPRESA DE PRUEBA\"\n"
                                  "  see \"Enero 2026 [01]\"\n"
                                  "  menu \"Empresa/Cambio de Período\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window SelecEmpr\n"
                                  "  keys \"{Esc}\"\n"
                                  "window CAMBIOPER\n"
                                  "  press \"Cancelar\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The question about quitting the program never appears, so Esc in the picker is not taken as a
  // wish to leave.
  EXPECT_EQ(r.transcript.find(u8("Desea salir del programa")), std::string::npos) << r.transcript;
  // Still in the company until the end, when the exit releases it.
  EXPECT_EQ(app_test::registry_rows(folder), (std::vector<std::string>{"ABCDEFGH.001|N"}));
}

TEST(PeriodScenario, TheMainWindowAndThePeriodDialogsAt800x600) {
  ProgramCopy folder;
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  see \"Enero 2026 [01]\"\n"
                                  "  check-layout\n"
                                  "  png \"" +
                                  (shots() / "main_800.png").string() +
                                  "\"\n"
                                  "  menu \"Empresa/Cambio de Período\"\n"
                                  "  menu \"Empresa/Fecha de operación\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window CAMBIOPER\n"
                                  "  check-layout\n"
                                  "  png \"" +
                                  (shots() / "cambioper_800.png").string() +
                                  "\"\n"
                                  "  press \"Cancelar\"\n"
                                  "window FECHAOPER\n"
                                  "  see \"01-01-2026\"\n"
                                  "  see \"Jueves\"\n"
                                  "  check-layout\n"
                                  "  png \"" +
                                  (shots() / "fechaoper.png").string() +
                                  "\"\n"
                                  "  press \"Cancelar\"\n") +
                               app_test::kAnswerClosingQuestion;
  // ZQ_MAIN_SIZE sets the main window to 800x600 for this run; the picture and layout checks run
  // at that size.
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}, false, false, {"ZQ_MAIN_SIZE=800x600"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Nothing of the status bar cut: the company and its period whole.
  EXPECT_NE(r.transcript.find("EMPRESA DE PRUEBA   [ Enero 2026 [01] ]"), std::string::npos) << r.transcript;
}

}  // namespace
