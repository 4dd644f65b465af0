// The serial port routines in the real program: a start-up script opens the
// scanner's port (a pseudo-terminal the test holds, mapped as COM1), switches
// the scanner on, reads what it sent and releases the port; a port missing
// from the map is told in Spanish and the program goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "app/zq_run.h"
#include "pty_device.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

TEST(SerialPortScenario, AStartupScriptReadsTheScannerThroughThePortMap) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  testsupport::PtyDevice scanner;
  ASSERT_FALSE(scanner.path().empty()) << "no pseudo-terminal on this machine";
  ProgramCopy folder;
  folder.write("Puertos.map", "COM1 = device " + scanner.path() + "\n");
  folder.append_to_startup(
      "PUBLIC nMal := INIT_PORT(\"COM3\", 9600, 7, 3, 1)\r\n"
      "PUBLIC nHScn := INIT_PORT(\"COM1\", 9600, 7, 3, 1)\r\n"
      "PORT_SEND(nHScn, \"E\")\r\n"
      "MSGINFO(\"Escáner encendido\", \"Lector\")\r\n"
      "MEMOWRIT(\"lector.txt\", STR(nMal, 1) + \"|\" + STR(PORT_COUNT(nHScn), 2) + \"|\" + PORT_READ(nHScn, 40))\r\n"
      "UNINT_PORT(nHScn)\r\n"
      "MEMOWRIT(\"cerrado.txt\", IIF(PORT_SEND(nHScn, \"D\"), \"S\", \"N\") + STR(PORT_COUNT(nHScn), 1))\r\n");
  const std::string sent = folder.file("enviado").string();
  const std::string scenario = u8(
      "window ERRORDLG\n"
      "  see \"El puerto COM3 no está listo: no figura en Puertos.map\"\n"
      "  check-layout\n" +
      app_test::png_step("pos_png", "puerto_no_listo.png") +
      "  press \"Omitir\"\n"
      "window MSGINFO\n"
      "  see \"Escáner encendido\"\n"
      "  wait-file \"" + sent + "\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kLoginAndLeave);
  const pid_t pid = app_test::start_zq(folder, {scenario, {app_test::kTerminalArg}}, "lector");
  // The scanner answers once it was switched on; the program waits in its
  // message until the frame can be read.
  const std::string on = scanner.received(1, 60);
  const std::string frame = "AB7701234567890\r";
  if (on == "E") {
    EXPECT_TRUE(scanner.send(frame));
    EXPECT_TRUE(testsupport::wait_for([&] { return scanner.waiting() >= static_cast<int>(frame.size()); }));
  }
  std::ofstream(sent).put('x');
  int status = 0;
  waitpid(pid, &status, 0);
  const app_test::RunResult r = app_test::collect_zq(folder, "lector", status);
  ASSERT_EQ(on, "E") << r.err << r.transcript;
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "lector.txt"), "0|16|" + frame);
  // Released, the port neither sends nor has anything waiting.
  EXPECT_EQ(app_test::memowrit_text(folder, "cerrado.txt"), "N0");
  EXPECT_EQ(scanner.received(1, 0), "");
}

}  // namespace
