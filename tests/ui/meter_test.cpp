// The meter's rules and the progress boxes that drive it.
#include <gtest/gtest.h>

#include <map>

#include "kit/painter.h"
#include "kit/scripted_user.h"
#include "ui/meter.h"
#include "ui/progress.h"
#include "ui_test_support.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

// Values are clamped to 0..total and the percentage is truncated: 1 of 3 gives 33. With a total of
// 0, a value of 0 stays at 0 % and any positive value counts as the whole, so 1 and 7 both give
// 100 %.
TEST(MeterState, ValuesAreKeptWithinTheTotalAndAZeroTotalCountsAsOne) {
  struct Case {
    double total, value;
    int whole;
    std::string caption;
  } cases[] = {
      {10, 5, 50, "50%"},   {10, 15, 100, "100%"}, {10, -3, 0, "0%"},
      {0, 0, 0, "0%"},      {0, 1, 100, "100%"},   {0, 7, 100, "100%"},
      {3, 1, 33, "33%"},
  };
  for (const auto& c : cases) {
    ui::MeterState s;
    s.total = c.total;
    s.set(c.value);
    EXPECT_EQ(s.whole, c.whole) << c.total << " " << c.value;
    EXPECT_EQ(s.caption(), c.caption) << c.total << " " << c.value;
  }
}

// set returns true only when it redraws, and draws counts those redraws: 0 and 20 trigger one
// each, the values in between do not.
TEST(MeterState, RedrawsOnlyWhenTheWholePercentageChanges) {
  ui::MeterState s;
  s.total = 1000;
  EXPECT_TRUE(s.set(0));     // first drawing (a value of 0 counts as 1 %)
  EXPECT_FALSE(s.set(5));    // still 1 %
  EXPECT_FALSE(s.set(19));   // 1.9 %
  EXPECT_TRUE(s.set(20));    // 2 %
  EXPECT_FALSE(s.set(20.5));
  EXPECT_EQ(s.draws, 2);
  EXPECT_EQ(s.filled, 6);    // 2 % of 300 pixels
  s.text = "Copiando";
  EXPECT_EQ(s.caption(), "Copiando 2%");
  s.percentage = false;
  EXPECT_EQ(s.caption(), "Copiando ");
}

// With the default total, 5 is half, so half of the 200-pixel height is filled.
TEST(MeterState, VerticalFillsFromTheBottom) {
  ui::MeterState s;
  s.vertical = true;
  s.height = 200;
  s.set(5);  // 50 %
  EXPECT_EQ(s.filled, 100);
  s.set(10);  // 100 % draws no second part
  EXPECT_EQ(s.whole, 0);
}

// Records the lines pinta draws.
struct LinePainter : kit::Painter {
  // Only the first y coordinate and the colour of each line are kept; at a height of 10 the
  // gradient gives one line per row.
  std::vector<std::pair<int, kit::Color>> lines;  // position across, colour
  int width() const override { return 50; }
  int height() const override { return 10; }
  void fill(int, int, int, int, kit::Color) override {}
  void gradient(int, int, int, int, kit::Color, kit::Color, bool) override {}
  void line(int, int y1, int, int, kit::Color c, int) override { lines.push_back({y1, c}); }
  void rect(int, int, int, int, kit::Color, int) override {}
  void set_font(const std::string&, int, bool) override {}
  void text(int, int, const std::string&, kit::Color) override {}
  int text_width(const std::string&) const override { return 0; }
  int text_height() const override { return 0; }
  void image(int, int, const std::string&) override {}
};

// Kind 2 climbs from the start colour to the middle and back, so each step is a fifth of the
// difference (250/5 = 50, 100/5 = 20). Kind 1 runs over all ten rows in tenths (25 and 10),
// reaching nine steps on the last row.
TEST(Pinta, SymmetricKindHasTheStartColourAtBothEdges) {
  LinePainter p;
  ui::pinta(p, 0, 0, 50, 10, kit::rgb(0, 0, 0), kit::rgb(250, 100, 0), 2, false);
  std::map<int, kit::Color> at;
  // Keying by row removes duplicates, so a size of 10 shows that every row was painted.
  for (auto& [y, c] : p.lines) at[y] = c;
  ASSERT_EQ(at.size(), 10u);
  EXPECT_EQ(at[0], kit::rgb(0, 0, 0));
  EXPECT_EQ(at[9], kit::rgb(0, 0, 0));
  EXPECT_EQ(at[4], at[5]);
  EXPECT_EQ(at[4], kit::rgb(200, 80, 0));  // four steps of 50 and 20
  LinePainter linear;
  ui::pinta(linear, 0, 0, 50, 10, kit::rgb(0, 0, 0), kit::rgb(250, 100, 0), 1, false);
  EXPECT_EQ(linear.lines.back().second, kit::rgb(225, 90, 0));  // nine steps of 25 and 10
}

