// The error handler's silent answers, its dialog's buttons, the error log,
// the log viewer and the printed report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/frame.h"
#include "kit/scripted_user.h"
#include "ui/error_dialog.h"
#include "ui/error_handler.h"
#include "ui/error_log.h"
#include "ui/error_object.h"
#include "ui/main_window.h"
#include "ui/error_report.h"
#include "ui/ui_test_support.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// The error dialog's title; the scripted users find the dialog by this exact text.
const char* const kTitle = "LISTA DE ERRORES PRODUCIDOS POR EL PROGAMA";

// Each test runs in a fresh temporary folder made the current directory. The error log folder and
// the trace file are created there, and ERRORDIALOG stays the installed handler until TearDown
// restores the old one.
class ErrorHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    dbf::init_engine();
    ui::init_error_handler();
    std::random_device rd;
    // A random number names the folder, so repeated or parallel runs do not collide.
    dir_ = fs::temp_directory_path() / ("zq_err_" + std::to_string(rd()));
    fs::create_directories(dir_);
    old_dir_ = fs::current_path();
    // The error log and trace use relative paths, so they land in dir_.
    fs::current_path(dir_);
    old_handler_ = xb::set_error_handler(ui::ERRORDIALOG);
    // The silent answers set neterr, so each test starts with it cleared.
    dbf::workareas().neterr = false;
  }
  void TearDown() override {
    xb::set_error_handler(old_handler_);
    // Open tables are closed before leaving the folder, so it can be removed.
    dbf::workareas().close_all();
    fs::current_path(old_dir_);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // ABREERROR opens the log as the current work area. Its records are counted and the area is
  // closed again. If the log cannot be opened, for example because no error has been logged yet,
  // the count is 0.
  size_t log_count() {
    if (!ui::ABREERROR()) return 0;
    dbf::WorkArea* a = dbf::workareas().current();
    size_t n = a->record_count();
    dbf::workareas().close(a->number());
    return n;
  }

  fs::path dir_, old_dir_;
  xb::ErrorHandler old_handler_;
};

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sub code is set to the same number as the generic code, and the subsystem is DBFCDX.
xb::Error make_error(int gen, int os, bool retry, bool dflt) {
  xb::Error e;
  e.gen_code = gen;
  e.sub_code = gen;
  e.os_code = os;
  e.sub_system = "DBFCDX";
  e.description = "Prueba";
  e.can_retry = retry;
  e.can_default = dflt;
  return e;
}

TEST(ErrorName, FollowsSeverityCodesAndWhatFailed) {
  struct Case {
    xb::Severity severity;
    int os;
    std::string sub_system;
    int sub_code;
    std::string description, filename, operation, want;
  } cases[] = {
      {xb::Severity::Error, 0, "BASE", 1001, "Función no definida", "", "NOEXISTE",
       "Error BASE/1001  Función no definida: NOEXISTE"},
      {xb::Severity::Warning, 32, "DBFCDX", 1001, "Abrir", "CLIENTES.DBF", "DBUSEAREA",
       "(DOS Error 32) DBFCDX/1001  Abrir: CLIENTES.DBF"},
      {xb::Severity::Warning, 0, "", 0, "", "", "", "Atención ???" "/???"},
  };
  for (const auto& c : cases) {
    xb::Error e;
    e.severity = c.severity;
    e.os_code = c.os;
    e.sub_system = c.sub_system;
    e.sub_code = c.sub_code;
    e.description = c.description;
    e.filename = c.filename;
    e.operation = c.operation;
    EXPECT_EQ(ui::ERRORMESSAGE(e), c.want);
  }
}

