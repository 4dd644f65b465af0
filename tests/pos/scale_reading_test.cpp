// The scale on a pseudo-terminal, through the port scripts: the weight the
// scale answers goes into the quantity, whole even when it comes in pieces;
// a silent scale gives 0 after its tries, Esc gives up at once.
#include "pos/scale_reading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/container_members.h"
#include "pos/peripherals.h"
#include "pos_devices_fixture.h"
#include "scale_stub.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"

namespace {

using testsupport::ScaleStub;

class ScaleAtCounter : public postest::DevicesTest {
 protected:
  void SetUp() override {
    DevicesTest::SetUp();
    entry.code_focus = false;
    entry.quantity_focus = true;
  }
};

TEST_F(ScaleAtCounter, TheWeightAnsweredGoesIntoTheQuantity) {
  const struct {
    const char* what;
    std::vector<std::string> answer;
    double weight;
  } cases[] = {
      {"one piece", {"1.250\r"}, 1.25},
      {"in pieces: never the cut weight", {"1", "2.5", "00\r"}, 12.5},
      {"blanks before the digits", {"  0.750\r"}, 0.75},
      {"an empty scale answers 0, then a weight", {"0.000\r", "2.000\r"}, 2},
  };
  for (const auto& c : cases) {
    entry.quantities.clear();
    ScaleStub stub(scale, c.answer);
    EXPECT_DOUBLE_EQ(pos::read_scale(), c.weight) << c.what;
    EXPECT_EQ(entry.quantities, std::vector<double>{c.weight}) << c.what;
    EXPECT_EQ(common::container_member("OAP99", "nHandlB").n(), 0) << c.what << ": the port is released";
  }
}

TEST_F(ScaleAtCounter, SilentScaleGivesZeroAfterItsTries) {
  ScaleStub stub(scale, {});
  EXPECT_EQ(pos::read_scale(), 0);
  EXPECT_TRUE(entry.quantities.empty());
  // Asked again every 50 tries, not flooded at every one.
  EXPECT_EQ(stub.enquiries(), pos::kScaleTries / 50);
}

TEST_F(ScaleAtCounter, EscGivesUpAtOnce) {
  ScaleStub stub(scale, {});
  xb::push_key(xb::K_ESC);
  EXPECT_EQ(pos::read_scale(), 0);
  EXPECT_TRUE(entry.quantities.empty());
  EXPECT_TRUE(testsupport::wait_for([&] { return stub.enquiries() > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stub.enquiries(), 1);
}

// No scale, or the focus elsewhere: nothing is asked.
TEST_F(ScaleAtCounter, OnlyWithAScaleAndOnTheQuantity) {
  const struct {
    const char* what;
    double kind;
    bool on_quantity;
  } cases[] = {{"no scale", 2, true}, {"focus on the code", 1, false}};
  for (const auto& c : cases) {
    set("LPARMLIMBZ", xb::Value::num(c.kind));
    entry.quantity_focus = c.on_quantity;
    EXPECT_EQ(pos::read_scale(), 0) << c.what;
    EXPECT_EQ(scale.received(1, 0), "") << c.what;
  }
}

// The enquiry is a command text, so a setting can never run as code.
TEST_F(ScaleAtCounter, TheEnquiryIsData) {
  ScaleStub stub(scale, {"3.000\r"});
  set("LPARMENQBZ", xb::Value::str("CHR(80)+'W'"));
  EXPECT_EQ(pos::read_scale(), 3);
  set("LPARMENQBZ", xb::Value::str("QUIT()"));
  entry.quantities.clear();
  xb::push_key(xb::K_ESC);
  EXPECT_EQ(pos::read_scale(), 0);
}

TEST(Peripherals, EachDeviceOnWithoutItsPortIsTold) {
  const struct {
    const char* kind;
    const char* port;
    const char* message;
  } devices[] = {
      {"LPARMLIMPS", "LPARMIMPPS", "Debe seleccionar impresora POS por [Otros - Instalación Periféricos]"},
      {"LPARMLIMCJ", "LPARMPTOCJ", "Debe seleccionar Puerto para Cajón Monedero por [Otros - Instalación Periféricos]"},
      {"LPARMLIMDS", "LPARMPTODS", "Debe seleccionar Puerto para Display POS por [Otros - Instalación Periféricos]"},
      {"LPARMLIMBZ", "LPARMPTOBZ", "Debe seleccionar Puerto para Balanza Electrónica por [Otros - Instalación Periféricos]"},
  };
  auto set = [](const char* n, xb::Value v) { xb::declare_public(n, std::move(v), true); };
  for (const auto& d : devices) {
    set(d.kind, xb::Value::num(2));
    set(d.port, xb::Value::str(""));
  }
  EXPECT_TRUE(pos::unset_peripherals().empty()) << "devices off need no port";
  std::vector<std::string> all;
  for (const auto& d : devices) {
    set(d.kind, xb::Value::num(1));
    EXPECT_EQ(pos::unset_peripherals(), std::vector<std::string>{d.message}) << d.kind;
    set(d.port, xb::Value::str("COM3"));
    EXPECT_TRUE(pos::unset_peripherals().empty()) << d.kind << " with its port";
    set(d.kind, xb::Value::num(2));
    set(d.port, xb::Value::str("   "));
    all.push_back(d.message);
  }
  // Every one missing is told, in the order of the configuration.
  for (const auto& d : devices) set(d.kind, xb::Value::num(1));
  EXPECT_EQ(pos::unset_peripherals(), all);
}

}  // namespace
