// Where a report goes: the installation's output script, the printer that
// is not ready, and the launchers of the commercial delivery report.
#include "reports/runner/output_setup.h"
#include "reports/runner/port_redirect.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/scripted_user.h"
#include "report_fixture.h"
#include "reports/criteria/report_vars.h"
#include "reports/runner/report_file.h"
#include "reports/runner/report_launchers.h"
#include "reports/runner/report_runner.h"
#include "shell/public_state.h"
#include "terminal/serial_port.h"
#include "told_failures.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/settings.h"
#include "xbase/std_set.h"

namespace {

using reporttest::pub;
using xb::Value;

class Output : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    shell::OBJPUBLICO();
    static bool registered = false;
    if (!registered) {
      registered = true;
      xb::register_functions({
          {"ZQDOUT", [](xb::Args&) {
             xb::call_function("QOUT", {Value::str("LINEA " + xb::eval("CODIGO").s())});
             return Value();
           }},
      });
    }
  }
  std::vector<std::string>& shown = reporttest::shown_files();
};

TEST_F(Output, TheOutputScriptWritesTheSpoolWhereTheUserSaysOrInTheTerminalFolder) {
  struct Case {
    const char* button;
    const char* file;  // typed in the file prompt; "" : none asked
    const char* spool_prefix;
    const char* outputs;
  } cases[] = {{"Pantalla", "", "PRUEBA\\AI", ""},
               {"Archivo", "mio.txt", "PRUEBA/mio.txt", ""},
               {"Impresora", "", "PRUEBA\\AI", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    reporttest::open_chart({"1", "2"});
    reporttest::plain_report();
    std::filesystem::remove("PRUEBA/ZQINFOR");  // the installation's script
    xb::write_whole_file("Puertos.map", "LPT1 = device " + folder.file("lpt.out") + "\n");
    pub("XTEMP", Value::str("OUT"));
    shown.clear();
    kit::ScriptedUser user;
    user.on("ALERT").see("¿ A dónde desea enviar el informe ?").press(c.button);
    if (*c.file) user.on("LEER_DATOS").see("Nombre del archivo:").set(101, c.file).press("C&ontinuar");
    reports::ZQCUERPO();
    ASSERT_TRUE(user.done()) << user.report();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(c.spool_prefix, 0), 0u) << shown[0];
    EXPECT_EQ(reports::text("SAL_"), c.outputs);
    std::string spool;
    ASSERT_TRUE(xb::read_whole_file(shown[0], spool));
    EXPECT_NE(spool.find("LINEA 2"), std::string::npos);
    EXPECT_EQ(std::filesystem::exists(folder.file("lpt.out")), std::string(c.outputs) == "1");
    std::filesystem::remove(folder.file("lpt.out"));
    dbf::workareas().close_all();
  }
}

