// Work areas over tables we create: orders kept against an in-memory model,
// seeks, scopes, filters, relations, LOCATE, COPY TO / APPEND FROM and the
// functions registered by name.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"
#include "xbase/database_hook.h"
#include "xbase/error.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"

namespace {

using xb::Value;

class WorkAreaTest : public dbftest::EngineTest {
 protected:
  dbf::WorkArea& items(bool shared = true) {
    dbf::Table::create(dir.file("items.dbf"), {{"COD", 'C', 6, 0, 0}, {"GRUPO", 'N', 3, 0, 0}, {"NOMBRE", 'C', 12, 0, 0}});
    dbf::OpenOptions opt;
    opt.shared = shared;
    opt.new_area = true;
    return dbf::workareas().open(dir.file("items.dbf"), "ITEMS", opt);
  }
  // An exclusive area of its own on the table `name` of the scratch folder.
  dbf::WorkArea& exclusive(const std::string& name, const std::string& alias) {
    dbf::OpenOptions opt;
    opt.shared = false;
    opt.new_area = true;
    return dbf::workareas().open(dir.file(name), alias, opt);
  }
  static void add(dbf::WorkArea& a, const std::string& cod, int grupo, const std::string& nombre) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(cod));
    a.put(1, Value::num(grupo, 3, 0));
    a.put(2, Value::str(nombre));
    a.commit();
  }
  static std::vector<uint32_t> walk(dbf::WorkArea& a) {
    std::vector<uint32_t> out;
    for (a.go_top(); !a.eof(); a.skip(1)) out.push_back(a.recno());
    return out;
  }
};

// Posting's pattern: the table under its file lock, records appended and
// written with their keys at the unlock. Deletions before it emptied
// leaves of the tag (its FOR leaves deleted records out), so the appends
// take pages back from the bag's free list.
TEST_F(WorkAreaTest, AppendsUnderTheFileLockAfterDeletionsLeaveFilesThatCheck) {
  dbf::WorkArea& a = items();
  a.order_create(dir.file("items.cdx"), "COD", "COD", "!DELETED()", false);
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(std::to_string(100000 + i)));
  }
  a.unlock_all();
  for (uint32_t r = 1; r <= 200; ++r) {
    a.go_to(r);
    ASSERT_TRUE(a.lock_record());
    a.delete_record();
    a.unlock_all();
  }
  ASSERT_TRUE(a.lock_file());
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(a.append_blank(false));
    a.put(0, Value::str(std::to_string(100000 + i)));
  }
  a.unlock_all();
  EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});
  EXPECT_EQ(a.key_count(), 400u);
}

TEST_F(WorkAreaTest, OrderMaintainedAgainstModelThroughRandomChanges) {
  dbf::WorkArea& a = items();
  a.order_create(dir.file("items.cdx"), "COD", "COD", "!DELETED()", false);
  a.order_create(dir.file("items.cdx"), "GRUPO", "GRUPO", "", false);
  std::mt19937 rng(7);
  std::map<uint32_t, std::pair<std::string, bool>> model;  // recno -> (cod, deleted)
  auto code = [&] { return std::to_string(100000 + rng() % 500); };
  for (int step = 0; step < 600; ++step) {
    int op = static_cast<int>(rng() % 10);
    if (op < 5 || model.empty()) {
      std::string c = code();
      add(a, c, static_cast<int>(rng() % 7), "N");
      model[a.recno()] = {c, false};
    } else {
      uint32_t r = 1 + rng() % static_cast<uint32_t>(model.size());
      a.go_to(r);
      ASSERT_TRUE(a.lock_record());
      if (op < 8) {
        std::string c = code();
        a.put(0, Value::str(c));
        model[r].first = c;
      } else if (op == 8) {
        a.delete_record();
        model[r].second = true;
      } else {
        a.recall();
        model[r].second = false;
      }
      a.unlock_all();
    }
  }
  // The COD order walks the live records by (code, recno).
  std::set<std::pair<std::string, uint32_t>> want;
  for (auto& [r, v] : model)
    if (!v.second) want.insert({v.first, r});
  a.set_order(a.order_number("COD"));
  std::vector<uint32_t> expect;
  for (auto& [c, r] : want) expect.push_back(r);
  EXPECT_EQ(walk(a), expect);
  EXPECT_EQ(a.key_count(), want.size());
  // Backwards too.
  std::vector<uint32_t> back;
  for (a.go_bottom(); !a.eof() && !a.bof(); a.skip(-1)) back.push_back(a.recno());
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, expect);
  // A reindex gives the same order.
  a.reindex();
  a.set_order(a.order_number("COD"));
  EXPECT_EQ(walk(a), expect);
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});

  // Pack renumbers the live records in their old order; the tags follow.
  dbf::OpenOptions opt;
  opt.shared = false;
  dbf::WorkArea& b = dbf::workareas().open(dir.file("items.dbf"), "", opt);
  b.order_list_add(dir.file("items.cdx"));
  b.pack();
  std::vector<std::pair<std::string, uint32_t>> packed;
  uint32_t r = 0;
  for (auto& [rec, v] : model)
    if (!v.second) packed.push_back({v.first, ++r});
  std::sort(packed.begin(), packed.end());
  expect.clear();
  for (auto& [c, rr] : packed) expect.push_back(rr);
  b.set_order(b.order_number("COD"));
  EXPECT_EQ(walk(b), expect);
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});
}

