// The retry layer against a second process: opens wait while the other
// terminal holds the table and then ask; a key press cuts the wait; the
// record and file locks of PROTEGER wait until the other terminal lets go.
#include "data_test_support.h"

#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "runner/net.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using datatest::buttons_of;
using xb::Value;

class NetTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    make("cuentas.dbf", {{"CODIGO", 'C', 5}});
    path = dir.file("cuentas.dbf");
  }
  std::string path;
};

const char* const kAlertTitle = "Atención...";

TEST_F(NetTest, NetuseWaitsThenTheUserCancelsOrRetries) {
  ASSERT_TRUE(other().open_exclusive(path));
  kit::ScriptedUser user;
  std::vector<std::string> buttons;
  user.on_title(kAlertTitle)
      .see("No puede Obtener un Archivo Abierto en este Momento.")
      .see(path)
      .call([&](kit::WindowView& w) { buttons = buttons_of(w); })
      .press(" Cancelar ");
  EXPECT_FALSE(runner::NETUSE(path, "CUENTAS"));
  EXPECT_EQ(buttons, (std::vector<std::string>{" Reintentar ", " Cancelar "}));
  EXPECT_EQ(dbf::workareas().find_alias("CUENTAS"), 0);
  EXPECT_TRUE(xb::get_var("NETER").l());
  EXPECT_TRUE(xb::call_function("NETERROR").l());
  EXPECT_FALSE(xb::call_function("NETERROR").l()) << "NETERROR clears the flag";

  // The user retries once the other terminal has let go; by name this time.
  user.on_title(kAlertTitle).call([&](kit::WindowView&) { other().close_all(); }).press(" Reintentar ");
  EXPECT_TRUE(xb::call_function("NETUSE", {Value::str(path), Value::str("CUENTAS")}).l());
  EXPECT_NE(dbf::workareas().find_alias("CUENTAS"), 0);
  EXPECT_FALSE(runner::neter());
  EXPECT_TRUE(user.done()) << user.report();
}