// A typed name that is not a plain name, or names a kind of file the
// program keeps, is told and asked again; an existing report file is
// replaced only when the user says so. What the refused names point at is
// left byte for byte as it was.
TEST_F(Output, ATypedFileNameStaysAPlainNameInTheTerminalFolder) {
  xb::write_whole_file("Saclaves.org", "usuarios");
  xb::write_whole_file("PRUEBA/viejo.txt", "anterior");
  const std::string outside = (std::filesystem::current_path().parent_path() / "fuera.txt").string();
  struct Case {
    std::string typed;
    const char* told;  // "" : taken
  } refused[] = {{"Saclaves.org", "tiene el nombre de una tabla"},
                 {"PRUEBA/ZQDOCUM.DBF", "no es un nombre de archivo simple"},
                 {"../fuera.txt", "no es un nombre de archivo simple"},
                 {outside, "no es un nombre de archivo simple"},
                 {"ZQDAACON.05", "tiene el nombre de una tabla"},
                 {"PUERTO.MEM", "tiene el nombre de un archivo de memoria"},
                 {"QlvParam.*", "no es un nombre de archivo simple"},
                 {"ZQINFOR.ZQ", "tiene el nombre de un guion"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    kit::ScriptedUser user;
    user.on("LEER_DATOS").see("Nombre del archivo:").set(101, c.typed).press("C&ontinuar");
    user.on("MSGSTOP").see(c.told).keys("{Enter}");
    user.on("LEER_DATOS").press("Ca&ncelar");
    EXPECT_EQ(reports::ARCHINFORME(), "");
    ASSERT_TRUE(user.done()) << user.report();
  }
  std::string bytes;
  ASSERT_TRUE(xb::read_whole_file("Saclaves.org", bytes));
  EXPECT_EQ(bytes, "usuarios");
  EXPECT_FALSE(std::filesystem::exists(outside));

  // An existing file: "No" asks the name again, "Sí" takes it.
  kit::ScriptedUser user;
  user.on("LEER_DATOS").set(101, "viejo.txt").press("C&ontinuar");
  user.on("MSGYESNO").see("El archivo viejo.txt ya existe.").press("No");
  user.on("LEER_DATOS").set(101, "viejo.txt").press("C&ontinuar");
  user.on("MSGYESNO").press("Sí");
  EXPECT_EQ(reports::ARCHINFORME(), "PRUEBA/viejo.txt");
  ASSERT_TRUE(user.done()) << user.report();
}

// An output script that names a spool file outside the terminal's folder,
// or a file the program keeps, gets no report: the runner refuses before
// the walk and tells the user through the error handler.
TEST_F(Output, TheRunnerWritesNoSpoolOutsideTheTerminalFolder) {
  xb::write_whole_file("Saclaves.org", "usuarios");
  std::string counters;
  ASSERT_TRUE(xb::read_whole_file("PRUEBA/ZQDOCUM.DBF", counters));
  for (const char* spool : {"Saclaves.org", "PRUEBA\\ZQDOCUM.DBF", "informe.txt"}) {
    SCOPED_TRACE(spool);
    reporttest::open_chart({"1"});
    reporttest::plain_report();
    xb::write_whole_file("PRUEBA/ZQINFOR", std::string("SAL_ := \"\"\r\nDISCO := .T.\r\nIMPRE := .T.\r\nSAL_DSK := \"") +
                                               spool + "\"\r\nB_TXT := SAL_DSK\r\nLCANCSELE := .F.\r\n");
    shown.clear();
    ToldFailures told;
    reports::ZQCUERPO();
    EXPECT_NE(told.all().find("El informe no se puede escribir."), std::string::npos) << told.all();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(reports::flag("SALIR"));
    dbf::workareas().close_all();
  }
  std::string bytes;
  ASSERT_TRUE(xb::read_whole_file("Saclaves.org", bytes));
  EXPECT_EQ(bytes, "usuarios");
  ASSERT_TRUE(xb::read_whole_file("PRUEBA/ZQDOCUM.DBF", bytes));
  EXPECT_EQ(bytes, counters);
  EXPECT_FALSE(std::filesystem::exists("informe.txt"));
}

TEST_F(Output, CancellingTheOutputChoiceRunsNothing) {
  reporttest::open_chart({"1"});
  reporttest::plain_report();
  std::filesystem::remove("PRUEBA/ZQINFOR");
  pub("XTEMP", Value::str("OUT"));
  kit::ScriptedUser user;
  user.on("ALERT").close();
  reports::ZQCUERPO();
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(reports::flag("SALIR"));
}

TEST_F(Output, APrinterNotReadyIsAskedAgainUntilTheUserCancels) {
  reporttest::plain_report();
  pub("IMPRE", Value::logical(true));
  pub("DISCO", Value::logical(false));
  kit::ScriptedUser user;
  user.on("ALERT").see("Impresora no esta en linea").press("&Continuar");
  user.on("ALERT").see("Impresora no esta en linea").press("Ca&ncelar");
  reports::ZQCONFIR(false);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(reports::flag("SALIR"));
  EXPECT_FALSE(reports::flag("IMPRE"));
  EXPECT_FALSE(xb::get_set(xb::_SET_PRINTER).l());
}

TEST_F(Output, TheReceiptPrinterSerialLineIsSetThroughTermios) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string device = ::ptsname(master);
  const int slave = ::open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  ::cfsetispeed(&t, B1200);
  ::cfsetospeed(&t, B1200);
  t.c_cflag |= CSTOPB;
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
  xb::write_whole_file("Puertos.map", "COM1 = device " + device + "\n");
  EXPECT_EQ(reports::prepare_receipt_port("COM1"), "");
  const common::SerialSettings now = common::read_serial_settings(slave);
  EXPECT_EQ(now.speed, 9600);
  EXPECT_EQ(now.stop_bits, 1);
  EXPECT_EQ(reports::prepare_receipt_port("LPT1"), "") << "a parallel port is left as it is";
  ::close(slave);
  ::close(master);
}