// DELETE and RECALL change only the record's mark. Every tag must end as a
// reindex builds it, whether its key or FOR reads the mark (directly, or
// deep inside other functions) or not. (A key may call no routine of the
// program's own: key_guard.h.)
TEST_F(WorkAreaTest, DeleteAndRecallLeaveEveryTagAsAReindexWould) {
  struct TagCase {
    const char* name;
    const char* key;
    const char* for_text;
  };
  const TagCase tags[] = {
      {"LLANO", "COD", ""},
      {"VIVOS", "COD", "!DELETED()"},
      {"MARCA", "IIF(DELETED(),'X','A')+COD", ""},
      {"RUTINA", "SUBSTR('AX',1+VAL(STR(IIF(DELETED(),1,0))),1)+COD", ""},
      {"FILTRO", "COD", "!DELETED() .AND. GRUPO >= 0"},
      {"FRUTINA", "COD", "SUBSTR('AX',1+VAL(STR(IIF(DELETED(),1,0))),1) == 'A'"},
  };
  // Record r holds code 100 + (r - 1) % 5; records 2, 8 and 11 end deleted.
  struct SeekCase {
    const char* tag;
    const char* key;
    uint32_t recno;  // 0: not found
  };
  const SeekCase seeks[] = {
      {"LLANO", "101", 2},    {"VIVOS", "101", 7},  {"VIVOS", "104", 5},  {"MARCA", "X101", 2},
      {"MARCA", "A101", 7},   {"MARCA", "X104", 0}, {"RUTINA", "X102", 8}, {"RUTINA", "A104", 5},
      {"FILTRO", "100", 1},   {"FILTRO", "101", 7}, {"FRUTINA", "101", 7}, {"FRUTINA", "104", 5},
  };
  xb::settings().deleted = false;  // seeks and walks show deleted records: the tags themselves are seen
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    dbf::workareas().close_all();
    std::filesystem::remove(dir.file("items.cdx"));
    dbf::WorkArea& a = items(shared);
    for (const TagCase& t : tags) a.order_create(dir.file("items.cdx"), t.name, t.key, t.for_text, false);
    for (int i = 0; i < 12; ++i) add(a, std::to_string(100 + i % 5), i, "N");
    auto mark = [&](uint32_t r, bool del) {
      a.go_to(r);
      ASSERT_TRUE(a.lock_record());
      if (del) a.delete_record();
      else a.recall();
      a.unlock_all();
    };
    for (uint32_t r : {2u, 5u, 8u, 11u}) mark(r, true);
    mark(5, false);
    mark(8, true);   // deleted twice
    mark(3, false);  // recalled while live
    mark(9, true);
    mark(9, false);
    for (const SeekCase& c : seeks) {
      a.set_order(a.order_number(c.tag));
      const bool found = a.seek(Value::str(c.key), false);
      EXPECT_EQ(found ? a.recno() : 0u, c.recno) << c.tag << " " << c.key;
    }
    std::map<std::string, std::vector<uint32_t>> walks;
    for (const TagCase& t : tags) {
      a.set_order(a.order_number(t.name));
      walks[t.name] = walk(a);
    }
    a.reindex();
    for (const TagCase& t : tags) {
      a.set_order(a.order_number(t.name));
      EXPECT_EQ(walk(a), walks[t.name]) << t.name;
    }
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});
  }
}