// What the dialog tells the user leaves the codes to the log: the
// description, then the file (or the operation) unless it names it already.
TEST(ErrorName, TheUserReadsTheDescriptionAndTheFileWithoutCodes) {
  struct Case {
    int os;
    std::string description, filename, operation, want;
  } cases[] = {
      {0, "Función no definida", "", "NOEXISTE", "Función no definida: NOEXISTE"},
      {13, "No se puede abrir PRUEBA/ZQDAACON.01: el archivo es de sólo lectura", "PRUEBA/ZQDAACON.01", "NETUSE",
       "No se puede abrir PRUEBA/ZQDAACON.01: el archivo es de sólo lectura"},
      {0, "Archivo DBF dañado: longitud de cabecera inválida", "PRUEBA/ZQMAE.DBF", "NETUSE",
       "Archivo DBF dañado: longitud de cabecera inválida: PRUEBA/ZQMAE.DBF"},
      {0, "", "", "", "Ocurrió un error que el programa no esperaba"},
  };
  // The second description already contains the file name, so it is not added again. The third
  // gets the name appended. An empty error gets a general sentence.
  for (const auto& c : cases) {
    xb::Error e;
    e.severity = xb::Severity::Error;
    e.os_code = c.os;
    e.sub_system = "DBFCDX";
    e.description = c.description;
    e.filename = c.filename;
    e.operation = c.operation;
    const std::string shown = ui::user_error_text(e);
    EXPECT_EQ(shown, c.want);
    // None of the codes kept for the log may reach the text the user sees.
    for (const char* code : {"DBFCDX", "???", "DOS Error"}) EXPECT_EQ(shown.find(code), std::string::npos) << shown;
  }
}

// Division by zero gives 0. Open failures with OS code 32 or 5, and append-lock failures, answer
// Default and set neterr. None of them opens a window or writes the log.
TEST_F(ErrorHandler, SettlesDivisionByZeroAndSharingFailuresSilently) {
  kit::ScriptedUser user;  // no window may open
  // eval reaches the installed handler for the division by zero.
  EXPECT_EQ(xb::eval("10 / 0").n(), 0);
  struct Case {
    int gen, os;
  } cases[] = {{xb::EG_OPEN, 32}, {xb::EG_OPEN, 5}, {xb::EG_APPENDLOCK, 0}};
  for (const auto& c : cases) {
    dbf::workareas().neterr = false;
    xb::Error e = make_error(c.gen, c.os, true, true);
    EXPECT_EQ(ui::ERRORDIALOG(e), xb::ErrorAction::Default);
    EXPECT_TRUE(dbf::workareas().neterr) << c.gen << "/" << c.os;
  }
  EXPECT_TRUE(user.done()) << user.report();
  // Silent answers leave no log file behind.
  EXPECT_FALSE(fs::exists(dir_ / "Error" / "Error.Dbf"));
}

// Imprimir, Mas... and Salir are always shown. Reintentar appears only when the error can be
// retried, and Omitir only when it allows a default.
TEST_F(ErrorHandler, ShowsOnlyTheAnswersTheErrorAllows) {
  struct Case {
    bool retry, dflt;
    std::string press;
    xb::ErrorAction want;
  } cases[] = {
      // A sharing failure that allows no default is no longer silent.
      {false, false, "Salir", xb::ErrorAction::Quit},
      {true, false, "Reintentar", xb::ErrorAction::Retry},
      {false, true, "Omitir", xb::ErrorAction::Default},
      {true, true, "Omitir", xb::ErrorAction::Default},
  };
  for (const auto& c : cases) {
    std::vector<std::string> buttons;
    kit::ScriptedUser user;
    user.on_title(kTitle)
        .call([&](kit::WindowView& v) {
          for (const auto& ctl : v.controls())
            if (ctl.kind == "button") buttons.push_back(ctl.text);
        })
        .png(uitest::png_path("error_dialog_" + c.press + ".png"))
        .press(c.press);
    // OS code 32 is used only when no default is allowed, so the first case is a sharing failure
    // that still gets the dialog.
    xb::Error e = make_error(xb::EG_OPEN, c.dflt ? 0 : 32, c.retry, c.dflt);
    // in_main_window runs the call while the main window is up, where Reintentar can give Retry.
    uitest::in_main_window([&] { EXPECT_EQ(ui::ERRORDIALOG(e), c.want); });
    EXPECT_TRUE(user.done()) << user.report();
    std::vector<std::string> want = {"&Imprimir", "&Mas...", "&Salir"};
    if (c.retry) want.push_back("&Reintentar");
    if (c.dflt) want.push_back("&Omitir");
    EXPECT_EQ(buttons, want);
  }
  // Each of the four shown errors was logged once.
  EXPECT_EQ(log_count(), 4u);
}

