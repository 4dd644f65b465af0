// Messages, questions and the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/messages.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "kit/timer.h"
#include "ui/boxes.h"
#include "ui/main_window.h"
#include "ui/progress.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class MessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    kit::clear_keys();
    xb::declare_public("CONFORME", Value::str(" "), true);
    xb::declare_public("SEGUIR", Value::str(" "), true);
    xb::declare_public("MSIZQ", Value::logical(false), true);
  }
  void TearDown() override { kit::clear_keys(); }
  static std::string conforme() { return xb::get_var("CONFORME").s(); }
};

TEST_F(MessagesTest, ZqsinoAnswersAndEscLeavesOneEscInTheBuffer) {
  kit::ScriptedUser user;
  user.on_title("Atención......").see("¿Borrar el comprobante?").press("Si");
  user.on_title("Atención......").press("No");
  user.on_title("Atención......").keys("{Esc}");
  auto ask = [] { return xb::call_function("ZQSINO", {Value::integer(10), Value::integer(5), Value::str("¿Borrar el comprobante?")}).n(); };
  EXPECT_EQ(ask(), 1);
  EXPECT_EQ(ask(), 2);
  EXPECT_FALSE(kit::take_key());
  EXPECT_EQ(ask(), 0);
  EXPECT_EQ(kit::take_key(), std::optional<int>(kit::K_ESC));
  EXPECT_FALSE(kit::take_key());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(MessagesTest, ZqdecisSkipsByDefaultAndAsksWhenTold) {
  kit::ScriptedUser user;  // one argument: no dialog at all
  xb::call_function("ZQDECIS", {Value::str("¿Continuar?")});
  EXPECT_EQ(conforme(), "S");
  user.on_title("Atención.....").see("¿Cerrar el mes?").press("Cancelar");
  common::ZQDECIS("¿Cerrar el mes?", false);
  EXPECT_EQ(conforme(), "N");
  user.on_title("Atención.....").press("Continuar");
  common::ZQDECIS("¿Cerrar el mes?", false);
  EXPECT_EQ(conforme(), "S");
  user.on_title("Atención.....").keys("{Esc}");
  common::ZQDECIS("¿Cerrar el mes?", false);
  EXPECT_EQ(conforme(), "N");
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(MessagesTest, AStuffedEnterAnswersTheNextQuestion) {
  kit::ScriptedUser user;  // nothing expected: the key answers
  kit::stuff_key(kit::K_ENTER);
  common::ZQDECIS("¿Generar el informe?", false);
  EXPECT_EQ(conforme(), "S");
  struct Case {
    int default_answer;
    std::string result;
  } cases[] = {{1, "S"}, {0, "N"}, {2, "N"}, {5, "S"}};
  for (const auto& c : cases) {
    kit::stuff_key(kit::K_ENTER);
    EXPECT_EQ(common::DECIS("FICHERO CUENTAS NO ESTA DISPONIBLE. ¿ Desea reintentar ?", c.default_answer), c.result)
        << c.default_answer;
  }
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(MessagesTest, ZqconforAndZqpausaWaitForTheirKeys) {
  struct Case {
    std::vector<int> keys;
    const char* routine;
    const char* var;
    std::string answer;
    bool left_hand = false;
  } cases[] = {
      {{kit::K_ENTER}, "ZQCONFOR", "CONFORME", "S"},
      {{kit::K_ESC}, "ZQCONFOR", "CONFORME", "C"},
      {{'x', kit::K_F2, kit::K_UP}, "ZQCONFOR", "CONFORME", "N"},
      {{kit::K_DOWN}, "ZQCONFOR", "CONFORME", "N"},
      {{'x', 'y', kit::K_ENTER}, "ZQPAUSA", "SEGUIR", "S"},  // other keys keep it waiting
      {{kit::K_ESC}, "ZQPAUSA", "SEGUIR", "N"},
      {{501}, "ZQPAUSA", "SEGUIR", "S"},
      {{502}, "ZQPAUSA", "SEGUIR", "N"},
      {{502}, "ZQPAUSA", "SEGUIR", "S", true},
      {{300}, "ZQPAUSA", "SEGUIR", "N"},
  };
  for (const auto& c : cases) {
    xb::set_var("MSIZQ", Value::logical(c.left_hand));
    for (int k : c.keys) kit::stuff_key(k);
    xb::call_function(c.routine);
    EXPECT_EQ(xb::get_var(c.var).s(), c.answer) << c.routine << " " << c.keys.back();
    EXPECT_FALSE(kit::take_key()) << "keys left behind";
  }
  EXPECT_EQ(ui::status_text(), common::pause_text());
  EXPECT_EQ(common::pause_text(), "Continuar <-+. Salir <Esc>.");
}

TEST_F(MessagesTest, ZqmensajWritesTheStatusAndDrivesTheBoxes) {
  xb::call_function("ZQMENSAJ", {Value::str("Actualizando saldos de cartera")});
  EXPECT_EQ(ui::status_text(), "Actualizando saldos de cartera");
  common::ZQMENSAJ("Buscando \xA1ndices", true, 1);  // DOS text; opens the processing box
  EXPECT_EQ(ui::status_text(), "Buscando índices");
  EXPECT_TRUE(ui::processing_box_open());
  common::ZQMENSAJ("Listo", true);
  EXPECT_FALSE(ui::processing_box_open());

  ui::HACEDLGMET1();
  common::ZQMENSAJ("Reindexando INVENTARIO");
  EXPECT_EQ(ui::maintenance_box_message(), "Reindexando INVENTARIO");
  common::ZQMENSAJ(common::kIdleText);  // the idle text blanks the box's line
  EXPECT_EQ(ui::maintenance_box_message(), "");
  EXPECT_EQ(ui::status_text(), "Seleccione su opción");
  ui::FINDLGMET1();
}

// A work's status text lasts as long as the work: nested texts give back
// the outer one, and the text before the work is back when it ends, also
// when it ends with an error.
TEST_F(MessagesTest, AStatusTextEndsWithItsWork) {
  common::ZQMENSAJ(common::kIdleText);
  try {
    const common::StatusText outer("Contabilizando");
    {
      common::StatusText inner("Verificando asiento NT00000001");
      EXPECT_EQ(ui::status_text(), "Verificando asiento NT00000001");
      inner.set("Archivando asiento NT00000001");
      EXPECT_EQ(ui::status_text(), "Archivando asiento NT00000001");
    }
    EXPECT_EQ(ui::status_text(), "Contabilizando");
    throw std::runtime_error("disco lleno");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ui::status_text(), "Seleccione su opción");

  ui::HACEDLGMET1();
  {
    const common::StatusText work("Reindexando archivos. Por favor espere ...");
    EXPECT_EQ(ui::maintenance_box_message(), "Reindexando archivos. Por favor espere ...");
  }
  EXPECT_EQ(ui::maintenance_box_message(), "") << "the idle text blanks the box's line";
  ui::FINDLGMET1();
}

// A run of messages lets window events through once per pace on the
// message clock, sets every text, and lets them through at once when a box
// opens or closes. A zero-interval timer counts the passes.
TEST_F(MessagesTest, ZqmensajPacesWindowEventsButShowsEveryText) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  common::set_message_clock([&] { return now; });
  int passes = 0;
  kit::Timer tick(0, [&] { ++passes; });
  tick.start();
  auto passes_for = [&](const std::function<void()>& messages) {
    const int before = passes;
    messages();
    return passes - before;
  };
  common::ZQMENSAJ("Primero", true);  // a close always lets events through
  now += common::kMessageEventPace / 2;
  EXPECT_EQ(passes_for([] {
              for (int i = 0; i < 50; ++i) common::ZQMENSAJ("Verificando asiento " + std::to_string(i));
            }),
            0);
  EXPECT_EQ(ui::status_text(), "Verificando asiento 49");
  now += common::kMessageEventPace;
  EXPECT_GT(passes_for([] { common::ZQMENSAJ("Archivando asiento 1"); }), 0);
  EXPECT_EQ(passes_for([] { common::ZQMENSAJ("Archivando asiento 2"); }), 0);

  struct BoxCase {
    const char* what;
    std::function<void()> step;
  } boxes[] = {
      {"caja de proceso abierta", [] { common::ZQMENSAJ("Buscando", true, 1); }},
      {"caja de proceso cerrada", [] { common::ZQMENSAJ("Listo", true); }},
      {"caja de mantenimiento abierta",
       [] {
         ui::HACEDLGMET1();
         common::ZQMENSAJ("Reindexando");
       }},
      {"caja de mantenimiento cerrada",
       [] {
         ui::FINDLGMET1();
         common::ZQMENSAJ("Terminado");
       }},
  };
  for (const auto& b : boxes) EXPECT_GT(passes_for(b.step), 0) << b.what;
  EXPECT_EQ(passes_for([] { common::ZQMENSAJ("Sin cambios"); }), 0);
  common::set_message_clock(nullptr);
}

TEST_F(MessagesTest, SufijoAndTheRoutinesThatDoNothing) {
  struct Case {
    int n;
    std::string s;
  } cases[] = {{1, "1"}, {9, "9"}, {10, "A"}, {11, "B"}, {35, "Z"}};
  for (const auto& c : cases) EXPECT_EQ(xb::call_function("SUFIJO", {Value::integer(c.n)}).s(), c.s) << c.n;
  kit::ScriptedUser user;  // none of them opens a window or waits
  for (const char* name : {"ZQPARE", "ZQLIMPIA", "TERMOH", "GAUGE", "ZQTFL", "ZQNFL", "ZQEDCTRA", "HELP"})
    EXPECT_TRUE(xb::call_function(name).is_nil()) << name;
  EXPECT_EQ(xb::call_function("SOMBRA").n(), 0);
  EXPECT_TRUE(xb::call_function("ESCAPAR", {Value::str("  ")}).l());
  EXPECT_FALSE(xb::call_function("ESCAPAR", {Value::str("X")}).l());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(MessagesTest, Zqmensaj2ShowsAWarning) {
  kit::ScriptedUser user;
  user.on("MSGALERT").see("No hay movimientos en el período").see("Atención.....").press("Aceptar");
  xb::call_function("ZQMENSAJ2", {Value::str("No hay movimientos en el período"), Value::integer(1)});
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