// put_from writes what put(field, src.get(src_field)) writes, whichever
// the two fields' types and widths, and blanks from a source at its end.
TEST_F(WorkAreaTest, PutFromWritesWhatPutOfGetWrites) {
  const std::vector<dbf::FieldDesc> src_fields = {
      {"TEXTO", 'C', 6, 0, 0}, {"CORTO", 'C', 4, 0, 0}, {"MONTO", 'N', 10, 2, 0}, {"FECHA", 'D', 8, 0, 0}};
  const std::vector<dbf::FieldDesc> dst_fields = {
      {"TEXTO", 'C', 6, 0, 0}, {"CORTO", 'C', 8, 0, 0}, {"MONTO", 'N', 12, 3, 0}, {"FECHA", 'D', 8, 0, 0}};
  dbf::Table::create(dir.file("src.dbf"), src_fields);
  dbf::Table::create(dir.file("a.dbf"), dst_fields);
  dbf::Table::create(dir.file("b.dbf"), dst_fields);
  dbf::WorkArea& src = exclusive("src.dbf", "SRC");
  dbf::WorkArea& a = exclusive("a.dbf", "A");
  dbf::WorkArea& b = exclusive("b.dbf", "B");
  ASSERT_TRUE(src.append_blank());
  src.put(0, Value::str("Ñu 1"));
  src.put(1, Value::str("larg"));
  src.put(2, Value::num(-12.5, 10, 2));
  src.put(3, Value::date(xb::ymd_to_day(2026, 2, 28)));
  src.commit();
  for (bool at_end : {false, true}) {
    SCOPED_TRACE(at_end ? "source at its end" : "source on a record");
    if (at_end) src.go_to(src.record_count() + 1);
    else src.go_to(1);
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(b.append_blank());
    for (int i = 0; i < 4; ++i) {
      a.put_from(i, src, i);
      b.put(i, src.get(i));
    }
    a.commit();
    b.commit();
  }
  dbf::workareas().close_all();
  const std::string da = dbftest::slurp(dir.file("a.dbf")), db = dbftest::slurp(dir.file("b.dbf"));
  // The header's date of last update may differ; nothing else may.
  ASSERT_GT(da.size(), 32u);
  EXPECT_EQ(da.substr(32), db.substr(32));
  EXPECT_NE(da.find("Ñu 1  larg    "), std::string::npos);
}

// The same for numeric fields of one width and decimals, over the texts a
// file may hold: written ones, and ones another program or damage left.
TEST_F(WorkAreaTest, PutFromANumberWritesWhatPutOfGetWrites) {
  const char* texts[] = {
      "       12.50", "      -12.50", "        0.05", "       -0.05", "        0.00", "       -0.00",
      "      012.50", "     12.5   ", "12.50       ", "       12.5 ", "        12.5", "      1,2.50",
      "    ********", "            ", "abc         ", "9999999999.9", "999999999.99", "  +12.50    ",
      "        1e+2", "   12.500000",
  };
  const std::vector<dbf::FieldDesc> fields = {{"MONTO", 'N', 12, 2, 0}};
  dbf::Table::create(dir.file("src.dbf"), fields);
  dbf::Table::create(dir.file("a.dbf"), fields);
  dbf::Table::create(dir.file("b.dbf"), fields);
  {
    dbf::WorkArea& src = exclusive("src.dbf", "SRC");
    for (size_t i = 0; i < std::size(texts); ++i) {
      ASSERT_TRUE(src.append_blank());
      src.commit();
    }
    dbf::workareas().close_all();
  }
  std::string bytes = dbftest::slurp(dir.file("src.dbf"));
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  for (size_t i = 0; i < std::size(texts); ++i) bytes.replace(header + i * 13 + 1, 12, texts[i]);
  dbftest::spit(dir.file("src.dbf"), bytes);
  dbf::WorkArea& src = exclusive("src.dbf", "SRC");
  dbf::WorkArea& a = exclusive("a.dbf", "A");
  dbf::WorkArea& b = exclusive("b.dbf", "B");
  for (uint32_t r = 1; r <= std::size(texts); ++r) {
    src.go_to(r);
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(b.append_blank());
    a.put_from(0, src, 0);
    b.put(0, src.get(0));
    EXPECT_EQ(a.get(0).n(), b.get(0).n()) << texts[r - 1];
    a.commit();
    b.commit();
  }
  dbf::workareas().close_all();
  const std::string da = dbftest::slurp(dir.file("a.dbf")), db = dbftest::slurp(dir.file("b.dbf"));
  ASSERT_GT(da.size(), 32u);
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(da.substr(header + i * 13, 13), db.substr(header + i * 13, 13)) << texts[i];
  EXPECT_EQ(da.substr(32), db.substr(32));
}