// A point-of-sale receipt on a serial port: while the report runs, what
// is printed to LPT1 reaches the receipt port; afterwards LPT1 is itself.
TEST_F(Output, DuringAReceiptReportTheFirstParallelPortLeadsToTheReceiptPort) {
  xb::write_whole_file("com1.out", "");
  xb::write_whole_file("lpt1.out", "");
  const std::string here = std::filesystem::current_path().string();
  xb::write_whole_file("Puertos.map", "COM1 = device " + here + "/com1.out\nLPT1 = device " + here + "/lpt1.out\n");
  pub("CLAVPASS", Value::integer(37));
  pub("P_LISPV", Value::integer(3));  // COM1
  pub("SAL_ARC", Value::str("RPV40"));
  pub("IMPRE", Value::logical(true));
  pub("DISCO", Value::logical(false));
  auto print_to_lpt1 = [](const char* text) {
    xb::change_set(xb::_SET_PRINTFILE, Value::str("LPT1"));
    xb::change_set(xb::_SET_PRINTER, Value::logical(true));
    xb::call_function("QQOUT", {Value::str(text)});
    xb::change_set(xb::_SET_PRINTER, Value::logical(false));
    xb::change_set(xb::_SET_PRINTFILE, Value::str(""));
  };
  reports::ZQCONFIR(false);
  EXPECT_FALSE(reports::flag("SALIR"));
  print_to_lpt1("CAJON");
  reports::end_parallel_port_redirect();
  print_to_lpt1("OTRO");
  std::string com1, lpt1;
  xb::read_whole_file("com1.out", com1);
  xb::read_whole_file("lpt1.out", lpt1);
  EXPECT_EQ(com1, "CAJON");
  EXPECT_EQ(lpt1, "OTRO");
  // As the runner leaves them after a report.
  xb::change_set(xb::_SET_CONSOLE, Value::logical(true));
  xb::settings().century = true;
}

TEST_F(Output, LaunchersRunTheDeliveryReportWithoutItsDialogAndClearTheirFlags) {
  struct Case {
    void (*launch)();
    const char* key;
    bool direct_only;
  } cases[] = {{reports::NEWINF1, "ENTRG", false}, {reports::NEWINF2, "PROVN", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    pub("LNOWAITINF", Value::logical(false));
    pub("LCANCSELE", Value::logical(false));
    pub("B_TXT", Value::str("PRUEBA\\inf.txt"));
    // The report itself: it sees the flags while it runs.
    xb::write_whole_file("PRUEBA/ZQINFOR",
                         "PUBLIC VISTO := IIF(LNOWAITINF, CKEYINF1 + CKEYINF3 + G_APL + MODULO, \"\")\r\n"
                         "PUBLIC SOLODIR := OAP99:lSoloApuDir\r\n");
    shown.clear();
    c.launch();
    EXPECT_EQ(reports::text("VISTO"), std::string("25") + c.key + "GESZQGES51");
    EXPECT_EQ(reports::flag("SOLODIR"), c.direct_only);
    EXPECT_FALSE(reports::flag("LNOWAITINF"));
    EXPECT_FALSE(reports::option_flag("lSoloApuDir"));
    EXPECT_EQ(shown, std::vector<std::string>{"PRUEBA\\inf.txt"});
  }
}

}  // namespace