// A second error raised while the dialog is open is answered with Quit at once. The outer dialog
// still finishes, and Omitir gives Default.
TEST_F(ErrorHandler, AnErrorWhileTheDialogShowsEndsTheProgram) {
  xb::ErrorAction inner = xb::ErrorAction::Default;
  kit::ScriptedUser user;
  user.on_title(kTitle)
      .call([&](kit::WindowView&) {
        xb::Error again = make_error(xb::EG_ARG, 0, true, true);
        inner = ui::ERRORDIALOG(again);
      })
      .press("Omitir");
  xb::Error e = make_error(xb::EG_ARG, 0, true, true);
  EXPECT_EQ(ui::ERRORDIALOG(e), xb::ErrorAction::Default);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(inner, xb::ErrorAction::Quit);
  EXPECT_EQ(log_count(), 1u);  // the inner error was neither shown nor logged
}

TEST_F(ErrorHandler, TheViewerListsTheLogAndPrintsTheShownText) {
  // Two log entries, the first with a two-line text, so the viewer has rows to move between.
  ui::append_error_log("Error BASE/1  primero", "Texto del primero\r\nsegunda línea");
  ui::append_error_log("Error BASE/2  segundo", "Texto del segundo");
  std::string printed;
  // The report printer is swapped for one that collects the text, and it is restored after the
  // viewer closes.
  ui::ErrorPrinter old = ui::set_error_printer([&](const std::string& doc) { printed += doc; });
  std::string headings;
  std::vector<std::string> shown;
  // Records the grid headings and the memo's text each time it is called, so shown grows by one
  // per look.
  auto look = [&](kit::WindowView& v) {
    for (const auto& ctl : v.controls()) {
      if (ctl.kind == "grid") headings = ctl.text;
      if (ctl.kind == "memo") shown.push_back(ctl.value);
    }
  };
  kit::ScriptedUser user;
  user.on_title("Registro de Errores del programa")
      .call(look)
      .png(uitest::png_path("error_log_viewer.png"))
      .set(101, "segundo")
      .call(look)
      .press("Imprimir")
      .press("Salir");
  // The viewer stays open until the scripted Salir.
  ui::_SHOWERROR();
  ui::set_error_printer(old);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(headings, "Fecha|Hora|Nombre del error");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Texto del primero"), std::string::npos) << shown[0];  // the first error of today
  EXPECT_NE(shown[1].find("Texto del segundo"), std::string::npos) << shown[1];  // moving refreshes the text
  EXPECT_NE(printed.find("Texto del segundo"), std::string::npos);
  EXPECT_EQ(dbf::workareas().find_alias("ERROR"), 0);  // closed with the viewer
}

// Error.Dbf holds plain text instead of a table. Opening the viewer then gives a MSGSTOP instead
// of an empty viewer.
TEST_F(ErrorHandler, ADamagedLogSaysSoInsteadOfOpeningNothing) {
  fs::create_directories("Error");
  { std::ofstream("Error/Error.Dbf", std::ios::binary) << "no es una tabla"; }
  kit::ScriptedUser user;
  user.on("MSGSTOP").see("No se pudo abrir el Registro de Errores").press("Aceptar");
  ui::_SHOWERROR();
  EXPECT_TRUE(user.done()) << user.report();
  // The error itself is still shown, though it cannot be logged.
  kit::ScriptedUser again;
  // The dialog still appears and still answers, though its error cannot be written to the broken
  // log.
  again.on_title(kTitle).press("Omitir");
  xb::Error e = make_error(xb::EG_ARG, 0, false, true);
  EXPECT_EQ(ui::ERRORDIALOG(e), xb::ErrorAction::Default);
  EXPECT_TRUE(again.done()) << again.report();
}

TEST_F(ErrorHandler, PrintsInLinesOfSixtyFiveWithHeadersAndPageNumbers) {
  std::string printed;
  ui::ErrorPrinter old = ui::set_error_printer([&](const std::string& doc) { printed += doc; });
  // 200 characters wrap at 65, so there is a line of exactly 65 x's ending in CRLF and no run of
  // 66.
  ui::IMPERROR(std::string(200, 'x'));
  ui::set_error_printer(old);
  EXPECT_NE(printed.find("ERROR DEL PROGRAMA "), std::string::npos);
  EXPECT_NE(printed.find("Registro de Errores"), std::string::npos);
  EXPECT_NE(printed.find("Página   1"), std::string::npos);
  EXPECT_NE(printed.find(std::string(65, 'x') + "\r\n"), std::string::npos);
  EXPECT_EQ(printed.find(std::string(66, 'x')), std::string::npos);
}

