// The port map and the serial layer: a port mapped to a file receives the
// bytes unchanged, an unmapped port is not ready, and serial settings read
// back from a pseudo-terminal as they were set.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "company_folder.h"
#include "terminal/port_map.h"
#include "terminal/serial_port.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/print_port.h"
#include "xbase/std_set.h"

namespace {

using common::PortTarget;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PortMap, LinesNameQueuesOrDevices) {
  const std::string map =
      "# printers of this terminal\r\n"
      "LPT1 = queue Oficina\r\n"
      " com2=device /dev/ttyUSB0\n"
      "LPT2 = printer x\n"
      "LPT3 =\n";
  const struct {
    const char* port;
    PortTarget::Kind kind;
    const char* where;
  } cases[] = {{"LPT1", PortTarget::Kind::queue, "Oficina"},
               {"COM2", PortTarget::Kind::device, "/dev/ttyUSB0"},
               {"lpt1", PortTarget::Kind::queue, "Oficina"},
               {"LPT2", PortTarget::Kind::none, ""},
               {"LPT3", PortTarget::Kind::none, ""},
               {"COM1", PortTarget::Kind::none, ""}};
  for (const auto& c : cases) {
    const PortTarget t = common::find_port_target(map, c.port);
    EXPECT_EQ(t.kind, c.kind) << c.port;
    EXPECT_EQ(t.where, c.where) << c.port;
  }
}

// Every line that cannot be used is told by its number; the port it meant
// leads nowhere, while the good lines around it still do.
TEST(PortMap, FaultyLinesAreToldByLineAndLeadNowhere) {
  const std::string map =
      "# impresoras\r\n"
      "LPT1 = queue Oficina\r\n"
      "LTP2 = queue Bodega\r\n"
      "LPT3 = devise /dev/usb/lp0\r\n"
      "\r\n"
      "COM1 device /dev/ttyS0\r\n"
      "COM2 =\r\n"
      "COM3 = queue\r\n"
      "LPT1 = device /tmp/otra\r\n"
      "com4 = DEVICE /dev/ttyUSB0\r\n"
      "COM9 = device /dev/ttyS8\r\n";
  const std::vector<std::string> expected = {
      "línea 3: \"LTP2\" no es un puerto (LPT1 a LPT3, COM1 a COM6)",
      "línea 4: \"devise\" no es una salida (queue o device)",
      "línea 6: falta \"=\" (se espera PUERTO = queue COLA o PUERTO = device RUTA)",
      "línea 7: falta la salida de COM2 (queue COLA o device RUTA)",
      "línea 8: falta la cola de COM3",
      "línea 9: LPT1 ya figura en la línea 2, que es la que vale",
      "línea 11: \"COM9\" no es un puerto (LPT1 a LPT3, COM1 a COM6)",
  };
  EXPECT_EQ(common::port_map_faults(map), expected);
  EXPECT_EQ(common::find_port_target(map, "LPT1").where, "Oficina");
  EXPECT_EQ(common::find_port_target(map, "COM4").where, "/dev/ttyUSB0");
  for (const char* port : {"LPT2", "LPT3", "COM1", "COM2", "COM3"})
    EXPECT_EQ(common::find_port_target(map, port).kind, PortTarget::Kind::none) << port;
  EXPECT_TRUE(common::port_map_faults("# nada\n\nLPT1 = device /tmp/x\n").empty());
}

// The report names each file with faults: the terminal's own only when
// asked (company entry has set its folder), the program folder's always.
TEST(PortMap, TheReportNamesTheFileOfEachFault) {
  companytest::ProgramFolder folder;
  xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
  xb::declare_public("USER", xb::Value::str("T1\\"), true);
  std::filesystem::create_directories(folder.file("PRUEBA/T1"));
  EXPECT_EQ(common::port_map_report(true), "");
  std::ofstream(folder.file("PRUEBA/T1/Puertos.map")) << "LPT1 = devise /dev/usb/lp0\n";
  std::ofstream(folder.file("Puertos.map")) << "LPT1 = queue Oficina\nLTP2 = queue Bodega\n";
  const std::string both = common::port_map_report(true);
  EXPECT_NE(both.find("de esta terminal (PRUEBA\\T1\\Puertos.map)"), std::string::npos) << both;
  EXPECT_NE(both.find("línea 1: \"devise\""), std::string::npos) << both;
  EXPECT_NE(both.find("de la carpeta del programa"), std::string::npos) << both;
  EXPECT_NE(both.find("línea 2: \"LTP2\""), std::string::npos) << both;
  const std::string program = common::port_map_report(false);
  EXPECT_EQ(program.find("devise"), std::string::npos) << program;
  EXPECT_NE(program.find("LTP2"), std::string::npos) << program;
}

TEST(PortMap, TerminalFileFirstThenProgramFolderUnmappedNotReady) {
  companytest::ProgramFolder folder;
  xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
  xb::declare_public("USER", xb::Value::str("T1\\"), true);
  std::filesystem::create_directories(folder.file("PRUEBA/T1"));
  std::ofstream(folder.file("PRUEBA/T1/Puertos.map")) << "LPT1 = device " << folder.file("lpt1.out") << "\n";
  std::ofstream(folder.file("Puertos.map")) << "LPT1 = device /nowhere\nCOM1 = device " << folder.file("com1.out")
                                            << "\n";
  const std::string bytes("\x1B@Línea 1\r\n\0\xFF\x1A", 14);
  EXPECT_EQ(common::send_to_port("LPT1", bytes), "");
  EXPECT_EQ(slurp(folder.file("lpt1.out")), bytes);
  EXPECT_EQ(common::send_to_port("COM1", "x"), "");
  EXPECT_EQ(slurp(folder.file("com1.out")), "x");
  EXPECT_FALSE(common::port_ready("LPT2"));
  EXPECT_NE(common::send_to_port("LPT2", "x").find("no está listo"), std::string::npos);
}

