// The cost rule's routines as scripts and screens call them by name, over a
// balance record (DAAINV) and a pending line (PENDIENTE) on scratch tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "inventory/inventory.h"
#include "program_layers.h"
#include "ui/main_window.h"
#include "xbase/database_hook.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class CostRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from the inventory routines set up and no work area open, and TearDown
    // closes them again, so no table from one test is still open in the next.
    testsupport::start_helper_layers();
    inventory::init_inventory();
    dbf::workareas().close_all();
  }
  void TearDown() override { dbf::workareas().close_all(); }

  // One balance record and one pending line, each open exclusively.
  void open_tables(double in, double out, double value, double quantity, double bultos) {
    // CALCOS treats ENTRA_ACT minus SALID_ACT as the stock and COSTO_ACT as its value.
    dbf::Table::create(dir.file("daainv.dbf"),
                       {{"ENTRA_ACT", 'N', 14, 3, 0}, {"SALID_ACT", 'N', 14, 3, 0}, {"COSTO_ACT", 'N', 16, 2, 0}});
    dbf::Table::create(dir.file("pend.dbf"), {{"CANTIDAD", 'N', 12, 2, 0}, {"BULTOS", 'N', 5, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    // Both tables are opened exclusively in new areas, under the aliases DAAINV and PENDIENTE that
    // the routines look up by name.
    dbf::WorkArea& b = dbf::workareas().open(dir.file("daainv.dbf"), "DAAINV", opt);
    ASSERT_TRUE(b.append_blank());
    // Field indexes follow the order given to Table::create: 0 is ENTRA_ACT, 1 is SALID_ACT and 2
    // is COSTO_ACT.
    b.put(0, Value::num(in, 14, 3));
    b.put(1, Value::num(out, 14, 3));
    b.put(2, Value::num(value, 16, 2));
    dbf::WorkArea& p = dbf::workareas().open(dir.file("pend.dbf"), "PENDIENTE", opt);
    ASSERT_TRUE(p.append_blank());
    p.put(0, Value::num(quantity, 12, 2));
    p.put(1, Value::num(bultos, 5, 0));
  }

  // Runs a routine by name, as a script would, and keeps only the numeric part of its result.
  static double call(const char* name, xb::Args args = {}) { return xb::call_function(name, std::move(args)).n(); }

  dbftest::TempDir dir;
};

TEST_F(CostRoutinesTest, DivZeroGivesZeroForADivisionByZero) {
  // 10 / 4 = 2.5 is exact in binary, so EXPECT_EQ can compare it.
  EXPECT_EQ(call("DIV_ZERO", {Value::num(10), Value::num(4)}), 2.5);
  EXPECT_EQ(call("DIV_ZERO", {Value::num(10), Value::num(0)}), 0);
  EXPECT_EQ(call("DIV_ZERO", {Value::num(0), Value::num(0)}), 0);
  // The quotient overflows past the largest double, and DIV_ZERO is expected to give 0 for that
  // too.
  EXPECT_EQ(call("DIV_ZERO", {Value::num(1e308), Value::num(1e-308)}), 0);
}

TEST_F(CostRoutinesTest, CalcosIsTheAverageWhileStockIsPositive) {
  struct Case {
    double in, out, value, average;
  };
  // Stock 15 gives 1400 / 15, about 93.33. Stock 5 - 5 = 0 gives 0. Stock 5 - 8 = -3 also gives 0,
  // whatever the value.
  for (const Case& c : {Case{15, 0, 1400, 1400.0 / 15}, Case{5, 5, 30, 0}, Case{5, 8, -3, 0}}) {
    SCOPED_TRACE(c.value);
    // Tables are closed and their files removed so each case builds its tables fresh.
    dbf::workareas().close_all();
    std::filesystem::remove(dir.file("daainv.dbf"));
    std::filesystem::remove(dir.file("pend.dbf"));
    open_tables(c.in, c.out, c.value, 0, 0);
    EXPECT_DOUBLE_EQ(call("CALCOS"), c.average);
  }
}

TEST_F(CostRoutinesTest, ReemSaCountsAnExitUnlessItsDeliveryNoteDid) {
  struct Case {
    double bultos;
    const char* working_kind;
    double out_after;
  };
  // SALID_ACT starts at 2 and the pending quantity is 4. With BULTOS 0, or with kind "FA", it
  // becomes 6. With BULTOS 1 and kind "SA", it stays 2.
  for (const Case& c : {Case{0, "SA", 6}, Case{1, "SA", 2}, Case{1, "FA", 6}}) {
    SCOPED_TRACE(std::to_string(c.bultos) + c.working_kind);
    dbf::workareas().close_all();
    std::filesystem::remove(dir.file("daainv.dbf"));
    std::filesystem::remove(dir.file("pend.dbf"));
    open_tables(10, 2, 400, 4, c.bultos);
    // REEM_SA reads the working kind from the public variable XTIPO.
    xb::declare_public("XTIPO", Value::str(c.working_kind), true);
    xb::call_function("REEM_SA");
    Value out;
    // The result is read back through the database hook, by alias and field name, as a script
    // would see it.
    ASSERT_TRUE(xb::database_hook()->get_field("DAAINV", "SALID_ACT", out));
    EXPECT_DOUBLE_EQ(out.n(), c.out_after);
  }
}

TEST_F(CostRoutinesTest, ABalanceOrFieldMissingReachesTheErrorHandler) {
  struct Case {
    const char* what;
    bool open;
    const char* line;
    int code;
  };
  const Case cases[] = {
      {"no balance open", false, "CALCOS()", xb::EG_NOALIAS},
      {"a pending table without CANTIDAD", true, "REEM_SA()", xb::EG_NOVAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbf::workareas().close_all();
    if (c.open) {
      std::filesystem::remove(dir.file("daainv.dbf"));
      std::filesystem::remove(dir.file("pend.dbf"));
      open_tables(10, 0, 100, 2, 0);
      // PENDIENTE is reopened on a table that holds only BULTOS, so REEM_SA's read of CANTIDAD
      // reaches the handler as EG_NOVAR.
      dbf::workareas().close(dbf::workareas().find_alias("PENDIENTE"));
      dbf::Table::create(dir.file("otra.dbf"), {{"BULTOS", 'N', 5, 0, 0}});
      dbf::OpenOptions opt;
      opt.new_area = true;
      ASSERT_TRUE(dbf::workareas().open(dir.file("otra.dbf"), "PENDIENTE", opt).append_blank());
    }
    int code = 0;
    // The handler only records the error's general code. Any XbError it lets through is caught
    // below, so every case runs and the previous handler is put back.
    xb::ErrorHandler prev = xb::set_error_handler([&](xb::Error& e) {
      code = e.gen_code;
      return xb::ErrorAction::Default;
    });
    try {
      xb::eval(c.line);  // as a script line calls it
    } catch (const xb::XbError&) {
    }
    xb::set_error_handler(prev);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(CostRoutinesTest, VvalinRefusesAGroupAccount) {
  // A code like "1105." is refused and the refusal is shown in the status line. A full code like
  // "110505" is accepted, and so is an empty one.
  EXPECT_FALSE(xb::call_function("VVALIN", {Value::str("1105.   ")}).l());
  EXPECT_EQ(ui::status_text(), "Código inválido");
  EXPECT_TRUE(xb::call_function("VVALIN", {Value::str("110505  ")}).l());
  EXPECT_TRUE(xb::call_function("VVALIN", {Value::str("")}).l());
}

}  // namespace