// CPASSWORD is a private in this frame. Its value is replaced by eight asterisks wherever it
// appears in the report's texts.
TEST(ErrorReport, MasksSecretsByNameAndByValue) {
  xb::PrivateFrame frame("PRUEBA");
  xb::declare_private("CPASSWORD", Value::str("hunter2"));
  EXPECT_TRUE(ui::is_secret_name("xg_Clave"));
  EXPECT_TRUE(ui::is_secret_name("cPsw"));
  EXPECT_FALSE(ui::is_secret_name("cUsuario"));
  EXPECT_EQ(ui::mask_secrets("clave hunter2 usada"), "clave ******** usada");
  xb::Error e = make_error(xb::EG_ARG, 0, false, true);
  e.args = {Value::str("hunter2"), Value::num(2)};
  // With true, the full report carries the argument list and the sections shown, while the summary
  // leaves out the variables in use.
  const ui::ErrorReport r = ui::build_error_report(e, true);
  EXPECT_EQ(r.full.find("hunter2"), std::string::npos);
  // The first argument holds the secret, so it is listed as type C with asterisks instead of its
  // value.
  EXPECT_NE(r.full.find("     [   1] = C   ********\r\n"), std::string::npos) << r.full;
  EXPECT_NE(r.full.find("Aplicación:\r\n===========\r\n"), std::string::npos);
  EXPECT_EQ(r.summary.find("Variables en uso"), std::string::npos);
}