// An exclusive open asks for the table's turn while it tries: another
// terminal that would open the table meanwhile is refused, so the table,
// once its present user closes it, goes to the exclusive open. While the
// user is asked whether to go on waiting, nobody waits behind it.
TEST_F(NetTest, AnExclusiveOpenIsServedBeforeNewOpensWhileItTriesNotWhileItAsks) {
  runner::NetUseOptions exclusive;
  exclusive.shared = false;
  ASSERT_TRUE(other().open_shared(path));
  std::vector<bool> others;
  // At the exclusive open's try, the other terminal closes the table and
  // would open it again.
  engine_faults().open_race = [&](const std::string&) { others.push_back(other().open_shared(path)); };
  EXPECT_TRUE(runner::NETUSE(path, "CUENTAS", exclusive));
  engine_faults().open_race = nullptr;
  EXPECT_EQ(others, std::vector<bool>{false});
  EXPECT_FALSE(dbf::workareas().current()->table().shared());
  dbf::workareas().close_all();

  ASSERT_TRUE(other().open_shared(path));
  runner::WAITRED(0);
  kit::ScriptedUser user;
  user.on_title(kAlertTitle)
      .call([&](kit::WindowView&) {
        EXPECT_TRUE(other().open_shared(path));
        other().close_all();
      })
      .press(" Reintentar ");
  EXPECT_TRUE(runner::NETUSE(path, "CUENTAS", exclusive));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(NetTest, WithNoCancelOnlyRetryIsOfferedAndEscRetries) {
  ASSERT_TRUE(other().open_exclusive(path));
  kit::ScriptedUser user;
  std::vector<std::string> buttons;
  user.on_title(kAlertTitle).call([&](kit::WindowView& w) { buttons = buttons_of(w); }).keys("{Esc}");
  user.on_title(kAlertTitle).call([&](kit::WindowView&) { other().close_all(); }).keys("{Esc}");
  runner::NetUseOptions o;
  o.no_cancel = true;
  EXPECT_TRUE(runner::NETUSE(path, "CUENTAS", o));
  EXPECT_EQ(buttons, std::vector<std::string>{" Reintentar "});
  EXPECT_FALSE(runner::neter());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(NetTest, AKeyPressCutsTheWaitShort) {
  // Without the key the action would be tried again after half a second;
  // the key ends the tries at once, so it ran exactly once.
  runner::WAITRED(1);
  xb::declare_public("NTRIES", Value::integer(0), true);
  xb::push_key('x');
  kit::ScriptedUser user;
  user.on_title(kAlertTitle).see("No puede Obtener un Bloqueo de Prueba en este Momento.").press(" Cancelar ");
  Value action = xb::eval("{|| NTRIES := NTRIES + 1, .F.}");
  EXPECT_FALSE(xb::call_function("ACCIONRED", {action, Value::str("Bloqueo de Prueba")}).l());
  EXPECT_EQ(xb::get_var("NTRIES").n(), 1);
  EXPECT_EQ(xb::keys_waiting(), 0u) << "the key that cut the wait is taken";
  EXPECT_TRUE(runner::NETERROR());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(NetTest, AppendAndLocksGoThroughTheLoopAndNameTheLastFile) {
  ASSERT_TRUE(runner::NETUSE(path, "CUENTAS"));
  ASSERT_TRUE(runner::APPENDLOCK());
  runner::DESPROTEGER();
  ASSERT_TRUE(other().open_shared(path));
  ASSERT_TRUE(other().lock_file());
  kit::ScriptedUser user;
  user.on_title(kAlertTitle).see("No puede Obtener un Nuevo Registro en este Momento.").see(path).press(" Cancelar ");
  user.on_title(kAlertTitle).see("No puede Obtener un Bloqueo de Registro en este Momento.").press(" Cancelar ");
  user.on_title(kAlertTitle)
      .see("No puede Obtener un Bloqueo de Archivo en este Momento.")
      .call([&](kit::WindowView&) { other().close_all(); })
      .press(" Reintentar ");
  EXPECT_FALSE(runner::APPENDLOCK());
  EXPECT_TRUE(runner::NETERROR());
  dbf::workareas().current()->go_to(1);
  EXPECT_FALSE(runner::LOCKR());
  EXPECT_TRUE(runner::NETERROR());
  EXPECT_TRUE(runner::LOCKF());
  EXPECT_TRUE(dbf::workareas().current()->table().file_locked());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(NetTest, ProtegerWaitsForTheOtherTerminalShowingItsMessage) {
  {
    dbf::WorkArea& a = open_shared("cuentas.dbf");
    ASSERT_TRUE(a.append_blank());
    a.unlock_all();
  }
  dbf::workareas().current()->go_to(1);
  ASSERT_TRUE(other().open_shared(path));
  struct Case {
    int mode;
    const char* message;
  } cases[] = {{0, "El registro solicitado se encuentra en uso en otra terminal."},
               {1, "El archivo solicitado se encuentra en uso en otra terminal."}};
  for (const auto& c : cases) {
    ASSERT_TRUE(c.mode == 0 ? other().lock_record(1) : other().lock_file());
    kit::ScriptedUser user;
    // The message comes after each failed round of tries; the first time
    // the user just acknowledges it, the second time the other terminal has
    // let go by the time the user answers.
    user.on_title("Atención....").see(c.message).see("un estado de espera inoficioso.").press("Aceptar");
    user.on_title("Atención....")
        .call([&](kit::WindowView&) { other().open_shared(path); })
        .press("Aceptar");
    EXPECT_TRUE(xb::call_function("PROTEGER", {Value::integer(c.mode)}).l()) << c.mode;
    dbf::Table& t = dbf::workareas().current()->table();
    EXPECT_TRUE(c.mode == 0 ? t.record_locked(1) : t.file_locked()) << c.mode;
    runner::DESPROTEGER();
    EXPECT_FALSE(t.record_locked(1) || t.file_locked());
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(NetTest, ProtegerModeTwoTriesOnceAndNoTableNeedsNoLock) {
  dbf::WorkArea& a = open_shared("cuentas.dbf");
  ASSERT_TRUE(other().open_shared(path));
  ASSERT_TRUE(other().lock_file());
  kit::ScriptedUser user;  // no message at all
  EXPECT_FALSE(runner::PROTEGER(2));
  ASSERT_TRUE(other().close_all());
  EXPECT_TRUE(runner::PROTEGER(2));
  a.unlock_all();
  runner::set_neter(true);
  EXPECT_FALSE(runner::PROTEGER(2)) << "a raised failure flag makes the try fail";
  runner::set_neter(false);
  dbf::workareas().close_all();
  EXPECT_TRUE(runner::PROTEGER(0));
  EXPECT_TRUE(runner::PROTEGER(1));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(NetTest, OtherOpenFailuresGoToTheErrorHandler) {
  // A missing table is no wait for another terminal: the error handler
  // answers at once, no retry alert.
  const std::string missing = dir.file("nueva.dbf");
  std::vector<std::string> seen;
  int calls = 0;
  xb::ErrorHandler previous = xb::set_error_handler([&](xb::Error& e) {
    seen.push_back(std::to_string(e.gen_code) + " " + e.filename);
    if (++calls == 1) {
      make("nueva.dbf", {{"A", 'C', 1}});  // retry finds it
      return xb::ErrorAction::Retry;
    }
    return xb::ErrorAction::Default;
  });
  kit::ScriptedUser user;
  EXPECT_TRUE(runner::NETUSE(missing, "NUEVA"));
  EXPECT_FALSE(runner::NETUSE(dir.file("otra.dbf"), "OTRA"));
  EXPECT_TRUE(runner::NETERROR()) << "the default answer leaves the failure flag set";
  xb::set_error_handler(previous);
  EXPECT_EQ(seen, (std::vector<std::string>{"21 " + missing, "21 " + dir.file("otra.dbf")}));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(NetTest, WaitredKeepsThePeriod) {
  EXPECT_EQ(xb::call_function("WAITRED", {Value::integer(2)}).n(), 2);
  EXPECT_EQ(xb::call_function("WAITRED").n(), 2);
  EXPECT_EQ(runner::WAITRED(), 2);
}

}  // namespace
