// The serial port routines the point-of-sale scripts call by name, on a
// pseudo-terminal mapped as COM1: the line settings reach the device, bytes
// go both ways, only unread input is flushed, a released or made-up handle
// does nothing, and every port that cannot open says why in Spanish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "company_folder.h"
#include "pty_device.h"
#include "terminal/serial_handles.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

Value call(const char* name, xb::Args args) { return xb::call_function(name, args); }

class SerialRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(device.path().empty()) << "no pseudo-terminal on this machine";
    xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", Value::str("T1\\"), true);
    std::ofstream(folder.file("Puertos.map")) << "COM1 = device " << device.path() << "\n"
                                              << "COM2 = queue Caja\n"
                                              << "COM4 = device " << folder.file("display.out") << "\n"
                                              << "COM5 = device /dev/ttyZQausente\n";
  }
  companytest::ProgramFolder folder;
  testsupport::PtyDevice device;
};

TEST_F(SerialRoutines, OpenSendCountReadFlushRelease) {
  const int h = static_cast<int>(call("INIT_PORT", {Value::str("com1"), Value::num(19200), Value::num(7),
                                                    Value::num(3), Value::num(2)}).n());
  ASSERT_GT(h, 0);
  const common::SerialSettings set = common::read_serial_settings(device.side());
  EXPECT_EQ(set.speed, 19200);
  EXPECT_EQ(set.stop_bits, 2);

  EXPECT_TRUE(call("PORT_SEND", {Value::num(h), Value::str("E")}).l());
  EXPECT_EQ(device.received(1), "E");

  ASSERT_TRUE(device.send("12345\r"));
  ASSERT_TRUE(testsupport::wait_for([&] { return call("PORT_COUNT", {Value::num(h)}).n() == 6; }));
  EXPECT_EQ(call("PORT_READ", {Value::num(h), Value::num(3)}).s(), "123");
  EXPECT_EQ(call("PORT_COUNT", {Value::num(h)}).n(), 3);
  // Asking for more than is waiting gives what there is, without waiting.
  EXPECT_EQ(call("PORT_READ", {Value::num(h), Value::num(1e12)}).s(), "45\r");

  ASSERT_TRUE(device.send("stale"));
  ASSERT_TRUE(testsupport::wait_for([&] { return call("PORT_COUNT", {Value::num(h)}).n() == 5; }));
  call("PORT_FLUSH", {Value::num(h)});
  EXPECT_EQ(call("PORT_COUNT", {Value::num(h)}).n(), 0);
  ASSERT_TRUE(device.send("new"));
  ASSERT_TRUE(testsupport::wait_for([&] { return call("PORT_COUNT", {Value::num(h)}).n() == 3; }));
  EXPECT_EQ(call("PORT_READ", {Value::num(h), Value::num(3)}).s(), "new");

  call("UNINT_PORT", {Value::num(h)});
  EXPECT_FALSE(common::serial_port_open(h));
}

// A handle that is not open (the 0 of a failed opening, a released one, a
// number made up, or the descriptor of some other file) reaches nothing and
// tells nothing: the terminal goes on without its device.
TEST_F(SerialRoutines, AHandleNotOpenDoesNothing) {
  ToldFailures told;
  for (double h : {0.0, 1.0, 2.0, 7.0, -1.0}) {
    EXPECT_FALSE(call("PORT_SEND", {Value::num(h), Value::str("E")}).l()) << h;
    EXPECT_EQ(call("PORT_COUNT", {Value::num(h)}).n(), 0) << h;
    EXPECT_EQ(call("PORT_READ", {Value::num(h), Value::num(5)}).s(), "") << h;
    call("PORT_FLUSH", {Value::num(h)});
    call("UNINT_PORT", {Value::num(h)});
  }
  EXPECT_EQ(call("PORT_COUNT", {}).n(), 0);
  EXPECT_TRUE(told.texts.empty()) << told.all();
}

TEST_F(SerialRoutines, APortThatCannotOpenSaysWhy) {
  const struct {
    const char* port;
    double speed, data_bits, parity, stop_bits;
    const char* why;
  } cases[] = {
      {"COM3", 9600, 7, 3, 1, "El puerto COM3 no está listo: no figura en Puertos.map"},
      {"XYZ", 9600, 7, 3, 1, "El puerto XYZ no está listo"},
      {"COM2", 9600, 7, 3, 1, "COM2 lleva a una cola de impresión"},
      {"COM5", 9600, 7, 3, 1, "No se encontró el dispositivo /dev/ttyZQausente (COM5): revise que esté conectado"},
      {"COM1", 1234, 7, 3, 1, "Velocidad o bits de datos no soportados: 1234, 7"},
      {"COM1", 9600, 9, 3, 1, "Velocidad o bits de datos no soportados: 9600, 9"},
      {"COM1", 9600, 7, 5, 1, "Paridad 5 no válida (0 ninguna, 1 impar, 2 marca, 3 par)"},
      {"COM1", 9600, 7, 3, 3, "Bits de parada no válidos (1, 1.5 o 2)"},
  };
  for (const auto& c : cases) {
    ToldFailures told;
    const Value h = call("INIT_PORT", {Value::str(c.port), Value::num(c.speed), Value::num(c.data_bits),
                                       Value::num(c.parity), Value::num(c.stop_bits)});
    EXPECT_EQ(h.n(), 0) << c.port << " " << c.why;
    ASSERT_EQ(told.texts.size(), 1u) << c.why;
    EXPECT_NE(told.texts[0].find(c.why), std::string::npos) << told.all();
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/ttyZQausente"));
}

// A display or drawer mapped to a plain file takes what is sent, in order,
// and never has anything to read.
TEST_F(SerialRoutines, APlainFileTakesWhatIsSent) {
  const int h = static_cast<int>(call("INIT_PORT", {Value::str("COM4"), Value::num(9600), Value::num(8),
                                                    Value::num(0), Value::num(1)}).n());
  ASSERT_GT(h, 0);
  EXPECT_TRUE(call("PORT_SEND", {Value::num(h), Value::str("TOTAL 11600\r\n")}).l());
  EXPECT_TRUE(call("PORT_SEND", {Value::num(h), Value::str("\x1Bp")}).l());
  EXPECT_EQ(call("PORT_COUNT", {Value::num(h)}).n(), 0);
  call("UNINT_PORT", {Value::num(h)});
  std::ifstream in(folder.file("display.out"), std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "TOTAL 11600\r\n\x1Bp");
}

}  // namespace
