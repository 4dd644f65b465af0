// Company selection and entry with a scripted user: entering the sample
// company sets the company and period publics and registers the terminal as
// active; leaving marks it inactive; a company under maintenance is refused.
#include <filesystem>
#include <fstream>

#include "../common/company_folder.h"
#include "common/core_tables.h"
#include "data/companies.h"
#include "data/printer_setup.h"
#include "data/terminal_registry.h"
#include "dbf/table.h"
#include "kit/scripted_user.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

// Returns the whole file as raw bytes. It is used to show that a damaged file was left exactly as
// written.
std::string app_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Before each test, the fixture sets up a state with no company chosen and no selection made. The
// terminal's folder name is "00000001.001\\", and the tests look up the terminal registry with the
// same name, without the backslash.
class Companies : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("G_CAMINO", Value::str(""), true);
    xb::declare_public("LSELEEMPRE", Value::logical(false), true);
    xb::declare_public("USERTERMIN", Value::str("00000001.001\\"), true);
  }
};

TEST_F(Companies, TheCatalogueListsTheSampleCompany) {
  auto rows = data::read_catalogue();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].empresa, "EMPRESA DE PRUEBA");
  // The path column is wider than the path and padded with spaces. Its first 8 characters are
  // "PRUEBA\\" followed by one blank.
  EXPECT_EQ(rows[0].camino.substr(0, 8), "PRUEBA\\ ");
}

TEST_F(Companies, PeriodCaptions) {
  const int32_t start = xb::ymd_to_day(2026, 1, 1);
  struct Case {
    const char* period;
    const char* shown;
  } cases[] = {{"00", "Saldos Iniciales 2026 [00]"}, {"05", "Mayo 2026 [05]"}, {"13", "Cierre Ejercicio 2026 [13]"}};
  for (const auto& c : cases) EXPECT_EQ(common::period_caption(c.period, start), c.shown);
}

// One scripted answer accepts the sample company. Entering it fills every company public, sets the
// selection flags and marks the terminal "S" in the company's registry.
TEST_F(Companies, EnteringThePruebaCompanyRegistersTheTerminalAndLeavingReleasesIt) {
  kit::ScriptedUser user;
  user.on("SelecEmpr").see("EMPRESA DE PRUEBA").press("Aceptar");
  xb::call_function("ZQINI31");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), "PRUEBA\\");
  EXPECT_EQ(xb::get_var("G_EMPRESA").s(), "EMPRESA DE PRUEBA");
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "01");
  EXPECT_EQ(xb::get_var("G_ULTPER").s(), "01");
  EXPECT_EQ(xb::get_var("G_NUMEMP").n(), 1);
  EXPECT_TRUE(xb::get_var("ESCOGIO_EMPRESA").l());
  EXPECT_TRUE(xb::get_var("LSELEEMPRE").l());
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "S");
  // The choice is remembered for the next start.
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/genercla/00000001.001/zqCamino.mem")));

  // Leaving the program through GNEXIT marks the same terminal "N".
  xb::call_function("GNEXIT");
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "N");
}

TEST_F(Companies, ChangingCompanyReleasesThePreviousOneAndTheChoiceIsRemembered) {
  // A second company beside the sample one.
  {
    // A block scope closes the catalogue table before ZQINI31 reads it again.
    auto t = dbf::Table::open("ZQCTL.ORG", false, false);
    std::string rec = t->blank_record();
    // Fields 0, 1 and 3 receive the name, the path and the period. Entering this company later
    // sets G_CAMINO to "SEGUNDA\\" and G_PERIODO to "13".
    dbf::encode_field(t->fields()[0], rec.data(), Value::str("SEGUNDA EMPRESA"));
    dbf::encode_field(t->fields()[1], rec.data(), Value::str("SEGUNDA\\"));
    dbf::encode_field(t->fields()[3], rec.data(), Value::str("13"));
    t->append(rec);
  }
  std::filesystem::create_directory(folder.file("SEGUNDA"));
  // The second company's folder gets its own tables, created from the template files.
  xb::call_function("CREA_FIC", {Value::str("ZQtraped.org"), Value::str("SEGUNDA\\ZQTRAPED.DBF")});
  xb::call_function("CREA_FIC", {Value::str("ZQmae.org"), Value::str("SEGUNDA\\ZQMAE.DBF")});

  // The scripted answers are used in order, one per ZQINI31 call. The first accepts the default
  // row, the second sets control 101 to row "2", and the third expects the remembered company to
  // be shown.
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  user.on("SelecEmpr").set(101, "2").press("Aceptar");
  user.on("SelecEmpr").see("SEGUNDA EMPRESA").press("Aceptar");  // starts on the remembered row
  data::ZQINI31();
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "S");
  data::ZQINI31();
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), "SEGUNDA\\");
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "13");
  // Changing company marks the previous one "N" and the new one "S".
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "N");
  EXPECT_EQ(data::terminal_state("SEGUNDA\\", "00000001.001"), "S");  // its registry made from the template
  data::ZQINI31();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), "SEGUNDA\\");
  EXPECT_EQ(data::terminal_state("SEGUNDA\\", "00000001.001"), "S");
}

