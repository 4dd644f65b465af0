// The console, printer and alternate streams and the routines over them.
#include "xbase/output_streams.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sys_test_dir.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/print_port.h"
#include "xbase/runtime.h"
#include "xbase/std_set.h"

namespace {

using xb::Value;

Value call(const char* name, xb::Args args = {}) { return xb::call_function(name, std::move(args)); }
// The third SET argument stays NIL unless given; for _SET_ALTFILE a true value appends instead of
// starting afresh.
void set(int n, Value v, Value additive = {}) {
  call("SET", {Value::integer(n), std::move(v), std::move(additive)});
}
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A port that keeps what it was sent and records when its printing ended.
struct FakePort : xb::PortSink {
  std::string* bytes;
  bool* ended;
  FakePort(std::string* b, bool* e) : bytes(b), ended(e) {}
  ~FakePort() override { *ended = true; }
  bool write(std::string_view b) override {
    bytes->append(b);
    return true;
  }
};

// SetUp captures console output in console_, clears the port resolver so no port is ready, and
// records each error's gen_code while answering Default. TearDown puts back all three hooks.
class OutputStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    old_writer_ = xb::set_console_writer([this](std::string_view b) { console_.append(b); });
    old_resolver_ = xb::set_port_resolver({});
    old_handler_ = xb::set_error_handler([this](xb::Error& e) {
      errors_.push_back(e.gen_code);
      return xb::ErrorAction::Default;
    });
  }
  // The SETs are undone before the hooks come back, so open print and alternate files are closed
  // and the print head is reset to 0,0 for the next test.
  void TearDown() override {
    set(xb::_SET_PRINTER, Value::logical(false));
    set(xb::_SET_ALTERNATE, Value::logical(false));
    set(xb::_SET_CONSOLE, Value::logical(true));
    set(xb::_SET_DEVICE, Value::str("SCREEN"));
    set(xb::_SET_PRINTFILE, Value::str(""));
    set(xb::_SET_ALTFILE, Value::str(""));
    set(xb::_SET_MARGIN, Value::integer(0));
    xb::setprc(0, 0);
    xb::set_console_writer(old_writer_);
    xb::set_port_resolver(old_resolver_);
    xb::set_error_handler(old_handler_);
  }
  xbtest::TempDir dir_;
  std::string console_;
  std::vector<int> errors_;
  xb::ConsoleWriter old_writer_;
  xb::PortResolver old_resolver_;
  xb::ErrorHandler old_handler_;
};