TEST_F(WorkAreaTest, SeekPartialSoftAndScopes) {
  dbf::WorkArea& a = items();
  const char* codes[] = {"A10", "A20", "B10", "B20", "B30", "C10"};
  for (int i = 0; i < 6; ++i) add(a, codes[i], i, "X");
  a.order_create(dir.file("items.cdx"), "", "COD", "", false);
  EXPECT_EQ(a.order_tag(1)->info().name, "ITEMS");
  EXPECT_TRUE(a.seek(Value::str("B"), false));
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_TRUE(a.found());
  EXPECT_FALSE(a.seek(Value::str("B15"), false));
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.get(0).s(), "      ");  // the phantom record after a failed seek
  EXPECT_FALSE(a.seek(Value::str("B15"), true));
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_FALSE(a.found());
  EXPECT_TRUE(a.seek(Value::str("B"), false, true));  // last of the B's
  EXPECT_EQ(a.recno(), 5u);
  EXPECT_FALSE(a.seek(Value::str("D"), true));
  EXPECT_TRUE(a.eof());

  a.set_scope(0, Value::str("B"));
  a.set_scope(1, Value::str("B"));
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(a.key_count(), 3u);
  a.go_to(4);
  EXPECT_EQ(a.key_no(), 2u);
  EXPECT_FALSE(a.seek(Value::str("A10"), false));
  a.go_bottom();
  EXPECT_EQ(a.recno(), 5u);
  a.set_scope(0, Value());
  a.set_scope(1, Value());
  EXPECT_EQ(a.key_count(), 6u);
}

TEST_F(WorkAreaTest, NumericKeysOrderByValueAndUniqueKeepsFirst) {
  dbf::WorkArea& a = items();
  int grupos[] = {5, -3, 12, 5, 0, -3};
  for (int i = 0; i < 6; ++i) add(a, "C" + std::to_string(i), grupos[i], "X");
  a.order_create(dir.file("items.cdx"), "GRUPO", "GRUPO", "", false);
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{2, 6, 5, 1, 4, 3}));
  EXPECT_TRUE(a.seek(Value::num(5), false));
  EXPECT_EQ(a.recno(), 1u);
  a.order_create(dir.file("items.cdx"), "GRUPOU", "GRUPO", "", true);
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{2, 5, 1, 3}));
  a.order_create(dir.file("items.cdx"), "GRUPOD", "GRUPO", "", false, true);
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{3, 4, 1, 5, 6, 2}));
  // In a descending order the top scope is the high end.
  a.set_scope(0, Value::num(5));
  a.set_scope(1, Value::num(0));
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{4, 1, 5}));
  EXPECT_EQ(a.key_count(), 3u);
  a.go_to(5);
  EXPECT_EQ(a.key_no(), 3u);
}

// A numeric key computed with decimals is the figure it shows: 0.1 * 3 keys
// as 0.3 (not the 0.30000000000000004 of its binary product), so it ties
// with a stored 0.30 and a seek of the amount finds it, whether the key was
// built with the order or written with a later change of the record.
TEST_F(WorkAreaTest, NumericKeysWithDecimalsAreRoundedToTheFigureTheyShow) {
  dbf::Table::create(dir.file("lineas.dbf"), {{"PRECIO", 'N', 10, 2, 0}, {"CANT", 'N', 10, 2, 0}});
  dbf::WorkArea& a = exclusive("lineas.dbf", "LINEAS");
  const double rows[][2] = {{0.1, 3}, {0.3, 1}, {1.1, 1.1}, {0.5, 0.5}};
  for (const auto& r : rows) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::num(r[0], 10, 2));
    a.put(1, Value::num(r[1], 10, 2));
    a.commit();
  }
  a.order_create(dir.file("lineas.cdx"), "TOTAL", "PRECIO*CANT", "", false);
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{4, 1, 2, 3}));
  EXPECT_TRUE(a.seek(Value::num(0.3, -1, 2), false));
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_TRUE(a.seek(Value::num(1.21, -1, 2), false));
  EXPECT_EQ(a.recno(), 3u);
  // A later write keys the record the same way.
  a.go_to(4);
  a.put(0, Value::num(0.1, 10, 2));
  a.put(1, Value::num(12.1, 10, 2));
  a.commit();
  EXPECT_TRUE(a.seek(Value::num(1.21, -1, 2), false));
  EXPECT_EQ(a.recno(), 3u);
  a.skip(1);
  EXPECT_EQ(a.recno(), 4u);
}