TEST_F(Companies, ACompanyUnderMaintenanceIsRefusedUntilReleased) {
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  // While the maintenance handle for PRUEBA is held, SEMSTATUS reports false.
  int handle = data::SEMLOCK(1);
  ASSERT_GE(handle, 0);
  EXPECT_FALSE(data::SEMSTATUS());
  // The path is cleared again so that the picker starts as it would with no company chosen.
  xb::declare_public("G_CAMINO", Value::str(""), true);
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  // During the refusal message the lock is released, so the second Aceptar gets into the company.
  user.on("MSGINFO").see("Seleccione otra empresa").call([&](kit::WindowView&) { data::SEMUNLOCK(handle); }).press("Aceptar");
  user.on("SelecEmpr").press("Aceptar");
  data::ZQINI31();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "S");
}

TEST_F(Companies, OtherActiveTerminalsBlockMaintenance) {
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  ASSERT_TRUE(data::set_terminal_active("PRUEBA\\", "00000002.002", true));
  ASSERT_TRUE(data::set_terminal_active("PRUEBA\\", "00000001.001", true));
  {
    kit::ScriptedUser user;
    user.on_title("Atención.....").press("Aceptar");
    // With another terminal active, VERIFUSUA shows a warning and returns 999999999 instead of a
    // handle.
    EXPECT_EQ(data::VERIFUSUA(), 999999999);
    EXPECT_TRUE(user.done()) << user.report();
  }
  ASSERT_TRUE(data::set_terminal_active("PRUEBA\\", "00000002.002", false));
  // Once this terminal is the only active one, a handle of 0 or more is returned. SEMSTATUS stays
  // false until SEMUNLOCK releases it.
  int handle = data::VERIFUSUA();
  EXPECT_GE(handle, 0);
  EXPECT_FALSE(data::SEMSTATUS());
  data::SEMUNLOCK(handle);
  EXPECT_TRUE(data::SEMSTATUS());
  // An empty terminal name never gets a row.
  EXPECT_TRUE(data::set_terminal_active("PRUEBA\\", "", true));
  EXPECT_EQ(data::terminal_state("PRUEBA\\", ""), "");
}

// A terminal's row held by another terminal is not marked, and the answer
// says why; the mark it had stays.
TEST_F(Companies, AMarkThatCannotBeWrittenSaysWhy) {
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  ASSERT_TRUE(data::set_terminal_active("PRUEBA\\", "00000002.002", true));
  // A separate handle on the registry locks record 1, the row of the other terminal.
  auto other = dbf::Table::open(dbf::resolve_file("PRUEBA\\zqUsers", ".dbf"), true, false);
  ASSERT_TRUE(other->lock_record(1));
  const common::Done marked = data::set_terminal_active("PRUEBA\\", "00000002.002", false);
  EXPECT_FALSE(marked);
  EXPECT_EQ(marked.why, "El registro de la terminal está bloqueado por otra terminal");
  // Releasing the separate handle first lets the row be read back. It still holds the earlier "S".
  other.reset();
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000002.002"), "S");
}

}  // namespace

namespace {

TEST_F(Companies, TheTerminalsPrinterPortsComeWithTheCompany) {
  std::filesystem::create_directories(folder.file("PRUEBA/00000001.001"));
  // A printer table in the terminal's folder is read when the company is entered. P_LISCM changes
  // from 99 to 5, and P_CHR becomes "|".
  dbf::Table::create(folder.file("PRUEBA/00000001.001/ZQins.Org"), {{"IMPRESOR", 'C', 40, 0, 0}});
  xb::declare_public("P_LISCM", Value::integer(99), true);
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  data::ZQINI31();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("P_LISCM").n(), 5);
  EXPECT_EQ(xb::get_var("P_CHR").s(), "|");
}

