// The scanner at the counter, on a pseudo-terminal opened by the port
// script: codes go into the ticket's code field as whole frames, misreads
// and items that do not exist never stop the reading, and the idle rules
// switch the scanner off after three minutes.
#include "pos/scanner_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/container_members.h"
#include "kit/clock.h"
#include "pos_devices_fixture.h"
#include "runner/script_runner.h"
#include "terminal/serial_handles.h"
#include "ui/main_window.h"

namespace {

using pos::ScanTick;
using Codes = std::vector<std::string>;

class ScannerAtCounter : public postest::DevicesTest {
 protected:
  void SetUp() override {
    DevicesTest::SetUp();
    if (HasFatalFailure()) return;
    runner::EJECUTAR("AbrePto1.zq");
    handle = pos::scanner_handle();
    ASSERT_GT(handle, 0) << "AbrePto1.zq left no scanner port";
    entry.items = {"7701234567890", "7709876543210"};
  }

  // The scanner sends `bytes`; one tick once they can be read.
  ScanTick scan(const std::string& bytes) {
    const int before = common::serial_waiting(handle);
    EXPECT_TRUE(scanner.send(bytes));
    EXPECT_TRUE(testsupport::wait_for(
        [&] { return common::serial_waiting(handle) >= before + static_cast<int>(bytes.size()); }));
    return pos::scanner_tick();
  }

  int handle = 0;
};

TEST_F(ScannerAtCounter, SwitchedOnAndOffByItsLetters) {
  EXPECT_TRUE(pos::scanner_on());
  EXPECT_EQ(scanner.received(1), "E");
  EXPECT_TRUE(pos::scanner_off());
  EXPECT_EQ(scanner.received(1), "D");
  // Released, the scanner takes nothing and the handle is gone.
  pos::release_scanner();
  EXPECT_EQ(pos::scanner_handle(), 0);
  EXPECT_FALSE(pos::scanner_on());
  EXPECT_EQ(scanner.received(1, 0), "D");  // the release switched it off
}

// Each case: what the scanner sends before each tick, what each tick did,
// the codes put into the field, and whether the reading still runs.
TEST_F(ScannerAtCounter, FramesIntoTheCodeField) {
  const struct {
    const char* what;
    std::vector<std::string> sends;
    std::vector<ScanTick> ticks;
    Codes put;
    bool still_reading;
  } cases[] = {
      {"a whole frame", {"AB7701234567890\r"}, {ScanTick::kCodeTaken}, {"7701234567890"}, false},
      {"split over two ticks", {"AB770123", "4567890\r"}, {ScanTick::kNothing, ScanTick::kCodeTaken},
       {"7701234567890"}, false},
      {"a 7-character code dropped", {"AB1234567\r"}, {ScanTick::kNothing}, {}, true},
      {"6 bytes without CR wait", {"AB1234"}, {ScanTick::kNothing}, {}, true},
      {"unknown item, then the next frame", {"AB1111111111111\r", "AB7709876543210\r"},
       {ScanTick::kCodeUnknown, ScanTick::kCodeTaken}, {"1111111111111", "7709876543210"}, false},
      {"a misread before an item in one read", {"AB123\rAB7701234567890\r"}, {ScanTick::kCodeTaken},
       {"7701234567890"}, false},
  };
  for (const auto& c : cases) {
    entry = postest::FakeEntry{};
    entry.items = {"7701234567890", "7709876543210"};
    pos::start_reading();
    for (size_t i = 0; i < c.sends.size(); ++i) EXPECT_EQ(scan(c.sends[i]), c.ticks[i]) << c.what << " tick " << i;
    EXPECT_EQ(entry.codes_put, c.put) << c.what;
    EXPECT_EQ(pos::reading(), c.still_reading) << c.what;
    EXPECT_EQ(entry.to_quantity_calls, std::vector<bool>(c.still_reading ? 0 : 1, true)) << c.what;
    EXPECT_EQ(scanner.received(1, 0), "") << c.what << ": the scanner stays on";
  }
}

// Two codes in one read: the first goes in at once, the second at the field's
// next turn, not lost with the bytes read together.
TEST_F(ScannerAtCounter, TwoFramesInOneReadGiveTwoLines) {
  pos::start_reading();
  EXPECT_EQ(scan("AB7701234567890\rAB7709876543210\r"), ScanTick::kCodeTaken);
  entry.code_focus = true;  // the line was saved, the field waits again
  pos::start_reading();
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kCodeTaken);
  EXPECT_EQ(entry.codes_put, (Codes{"7701234567890", "7709876543210"}));
}

// In manual capture (F11) a code still comes in, but the cashier types the
// quantity: no Enter is pressed for the default.
TEST_F(ScannerAtCounter, ManualCaptureLeavesTheQuantityToTheCashier) {
  EXPECT_FALSE(pos::typing_allowed());
  pos::manual_capture();
  EXPECT_TRUE(pos::typing_allowed());
  pos::start_reading();
  EXPECT_EQ(scan("AB7701234567890\r"), ScanTick::kCodeTaken);
  EXPECT_EQ(entry.to_quantity_calls, std::vector<bool>{false});
  pos::restore_reading();
  EXPECT_FALSE(pos::typing_allowed());
  EXPECT_EQ(scanner.received(1), "E");
}

// What the scanner sent while the code field did not wait is stale: dropped,
// never joined to the next scan.
TEST_F(ScannerAtCounter, InputWhileTheFieldDoesNotWaitIsDropped) {
  pos::start_reading();
  entry.code_focus = false;
  EXPECT_EQ(scan("AB770123"), ScanTick::kNotWaiting);
  EXPECT_EQ(common::serial_waiting(handle), 0);
  entry.code_focus = true;
  EXPECT_EQ(scan("AB7709876543210\r"), ScanTick::kCodeTaken);
  EXPECT_EQ(entry.codes_put, Codes{"7709876543210"});
}

TEST_F(ScannerAtCounter, IdleCounterShownThenScannerSwitchedOff) {
  kit::TestClock clock;
  pos::start_reading();
  clock.advance(std::chrono::seconds(59));
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kNothing);
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(scan("AB1234"), ScanTick::kIdleShown);  // a tail does not count as a code
  EXPECT_EQ(ui::status_text(), pos::idle_text(61));
  EXPECT_EQ(ui::status_text(), "Inactivo por:  61  Segundos");
  clock.advance(std::chrono::seconds(118));
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kIdleShown);
  EXPECT_EQ(scanner.received(1, 0), "");
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kParked);
  EXPECT_EQ(entry.parks, 1);
  EXPECT_FALSE(pos::reading());
  EXPECT_EQ(scanner.received(1), "D");
  EXPECT_EQ(ui::status_text(), "Seleccione su opción");
  // "Incluír" brings the scanner back, with a fresh idle clock.
  pos::restore_reading();
  EXPECT_EQ(scanner.received(1), "E");
  entry.code_focus = true;
  pos::start_reading();
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kNothing);
}

// A terminal whose scanner port did not open keeps selling by hand: every
// call is without effect.
TEST_F(ScannerAtCounter, WithoutThePortNothingHappens) {
  pos::release_scanner();
  EXPECT_FALSE(pos::scanner_on());
  pos::start_reading();
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kNothing);
  pos::set_code_entry(nullptr);
  EXPECT_EQ(pos::scanner_tick(), ScanTick::kNotWaiting);
  EXPECT_EQ(scanner.received(1, 0), "D");
}

}  // namespace