// The closure runs while the dialog is still open; setting 1..10 gives multiples of 10 %, and the
// closure's return value comes back from MSGMETER.
TEST(ProgressBox, RunsItsClosureWithTheMeterAdvancing) {
  kit::ScriptedUser user;  // the box answers nothing: it closes itself
  std::vector<int> seen;
  const xb::Value r = ui::MSGMETER([&](ui::ProgressBox& box) {
    for (int i = 1; i <= 10; ++i) {
      box.meter->Set(i);
      seen.push_back(box.meter->state().whole);
    }
    EXPECT_TRUE(box.dialog.is_open());
    return xb::Value::str("listo");
  });
  EXPECT_EQ(r.s(), "listo");
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_TRUE(user.done()) << user.report();
}

// Called by name, the block gets the meter, the text label, the dialog and an end flag. NPERANT
// read after SET 0, 5 and 10 gives 1, 50 and 100, because a 0 counts as 1 %.
TEST(ProgressBox, ByNameHandsTheBlockMeterTextBoxAndEndFlag) {
  kit::ScriptedUser user;
  std::vector<double> drawn;
  std::string class_names;
  xb::Value block = uitest::block([&](xb::Args& a) {
    for (const auto& v : a) class_names += v.is_object() ? v.o()->class_name() + " " : std::string(1, v.type_letter()) + " ";
    xb::Value ignored;
    xb::Args text{xb::Value::str("Paso final")};
    a[1].o()->send("SETTEXT", text, ignored);
    for (int i = 0; i <= 10; i += 5) {
      xb::Args n{xb::Value::integer(i)};
      a[0].o()->send("SET", n, ignored);
      xb::Args none;
      a[0].o()->send("NPERANT", none, ignored);
      drawn.push_back(ignored.n());
    }
    a[3] = xb::Value::logical(true);
    return xb::Value::integer(7);
  });
  EXPECT_EQ(xb::call_function("MSGMETER", {block, xb::Value::str("Copiando...")}).n(), 7);
  EXPECT_EQ(class_names, "TVMETER TSAY TDIALOG L ");
  EXPECT_EQ(drawn, (std::vector<double>{1, 50, 100}));
  EXPECT_TRUE(user.done()) << user.report();
}

// The error leaves MSGMETER unchanged, and the box still closes, because the scripted user has
// nothing left open to report.
TEST(ProgressBox, AnErrorInTheClosureLeavesWithIt) {
  kit::ScriptedUser user;
  EXPECT_THROW(ui::MSGMETER([](ui::ProgressBox&) -> xb::Value {
                 xb::throw_error(xb::EG_ARG, "falla de prueba");
               }),
               xb::XbError);
  EXPECT_TRUE(user.done()) << user.report();
}

// The shared box keeps its meter in the public OMETEREXT and stays open until FINMETER3, which
// clears that public again.
TEST(ProgressBox, SharedBoxStaysUntilFinmeter3) {
  auto meter = ui::MSGMETER3();
  EXPECT_FALSE(ui::end_gauge());
  ASSERT_TRUE(meter);
  meter->Set(3);
  EXPECT_EQ(meter->state().whole, 30);
  EXPECT_TRUE(ui::meter_of(xb::get_var("OMETEREXT")) == meter);
  ui::FINMETER3();
  EXPECT_TRUE(ui::end_gauge());
  EXPECT_TRUE(xb::get_var("OMETEREXT").is_nil());
}

// The runner is called with the script name while the shared box is up, and the box has ended by
// the time MSGMETER3 returns.
TEST(ProgressBox, SharedBoxRunsAScriptThroughTheRunner) {
  std::string ran;
  ui::set_script_runner([&](const std::string& name) {
    ran = name;
    auto m = ui::meter_of(xb::get_var("OMETEREXT"));
    ASSERT_TRUE(m);
    m->Set(10);
  });
  auto meter = ui::MSGMETER3("ZQREINDX");
  EXPECT_EQ(ran, "ZQREINDX");
  EXPECT_EQ(meter->state().whole, 100);
  EXPECT_TRUE(ui::end_gauge());
  // The runner is reset because the lambda holds a reference to a local that no longer exists once
  // this test ends.
  ui::set_script_runner(nullptr);
}

}  // namespace