TEST_F(Companies, MultiOriginInvoicingListsTheSeriesAtEntry) {
  // The helper creates a table at a path inside the company folder. Each row gets a text in field
  // 0 and a logical USO_POS flag in field 1.
  auto make = [&](const std::string& file, std::vector<dbf::FieldDesc> fields,
                  std::vector<std::pair<std::string, bool>> rows) {
    dbf::Table::create(folder.file(file), fields);
    auto t = dbf::Table::open(folder.file(file), false, false);
    for (auto& [text, pos] : rows) {
      std::string rec = t->blank_record();
      dbf::encode_field(t->fields()[0], rec.data(), Value::str(text));
      dbf::encode_field(t->fields()[1], rec.data(), Value::logical(pos));
      t->append(rec);
    }
  };
  make("PRUEBA/MULTIFAC.DBF", {{"TEXTO", 'C', 30, 0, 0}, {"USO_POS", 'L', 1, 0, 0}}, {{"Serie B", false}, {"Caja 1", true}});
  make("PRUEBA/ZQDOCUM.DBF",
       {{"TEXTO", 'C', 30, 0, 0}, {"USO_POS", 'L', 1, 0, 0}, {"A", 'C', 1, 0, 0}, {"B", 'C', 1, 0, 0},
        {"C", 'C', 1, 0, 0}, {"D", 'C', 1, 0, 0}},
       {{"Factura", false}, {"Tiquete", true}});
  xb::declare_public("MULTIFAC", Value::str("PRUEBA\\MULTIFAC.DBF"), true);
  xb::declare_public("ZQDOCUM", Value::str("PRUEBA\\ZQDOCUM.DBF"), true);
  xb::declare_public("LPARMMLFAC", Value::logical(true), true);
  xb::declare_public("LPARMMLFAP", Value::logical(true), true);
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  data::ZQINI31();
  xb::declare_public("LPARMMLFAC", Value::logical(false), true);
  xb::declare_public("LPARMMLFAP", Value::logical(false), true);
  EXPECT_TRUE(user.done()) << user.report();
  // The row without the POS flag goes to AMULTIFAC as it is. The POS row goes to AMULTIFAP with
  // the prefix "POS - ". ARECMLTPOS gets a single entry whose second slot is 2, the position of
  // the POS row in both tables.
  auto fac = xb::get_var("AMULTIFAC"), fap = xb::get_var("AMULTIFAP"), rec = xb::get_var("ARECMLTPOS");
  ASSERT_TRUE(fac.is_array() && fap.is_array() && rec.is_array());
  ASSERT_EQ(fac.a()->items.size(), 1u);
  EXPECT_EQ(fac.a()->items[0].s(), "Serie B");
  ASSERT_EQ(fap.a()->items.size(), 1u);
  EXPECT_EQ(fap.a()->items[0].s(), "POS - Caja 1");
  ASSERT_EQ(rec.a()->items.size(), 1u);
  EXPECT_EQ(rec.a()->items[0].a()->items[1].n(), 2);
}

// The warning of movements not yet posted: a pending table that is not
// there holds none; one that cannot be read is told with its reason through
// the error handler (not taken for empty), and the other areas are still
// looked at.
TEST_F(Companies, PendingMovementsAreNamedAndAnUnreadablePendingTableIsTold) {
  struct Case {
    const char* name;
    const char* accounting;  // ZQPDTCON.DBF: "" none, "line" one line of CON, else these bytes
    const char* warned;      // an area the warning names
    bool told;               // the damage went to the handler
  } cases[] = {
      {"none", "", "Inventario", false},
      {"accounting line", "line", "Contabilidad", false},
      {"damaged", "no es una tabla", "Inventario", true},
  };
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  const std::string pending = folder.file("PRUEBA/ZQPDTCON.DBF");
  // The inventory pending table has one row in every case, so the warning always comes up and
  // names Inventario unless accounting is named.
  dbf::Table::create(folder.file("PRUEBA/ZQPDTINV.DBF"), {{"CODIGO", 'C', 10, 0, 0}});
  {
    auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTINV.DBF"), false, false);
    t->append(t->blank_record());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The accounting table is deleted before each case, so every case starts with none.
    std::filesystem::remove(pending);
    if (std::string(c.accounting) == "line") {
      dbf::Table::create(pending, {{"DPTO", 'C', 3, 0, 0}});
      auto t = dbf::Table::open(pending, false, false);
      std::string rec = t->blank_record();
      dbf::encode_field(t->fields()[0], rec.data(), Value::str("CON"));
      t->append(rec);
    } else if (*c.accounting) {
      // Raw text is written where a table is expected. The expected reason for failing to read it
      // is "Archivo DBF truncado".
      std::ofstream(pending, std::ios::binary) << c.accounting;
    }
    // This captures what reaches the error handler during this case. Only the damaged case should
    // capture anything.
    ToldFailures told;
    kit::ScriptedUser user;
    user.on("ALERT").see("Hay movimientos sin integrar").see(c.warned).press("Aceptar");
    data::MIRAPEND();
    EXPECT_TRUE(user.done()) << user.report();
    if (c.told) {
      ASSERT_EQ(told.texts.size(), 1u) << told.all();
      EXPECT_NE(told.texts[0].find("No se pudo leer"), std::string::npos) << told.texts[0];
      EXPECT_NE(told.texts[0].find("ZQPDTCON.DBF"), std::string::npos) << told.texts[0];
      EXPECT_NE(told.texts[0].find("Archivo DBF truncado"), std::string::npos) << told.texts[0];
    } else {
      EXPECT_EQ(told.all(), "");
    }
  }
}

