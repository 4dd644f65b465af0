// A script's error through the program's own error handler: the dialog's
// buttons answered by the scripted user, the error log, the tables left
// open by Reintentar and Omitir and closed by Salir.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/scripted_user.h"
#include "runner/script_runner.h"
#include "runner/tpublic.h"
#include "shell/support.h"
#include "ui/error_handler.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

const char* const kTitle = "LISTA DE ERRORES PRODUCIDOS POR EL PROGAMA";

int& fails_left() {
  static int n = 0;
  return n;
}

class ScriptErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kit::ensure_app();
    xb::init_runtime();
    dbf::init_engine();
    ui::init_error_handler();
    runner::init_scripts();
    // Fails while fails_left() > 0, then gives 7: a step that a retry mends.
    xb::register_function("FALLAPRIMERO", [](xb::Args&) {
      if (fails_left() > 0) {
        --fails_left();
        xb::throw_error(xb::EG_OPEN, "Archivo no disponible", "FALLAPRIMERO");
      }
      return Value::num(7);
    });
    old_handler_ = xb::set_error_handler({});
    ui::ERRORSYS();
    frame_ = std::make_unique<xb::PrivateFrame>("ZQPRUEBA");
    for (const char* v : {"NA", "NB"}) xb::declare_private(v);
    // A table the caller has open: the error must not take it away.
    dbf::Table::create((folder_.path() / "CLIENTES.dbf").string(), {{"CODIGO", 'C', 4, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::workareas().open("CLIENTES.dbf", "CLIENTES", opt);
    folder_.write("PRUEBA/ZQFALLA", "nA := 1\r\nnA := FALLAPRIMERO()\r\nnB := 2");
    fails_left() = 1;
  }
  void TearDown() override {
    dbf::workareas().close_all();
    frame_.reset();
    xb::set_error_handler(old_handler_);
    xb::release_var("OAPEJEC");
  }

  // The log's records as {Error, Texto}.
  std::vector<std::pair<std::string, std::string>> log_entries() {
    std::vector<std::pair<std::string, std::string>> out;
    if (!fs::exists(folder_.path() / "Error" / "Error.Dbf")) return out;
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkAreas& w = dbf::workareas();
    const int before = w.selected();
    dbf::WorkArea& a = w.open((folder_.path() / "Error" / "Error.Dbf").string(), "LOGLEIDO", opt);
    for (a.go_top(); !a.eof(); a.skip(1))
      out.emplace_back(a.get(a.field_index("ERROR")).s(), a.get(a.field_index("TEXTO")).s());
    w.close(a.number());
    w.select(before);
    return out;
  }

  shell_test::ProgramFolder folder_;
  std::unique_ptr<xb::PrivateFrame> frame_;
  xb::ErrorHandler old_handler_;
};

TEST_F(ScriptErrors, ReintentarRepeatsTheFailingStepWithTheTablesOpen) {
  std::vector<std::string> calls;
  kit::ScriptedUser user;
  user.on_title(kTitle)
      .see("Reintentar")
      .see("Omitir")
      .call([&](kit::WindowView& v) {
        for (const auto& c : v.controls())
          if (c.kind == "list") calls.push_back(c.text + "|" + c.value);
      })
      .press("Reintentar");
  // Reintentar goes back to the step once the main window runs.
  shell_test::in_main_window([] { runner::EJECUTAR("ZQfalla"); });
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("NA").n(), 7);  // the call ran again and succeeded
  EXPECT_EQ(xb::get_var("NB").n(), 2);
  EXPECT_NE(dbf::workareas().find_alias("CLIENTES"), 0);
  auto log = log_entries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].first.find("Archivo no disponible"), std::string::npos) << log[0].first;
  // The call list names the script line and its number after EJECUTAR.
  EXPECT_NE(log[0].second.find("   Llamado por EJECUTAR(2)  : nA := FALLAPRIMERO() - Lin.: 2\r\n"),
            std::string::npos)
      << log[0].second;
  EXPECT_NE(log[0].second.find("   Llamado por ZQPRUEBA(0)"), std::string::npos);
  // The tables open at the time, the current one marked.
  EXPECT_NE(log[0].second.find(": => CLIENTES"), std::string::npos) << log[0].second;
}

TEST_F(ScriptErrors, OmitirGoesOnWithTheNextLine) {
  kit::ScriptedUser user;
  user.on_title(kTitle).see("   Llamado por EJECUTAR(2)  : nA := FALLAPRIMERO() - Lin.: 2").press("Omitir");
  runner::EJECUTAR("ZQfalla");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::get_var("NA").is_nil());  // the failing call's default
  EXPECT_EQ(xb::get_var("NB").n(), 2);
  EXPECT_NE(dbf::workareas().find_alias("CLIENTES"), 0);
  EXPECT_EQ(fails_left(), 0);
  EXPECT_EQ(log_entries().size(), 1u);
}

TEST_F(ScriptErrors, SalirClosesEveryTableAndEndsTheProgram) {
  kit::ScriptedUser user;
  user.on_title(kTitle).press("Salir");
  int exit_code = 0;
  try {
    runner::EJECUTAR("ZQfalla");
    ADD_FAILURE() << "the program should end";
  } catch (const xb::QuitRequest& q) {
    exit_code = q.exit_code;
  }
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(exit_code, 1);
  EXPECT_TRUE(dbf::workareas().used_areas().empty());
  EXPECT_TRUE(xb::get_var("NB").is_nil());  // nothing after the failing line ran
  EXPECT_EQ(log_entries().size(), 1u);
}

TEST_F(ScriptErrors, DivisionByZeroGivesZeroWithoutDialogOrLog) {
  kit::ScriptedUser user;  // expects no window at all
  folder_.write("PRUEBA/ZQCERO", "nA := 10 / 0\r\nnB := nA + 1");
  runner::EJECUTAR("ZQCERO");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("NA").n(), 0);
  EXPECT_EQ(xb::get_var("NB").n(), 1);
  EXPECT_TRUE(log_entries().empty());
}

TEST_F(ScriptErrors, TheLogNeverHoldsAPassword) {
  xb::declare_private("CCLAVEUSU", Value::str("s3cr3tA"));
  auto users = runner::create_public_container("OPSWUS");
  users->add("xg_Clave", Value::str("Zz9pw"));
  users->add("cUsuario", Value::str("ANA"));
  xb::declare_private("CCOPIA", Value::str("Zz9pw"));  // a copy under a harmless name
  // By name, by a copy's value, and a new password the failing line was
  // about to store.
  folder_.write("PRUEBA/ZQCLAVE",
                "nA := cClaveUsu * 2\r\nnB := \"s3cr3tA\" + CCOPIA + 1\r\ncClaveNueva := \"N3wP4ss\" * 2");
  kit::ScriptedUser user;
  for (int i = 0; i < 3; ++i) user.on_title(kTitle).press("Omitir");
  runner::EJECUTAR("ZQCLAVE");
  EXPECT_TRUE(user.done()) << user.report();
  auto log = log_entries();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& [name, text] : log) {
    for (const char* secret : {"s3cr3tA", "Zz9pw", "N3wP4ss"}) {
      EXPECT_EQ(name.find(secret), std::string::npos) << name;
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    EXPECT_NE(text.find("********"), std::string::npos);
  }
  xb::release_var("OPSWUS");
}

}  // namespace
