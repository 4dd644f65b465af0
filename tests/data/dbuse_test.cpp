// The standard open: a missing table and missing bags are created, a mode
// packs or zaps on an exclusive pass, and the table ends open shared with
// its bags; its arguments are privates that what it calls can see.
#include "data_test_support.h"

#include "kit/scripted_user.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace {

using xb::Value;

Value row(const char* name, const char* type, int width, int dec = 0) {
  return Value::array(std::vector<Value>{Value::str(name), Value::str(type), Value::integer(width), Value::integer(dec)});
}

class DbuseTest : public datatest::DataTest {
 protected:
  Value structure() { return Value::array(std::vector<Value>{row("CODIGO", "C", 5), row("NOMBRE", "C", 20)}); }
  runner::DbUseArgs args() {
    runner::DbUseArgs a;
    a.file = dir.file("terceros");
    a.alias = "TERCEROS";
    a.bags = Value::array(std::vector<Value>{Value::str(dir.file("tercerx1")), Value::str(dir.file("tercerx2"))});
    a.keys = Value::array(std::vector<Value>{Value::str("CODIGO"), Value::str("NOMBRE")});
    a.structure = structure();
    return a;
  }
  // Three records, the second one deleted.
  void fill() {
    dbf::WorkArea& w = *dbf::workareas().current();
    const char* codes[] = {"C1", "C2", "C3"};
    for (const char* c : codes) {
      ASSERT_TRUE(w.append_blank());
      w.put(0, Value::str(c));
      w.put(1, Value::str(std::string("Nombre ") + c));
      w.unlock_all();
    }
    w.go_to(2);
    ASSERT_TRUE(w.lock_record());
    w.delete_record();
    w.unlock_all();
  }
};

TEST_F(DbuseTest, CreatesTheMissingTableAndBagsAndOpensShared) {
  ASSERT_TRUE(runner::DBUSE(args()));
  dbf::WorkArea* w = dbf::workareas().current();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->alias(), "TERCEROS");
  EXPECT_TRUE(w->table().shared());
  ASSERT_EQ(w->order_count(), 2);
  EXPECT_EQ(w->order(), 1);
  EXPECT_EQ(w->order_tag(1)->info().key_expr, "CODIGO");
  EXPECT_EQ(w->order_tag(2)->info().for_expr, "!Deleted()");
  EXPECT_EQ(w->fields().size(), 2u);
}

