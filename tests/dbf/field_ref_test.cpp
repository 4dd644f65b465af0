// Field references in compiled expressions remember where they found their
// field; these tests change the areas under blocks compiled once and check
// every read still lands on the right field, and that failures read as they
// do for a text evaluated afresh.
#include <functional>

#include "dbf/table.h"
#include "dbf_test_util.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class FieldRefTest : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The same field names at different positions, and GRUPO only in one.
    make("uno.dbf", {{"COD", 'C', 4, 0, 0}, {"GRUPO", 'N', 3, 0, 0}, {"NOMBRE", 'C', 6, 0, 0}}, {"U1", "uno"});
    make("dos.dbf", {{"NOMBRE", 'C', 6, 0, 0}, {"EXTRA", 'C', 2, 0, 0}, {"COD", 'C', 4, 0, 0}}, {"D2", "dos"});
  }
  void make(const std::string& name, const std::vector<dbf::FieldDesc>& fields, std::pair<std::string, std::string> rec) {
    dbf::Table::create(dir.file(name), fields);
    dbf::WorkArea& a = open(name, "TMP", 1);
    ASSERT_TRUE(a.append_blank());
    a.put(a.field_index("COD"), Value::str(rec.first));
    a.put(a.field_index("NOMBRE"), Value::str(rec.second));
    a.commit();
    dbf::workareas().close(1);
  }
  // Opens `name` in area `area` under `alias`, leaving it selected.
  dbf::WorkArea& open(const std::string& name, const std::string& alias, int area) {
    dbf::workareas().select(area);
    dbf::WorkArea& a = dbf::workareas().open(dir.file(name), alias, {});
    a.go_top();
    return a;
  }
  static std::string read(const xb::BlockPtr& b) {
    xb::Args none;
    return b->call(none).s();
  }
  // The error a call raises, as "code:description:operation"; empty when
  // none. The handler answers Default, as an unattended program would.
  static std::string failure(const std::function<void()>& f) {
    std::string seen;
    xb::ErrorHandler prev = xb::set_error_handler([&](xb::Error& e) {
      seen = std::to_string(e.gen_code) + ":" + e.description + ":" + e.operation;
      return xb::ErrorAction::Default;
    });
    try {
      f();
    } catch (const xb::XbError& e) {
      if (seen.empty()) seen = std::to_string(e.error()->gen_code) + ":" + e.error()->description;
    }
    xb::set_error_handler(prev);
    return seen;
  }
};

TEST_F(FieldRefTest, CompiledReferencesFollowTheAreasAsTheyChange) {
  const xb::BlockPtr bare = xb::compile_block("NOMBRE"), field = xb::compile_block("FIELD->NOMBRE"),
                     alias = xb::compile_block("T->NOMBRE"), cod = xb::compile_block("T->COD+COD");
  const auto expect_all = [&](const char* step, const std::string& current, const std::string& in_t) {
    SCOPED_TRACE(step);
    EXPECT_EQ(read(bare), current);
    EXPECT_EQ(read(field), current);
    EXPECT_EQ(read(alias), in_t);
  };
  open("uno.dbf", "T", 1);
  expect_all("uno en el área 1", "uno   ", "uno   ");
  EXPECT_EQ(read(cod), "U1  U1  ");

  // Another table with NOMBRE at another position, in the same area and alias.
  dbf::workareas().close(1);
  open("dos.dbf", "T", 1);
  expect_all("dos en el área 1", "dos   ", "dos   ");
  EXPECT_EQ(read(cod), "D2  D2  ");

  // A second area selected: bare names read it, T->NOMBRE still reads area 1.
  open("uno.dbf", "U", 2);
  expect_all("seleccionada el área 2", "uno   ", "dos   ");
  EXPECT_EQ(read(cod), "D2  U1  ");
  dbf::workareas().select(1);
  expect_all("seleccionada otra vez la 1", "dos   ", "dos   ");

  // The alias moves to another area; the area it left holds another alias.
  dbf::workareas().close(1);
  open("uno.dbf", "T", 3);
  open("dos.dbf", "OTRO", 1);
  expect_all("T en el área 3", "dos   ", "uno   ");
  EXPECT_EQ(read(cod), "U1  D2  ");
  EXPECT_EQ(read(xb::compile_block("OTRO->NOMBRE")), "dos   ");

  // A variable created after compiling wins over the field of that name.
  xb::set_var("NOMBRE", Value::str("variable"));
  EXPECT_EQ(read(bare), "variable");
  EXPECT_EQ(read(field), "dos   ");
  xb::release_var("NOMBRE");
  EXPECT_EQ(read(bare), "dos   ");
}

TEST_F(FieldRefTest, AReferenceThatNoLongerResolvesFailsAsAFreshTextDoes) {
  struct Case {
    const char* text;
    const char* reopen_as;  // what area 1 holds when the block fails
    const char* alias;
  };
  const Case cases[] = {
      {"GRUPO", "dos.dbf", "T"},         // the field is not in the new table
      {"T->GRUPO", "dos.dbf", "T"},      // nor through the alias
      {"FIELD->GRUPO", "dos.dbf", "T"},
      {"T->NOMBRE", "uno.dbf", "OTRO"},  // the alias is gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dbf::workareas().close_all();
    open("uno.dbf", "T", 1);
    const xb::BlockPtr b = xb::compile_block(c.text);
    xb::Args none;
    ASSERT_EQ(failure([&] { b->call(none); }), "");  // found and remembered
    dbf::workareas().close(1);
    open(c.reopen_as, c.alias, 1);
    const std::string compiled = failure([&] { b->call(none); });
    EXPECT_NE(compiled, "");
    EXPECT_EQ(compiled, failure([&] { xb::eval(c.text); }));
    // No area at all: same failure as a fresh text again.
    dbf::workareas().close_all();
    EXPECT_EQ(failure([&] { b->call(none); }), failure([&] { xb::eval(c.text); }));
  }
}

}  // namespace