TEST_F(Companies, PrinterSetUpStoresPortsAndSequences) {
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  std::filesystem::create_directories(folder.file("PRUEBA/00000001.001"));
  const std::string table = folder.file("PRUEBA/00000001.001/ZQins.Org");
  dbf::Table::create(table, {{"IMPRESOR", 'C', 8, 0, 0}, {"RAYA1", 'C', 10, 0, 0}});
  {
    auto t = dbf::Table::open(table, false, false);
    t->append(t->blank_record());
  }
  kit::ScriptedUser user;
  // Control 102 gets the port, and controls 110 and 111 get decimal codes. The codes 27 and 15
  // become the bytes 0x1b 0x0f at the start of COMPRIME.
  user.on("ZQINI51").see("Puerto de salida Display        : ").set(102, "LPT2").set(110, "27").set(111, "15").press("Aceptar");
  data::ZQINI51();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("P_LIS").n(), 1);
  EXPECT_EQ(xb::get_var("COMPRIME").s().substr(0, 2), "\x1b\x0f");
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/00000001.001/PUERTO.MEM")));
  // Company entry loads them back from the terminal's folder.
  xb::declare_public("COMPRIME", Value::str(""), true);
  xb::declare_public("P_LIS", Value::integer(9), true);
  data::load_terminal_printer("PRUEBA\\00000001.001\\");
  EXPECT_EQ(xb::get_var("COMPRIME").s().substr(0, 2), "\x1b\x0f");
  EXPECT_EQ(xb::get_var("P_LIS").n(), 1);
}

TEST_F(Companies, TheTerminalsParametersAreSavedAndRestoredWithTheCompany) {
  std::filesystem::create_directories(folder.file("PRUEBA/00000001.001"));
  xb::declare_public("LPARMINFAC", Value::logical(true), true);
  // Three picker answers are queued, one for each ZQINI31 call below.
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  user.on("SelecEmpr").press("Aceptar");
  user.on("SelecEmpr").press("Aceptar");
  data::ZQINI31();  // no parameter file yet: the current ones are saved
  const std::string params = folder.file("PRUEBA/00000001.001/QlvParam.mem");
  ASSERT_TRUE(std::filesystem::exists(params));
  xb::set_var("LPARMINFAC", Value::logical(false));
  data::ZQINI31();
  // The second entry reads the saved file and puts back the true value.
  EXPECT_TRUE(xb::get_var("LPARMINFAC").l());
  // A file another program wrote: only the parameters with their types come
  // back; a path public, a stranger and a mistyped parameter do not.
  xb::write_mem_file(params, {{"LPARMPRBSP", Value::str("B")},
                              {"LPARMTPIVP", Value::logical(true)},
                              {"G_CAMINO", Value::str("/tmp/")},
                              {"LPARMPRUEB", Value::logical(true)}});
  xb::set_var("LPARMTPIVP", Value::str("3"));
  data::ZQINI31();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("LPARMPRBSP").s(), "B");
  // In the file LPARMTPIVP is logical but the current variable is text, so it keeps "3". G_CAMINO
  // keeps the company path, and the unknown LPARMPRUEB is not created.
  EXPECT_EQ(xb::get_var("LPARMTPIVP").s(), "3");
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), "PRUEBA\\");
  EXPECT_FALSE(xb::public_exists("LPARMPRUEB"));
}

TEST_F(Companies, TheVatTableIsEditedAndSaved) {
  kit::ScriptedUser user;
  // Setting control 104 to "19.00" must end as an IVA_B of 19, both in memory and in iva.mem.
  user.on("ZQINI54").see("IVA C  -  [Incrementado]:").set(104, "19.00").press("Ok");
  data::ZQINI54();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_DOUBLE_EQ(xb::get_var("IVA_B").n(), 19);
  auto saved = xb::read_mem_file(folder.file("iva.mem"));
  bool found = false;
  // The saved variables are searched for an IVA_B of 19.
  for (const auto& v : saved) found = found || (v.name == "IVA_B" && v.value.n() == 19);
  EXPECT_TRUE(found);
}