TEST_F(OutputStreams, PrintingToAFileWritesLinesMarginAndFormFeedAndTracksTheHead) {
  const std::string file = dir_ / "listado.prn";
  set(xb::_SET_PRINTFILE, Value::str(file));
  set(xb::_SET_PRINTER, Value::logical(true));
  set(xb::_SET_CONSOLE, Value::logical(false));
  // QOUT first writes CRLF, which puts the head on row 1, and then separates items with a blank.
  // The integer is formatted at width 10, so "Página" counts as six columns: 6 + 1 + 10 = 17.
  call("QOUT", {Value::str("Página"), Value::integer(1)});
  EXPECT_EQ(call("PROW").n(), 1);
  EXPECT_EQ(call("PCOL").n(), 17);  // "Página" + blank + STR width 10
  call("QQOUT", {Value::str("ab")});
  EXPECT_EQ(call("PCOL").n(), 19);
  set(xb::_SET_MARGIN, Value::integer(2));
  // With a margin of 2, the new line begins with two blanks, so "x" leaves the head at column 3.
  call("QOUT", {Value::str("x")});
  EXPECT_EQ(call("PCOL").n(), 3);
  // __EJECT writes a form feed and puts the head back at row 0, column 0.
  call("__EJECT");
  EXPECT_EQ(call("PROW").n(), 0);
  EXPECT_EQ(call("PCOL").n(), 0);
  EXPECT_TRUE(call("ISPRINTER").l());  // a printer file always takes output
  set(xb::_SET_PRINTFILE, Value::str(""));
  // Clearing PRINTFILE closes the file before it is read. The form feed is the last byte, and no
  // newline follows it.
  EXPECT_EQ(read(file), "\r\nPágina          1ab\r\n  x\x0C");
  EXPECT_TRUE(console_.empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(OutputStreams, ConsoleTakesLinesOnlyWhileOn) {
  // With CONSOLE off, "dos" is dropped entirely. SET also accepts the string "on", and QQOUT
  // writes without a leading CRLF, showing a logical as .T. and NIL as NIL.
  call("QOUT", {Value::str("uno")});
  set(xb::_SET_CONSOLE, Value::logical(false));
  call("QOUT", {Value::str("dos")});
  set(xb::_SET_CONSOLE, Value::str("on"));
  call("QQOUT", {Value::str("tres"), Value::logical(true), Value()});
  EXPECT_EQ(console_, "\r\nuno" "tres .T. NIL");
  EXPECT_EQ(call("SET", {Value::integer(xb::_SET_CONSOLE)}).l(), true);
}

TEST_F(OutputStreams, AlternateFileIsCreatedOrAppendedToWithItsDefaultExtension) {
  const std::string base = dir_ / "informe";
  dir_.put_file("informe.txt", "previo");
  set(xb::_SET_ALTFILE, Value::str(base), Value::logical(true));
  call("QOUT", {Value::str("apagado")});  // ALTERNATE still off
  set(xb::_SET_ALTERNATE, Value::logical(true));
  call("QOUT", {Value::str("nuevo")});
  set(xb::_SET_ALTFILE, Value::str(""));
  EXPECT_EQ(read(base + ".txt"), "previo\r\nnuevo");
  set(xb::_SET_ALTFILE, Value::str(base));  // not additive: starts afresh
  call("QOUT", {Value::str("solo")});
  set(xb::_SET_ALTFILE, Value::str(""));
  EXPECT_EQ(read(base + ".txt"), "\r\nsolo");
  // CONSOLE stayed on throughout, so the console got every line, including the one written while
  // ALTERNATE was off.
  EXPECT_EQ(console_, "\r\napagado\r\nnuevo\r\nsolo");
}

TEST_F(OutputStreams, SayGoesToThePrinterUnderDevicePrinterAndEjectsWhenMovingUp) {
  const std::string file = dir_ / "say.prn";
  set(xb::_SET_PRINTFILE, Value::str(file));
  // Under device SCREEN the position goes to the console writer as no bytes at all; it receives
  // only the text.
  call("DEVPOS", {Value::integer(2), Value::integer(3)});
  call("DEVOUT", {Value::str("pantalla")});  // device SCREEN: the console
  set(xb::_SET_DEVICE, Value::str("PRINTER"));
  // Moving to row 2 from row 0 writes two CRLFs and then three blanks. Going back to column 1 on
  // the same row writes CR and one blank, and the picture "999" gives "  7", which leaves PCOL at
  // 4.
  call("DEVPOS", {Value::integer(2), Value::integer(3)});
  call("DEVOUT", {Value::str("x")});
  call("DEVPOS", {Value::integer(2), Value::integer(1)});
  call("DEVOUTPICT", {Value::integer(7), Value::str("999")});
  EXPECT_EQ(call("PROW").n(), 2);
  EXPECT_EQ(call("PCOL").n(), 4);
  // Moving to a row above the head writes a form feed and then a CRLF to reach row 1. SETPRC only
  // resets the head counters and writes nothing.
  call("DEVPOS", {Value::integer(1), Value::integer(0)});
  call("SETPRC", {Value::integer(9), Value::integer(5)});
  EXPECT_EQ(call("PROW").n(), 9);
  EXPECT_EQ(call("PCOL").n(), 5);
  set(xb::_SET_PRINTFILE, Value::str(""));
  EXPECT_EQ(read(file), "\r\n\r\n   x\r   7\x0C\r\n");
  EXPECT_EQ(console_, "pantalla");
}

TEST_F(OutputStreams, PortsResolveThroughTheHookAndAreNotReadyWithoutIt) {
  struct Case {
    const char* name;
    const char* port;
  } cases[] = {{"LPT1", "LPT1"}, {"lpt2:", "LPT2"}, {"PRN", "LPT1"}, {"com6", "COM6"},
               {"COM7", ""},     {"LPT4", ""},      {"salida.txt", ""}, {"", ""}};
  // LPT1, "lpt2:", PRN and com6 are taken as ports, and PRN maps to LPT1. COM7, LPT4, a file name
  // and the empty name give "", so they are not ports.
  for (const auto& c : cases) EXPECT_EQ(xb::port_name(c.name), c.port) << c.name;

  set(xb::_SET_PRINTFILE, Value::str("LPT1"));
  set(xb::_SET_PRINTER, Value::logical(true));
  EXPECT_FALSE(call("ISPRINTER").l());
  call("QOUT", {Value::str("perdido")});  // dropped, not an error

  std::string sent;
  bool ended = false;
  // The first function says whether a port is ready, and the second opens a sink for it, or gives
  // null.
  xb::set_port_resolver({[](const std::string& p) { return p == "LPT2"; },
                         [&](const std::string& p) -> std::unique_ptr<xb::PortSink> {
                           if (p != "LPT2") return nullptr;
                           return std::make_unique<FakePort>(&sent, &ended);
                         }});
  // Without an argument, ISPRINTER checks the current PRINTFILE, which is still LPT1.
  EXPECT_FALSE(call("ISPRINTER").l());
  EXPECT_TRUE(call("ISPRINTER", {Value::str("LPT2")}).l());
  set(xb::_SET_PRINTFILE, Value::str("lpt2:"));
  EXPECT_TRUE(call("ISPRINTER").l());
  call("QOUT", {Value::str("hola")});
  call("__EJECT");
  // The sink stays open across the eject; only clearing PRINTFILE destroys it.
  EXPECT_FALSE(ended);
  set(xb::_SET_PRINTFILE, Value::str(""));  // ends the printing
  EXPECT_TRUE(ended);
  EXPECT_EQ(sent, "\r\nhola\x0C");
  EXPECT_EQ(call("SET", {Value::integer(xb::_SET_PRINTFILE)}).s(), "");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(OutputStreams, AFileThatCannotBeCreatedGoesToTheErrorHandler) {
  int opened = 0;
  // Every port claims to be ready, and each open is counted.
  xb::set_port_resolver({[](const std::string&) { return true; },
                         [&](const std::string&) -> std::unique_ptr<xb::PortSink> {
                           ++opened;
                           return nullptr;
                         }});
  set(xb::_SET_PRINTFILE, Value::str(dir_ / "no/existe/listado.prn"));
  EXPECT_EQ(errors_, std::vector<int>{xb::EG_CREATE});
  set(xb::_SET_PRINTER, Value::logical(true));
  call("QOUT", {Value::str("x")});  // not sent to a port instead of the file
  // A file that could not be created does not fall back to a port, since the opener was never
  // called.
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(call("ISPRINTER").l());
  set(xb::_SET_ALTFILE, Value::str(dir_ / "no/existe/alt"));
  EXPECT_EQ(errors_, (std::vector<int>{xb::EG_CREATE, xb::EG_CREATE}));
  set(xb::_SET_ALTERNATE, Value::logical(true));
  call("QOUT", {Value::str("x")});  // no file: nothing written, no crash
}

}  // namespace