TEST_F(WorkAreaTest, FilterAndDeletedAffectNavigationAndLocate) {
  dbf::WorkArea& a = items();
  for (int i = 1; i <= 8; ++i) add(a, "C" + std::to_string(i), i % 3, "X");
  a.go_to(2);
  ASSERT_TRUE(a.lock_record());
  a.delete_record();
  a.unlock_all();
  a.set_filter(xb::compile_block("GRUPO = 1"), "GRUPO = 1");
  EXPECT_EQ(a.filter_text(), "GRUPO = 1");
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{1, 4, 7}));
  a.clear_filter();
  dbf::Scope s;
  s.for_cond = xb::compile_block("GRUPO = 2");
  EXPECT_TRUE(a.locate(s));
  EXPECT_EQ(a.recno(), 5u);  // record 2 is deleted
  EXPECT_TRUE(a.continue_locate());
  EXPECT_EQ(a.recno(), 8u);
  EXPECT_FALSE(a.continue_locate());
  EXPECT_TRUE(a.eof());
  xb::settings().deleted = false;
  EXPECT_TRUE(a.locate(s));
  EXPECT_EQ(a.recno(), 2u);
}

TEST_F(WorkAreaTest, KeyCountAndPositionCountOnlyTheRowsNavigationShows) {
  dbf::WorkArea& a = items();
  // C1..C9, GRUPO = i % 3; C2, C3 and C7 deleted.
  for (int i = 1; i <= 9; ++i) add(a, "C" + std::to_string(i), i % 3, "X");
  for (uint32_t r : {2u, 3u, 7u}) {
    a.go_to(r);
    ASSERT_TRUE(a.lock_record());
    a.delete_record();
  }
  a.unlock_all();
  a.order_create(dir.file("items.cdx"), "COD", "COD", "", false);
  a.order_create(dir.file("items.cdx"), "VIVOS", "COD", "!Deleted()", false);
  a.order_create(dir.file("items.cdx"), "GRUPOD", "GRUPO", "", false, true);
  struct Case {
    const char* order;  // "" for natural order
    bool deleted;       // SET DELETED
    const char* filter;
    const char* scope;  // top and bottom scope, "" for none
    uint32_t count;
  };
  const Case cases[] = {
      {"", false, "", "", 9},          {"", true, "", "", 6},
      {"", true, "GRUPO = 1", "", 2},  {"", false, "GRUPO = 0", "", 3},
      {"COD", false, "", "", 9},       {"COD", true, "", "", 6},
      {"COD", true, "GRUPO <> 2", "", 4},
      {"VIVOS", true, "", "", 6},      {"VIVOS", false, "", "", 6},
      {"VIVOS", false, "GRUPO = 1", "", 2},
      {"GRUPOD", true, "", "", 6},     {"GRUPOD", true, "", "0", 2},
      {"GRUPOD", false, "", "0", 3},   {"GRUPOD", true, "COD >= 'C4'", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("orden ") + c.order + (c.deleted ? " deleted on" : " deleted off") + " filtro " + c.filter +
                 " ámbito " + c.scope);
    xb::settings().deleted = c.deleted;
    a.set_order(a.order_number(c.order));
    a.set_scope(0, *c.scope ? Value::num(std::atoi(c.scope)) : Value());
    a.set_scope(1, *c.scope ? Value::num(std::atoi(c.scope)) : Value());
    if (*c.filter) a.set_filter(xb::compile_block(c.filter), c.filter); else a.clear_filter();
    EXPECT_EQ(a.key_count(), c.count);
    // Positions number the rows a walk visits 1, 2, 3...; a row the walk
    // skips has none, and asking leaves the area where it was.
    std::vector<uint32_t> shown = walk(a);
    EXPECT_EQ(shown.size(), c.count);
    for (size_t i = 0; i < shown.size(); ++i) {
      a.go_to(shown[i]);
      EXPECT_EQ(a.key_no(), i + 1) << "registro " << shown[i];
      EXPECT_EQ(a.recno(), shown[i]);
    }
    for (uint32_t r = 1; r <= 9; ++r) {
      if (std::find(shown.begin(), shown.end(), r) != shown.end()) continue;
      a.go_to(r);
      EXPECT_EQ(a.key_no(), 0u) << "registro " << r;
    }
    a.set_scope(0, Value());
    a.set_scope(1, Value());
  }
}

