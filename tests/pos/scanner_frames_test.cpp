// The scanner's frames: codes are taken only when their CR came, whatever
// pieces the line delivered them in; misreads are dropped; stale input is
// flushed only when the code field starts waiting.
#include "pos/scanner_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "pty_device.h"
#include "terminal/serial_handles.h"
#include "xbase/memvars.h"

namespace {

using Codes = std::vector<std::string>;

// Each case: the pieces delivered at successive ticks, the codes each tick
// takes, and the unfinished line left after the last one.
TEST(ScannerFrames, PiecesAcrossTicksGiveWholeCodes) {
  const struct {
    const char* what;
    std::vector<std::string> reads;
    std::vector<Codes> codes;
    std::string tail;
  } cases[] = {
      {"prefix letters dropped", {"AB7701234567890\r"}, {{"7701234567890"}}, ""},
      {"split over two ticks", {"AB770123", "4567890\r"}, {{}, {"7701234567890"}}, ""},
      {"CR alone on the next tick", {"AB7701234567890", "\r"}, {{}, {"7701234567890"}}, ""},
      {"two frames in one read", {"A12345678\rB87654321\r"}, {{"12345678", "87654321"}}, ""},
      {"a frame and the start of the next", {"12345678\rAB77"}, {{"12345678"}}, "AB77"},
      {"seven characters discarded", {"1234567\r"}, {{}}, ""},
      {"seven after the prefix discarded", {"ABC1234567\r"}, {{}}, ""},
      {"eight is a code", {"12345678\r"}, {{"12345678"}}, ""},
      {"six bytes without CR wait", {"AB1234"}, {{}}, "AB1234"},
      {"blanks and LF trimmed", {" 77012345\r\n 88012345 \r"}, {{"77012345", "88012345"}}, ""},
      {"only the leading capitals go", {"X7701A2345\r"}, {{"7701A2345"}}, ""},
      {"lower case kept", {"ab770123\r"}, {{"ab770123"}}, ""},
      {"empty frames ignored", {"\r\r\r"}, {{}}, ""},
      {"a misread does not spoil the next", {"123\r", "AB99887766\r"}, {{}, {"99887766"}}, ""},
  };
  for (const auto& c : cases) {
    pos::ScannerFrames frames;
    for (size_t i = 0; i < c.reads.size(); ++i) EXPECT_EQ(frames.take(c.reads[i]), c.codes[i]) << c.what << " tick " << i;
    EXPECT_EQ(frames.tail(), c.tail) << c.what;
  }
}

// Noise without a CR never grows the line past its bound, and the next
// frame after the noise is still read once the line is cleared.
TEST(ScannerFrames, NoiseWithoutCrStaysBounded) {
  pos::ScannerFrames frames;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(frames.take(std::string(50, '#')).empty());
  EXPECT_EQ(frames.tail().size(), pos::kMaxScannerLine);
  frames.clear();
  EXPECT_EQ(frames.take("AB7701234567890\r"), Codes{"7701234567890"});
}

class ScannerOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(device.path().empty()) << "no pseudo-terminal on this machine";
    xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", xb::Value::str("T1\\"), true);
    std::ofstream(folder.file("Puertos.map")) << "COM1 = device " << device.path() << "\n";
    const common::OpenedPort opened = common::open_serial_port("COM1", {9600, 7, 3, 1});
    ASSERT_EQ(opened.why, "");
    handle = opened.handle;
  }
  void TearDown() override { common::close_serial_port(handle); }

  // Sends `bytes` as the scanner would and ticks once they arrived.
  Codes scan(pos::ScannerReader& reader, const std::string& bytes) {
    const size_t before = static_cast<size_t>(common::serial_waiting(handle));
    EXPECT_TRUE(device.send(bytes));
    EXPECT_TRUE(testsupport::wait_for(
        [&] { return static_cast<size_t>(common::serial_waiting(handle)) >= before + bytes.size(); }));
    return reader.tick();
  }

  companytest::ProgramFolder folder;
  testsupport::PtyDevice device;
  int handle = 0;
};

TEST_F(ScannerOnPty, CodesAsTheScannerSendsThem) {
  kit::TestClock clock;
  pos::ScannerReader reader(handle);
  reader.start();
  EXPECT_EQ(scan(reader, "AB7701234567890\r"), Codes{"7701234567890"});
  EXPECT_EQ(scan(reader, "AB770123"), Codes{});
  EXPECT_EQ(scan(reader, "4567891\r"), Codes{"7701234567891"});
  EXPECT_EQ(scan(reader, "1234567\r"), Codes{});

  // Six bytes without their CR: nothing yet, they stay for the next tick,
  // and the idle clock keeps running.
  clock.advance(std::chrono::seconds(61));
  EXPECT_EQ(scan(reader, "AB1234"), Codes{});
  EXPECT_EQ(reader.frames().tail(), "AB1234");
  EXPECT_EQ(reader.idle_seconds(), 61);
  EXPECT_EQ(reader.tick(), Codes{});
  EXPECT_EQ(scan(reader, "56789\r"), Codes{"123456789"});
  EXPECT_EQ(reader.idle_seconds(), 0);
}

// What came while the code field was not waiting is stale: start() drops it
// from the port and from the line, so it never joins the next scan.
TEST_F(ScannerOnPty, StartDropsOnlyStaleInput) {
  kit::TestClock clock;
  pos::ScannerReader reader(handle);
  EXPECT_EQ(scan(reader, "AB770123"), Codes{});
  ASSERT_TRUE(device.send("99"));
  ASSERT_TRUE(testsupport::wait_for([&] { return common::serial_waiting(handle) == 2; }));
  clock.advance(std::chrono::seconds(200));
  reader.start();
  EXPECT_EQ(common::serial_waiting(handle), 0);
  EXPECT_EQ(reader.frames().tail(), "");
  EXPECT_EQ(reader.idle_seconds(), 0);
  EXPECT_EQ(scan(reader, "AB7701234567890\r"), Codes{"7701234567890"});
}

}  // namespace