// What the call list shows of a failing script line: only a secret goes,
// never letters of the line. A line that merely names a field CLAVE in
// quotes is no use of a secret; one that assigns or passes a secret
// variable loses its quoted texts.
TEST(ErrorReport, AScriptLineKeepsItsLettersAndLosesOnlyItsSecrets) {
  // G_REP holds the failing script line. CCLAVEX is a private with a secret name, declared only
  // when the case gives it a value.
  struct Case {
    const char* secret;  // value of the private CCLAVEX, or nullptr
    const char* line;
    const char* shown;
  } cases[] = {
      {"D", "EDITORVSDIR(\"DIRE\", {{\"Clave\", \"CLAVE\", 8}}, NORDEN)",
       "EDITORVSDIR(\"DIRE\", {{\"Clave\", \"CLAVE\", 8}}, NORDEN)"},
      {nullptr, "EDITORVS({{\"Clave\", \"CLAVE\", \"D\"}})", "EDITORVS({{\"Clave\", \"CLAVE\", \"D\"}})"},
      {"D", "EDITORVS(\"D\", D, DD)", "EDITORVS(\"********\", ********, DD)"},
      {"hunter2", "nB := \"usuario:hunter2\" + CUSUARIO", "nB := \"********\" + CUSUARIO"},
      {nullptr, "cClaveNueva := \"N3wP4ss\" * 2", "cClaveNueva := \"********\" * 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    xb::PrivateFrame script("EJECUTAR");
    xb::declare_private("G_REP", Value::str(c.line));
    if (c.secret) xb::declare_private("CCLAVEX", Value::str(c.secret));
    xb::Error e;
    e.severity = xb::Severity::Error;
    e.sub_system = "BASE";
    e.sub_code = 1001;
    e.description = "Función no definida";
    e.operation = "EDITORVSDIR";
    const ui::ErrorReport r = ui::build_error_report(e, true);
    // The first call line belongs to the EJECUTAR frame and shows the line between "  : " and " -
    // Lin.: ".
    ASSERT_FALSE(r.call_lines.empty());
    EXPECT_NE(r.call_lines[0].find("  : " + std::string(c.shown) + " - Lin.: "), std::string::npos) << r.call_lines[0];
    EXPECT_NE(r.name.find("Función no definida: EDITORVSDIR"), std::string::npos) << r.name;
  }
}

// A table the failing operation had open.
void open_customers() {
  // Creates a one-field table in the temporary folder and opens it in a new area under the alias
  // CLIENTES.
  dbf::Table::create("CLIENTES.dbf", {{"CODIGO", 'C', 4, 0, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::workareas().open("CLIENTES.dbf", "CLIENTES", opt);
}

// With the main window running, Reintentar answers Retry and leaves the tables open. Before the
// window runs, a MSGSTOP explains why, the answer is Quit and the tables are closed.
TEST_F(ErrorHandler, ReintentarBeforeTheMainWindowRunsEndsTheProgramAsSalir) {
  struct Case {
    bool main_window_runs;
    xb::ErrorAction want;
    bool tables_stay_open;
  } cases[] = {
      {true, xb::ErrorAction::Retry, true},
      {false, xb::ErrorAction::Quit, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.main_window_runs ? "main window running" : "before the main window");
    open_customers();
    kit::ScriptedUser user;
    user.on_title(kTitle).press("Reintentar");
    if (!c.main_window_runs) user.on("MSGSTOP")
          .see("antes de que se abra la ventana principal")
          .png(uitest::png_path("error_early_retry.png"))
          .press("Aceptar");
    xb::Error e = make_error(xb::EG_OPEN, 0, true, true);
    xb::ErrorAction got = xb::ErrorAction::Default;
    if (c.main_window_runs)
      uitest::in_main_window([&] { got = ui::ERRORDIALOG(e); });
    else
      got = ui::ERRORDIALOG(e);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(dbf::workareas().find_alias("CLIENTES") != 0, c.tables_stay_open);
    // Closing and removing the table lets the next case create it again.
    dbf::workareas().close_all();
    fs::remove("CLIENTES.dbf");
  }
}

// The inner error is written to stderr with the closing sentence, and the trace file records that
// it happened while the error list was shown.
TEST_F(ErrorHandler, TheNestedErrorSaysWhyBeforeTheProgramEnds) {
  kit::ScriptedUser user;
  xb::ErrorAction inner = xb::ErrorAction::Default;
  user.on_title(kTitle)
      .call([&](kit::WindowView&) {
        xb::Error again = make_error(xb::EG_ARG, 0, true, true);
        again.description = "Fallo interior";
        // stderr is captured around the inner call only.
        testing::internal::CaptureStderr();
        inner = ui::ERRORDIALOG(again);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Fallo interior"), std::string::npos) << said;
        EXPECT_NE(said.find("El programa termina."), std::string::npos) << said;
      })
      .press("Omitir");
  xb::Error e = make_error(xb::EG_ARG, 0, true, true);
  ui::ERRORDIALOG(e);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(inner, xb::ErrorAction::Quit);
  // The trace is read through utf8_to_cp1252 before it is searched.
  const std::string trace = xb::utf8_to_cp1252(read_text(ui::kTraceFile));
  EXPECT_NE(trace.find("Error mientras se mostraba la lista de errores"), std::string::npos) << trace;
}

// Every error, silent or shown, writes a trace line with its operation, its description and the
// frame's line. The secret's value, which sits in a description, is masked.
TEST_F(ErrorHandler, EveryErrorLeavesOneTraceLineWithoutSecrets) {
  xb::PrivateFrame frame("ZQTRAZA");
  xb::declare_private("CCLAVE", Value::str("hunter2"));
  xb::Error silent = make_error(xb::EG_ZERODIV, 0, false, true);
  silent.operation = "/";
  silent.description = "División por cero";
  xb::Error shared = make_error(xb::EG_OPEN, 32, true, true);
  shared.operation = "DBUSEAREA";
  shared.description = "No se puede abrir hunter2";
  ui::ERRORDIALOG(silent);
  ui::ERRORDIALOG(shared);
  const std::string trace = xb::utf8_to_cp1252(read_text(ui::kTraceFile));
  EXPECT_NE(trace.find(" Operación: /; Descripción: División por cero; Línea: ZQTRAZA(0)\r\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(" Operación: DBUSEAREA; Descripción: No se puede abrir ********; Línea: ZQTRAZA(0)\r\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("hunter2"), std::string::npos);

  // A trace at its limit grows no more.
  { std::ofstream(ui::kTraceFile, std::ios::binary) << std::string(static_cast<size_t>(ui::kTraceLimit), 'x'); }
  ui::ERRORDIALOG(silent);
  EXPECT_EQ(static_cast<long long>(fs::file_size(ui::kTraceFile)), ui::kTraceLimit);
}

// Called by name, a division by zero answers the number 0. A sharing failure answers logical false
// and sets neterr. From the dialog, Omitir answers false and Reintentar true.
TEST_F(ErrorHandler, ByNameTheHandlerAnswersAsTheFailingOperationTakesIt) {
  auto object = [](const xb::Error& e) { return ui::error_object(std::make_shared<xb::Error>(e)); };
  xb::Error zero = make_error(xb::EG_ZERODIV, 0, false, true);
  xb::Error busy = make_error(xb::EG_OPEN, 32, true, true);
  {
    kit::ScriptedUser user;  // the silent cases show nothing
    EXPECT_EQ(xb::call_function("ERRORDIALOG", {object(zero)}).n(), 0);
    Value answer = xb::call_function("ERRORDIALOG", {object(busy)});
    ASSERT_TRUE(answer.is_logical());
    EXPECT_FALSE(answer.l());
    EXPECT_TRUE(dbf::workareas().neterr);
    EXPECT_TRUE(user.done()) << user.report();
  }
  struct Case {
    const char* press;
    bool want;
  } cases[] = {{"Omitir", false}, {"Reintentar", true}};
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    user.on_title(kTitle).press(c.press);
    Value answer;
    uitest::in_main_window(
        [&] { answer = xb::call_function("ERRORDIALOG", {object(make_error(xb::EG_ARG, 0, true, true))}); });
    EXPECT_TRUE(user.done()) << user.report();
    ASSERT_TRUE(answer.is_logical()) << c.press;
    EXPECT_EQ(answer.l(), c.want) << c.press;
  }
  // The by-name form gives the same text as the C++ one.
  EXPECT_EQ(xb::call_function("ERRORMESSAGE", {object(busy)}).s(), ui::ERRORMESSAGE(busy));
  // An argument that is not an error object raises XbError.
  EXPECT_THROW(xb::call_function("ERRORMESSAGE", {Value::num(1)}), xb::XbError);
}

// ZQ_SOURCE_DIR points the program folder at the install templates, so the dialogs are built from
// them.
TEST_F(ErrorHandler, TheInstalledTemplatesPlaceTheDialogsAtTheirDesign) {
  // The templates as the program folder gets them.
  kit::set_program_folder(std::string(ZQ_SOURCE_DIR) + "/install");
  struct Case {
    bool retry, dflt;
    const char* png;
  } cases[] = {{true, true, "error_dialog_template_both.png"}, {true, false, "error_dialog_template_retry.png"},
               {false, true, "error_dialog_template_omit.png"}};
  // A name long enough to need the name line's second line.
  const std::string long_file = "PRUEBA/" + std::string(60, 'X') + "/ZQTRACON.DBF";
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    // check_layout verifies the dialog's layout before the picture is saved and Salir is pressed.
    user.on_title(kTitle).see("Stack List").check_layout().png(uitest::png_path(c.png)).press("Salir");
    xb::Error e = make_error(xb::EG_NOFUNC, 0, c.retry, c.dflt);
    e.sub_system = "BASE";
    e.sub_code = 1001;
    e.description = "Función no definida: RUTINA_INEXISTENTE";
    e.operation = "RUTINA_INEXISTENTE";
    // The long file name is given only in the case without Reintentar.
    if (!c.retry) e.filename = long_file;
    // Salir answers Quit in every case.
    EXPECT_EQ(ui::ERRORDIALOG(e), xb::ErrorAction::Quit);
    EXPECT_TRUE(user.done()) << user.report();
  }
  // One log entry, so the viewer has a row to show.
  ui::append_error_log("Error BASE/1001  Función no definida: RUTINA_INEXISTENTE: RUTINA_INEXISTENTE", "Texto");
  for (int width : {1024, 640}) {
    ui::set_screen_width(width);
    kit::ScriptedUser user;
    // Below 800 pixels the narrower ERRORLOG600 template is used; at 1024 it is ERRORLOG.
    user.on(width < 800 ? "ERRORLOG600" : "ERRORLOG")
        .check_layout()
        .png(uitest::png_path("error_log_viewer_" + std::to_string(width) + ".png"))
        .press("Salir");
    ui::_SHOWERROR();
    EXPECT_TRUE(user.done()) << user.report();
  }
  // The width and the program folder are put back, so later tests see them as they were before.
  ui::set_screen_width(1024);
  kit::set_program_folder({});
}

}  // namespace