TEST_F(WorkAreaTest, ARecordFoundThroughAnOrderIsReadWhenItsContentsAreAsked) {
  // Exclusive, so changes need no lock (a lock re-reads the record): each
  // change below starts from a record the area only stood on, and must take
  // that record's own fields, never the last record read.
  dbf::WorkArea& a = items(false);
  for (int i = 1; i <= 6; ++i) add(a, "C" + std::to_string(i), i, "N" + std::to_string(i));
  a.order_create(dir.file("items.cdx"), "VIVOS", "COD", "!Deleted()", false);
  a.go_to(1);
  ASSERT_TRUE(a.seek(Value::str("C4"), false));
  EXPECT_EQ(a.recno(), 4u);
  a.put(2, Value::str("NUEVO"));
  a.skip(1);
  EXPECT_EQ(a.get(0).s(), "C5    ");
  ASSERT_TRUE(a.seek(Value::str("C4"), false));
  EXPECT_EQ(a.get(0).s(), "C4    ");
  EXPECT_EQ(a.get(1).n(), 4);
  EXPECT_EQ(a.get(2).s(), "NUEVO       ");
  ASSERT_TRUE(a.seek(Value::str("C5"), false));
  EXPECT_FALSE(a.deleted());
  a.delete_record();
  EXPECT_FALSE(a.seek(Value::str("C5"), false));
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{1, 2, 3, 4, 6}));
  ASSERT_TRUE(a.seek(Value::str("C4"), false));
  a.skip(1);
  EXPECT_EQ(a.recno(), 6u);
  EXPECT_EQ(a.get(2).s(), "N6          ");
  a.set_order(0);
  a.go_to(5);
  EXPECT_TRUE(a.deleted());
  EXPECT_EQ(a.get(2).s(), "N5          ");
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});
}

TEST_F(WorkAreaTest, ClosingWritesTheBufferedChangeWithItsKeys) {
  // Closed by the engine (as a scope guard does) and by name.
  for (bool by_name : {false, true}) {
    SCOPED_TRACE(by_name ? "DBCLOSEAREA" : "close");
    dbf::workareas().close_all();
    dbf::WorkArea& a = items();
    a.order_create(dir.file("items.cdx"), "COD", "COD", "", false);
    add(a, "B1", 1, "X");
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str("A9"));  // left buffered
    if (by_name) xb::call_function("DBCLOSEAREA"); else dbf::workareas().close(a.number());
    EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});
  }
}

// Two shared opens of one table stand for two terminals: the record is
// read after its lock is had, so a change the other made before is seen,
// and a refused lock or a missing record leaves nothing locked.
TEST_F(WorkAreaTest, GoToLockedReadsTheRecordUnderItsLock) {
  dbf::WorkArea& a = items();
  for (int i = 1; i <= 3; ++i) add(a, "C" + std::to_string(i), i, "X");
  dbf::OpenOptions opt;
  opt.shared = true;
  opt.new_area = true;
  dbf::WorkArea& b = dbf::workareas().open(dir.file("items.dbf"), "OTRA", opt);
  b.go_to(2);
  EXPECT_EQ(b.get(2).s(), "X           ");  // read before the other's change

  ASSERT_TRUE(a.go_to_locked(2));
  EXPECT_TRUE(a.table().record_locked(2));
  a.put(2, Value::str("DE A"));
  EXPECT_FALSE(b.go_to_locked(2));
  EXPECT_EQ(b.recno(), 2u);
  EXPECT_FALSE(b.table().record_locked(2));
  ASSERT_TRUE(a.go_to_locked(3));  // gives record 2 up, its change written
  EXPECT_FALSE(a.table().record_locked(2));
  EXPECT_TRUE(a.table().record_locked(3));

  ASSERT_TRUE(b.go_to_locked(2));
  EXPECT_EQ(b.get(2).s(), "DE A        ");
  b.unlock_all();
  EXPECT_FALSE(b.go_to_locked(9));
  EXPECT_TRUE(b.eof());
  EXPECT_FALSE(b.table().record_locked(9));
}

