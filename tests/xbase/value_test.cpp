// Values carry only the payload of their type: copies, moves and
// assignments across types keep content, share arrays and objects by
// reference, and let go of what they held exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace {

// Counts how many of its kind have died.
class Probe : public xb::Object {
 public:
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  std::string class_name() const override { return "PROBE"; }
  bool send(const std::string&, xb::Args&, xb::Value&) override { return false; }

 private:
  int* deaths_;
};

class Constant : public xb::Block {
 public:
  xb::Value call(xb::Args&) override { return xb::Value::integer(7); }
};

std::string show(const xb::Value& v) {
  std::string out(1, v.type_letter());
  if (v.is_str()) out += ":" + v.s();
  if (v.is_num() || v.is_date() || v.is_logical()) out += ":" + std::to_string(v.is_num() ? v.n() : v.is_date() ? v.d() : v.l());
  if (v.is_array()) out += ":" + std::to_string(v.a()->items.size());
  return out;
}

TEST(Value, CopiesAndMovesOfEveryTypeKeepTheirContent) {
  int deaths = 0;
  const std::vector<xb::Value> values = {
      xb::Value(),
      xb::Value::str("una cadena bastante larga para no caber en el objeto"),
      xb::Value::str("corta"),
      xb::Value::memo("memo"),
      xb::Value::num(12.5, 10, 2),
      xb::Value::date(2460000),
      xb::Value::logical(true),
      xb::Value::array({xb::Value::integer(1), xb::Value::str("x")}),
      xb::Value::object(std::make_shared<Probe>(&deaths)),
      xb::Value::block(std::make_shared<Constant>()),
  };
  for (const xb::Value& v : values) {
    SCOPED_TRACE(show(v));
    xb::Value copy = v;
    EXPECT_EQ(show(copy), show(v));
    EXPECT_EQ(copy.width(), v.width());
    EXPECT_EQ(copy.dec(), v.dec());
    // Arrays, blocks and objects are shared, not copied.
    EXPECT_EQ(copy.a(), v.a());
    EXPECT_EQ(copy.b(), v.b());
    EXPECT_EQ(copy.o(), v.o());
    xb::Value moved = std::move(copy);
    EXPECT_EQ(show(moved), show(v));
    // Assignment over every other type, both ways.
    for (const xb::Value& other : values) {
      xb::Value target = other;
      target = v;
      EXPECT_EQ(show(target), show(v));
      xb::Value source = v;
      target = other;
      target = std::move(source);
      EXPECT_EQ(show(target), show(v));
    }
  }
  EXPECT_EQ(deaths, 0);
}

TEST(Value, WhatAValueHeldDiesWhenItIsOverwritten) {
  int deaths = 0;
  xb::Value v = xb::Value::object(std::make_shared<Probe>(&deaths));
  xb::Value shared = v;
  v = xb::Value::integer(3);
  EXPECT_EQ(deaths, 0) << "another value still holds it";
  shared = xb::Value::str("otra cosa");
  EXPECT_EQ(deaths, 1);
  {
    xb::Value scoped = xb::Value::array({xb::Value::object(std::make_shared<Probe>(&deaths))});
  }
  EXPECT_EQ(deaths, 2);
}

// x := x[1] where x holds the only reference to its array: the element must
// be taken before the array goes.
TEST(Value, AssigningAnElementOfItsOwnArray) {
  int deaths = 0;
  for (bool by_move : {false, true}) {
    xb::Value v = xb::Value::array({xb::Value::object(std::make_shared<Probe>(&deaths)), xb::Value::str("b")});
    if (by_move)
      v = std::move(v.a()->items[0]);
    else
      v = v.a()->items[0];
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.o()->class_name(), "PROBE");
    EXPECT_EQ(deaths, 0);
    v = xb::Value();
    EXPECT_EQ(deaths, 1);
    deaths = 0;
  }
}

}  // namespace
