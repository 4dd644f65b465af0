// An exclusive open keeps its records, pages and keys in memory and writes
// them back later; a shared one writes each change at once. The same random
// mix of appends, seeks, skips, replaces, deletes, recalls, scopes, key
// counts and reindexes runs on both; they must answer alike.
#include <random>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"

namespace {

using xb::Value;

class ExclusiveAgainstShared : public dbftest::EngineTest {
 protected:
  dbf::WorkArea& open_table(const std::string& name, const std::string& alias, bool shared) {
    const std::string path = dir.file(name + ".dbf");
    dbf::Table::create(path, {{"COD", 'C', 6, 0, 0}, {"GRUPO", 'N', 3, 0, 0}});
    dbf::OpenOptions opt;
    opt.shared = shared;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(path, alias, opt);
    const std::string bag = dir.file(name + ".cdx");
    // A FOR tag, a numeric one, a UNIQUE one (the first record of a key
    // stays) and a DESCENDING one.
    a.order_create(bag, "COD", "COD", "!DELETED()", false);
    a.order_create(bag, "GRUPO", "GRUPO", "", false);
    a.order_create(bag, "UCOD", "COD", "", true);
    a.order_create(bag, "DCOD", "COD+STR(GRUPO,3)", "", false, true);
    return a;
  }
  // What the area answers now, in a form two areas can compare.
  static std::string state(dbf::WorkArea& a) {
    return std::to_string(a.recno()) + (a.eof() ? " eof" : "") + (a.bof() ? " bof" : "") + (a.found() ? " found" : "");
  }
  static std::vector<uint32_t> walk(dbf::WorkArea& a) {
    std::vector<uint32_t> out;
    for (a.go_top(); !a.eof(); a.skip(1)) out.push_back(a.recno());
    return out;
  }
};

TEST_F(ExclusiveAgainstShared, AnExclusiveOpenAnswersAsASharedOneThroughRandomWork) {
  dbf::WorkArea& ex = open_table("ex", "EX", false);
  dbf::WorkArea& sh = open_table("sh", "SH", true);
  std::mt19937 rng(11);
  auto code = [&] { return std::to_string(100000 + rng() % 60); };
  std::string log;
  for (int step = 0; step < 1500; ++step) {
    const int op = static_cast<int>(rng() % 20);
    const std::string c = code();
    const int g = static_cast<int>(rng() % 9);
    const uint32_t count = sh.record_count();
    const uint32_t r = count == 0 ? 0 : 1 + rng() % count;
    const int order = static_cast<int>(rng() % 5);  // 0: natural order
    const int tag = 1 + order % 4;
    const long n = static_cast<long>(rng() % 7) - 3;
    std::string what;
    for (dbf::WorkArea* a : {&ex, &sh}) {
      if (op < 8 || r == 0) {
        // Appends, several before a commit, so keys wait in the batch.
        what = "append " + c;
        ASSERT_TRUE(a->append_blank());
        a->put(0, Value::str(c));
        a->put(1, Value::num(g, 3, 0));
        if (op == 0) a->commit();
      } else if (op < 10) {
        what = "seek " + c.substr(0, 5) + " order " + std::to_string(tag);
        a->set_order(tag);
        a->seek(Value::str(c.substr(0, 5)), op == 9);
      } else if (op < 12) {
        what = "skip " + std::to_string(n) + " order " + std::to_string(order);
        a->set_order(order);
        if (op == 10) a->go_top();
        else a->go_bottom();
        a->skip(n);
      } else if (op < 14) {
        what = "replace " + std::to_string(r) + " " + c;
        a->go_to(r);
        ASSERT_TRUE(a->lock_record());
        a->put(0, Value::str(c));
        if (op == 13) a->put(1, Value::num(g, 3, 0));
        a->unlock_all();
      } else if (op == 14) {
        what = "delete " + std::to_string(r);
        a->go_to(r);
        ASSERT_TRUE(a->lock_record());
        a->delete_record();
        a->unlock_all();
      } else if (op == 15) {
        what = "recall " + std::to_string(r);
        a->go_to(r);
        ASSERT_TRUE(a->lock_record());
        a->recall();
        a->unlock_all();
      } else if (op == 16) {
        what = "key count and position, order " + std::to_string(order);
        a->set_order(order);
        a->go_to(r);
        what += " " + std::to_string(a->key_count()) + " " + std::to_string(a->key_no());
      } else if (op == 17) {
        what = "scope " + c.substr(0, 5) + " order " + std::to_string(tag);
        a->set_order(tag);
        a->set_scope(0, Value::str(c.substr(0, 5)));
        a->go_top();
        what += " " + std::to_string(a->key_count());
        a->set_scope(0, Value());
      } else if (op == 18) {
        what = "position " + std::to_string(r) + " order " + std::to_string(order);
        a->set_order(order);
        a->go_key_position(r);
      } else {
        what = step % 7 == 0 ? "reindex" : "commit";
        if (step % 7 == 0) a->reindex();
        else a->commit();
      }
      if (a == &ex) log = what + ": " + state(*a);
    }
    ASSERT_EQ(log, what + ": " + state(sh)) << "step " << step;
  }
  for (int order = 1; order <= 4; ++order) {
    ex.set_order(order);
    sh.set_order(order);
    EXPECT_EQ(walk(ex), walk(sh)) << "order " << order;
    EXPECT_EQ(ex.key_count(), sh.key_count()) << "order " << order;
  }
  dbf::workareas().close_all();
  // Both files hold the same entries, every tag what a rebuild gives.
  const auto ex_check = dbf::check_table(dir.file("ex.dbf"), {dir.file("ex.cdx")});
  EXPECT_EQ(ex_check, dbf::check_table(dir.file("sh.dbf"), {dir.file("sh.cdx")}));
  for (const std::string& m : ex_check) ADD_FAILURE() << m;
}

}  // namespace