TEST_F(WorkAreaTest, RelationMovesChildAndAliasFieldsReachOtherAreas) {
  dbf::WorkArea& a = items();
  add(a, "A1", 1, "uno");
  add(a, "A2", 2, "dos");
  dbf::Table::create(dir.file("grupos.dbf"), {{"GRUPO", 'N', 3, 0, 0}, {"DESC", 'C', 10, 0, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& g = dbf::workareas().open(dir.file("grupos.dbf"), "", opt);
  for (int i = 2; i >= 1; --i) {
    ASSERT_TRUE(g.append_blank());
    g.put(0, Value::num(i, 3, 0));
    g.put(1, Value::str("Grupo " + std::to_string(i)));
  }
  g.commit();
  g.order_create(dir.file("grupos.cdx"), "GRUPO", "GRUPO", "", false);
  dbf::workareas().select(a.number());
  a.add_relation(g.number(), xb::compile_block("GRUPO"), "GRUPO");
  a.go_top();
  EXPECT_EQ(g.recno(), 2u);
  a.skip(1);
  EXPECT_EQ(g.recno(), 1u);
  Value v;
  ASSERT_TRUE(xb::database_hook()->get_field("GRUPOS", "DESC", v));
  EXPECT_EQ(v.s(), "Grupo 2   ");
  ASSERT_TRUE(xb::database_hook()->get_field("", "NOMBRE", v));
  EXPECT_EQ(v.s(), "dos         ");
  EXPECT_FALSE(xb::database_hook()->get_field("NOHAY", "DESC", v));
  // The same through the evaluator: bare names, alias->field, alias->(expr).
  EXPECT_EQ(xb::eval("NOMBRE").s(), "dos         ");
  EXPECT_EQ(xb::eval("GRUPOS->DESC").s(), "Grupo 2   ");
  EXPECT_EQ(xb::eval("GRUPOS->(RECNO())").n(), 1);
  EXPECT_EQ(dbf::workareas().selected(), a.number());
  int prev = xb::database_hook()->select_alias("grupos");
  EXPECT_EQ(prev, a.number());
  EXPECT_EQ(dbf::workareas().selected(), g.number());
}

TEST_F(WorkAreaTest, CopyToAndAppendFromWithForAndWhile) {
  dbf::WorkArea& a = items();
  for (int i = 1; i <= 10; ++i) add(a, "C" + std::to_string(i), i % 2, "Ñ" + std::to_string(i));
  xb::call_function("__DBCOPY", {Value::str(dir.file("pares")), Value(), Value::str("GRUPO = 0")});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& p = dbf::workareas().open(dir.file("pares.dbf"), "", opt);
  EXPECT_EQ(p.record_count(), 5u);
  p.go_top();
  EXPECT_EQ(p.get(2).s(), "Ñ2          ");
  dbf::workareas().select(a.number());
  a.go_to(3);
  // WHILE stops at the first record that fails it, starting from the current one.
  xb::call_function("__DBAPP", {Value::str(dir.file("pares.dbf")), Value(), Value(), Value::str("GRUPO = 0")});
  EXPECT_EQ(a.record_count(), 15u);
  a.go_to(15);
  EXPECT_EQ(a.get(0).s(), "C10   ");
}

TEST_F(WorkAreaTest, FunctionsByName) {
  using xb::call_function;
  items();
  dbf::workareas().close_all();
  call_function("DBUSEAREA", {Value::logical(true), Value(), Value::str(dir.file("items")), Value::str("IT")});
  EXPECT_FALSE(call_function("NETERR").l());
  EXPECT_EQ(call_function("ALIAS").s(), "IT");
  EXPECT_TRUE(call_function("USED").l());
  for (int i = 1; i <= 3; ++i) {
    call_function("DBAPPEND");
    call_function("FIELDPUT", {Value::num(1), Value::str("K" + std::to_string(i))});
  }
  call_function("DBCOMMIT");
  EXPECT_EQ(call_function("RECCOUNT").n(), 3);
  EXPECT_EQ(call_function("FIELDPOS", {Value::str("nombre")}).n(), 3);
  EXPECT_EQ(call_function("FIELDNAME", {Value::num(2)}).s(), "GRUPO");
  Value st = call_function("DBSTRUCT");
  ASSERT_EQ(st.a()->items.size(), 3u);
  EXPECT_EQ(st.a()->items[1].a()->items[1].s(), "N");
  call_function("ORDCONDSET", {Value::str("!DELETED()")});
  call_function("ORDCREATE", {Value::str(dir.file("it.cdx")), Value::str("COD"), Value::str("COD")});
  EXPECT_EQ(call_function("ORDFOR").s(), "!DELETED()");
  EXPECT_EQ(call_function("ORDKEY").s(), "COD");
  EXPECT_EQ(call_function("INDEXKEY", {Value::num(0)}).s(), "COD");  // 0: the controlling order
  EXPECT_EQ(call_function("INDEXKEY", {Value::num(1)}).s(), "COD");
  EXPECT_EQ(call_function("INDEXKEY", {Value::num(2)}).s(), "");
  EXPECT_EQ(call_function("INDEXORD").n(), 1);
  EXPECT_TRUE(call_function("DBSEEK", {Value::str("K2")}).l());
  EXPECT_EQ(call_function("RECNO").n(), 2);
  EXPECT_TRUE(call_function("RLOCK").l());
  call_function("DBDELETE");
  EXPECT_EQ(call_function("ORDKEYCOUNT").n(), 2);
  call_function("DBGOTOP");
  EXPECT_EQ(call_function("RECNO").n(), 1);
  call_function("DBSKIP");
  EXPECT_EQ(call_function("RECNO").n(), 3);
  EXPECT_EQ(call_function("ORDSETFOCUS", {Value::num(0)}).s(), "COD");
  struct Counter : xb::Block {
    int n = 0;
    Value call(xb::Args&) override { return Value::num(++n); }
  };
  auto counter = std::make_shared<Counter>();
  call_function("DBEVAL", {Value::block(counter), Value::str("RECNO() > 1")});
  EXPECT_EQ(counter->n, 1);  // record 2 is deleted and hidden
  EXPECT_EQ(call_function("SELECT", {Value::str("IT")}).n(), 1);
  call_function("DBCLOSEAREA");
  EXPECT_FALSE(call_function("USED").l());
  EXPECT_TRUE(call_function("EOF").l());
}

TEST_F(WorkAreaTest, FailedOpenSetsNetErrThroughTheErrorHandler) {
  items(false);  // held exclusively by this area
  int calls = 0;
  auto prev = xb::set_error_handler([&](xb::Error& e) {
    ++calls;
    EXPECT_EQ(e.gen_code, xb::EG_OPEN);
    EXPECT_EQ(e.os_code, dbf::kSharingViolation);
    return xb::ErrorAction::Default;
  });
  xb::call_function("DBUSEAREA", {Value::logical(true), Value(), Value::str(dir.file("items.dbf")), Value::str("OTRO")});
  xb::set_error_handler(prev);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(xb::call_function("NETERR").l());
  EXPECT_EQ(dbf::workareas().find_alias("OTRO"), 0);
}

TEST_F(WorkAreaTest, ManyAreasAliasesAndLowestFree) {
  items();
  dbf::workareas().close_all();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  for (int i = 1; i <= 300; ++i) dbf::workareas().open(dir.file("items.dbf"), "A" + std::to_string(i), opt);
  EXPECT_EQ(dbf::workareas().find_alias("a300"), 300);
  dbf::workareas().close(7);
  EXPECT_EQ(dbf::workareas().lowest_free(), 7);
  EXPECT_THROW(dbf::workareas().open(dir.file("items.dbf"), "A8", opt), xb::XbError);
  dbf::workareas().select(0);
  EXPECT_EQ(dbf::workareas().selected(), 7);
}

}  // namespace