TEST_F(DbuseTest, ModeZeroPacksModeOneZapsBothEndSharedWithBags) {
  struct Case {
    int mode;
    uint32_t records_after;
  } cases[] = {{0, 2}, {1, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(runner::DBUSE(args()));
    fill();
    dbf::workareas().close_all();
    runner::DbUseArgs a = args();
    a.mode = c.mode;
    ASSERT_TRUE(runner::DBUSE(a)) << c.mode;
    dbf::WorkArea* w = dbf::workareas().current();
    EXPECT_EQ(w->record_count(), c.records_after) << c.mode;
    EXPECT_TRUE(w->table().shared()) << c.mode;
    EXPECT_EQ(w->order_count(), 2) << c.mode;
    EXPECT_EQ(w->key_count(), c.records_after) << c.mode;
    dbf::workareas().close_all();
    std::filesystem::remove(dir.file("terceros.dbf"));
  }
}

TEST_F(DbuseTest, ACancelledExclusivePassLeavesTheTableSharedAndUnpacked) {
  ASSERT_TRUE(runner::DBUSE(args()));
  fill();
  dbf::workareas().close_all();
  ASSERT_TRUE(other().open_shared(dir.file("terceros.dbf")));
  kit::ScriptedUser user;
  user.on_title("Atención...").see("Archivo Abierto").press(" Cancelar ");
  runner::DbUseArgs a = args();
  a.mode = 0;
  EXPECT_TRUE(runner::DBUSE(a));
  dbf::WorkArea* w = dbf::workareas().current();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->table().shared());
  EXPECT_EQ(w->record_count(), 3u) << "not packed";
  EXPECT_EQ(w->order_count(), 2);
  EXPECT_TRUE(runner::NETERROR()) << "the caller learns that the exclusive work was cancelled";
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(DbuseTest, ByNameQuickFormAndCloseArgumentAndPrivates) {
  // The key of a bag built while DBUSE runs sees its arguments as privates:
  // evaluated on the blank record for its type and length, it reads CALIAS
  // without a fault.
  Value file = Value::str(dir.file("terceros"));
  Value close = Value::integer(1);
  {
    ToldFailures told;
    EXPECT_TRUE(xb::call_function("DBUSE", {file, Value::str("TER"), Value::str(dir.file("terprobe")), Value(),
                                            Value::str("IIF(CALIAS=='TER','S','N')+CODIGO"), structure(), Value(),
                                            close})
                    .l());
    EXPECT_EQ(told.all(), "");
  }
  EXPECT_FALSE(xb::var_exists("CALIAS")) << "the privates end with DBUSE";
  EXPECT_EQ(dbf::workareas().find_alias("TER"), 0) << "a numeric close argument closes the table";
  EXPECT_TRUE(std::filesystem::exists(dir.file("terprobe.cdx")));

  // Quick form: open, clear the order list, add the bags.
  EXPECT_TRUE(xb::call_function("DBUSE", {file, Value::str("TER"), Value::str(dir.file("terprobe")),
                                          Value::logical(true)})
                  .l());
  dbf::WorkArea* w = dbf::workareas().current();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->order_count(), 1);
  EXPECT_TRUE(w->table().shared());
}

TEST_F(DbuseTest, IndexBuildersOpenExclusivelyAndReselectTheArea) {
  ASSERT_TRUE(runner::DBUSE(args()));
  fill();
  dbf::workareas().close_all();
  dbf::workareas().select(3);
  EXPECT_EQ(xb::call_function("INDEXAT", {Value::str(dir.file("terceros")), Value::str(dir.file("terx")),
                                          Value::str("NOMBRE"), Value::str("PORNOMBRE")})
                .n(),
            0);
  EXPECT_EQ(runner::INDEXAU(dir.file("terceros"), dir.file("tercod"), "CODIGO"), 0);
  EXPECT_EQ(dbf::workareas().selected(), 3);
  EXPECT_EQ(dbf::workareas().find_alias("EL_FILE"), 0);
  dbf::WorkArea& w = open_shared("terceros.dbf");
  w.order_list_add(dir.file("terx.cdx"));
  w.order_list_add(dir.file("tercod.cdx"));
  ASSERT_EQ(w.order_count(), 2);
  EXPECT_EQ(w.order_tag(1)->info().name, "PORNOMBRE");
  EXPECT_EQ(w.order_tag(2)->info().name, "TERCOD");
  EXPECT_EQ(w.key_count(), 2u) << "deleted records stay out";
  dbf::workareas().close_all();

  // Built again over a bag that holds a tag of another name: the bag holds
  // the one new order, so no stale tag is left to lead.
  EXPECT_EQ(xb::call_function("INDEXAT", {Value::str(dir.file("terceros")), Value::str(dir.file("tercod")),
                                          Value::str("NOMBRE"), Value::str("VIEJA")})
                .n(),
            0);
  EXPECT_EQ(runner::INDEXAU(dir.file("terceros"), dir.file("tercod"), "CODIGO"), 0);
  dbf::WorkArea& again = open_shared("terceros.dbf");
  again.order_list_add(dir.file("tercod.cdx"));
  ASSERT_EQ(again.order_count(), 1);
  EXPECT_EQ(again.order_tag(1)->info().name, "TERCOD");

  // Held by the other terminal: the user cancels and nothing is built.
  dbf::workareas().close_all();
  ASSERT_TRUE(other().open_shared(dir.file("terceros.dbf")));
  kit::ScriptedUser user;
  user.on_title("Atención...").press(" Cancelar ");
  runner::INDEXAU(dir.file("terceros"), dir.file("otro"), "CODIGO");
  EXPECT_FALSE(std::filesystem::exists(dir.file("otro.cdx")));
  EXPECT_TRUE(runner::NETERROR());
  EXPECT_TRUE(user.done()) << user.report();
}

