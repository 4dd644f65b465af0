// AREG: values by type order, a whole record by field name from another
// alias, and the record image by prefix, field by field.
#include "data_test_support.h"

#include "kit/scripted_user.h"
#include "runner/areg.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

// The fixture adds one helper for reading back what AREG wrote into the current work area.
class AregTest : public datatest::DataTest {
 protected:
  // The appended record's fields as values.
  std::vector<Value> last_record() {
    // Every test opens its destination table as the current work area, so the helper reads from
    // the table AREG wrote into.
    dbf::WorkArea& w = *dbf::workareas().current();
    // In these tests the record AREG appended is the last one, so going to the bottom lands on it.
    w.go_bottom();
    std::vector<Value> out;
    // Each field is read by its position, in declared order. For destino.dbf, r[0] is A, r[1] is
    // B, r[2] is N and r[3] is NOTA.
    for (size_t i = 0; i < w.fields().size(); ++i) out.push_back(w.get(static_cast<int>(i)));
    return out;
  }
};

TEST_F(AregTest, ArrayValuesFillFieldsByTypeOrder) {
  make("destino.dbf", {{"A", 'C', 3}, {"B", 'C', 3}, {"N", 'N', 5}, {"NOTA", 'M', 10}});
  open_shared("destino.dbf");
  struct Case {
    std::vector<Value> values;
    const char *a, *b;
    double n;
    const char* nota;
  } cases[] = {
      {{Value::str("X"), Value::integer(5), Value::str("Y")}, "X", "Y", 5, ""},
      // A plain text never fills the memo; a memo value does.
      {{Value::str("P"), Value::str("Q"), Value::str("R")}, "P", "Q", 0, ""},
      {{Value::memo("largo"), Value::str("S")}, "S", "", 0, "largo"},
      // Values with no free field of their type are dropped.
      {{Value::logical(true), Value::integer(1), Value::integer(2)}, "", "", 1, ""},
  };
  for (const auto& c : cases) {
    // AREG is called by name through the function table here, and its logical result must be true.
    ASSERT_TRUE(xb::call_function("AREG", {Value::array(c.values)}).l());
    auto r = last_record();
    // Character fields come back padded with spaces to their width of 3, so "X" is expected as "X
    // ". The expected text must not be longer than 3.
    EXPECT_EQ(r[0].s(), std::string(c.a) + std::string(3 - std::string(c.a).size(), ' '));
    EXPECT_EQ(r[1].s(), std::string(c.b) + std::string(3 - std::string(c.b).size(), ' '));
    EXPECT_EQ(r[2].n(), c.n);
    EXPECT_EQ(r[3].s(), c.nota);
    // The check runs after every case, so each append must leave no record lock behind.
    EXPECT_TRUE(dbf::workareas().current()->table().locked_records().empty()) << "the lock is released";
  }
}

// ORIGEN has A, B and C, while DESTINO has B and D. Only B is shared, so B gets "bbbb" and D stays
// blank as two spaces.
TEST_F(AregTest, AnAliasCopiesTheFieldsTheTargetHasByName) {
  make("origen.dbf", {{"A", 'C', 2}, {"B", 'C', 4}, {"C", 'N', 3}});
  make("destino.dbf", {{"B", 'C', 4}, {"D", 'C', 2}});
  dbf::WorkArea& from = open_shared("origen.dbf", "ORIGEN");
  ASSERT_TRUE(from.append_blank());
  from.put(0, Value::str("aa"));
  from.put(1, Value::str("bbbb"));
  from.put(2, Value::integer(7));
  // The locks on ORIGEN are released so the record can be read when AREG copies from that alias.
  from.unlock_all();
  open_shared("destino.dbf", "DESTINO");
  ASSERT_TRUE(runner::AREG(Value::str("ORIGEN")));
  auto r = last_record();
  EXPECT_EQ(r[0].s(), "bbbb");
  EXPECT_EQ(r[1].s(), "  ");

  // With the second argument the current record is filled, not a new one.
  from.go_to(1);
  ASSERT_TRUE(runner::AREG(Value::str("ORIGEN"), true));
  // A count still at 1 shows that the current record was overwritten and nothing was appended.
  EXPECT_EQ(dbf::workareas().current()->record_count(), 1u);
}

// With the prefix "M", each field is looked up as M plus its name: MCODIGO, MVALOR, MFECHA and
// MNOTA.
TEST_F(AregTest, APrefixFillsEachFieldFromItsOwnVariable) {
  make("destino.dbf", {{"CODIGO", 'C', 4}, {"VALOR", 'N', 6, 2}, {"FECHA", 'D', 8}, {"NOTA", 'C', 6}});
  open_shared("destino.dbf");
  // No MCODIGO: taking values by type would have put MNOTA into CODIGO.
  xb::PrivateFrame frame("AREGTEST");
  // MVALOR holds text while VALOR is numeric, so VALOR keeps its blank value of 0.
  xb::declare_private("MVALOR", Value::str("no es un número"));
  xb::declare_private("MFECHA", Value::date(xb::ymd_to_day(2026, 12, 14)));
  xb::declare_private("MNOTA", Value::str("nota"));
  ASSERT_TRUE(runner::AREG(Value::str("M")));
  auto r = last_record();
  // CODIGO has no MCODIGO variable, so it stays blank as four spaces.
  EXPECT_EQ(r[0].s(), "    ");
  EXPECT_EQ(r[1].n(), 0) << "a variable of another type leaves its field blank";
  EXPECT_EQ(r[2].d(), xb::ymd_to_day(2026, 12, 14));
  EXPECT_EQ(r[3].s(), "nota  ");
}

TEST_F(AregTest, OtherSourcesDoNothing) {
  make("destino.dbf", {{"A", 'C', 3}});
  open_shared("destino.dbf");
  // A number and an empty name are both refused, and nothing is appended.
  EXPECT_FALSE(runner::AREG(Value::integer(3)));
  EXPECT_FALSE(runner::AREG(Value::str("")));
  EXPECT_EQ(dbf::workareas().current()->record_count(), 0u);
}

TEST_F(AregTest, ACancelledAppendWritesNothing) {
  make("destino.dbf", {{"A", 'C', 3}});
  dbf::WorkArea& w = open_shared("destino.dbf");
  ASSERT_TRUE(w.append_blank());
  w.put(0, Value::str("uno"));
  w.unlock_all();
  // A second handle on the same file takes the whole-file lock, so AREG's append cannot get its
  // lock.
  ASSERT_TRUE(other().open_shared(dir.file("destino.dbf")));
  ASSERT_TRUE(other().lock_file());
  kit::ScriptedUser user;
  // The warning that then appears is answered with Cancelar.
  user.on_title("Atención...").see("Nuevo Registro").press(" Cancelar ");
  EXPECT_FALSE(runner::AREG(Value::array(std::vector<Value>{Value::str("dos")})));
  // After the cancelled append, NETERROR reports the failure.
  EXPECT_TRUE(runner::NETERROR());
  ASSERT_TRUE(other().close_all());
  w.go_to(1);
  // The existing record keeps "uno", and the record count still shows only that one.
  EXPECT_EQ(w.get(0).s(), "uno");
  EXPECT_EQ(w.record_count(), 1u);
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