// Nothing works without a company, so the entry picker's only way out is
// to end the program: Esc, the close box or "Salir" without a choice ask
// first, "No" keeps the picker, "Sí" ends the program (a quit request,
// status 0) with no company entered. The picker's layout has no faults.
TEST_F(Companies, ThePickerClosedWithoutAChoiceOffersToEndTheProgram) {
  const std::filesystem::path png = std::filesystem::path(ZQ_BINARY_DIR) / "data_png" / "selecempr.png";
  std::filesystem::create_directories(png.parent_path());
  // The images are deleted first, so their existence at the end shows they were written during
  // this run.
  std::filesystem::remove(png);
  const std::filesystem::path question = png.parent_path() / "salir_sin_empresa.png";
  const char* ways_out[] = {"{Esc}", "Salir", "close"};
  for (const char* way : ways_out) {
    SCOPED_TRACE(way);
    kit::ScriptedUser user;
    kit::Expectation& picker = user.on("SelecEmpr").see("EMPRESA DE PRUEBA").check_layout().png(png.string());
    // Each way out is used twice. The first question is answered "No", which returns to the
    // picker, and the second is answered "Sí".
    if (way[0] == '{') picker.keys(way).keys(way);
    else if (std::string(way) == "close") picker.close().close();
    else picker.press(way).press(way);
    user.on("MSGYESNO").see("Debe seleccionar una empresa para continuar").press("No");
    user.on("MSGYESNO").see("¿Desea salir del programa?").check_layout().png(question.string()).press("Sí");
    // The status stays -1 unless a QuitRequest is thrown, so the check for 0 shows the program
    // asked to end with status 0.
    int status = -1;
    try {
      data::ZQINI31();
    } catch (const xb::QuitRequest& q) {
      status = q.exit_code;
    }
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(xb::get_var("LSELEEMPRE").l());
    // No company was entered, so the terminal has no row in the registry.
    EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "");
  }
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(std::filesystem::exists(question));
}

// A damaged terminal registry keeps the user out of that company with the
// engine's reason, told through the error handler, and the picker comes
// back.
TEST_F(Companies, ADamagedTerminalRegistryIsNamedAndThePickerComesBack) {
  // The registry file is overwritten with text that is not a table.
  std::ofstream(folder.file("PRUEBA/zqUsers.DBF"), std::ios::binary) << "no es una tabla";
  ToldFailures told;
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  user.on("SelecEmpr").press("Salir");
  user.on("MSGYESNO").press("Sí");
  EXPECT_THROW(data::ZQINI31(), xb::QuitRequest);
  EXPECT_TRUE(user.done()) << user.report();
  ASSERT_EQ(told.texts.size(), 1u) << told.all();
  EXPECT_NE(told.texts[0].find("No se puede entrar en la empresa EMPRESA DE PRUEBA"), std::string::npos);
  EXPECT_NE(told.texts[0].find("DBF"), std::string::npos) << told.texts[0];
  // The damaged registry keeps its bytes unchanged, so the failed entry never rewrote it.
  EXPECT_EQ(app_bytes(folder.file("PRUEBA/zqUsers.DBF")), "no es una tabla");
}

}  // namespace

namespace {

// The terminal's folder names where its last company is remembered; one
// that reaches out of the sample company's folder remembers nothing.
TEST_F(Companies, TheLastCompanyIsRememberedOnlyInsideTheSampleCompanysFolder) {
  // The choice is stored under genercla in the terminal's folder and read back from there.
  data::remember_company("PRUEBA\\");
  EXPECT_EQ(data::remembered_company(), "PRUEBA\\");
  EXPECT_TRUE(std::filesystem::exists("PRUEBA/genercla/00000001.001/zqCamino.mem"));
  for (const char* outside : {"..\\..\\fuera\\", "a\\b\\", "/tmp/"}) {
    SCOPED_TRACE(outside);
    // Terminal names that climb out of the folder, nest folders or are absolute paths remember
    // nothing. No folder outside is created for them.
    xb::declare_public("USERTERMIN", Value::str(outside), true);
    data::remember_company("OTRA\\");
    EXPECT_EQ(data::remembered_company(), "");
  }
  EXPECT_FALSE(std::filesystem::exists("fuera"));
  EXPECT_FALSE(std::filesystem::exists("../fuera"));
}

}  // namespace