// A bag left cut short or without tags (a build killed half way) is made
// anew from its table by the reindex, with a message that says so; the
// standard open then finds its records through it.
TEST_F(DbuseTest, ADamagedBagIsRebuiltByTheReindexAndTheUserIsTold) {
  ASSERT_TRUE(runner::DBUSE(args()));
  fill();
  dbf::workareas().close_all();
  const struct {
    const char* name;
    std::string bytes;
  } damages[] = {{"vacío", ""}, {"cortado", std::string(700, '\0')}};
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    for (const char* bag : {"tercerx1.cdx", "tercerx2.cdx"}) {
      std::FILE* f = std::fopen(dir.file(bag).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(d.bytes.data(), 1, d.bytes.size(), f);
      std::fclose(f);
    }
    kit::ScriptedUser user;
    user.on("MSGALERT").see("tercerx1.cdx estaba dañado").see("Se reconstruyó a partir de").press("&Aceptar");
    user.on("MSGALERT").see("tercerx2.cdx estaba dañado").press("&Aceptar");
    runner::INDEXAU(dir.file("terceros"), dir.file("tercerx1"), "CODIGO");
    xb::call_function("INDEXAT", {Value::str(dir.file("terceros")), Value::str(dir.file("tercerx2")),
                                  Value::str("NOMBRE"), Value::str("TERCERX2")});
    EXPECT_TRUE(user.done()) << user.report();
    ASSERT_TRUE(runner::DBUSE(args()));
    dbf::WorkArea& w = *dbf::workareas().current();
    ASSERT_EQ(w.order_count(), 2);
    EXPECT_TRUE(w.seek(Value::str("C3"), false));
    EXPECT_EQ(w.key_count(), 2u);
    dbf::workareas().close_all();
  }
}

}  // namespace

namespace {

// A bag whose key would erase a file (left by another program) is refused
// when opened; the reindex builds it again from the key its opener gives,
// telling the user why, and the file is never touched.
TEST_F(DbuseTest, TheReindexRebuildsABagWhoseKeyCallsFeraseFromTheTablesOwnKey) {
  ASSERT_TRUE(runner::DBUSE(args()));
  fill();
  dbf::workareas().close_all();
  xb::write_whole_file(dir.file("victim.txt"), "intacto");
  std::filesystem::remove(dir.file("tercerx1.cdx"));
  {
    auto bag = dbf::open_index_bag(dir.file("tercerx1.cdx"), false, true);
    dbf::TagInfo info;
    info.name = "TERCERX1";
    info.key_expr = "CODIGO+LEFT(STR(FERASE(\"" + dir.file("victim.txt") + "\")),0)";
    info.key_length = 5;
    bag->create_tag(info, {{"C1   ", 1}, {"C3   ", 3}});
    bag->flush();
  }
  kit::ScriptedUser user;
  user.on("MSGALERT")
      .see("tercerx1.cdx estaba dañado")
      .see("La etiqueta TERCERX1 usa FERASE, que no se permite en un índice")
      .press("&Aceptar");
  runner::INDEXAU(dir.file("terceros"), dir.file("tercerx1"), "CODIGO");
  EXPECT_TRUE(user.done()) << user.report();
  ASSERT_TRUE(runner::DBUSE(args()));
  dbf::WorkArea& w = *dbf::workareas().current();
  EXPECT_EQ(w.order_tag(1)->info().key_expr, "CODIGO");
  EXPECT_TRUE(w.seek(Value::str("C3"), false));
  std::string left;
  ASSERT_TRUE(xb::read_whole_file(dir.file("victim.txt"), left));
  EXPECT_EQ(left, "intacto");
}

}  // namespace