// A port mapped to a print queue hands the bytes to the system's lp as one
// raw job for that queue, the queue name one argument (never read by a
// shell); a queue that refuses the job is reported. The lp here is a stand-in
// that records what it was given, so no print system is needed.
TEST(PortMap, AQueueGetsOneRawJobThroughLp) {
  companytest::ProgramFolder folder;
  xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
  xb::declare_public("USER", xb::Value::str("T1\\"), true);
  const std::filesystem::path bin = folder.file("bin");
  std::filesystem::create_directories(bin);
  {
    std::ofstream lp(bin / "lp");
    lp << "#!/bin/sh\n"
       << "printf '%s\\n' \"$@\" > '" << folder.file("lp.args") << "'\n"
       << "cat > '" << folder.file("lp.job") << "'\n"
       << "case \"$3\" in *rechaza*) exit 1;; esac\n";
  }
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  std::ofstream(folder.file("Puertos.map")) << "LPT1 = queue Caja 1; x\nLPT2 = queue rechaza\n";
  const std::string bytes("\x1B@Línea 1\r\n\0\xFF\x0C", 14);
  EXPECT_EQ(common::send_to_port("LPT1", bytes), "");
  EXPECT_EQ(slurp(folder.file("lp.job")), bytes);
  EXPECT_EQ(slurp(folder.file("lp.args")), "-s\n-d\nCaja 1; x\n-o\nraw\n");
  EXPECT_NE(common::send_to_port("LPT2", "x").find("rechazó el trabajo"), std::string::npos);
  ::setenv("PATH", saved.c_str(), 1);
}

// SET PRINTER TO a port prints through the map: the whole printing reaches
// the mapped file when it ends.
TEST(PortMap, ThePrinterStreamPrintsThroughTheMap) {
  companytest::ProgramFolder folder;
  xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
  xb::declare_public("USER", xb::Value::str("T1\\"), true);
  std::ofstream(folder.file("Puertos.map")) << "LPT2 = device " << folder.file("lpt2.out") << "\n";
  const xb::PortResolver before = xb::set_port_resolver({});
  common::install_port_printing();
  auto set = [](int what, const xb::Value& v) { xb::call_function("SET", {xb::Value::num(what), v}); };
  set(xb::_SET_PRINTFILE, xb::Value::str("LPT2"));
  set(xb::_SET_PRINTER, xb::Value::logical(true));
  EXPECT_TRUE(xb::call_function("ISPRINTER", {}).l());
  EXPECT_FALSE(xb::call_function("ISPRINTER", {xb::Value::str("LPT3")}).l());
  xb::call_function("QOUT", {xb::Value::str("Línea")});
  EXPECT_EQ(slurp(folder.file("lpt2.out")), "") << "handed over when the printing ends";
  set(xb::_SET_PRINTER, xb::Value::logical(false));
  set(xb::_SET_PRINTFILE, xb::Value::str(""));
  EXPECT_EQ(slurp(folder.file("lpt2.out")), "\r\nLínea");
  xb::set_port_resolver(before);
}

// The line settings as the layer builds them, for every parity code: what
// a real serial device gets. (A pseudo-terminal cannot hold them: the
// kernel forces 8 data bits and no parity on it.)
TEST(SerialPort, SettingsSurviveTheTermiosRoundTrip) {
  const common::SerialSettings cases[] = {
      {9600, 7, 3, 1}, {19200, 8, 0, 2}, {1200, 7, 1, 1}, {4800, 8, 2, 2}, {38400, 5, 3, 1.5}};
  for (const auto& s : cases) {
    termios t{};
    ASSERT_TRUE(common::serial_termios(s, t)) << s.speed;
    const auto got = common::settings_of(t);
    EXPECT_EQ(got.speed, s.speed);
    EXPECT_EQ(got.data_bits, s.data_bits) << s.speed;
    EXPECT_EQ(got.parity, s.parity) << s.speed;
    EXPECT_EQ(got.stop_bits, s.stop_bits > 1 ? 2 : 1) << s.speed;
  }
  termios t{};
  EXPECT_FALSE(common::serial_termios({9600, 4, 0, 1}, t));
  EXPECT_FALSE(common::serial_termios({1234, 8, 0, 1}, t));
}

TEST(SerialPort, SettingsAppliedToAPseudoTerminalReadBack) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The same device set again and again, as a port opened at each use is:
  // 7 data bits with parity after 8 without must not be refused.
  for (const common::SerialSettings& s :
       {common::SerialSettings{9600, 7, 3, 1}, {19200, 8, 0, 2}, {9600, 7, 3, 1}, {4800, 7, 1, 1}}) {
    ASSERT_EQ(common::apply_serial_settings(slave, s), "") << s.speed;
    const auto got = common::read_serial_settings(slave);
    EXPECT_EQ(got.speed, s.speed);
    EXPECT_EQ(got.stop_bits, s.stop_bits) << s.speed;
  }
  EXPECT_NE(common::apply_serial_settings(slave, {9600, 4, 0, 1}), "");
  ::close(slave);
  ::close(master);
}

}  // namespace
