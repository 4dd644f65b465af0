// Damaged tables, memo files and index bags, each of the kind a crash, a
// bad disk or a foreign writer leaves: every one is a clear error in
// bounded time (never a loop, never "nothing there"), the checker names
// it, and neither reading nor checking changes a byte of the files.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>

#include "dbf/cdx_bag.h"
#include "dbf/cdx_check.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"
#include "fixtures.h"
#include "xbase/error.h"

namespace {

using xb::Value;

using dbftest::slurp;
using dbftest::spit;
uint32_t le32(const std::string& s, size_t at) {
  const auto* u = reinterpret_cast<const unsigned char*>(s.data() + at);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
void put_le32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The fields: COD C(6), VALOR N(8,2), HORA C(8), NOTA M; record length 33.
constexpr size_t kHeaderLength = 32 + 4 * 32 + 1;
constexpr size_t kRecordLength = 33;
constexpr size_t kHoraDescriptor = 32 + 2 * 32;
constexpr size_t kHoraOffset = 15, kNotaOffset = 23;

class DamagedFiles : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dbf::Table::create(dir.file("base.dbf"),
                       {{"COD", 'C', 6, 0, 0}, {"VALOR", 'N', 8, 2, 0}, {"HORA", 'C', 8, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
    dbf::OpenOptions opt;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("base.dbf"), "", opt);
    a.order_create(dir.file("base.cdx"), "COD", "COD", "", false);
    a.order_create(dir.file("base.cdx"), "VALOR", "VALOR", "", false);
    for (int i = 1; i <= 1500; ++i) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str("C" + std::to_string(100000 + i).substr(1)));
      a.put(1, Value::num((i * 37) % 1000, 8, 2));
      a.put(2, Value::str("ZZZZZZZZ"));
      a.put(3, Value::memo("nota " + std::to_string(i)));
    }
    dbf::workareas().close_all();
    for (const char* ext : {"dbf", "fpt", "cdx"}) base_[ext] = slurp(dir.file(std::string("base.") + ext));
    ASSERT_EQ(le32(base_["dbf"], 8) & 0xFFFF, kHeaderLength);
    ASSERT_EQ(dbf::check_table(dir.file("base.dbf"), {dir.file("base.cdx")}), std::vector<std::string>{});
  }
  // The offset of the first leaf of a tag (a leaf that is not a root and
  // has no left sibling).
  uint32_t first_leaf() {
    const std::string& c = base_["cdx"];
    for (uint32_t off = 1024; off + 512 <= c.size(); off += 512)
      if (c[off] == 2 && c[off + 1] == 0 && le32(c, off + 4) == 0xFFFFFFFF && le32(c, off + 8) != 0xFFFFFFFF) return off;
    ADD_FAILURE() << "no leaf found";
    return 0;
  }
  // Writes bad.dbf/fpt/cdx: the base files with `ext`'s one damaged.
  void write_bad(const std::string& ext, const std::function<void(std::string&)>& damage) {
    for (auto& [e, bytes] : base_) {
      std::string b = bytes;
      if (e == ext) damage(b);
      spit(dir.file("bad." + e), b);
    }
  }
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> m;
    for (const char* ext : {"dbf", "fpt", "cdx"}) m[ext] = slurp(dir.file(std::string("bad.") + ext));
    return m;
  }
  // Reads everything a user could reach, in natural order and through each
  // tag; returns the first error's text ("" when all of it read).
  std::string use_all() {
    try {
      dbf::OpenOptions opt;
      dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
      for (a.go_top(); !a.eof(); a.skip(1))
        for (size_t f = 0; f < a.fields().size(); ++f) a.get(static_cast<int>(f));
      a.order_list_add(dir.file("bad.cdx"));
      for (int o = 1; o <= a.order_count(); ++o) {
        a.set_order(o);
        for (a.go_top(); !a.eof(); a.skip(1)) {}
        for (a.go_bottom(); !a.bof(); a.skip(-1)) {}
        a.key_count();
      }
      dbf::workareas().close_all();
      return {};
    } catch (const dbf::DbfError& e) {
      dbf::workareas().close_all();
      return e.what();
    } catch (const xb::XbError& e) {
      dbf::workareas().close_all();
      return e.error()->description;
    }
  }
  // Seeks every record's own code and amount through their tags; returns
  // the first error's text ("" when every seek found its record's key).
  std::string seek_all() {
    try {
      dbf::OpenOptions opt;
      opt.read_only = true;
      dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
      a.order_list_add(dir.file("bad.cdx"));
      for (int o = 1; o <= 2; ++o)
        for (uint32_t r = 1; r <= a.record_count(); ++r) {
          a.set_order(0);
          a.go_to(r);
          Value key = a.get(o - 1);
          a.set_order(o);
          a.seek(key, false);
        }
      dbf::workareas().close_all();
      return {};
    } catch (const dbf::DbfError& e) {
      dbf::workareas().close_all();
      return e.what();
    }
  }
  // The offset of the tag COD's key expression in the bag.
  size_t cod_expression() {
    const std::string& c = base_["cdx"];
    for (size_t at = c.find(std::string("COD\0", 4)); at != std::string::npos; at = c.find(std::string("COD\0", 4), at + 1))
      if (at % 512 == 0) return at;
    ADD_FAILURE() << "no expression found";
    return 0;
  }
  std::map<std::string, std::string> base_;
};

TEST_F(DamagedFiles, EachDamageIsNamedByTheCheckAndChangesNothing) {
  const uint32_t leaf = first_leaf();
  const uint32_t dir_root = le32(base_["cdx"], 0);
  auto record = [](int r) { return kHeaderLength + static_cast<size_t>(r - 1) * kRecordLength; };
  struct Case {
    const char* what;
    const char* ext;
    std::function<void(std::string&)> damage;
    bool reading_fails;  // reading (not only the check) meets the damage
    const char* seek_error = nullptr;  // seeking each record's keys meets this error
  };
  const std::vector<Case> cases = {
      {"header length cutting the descriptors", "dbf", [](std::string& s) { s[8] = 64; s[9] = 0; }, true},
      {"unknown version byte", "dbf", [](std::string& s) { s[0] = '\x77'; }, true},
      {"version byte without a memo file", "dbf", [](std::string& s) { s[0] = '\x03'; }, true},
      {"table cut inside the records", "dbf", [&](std::string& s) { s.resize(record(100) + 5); }, true},
      {"descriptor width past the record", "dbf", [](std::string& s) { s[32 + 16] = '\xC8'; }, true},
      {"garbage memo pointer", "dbf", [&](std::string& s) { s.replace(record(3) + kNotaOffset, 10, "   12ab   "); }, true},
      {"date-time field holding no date", "dbf", [](std::string& s) { s[kHoraDescriptor + 11] = 'T'; }, true},
      {"memo next-free block 0xFFFFFFFF", "fpt", [](std::string& s) { put_le32(s, 0, 0xFFFFFFFF); }, false},
      {"memo next-free block inside the header", "fpt", [](std::string& s) { s[0] = s[1] = s[2] = 0; s[3] = 1; }, false},
      {"memo block size changed", "fpt", [](std::string& s) { s[6] = 0x40; s[7] = 0; }, true},
      {"memo file cut after its header", "fpt", [](std::string& s) { s.resize(600); }, true},
      {"index cut in the middle", "cdx", [](std::string& s) { s.resize(s.size() / 2 + 100); }, true},
      // The first key of the first leaf now sorts after the second; the
      // leaf's right link leads back to itself.
      {"leaf key byte flipped", "cdx", [&](std::string& s) { s[leaf + 511] = static_cast<char>(s[leaf + 511] ^ 0x80); }, true},
      {"leaf linked to itself", "cdx", [&](std::string& s) { put_le32(s, leaf + 8, leaf); }, true},
      {"tag directory root past the end", "cdx", [](std::string& s) { put_le32(s, 0, 0x7FFFFE00); }, true},
      {"empty tag directory", "cdx", [&](std::string& s) { s[dir_root + 2] = s[dir_root + 3] = 0; }, true},
      {"free list into a live leaf", "cdx", [&](std::string& s) { put_le32(s, 4, leaf); }, false},
      {"memo field of width 1", "dbf", [](std::string& s) { s[32 + 3 * 32 + 16] = 1; }, true},
      // A refused open must not settle the appended mark it found.
      {"count past the end of the file", "dbf", [](std::string& s) { put_le32(s, 4, 30000); put_le32(s, 24, 30001); }, true},
      // The first entry of a leaf names another record: a walk goes on in
      // order, a seek that lands there finds another record's key.
      {"record number flipped in a leaf", "cdx", [&](std::string& s) { s[leaf + 24] = static_cast<char>(s[leaf + 24] ^ 0x08); },
       false, "Índice dañado"},
      // The tag COD (texts) now takes a number: no key can be built.
      {"key expression of another type", "cdx", [&](std::string& s) { s.replace(cod_expression(), 3, "1+2"); }, false,
       "debe dar un texto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bad(c.ext, c.damage);
    auto before = snapshot();
    std::vector<std::string> problems = dbf::check_table(dir.file("bad.dbf"), {dir.file("bad.cdx")});
    EXPECT_FALSE(problems.empty());
    // The table check reports everything the index checker finds.
    for (auto& p : dbf::check_index_file(dir.file("bad.cdx")).problems)
      EXPECT_NE(std::find(problems.begin(), problems.end(), "índice " + dir.file("bad.cdx") + ": " + p), problems.end()) << p;
    std::string error = use_all();
    if (c.reading_fails) EXPECT_NE(error, ""); else EXPECT_EQ(error, "");
    if (c.seek_error) {
      const std::string seek_error = seek_all();
      EXPECT_NE(seek_error.find(c.seek_error), std::string::npos) << seek_error;
    }
    std::ostringstream sink;
    try {
      dbf::dump_order(dir.file("bad.dbf"), dir.file("bad.cdx"), "COD", sink);
    } catch (const dbf::DbfError&) {
    }
    EXPECT_TRUE(snapshot() == before) << "the files changed";
  }
}

TEST_F(DamagedFiles, WritesRefuseADamagedMemoHeaderAndSkipADamagedFreeList) {
  for (uint32_t next : {0xFFFFFFFFu, 1u}) {
    SCOPED_TRACE(next);
    write_bad("fpt", [&](std::string& s) {
      for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(next >> (24 - 8 * i));
    });
    auto before = snapshot();
    dbf::OpenOptions opt;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
    // Each save refused takes its record back: no blank record is left
    // counted, however often the user tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str("NUEVO"));
      a.put(3, Value::memo("texto nuevo"));
      EXPECT_THROW(a.commit(), dbf::DbfError);
      EXPECT_EQ(a.record_count(), 1500u);
      EXPECT_TRUE(a.eof());
    }
    dbf::workareas().close_all();
    EXPECT_EQ(slurp(dir.file("bad.fpt")), before["fpt"]) << "the memo header was overwritten";
    const std::string table = slurp(dir.file("bad.dbf"));
    EXPECT_EQ(le32(table, 4), 1500u);
    EXPECT_EQ(table.size(), before["dbf"].size());
    EXPECT_EQ(slurp(dir.file("bad.cdx")), before["cdx"]);
  }
  // A free list pointing at a live page is left, not followed: the appends
  // take new pages and every tag stays whole.
  write_bad("cdx", [&](std::string& s) { put_le32(s, 4, first_leaf()); });
  dbf::OpenOptions opt;
  dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
  a.order_list_add(dir.file("bad.cdx"));
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str("A" + std::to_string(i)));
    a.put(1, Value::num(i, 8, 2));
  }
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("bad.dbf"), {dir.file("bad.cdx")}), std::vector<std::string>{});
}

TEST_F(DamagedFiles, DateTimeFieldsReadTheirDayOrRefuseGarbage) {
  write_bad("dbf", [](std::string& s) {
    s[kHoraDescriptor + 11] = 'T';
    size_t first = kHeaderLength + kHoraOffset;
    put_le32(s, first, 2460000);  // a day of the year 2023
    put_le32(s, first + 4, 0);
    s.replace(first + kRecordLength, 8, std::string(8, '\0'));
  });
  dbf::OpenOptions opt;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
  a.go_to(1);
  EXPECT_EQ(a.get(2).d(), 2460000);
  a.go_to(2);
  EXPECT_EQ(a.get(2).d(), 0);  // an empty date-time
  a.go_to(3);
  EXPECT_THROW(a.get(2), dbf::DbfError);
}

TEST_F(DamagedFiles, APackThatFailsMidwayLeavesTheTableAsItWas) {
  // Record 700's memo pointer is damaged: the pack meets it after copying
  // many records and memos into its work files.
  write_bad("dbf", [](std::string& s) { s.replace(kHeaderLength + 699 * kRecordLength + kNotaOffset, 10, "  xx      "); });
  auto before = snapshot();
  {
    dbf::OpenOptions opt;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
    EXPECT_THROW(a.pack(), dbf::DbfError);
    dbf::workareas().close_all();
  }
  EXPECT_TRUE(snapshot() == before);
  for (const char* left : {"bad.dbf.pack.tmp", "bad.fpt.pack.tmp"})
    EXPECT_FALSE(std::filesystem::exists(dir.file(left))) << left;
}

// A key of another type than its tag's is never stored blank: the order
// is refused when a record gives one, and so is a write that would, with
// nothing counted.
TEST_F(DamagedFiles, KeysOfAnotherTypeThanTheirTagAreRefused) {
  write_bad("dbf", [](std::string&) {});
  dbf::OpenOptions opt;
  dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
  a.order_list_add(dir.file("bad.cdx"));
  for (const char* key : {"IIF(RECNO()=1, COD, VALOR)", "IIF(RECNO()=2, CTOD(''), VALOR)"}) {
    SCOPED_TRACE(key);
    EXPECT_THROW(a.order_create(dir.file("bad.cdx"), "MIXTA", key, "", false), dbf::DbfError);
  }
  // Text for every record there is; a number for an amount over 5000.
  a.order_create(dir.file("bad.cdx"), "MIXTA", "IIF(VALOR>5000, VALOR, COD)", "", false);
  dbf::workareas().close_all();
  dbf::WorkArea& b = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
  b.order_list_add(dir.file("bad.cdx"));
  ASSERT_TRUE(b.append_blank());
  b.put(0, Value::str("C99999"));
  b.put(1, Value::num(6000, 8, 2));
  try {
    b.commit();
    ADD_FAILURE() << "the write was taken";
  } catch (const dbf::DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("MIXTA"), std::string::npos) << e.what();
  }
  EXPECT_EQ(b.record_count(), 1500u);
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("bad.dbf"), {dir.file("bad.cdx")}), std::vector<std::string>{});
  EXPECT_EQ(le32(slurp(dir.file("bad.dbf")), 4), 1500u);
}

// The pages of one tag: its header, its root and its leaves in key order.
struct TagPages {
  uint32_t header = 0, root = 0;
  std::vector<uint32_t> leaves;
};
TagPages tag_pages(const std::string& bag_path, const std::string& tag) {
  using namespace dbf::cdx;
  CdxBag bag(bag_path, true, false);
  FileLock lk(bag.file(), false);
  bag.sync_tags();
  const CdxTag* t = bag.find(tag);
  if (!t) {
    ADD_FAILURE() << "no tag " << tag;
    return {};
  }
  TagPages out{t->header_offset(), t->header().root, {}};
  const int klen = t->header().key_length;
  auto n = bag.file().node(out.root, klen, t->fill());
  while (!n->leaf()) n = bag.file().node(n->children[0], klen, t->fill());
  for (;;) {
    out.leaves.push_back(n->offset);
    if (n->right == kNoPage) break;
    n = bag.file().node(n->right, klen, t->fill());
  }
  return out;
}

// Walks tag `tag` of the table both ways and counts its keys; then seeks
// the own value of `field` of every `stride`-th record through it. The
// first error's text of each ("" when all of it read).
struct TagUse {
  std::string walk, seek;
};
TagUse use_tag(const std::string& table, const std::string& bag, const std::string& tag, const std::string& field,
               bool read_only, uint32_t stride = 1) {
  TagUse out;
  auto attempt = [&](std::string& error, const std::function<void(dbf::WorkArea&)>& body) {
    try {
      dbf::OpenOptions opt;
      opt.read_only = read_only;
      dbf::WorkArea& a = dbf::workareas().open(table, "", opt);
      a.order_list_add(bag);
      a.set_order(a.order_number(tag));
      body(a);
    } catch (const dbf::DbfError& e) {
      error = e.what();
    }
    dbf::workareas().close_all();
  };
  attempt(out.walk, [](dbf::WorkArea& a) {
    uint32_t seen = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) ++seen;
    for (a.go_bottom(); !a.bof(); a.skip(-1)) --seen;
    EXPECT_EQ(seen, 0u) << "the walks forward and back differ";
    (void)a.key_count();
  });
  attempt(out.seek, [&](dbf::WorkArea& a) {
    const int f = a.field_index(field);
    const int order = a.order();
    for (uint32_t r = 1; r <= a.record_count(); r += stride) {
      a.set_order(0);
      a.go_to(r);
      if (a.deleted()) continue;
      const Value key = a.get(f);
      a.set_order(order);
      EXPECT_TRUE(a.seek(key, false)) << r;
    }
  });
  return out;
}

// Pages of a tag damaged in ways a walk or a seek can see at once (a leaf
// with no keys, the root pointer aimed at a leaf, two leaves' keys
// swapped): every walk and every seek through the tag, in a writable open
// and in a read-only one, raises "Índice dañado" naming the tag and the
// page, none answers short; a reindex repairs the bag. On this test's
// table and on a copy of the other engine's.
TEST_F(DamagedFiles, DamagedTagPagesRaiseOnEveryWalkAndSeekUntilReindexed) {
  struct Base {
    const char* what;
    std::string table, bag, tag, field;
    uint32_t stride;  // the records whose keys are sought: every stride-th
  };
  std::vector<Base> bases = {{"this engine's table", dir.file("bad.dbf"), dir.file("bad.cdx"), "COD", "COD", 1}};
  if (zqtest::fixtures_present()) {
    for (const char* f : {"cuentas.dbf", "cuentas.fpt", "cuentasx.cdx"})
      std::filesystem::copy_file(dbftest::fixture(f), dir.file(f));
    bases.push_back(
        {"the other engine's table", dir.file("cuentas.dbf"), dir.file("cuentasx.cdx"), "CODIGO", "CODIGO", 7});
  } else {
    std::cerr << "skipped the other engine's table: " ZQ_FIXTURES " is not here\n";
  }
  write_bad("dbf", [](std::string&) {});
  struct Case {
    const char* what;
    std::function<void(std::string&, const TagPages&)> damage;
  };
  const Case cases[] = {
      {"a leaf with no keys",
       [](std::string& s, const TagPages& t) {
         const uint32_t leaf = t.leaves[t.leaves.size() / 2];
         s[leaf + 2] = s[leaf + 3] = 0;
       }},
      {"the root aimed at a leaf", [](std::string& s, const TagPages& t) { put_le32(s, t.header, t.leaves[1]); }},
      {"two leaves out of order",
       [](std::string& s, const TagPages& t) {
         const uint32_t a = t.leaves[t.leaves.size() / 2], b = t.leaves[t.leaves.size() / 2 + 1];
         // Everything past the links: the keys and their packing.
         for (uint32_t i = 12; i < 512; ++i) std::swap(s[a + i], s[b + i]);
       }},
  };
  for (const Base& base : bases) {
    SCOPED_TRACE(base.what);
    const std::string whole = slurp(base.bag);
    const TagPages pages = tag_pages(base.bag, base.tag);
    ASSERT_GE(pages.leaves.size(), 4u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::string bytes = whole;
      c.damage(bytes, pages);
      spit(base.bag, bytes);
      for (bool read_only : {false, true}) {
        SCOPED_TRACE(read_only ? "solo lectura" : "escritura");
        const TagUse use = use_tag(base.table, base.bag, base.tag, base.field, read_only, base.stride);
        for (const std::string& error : {use.walk, use.seek}) {
          EXPECT_EQ(error.rfind("Índice dañado: la etiqueta " + base.tag + " de " + base.bag, 0), 0u) << error;
          EXPECT_NE(error.find("página 0x"), std::string::npos) << error;
        }
      }
      EXPECT_FALSE(dbf::check_index_file(base.bag).ok());
      {
        dbf::OpenOptions opt;
        opt.shared = false;
        dbf::WorkArea& a = dbf::workareas().open(base.table, "", opt);
        a.order_list_add(base.bag);
        a.reindex();
        dbf::workareas().close_all();
      }
      const TagUse use = use_tag(base.table, base.bag, base.tag, base.field, true, base.stride);
      EXPECT_EQ(use.walk, "");
      EXPECT_EQ(use.seek, "");
      EXPECT_EQ(dbf::check_table(base.table, {base.bag}), std::vector<std::string>{});
    }
  }
}

// An append refused because a tag's page cannot be read (its attributes
// damaged) leaves the table's count and its file as they were, shared or
// exclusive, however often the user tries; once reindexed, the table takes
// the append.
TEST_F(DamagedFiles, AnAppendARefusedIndexTurnsAwayLeavesTheCountAsItWas) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "compartida" : "exclusiva");
    write_bad("dbf", [](std::string&) {});
    const TagPages pages = tag_pages(dir.file("bad.cdx"), "COD");
    write_bad("cdx", [&](std::string& s) { s[pages.leaves.back()] = 0x40; });
    const std::string table = slurp(dir.file("bad.dbf"));
    dbf::OpenOptions opt;
    opt.shared = shared;
    {
      dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
      a.order_list_add(dir.file("bad.cdx"));
      for (int attempt = 0; attempt < 3; ++attempt) {
        std::string error;
        try {
          if (!a.append_blank()) continue;
          a.put(0, Value::str("C99999"));
          a.commit();
        } catch (const dbf::DbfError& e) {
          error = e.what();
        }
        EXPECT_NE(error.find("Índice dañado"), std::string::npos) << error;
        EXPECT_EQ(a.record_count(), 1500u);
      }
      dbf::workareas().close_all();
    }
    EXPECT_EQ(le32(slurp(dir.file("bad.dbf")), 4), 1500u);
    EXPECT_EQ(slurp(dir.file("bad.dbf")).size(), table.size());
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
    a.order_list_add(dir.file("bad.cdx"));
    a.reindex();
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str("C99999"));
    a.commit();
    EXPECT_EQ(a.record_count(), 1501u);
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dir.file("bad.dbf"), {dir.file("bad.cdx")}), std::vector<std::string>{});
  }
}

// The header's appended mark set low in a table at rest (another program's
// reserved byte, or damage) would name nearly every record as half
// written. A read-only open reads them once, finds each under its keys and
// says the header is damaged; its seeks and walks go on through the tags.
// A writable open clears the mark.
TEST_F(DamagedFiles, AnAppendedMarkOverRecordsThatAllHaveTheirKeysIsToldAsADamagedHeader) {
  write_bad("dbf", [](std::string& s) { s[24] = 0x40; });
  std::vector<std::string> notices;
  dbf::set_notice_handler([&](const std::string& text) { notices.push_back(text); });
  const TagUse use = use_tag(dir.file("bad.dbf"), dir.file("bad.cdx"), "COD", "COD", true);
  dbf::set_notice_handler(nullptr);
  EXPECT_EQ(use.walk, "");
  EXPECT_EQ(use.seek, "");
  ASSERT_EQ(notices.size(), 2u);  // once for each open
  EXPECT_NE(notices[0].find("1437 registros"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("la cabecera está dañada"), std::string::npos) << notices[0];
  {
    dbf::OpenOptions opt;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
    a.order_list_add(dir.file("bad.cdx"));
    a.go_top();
    dbf::workareas().close_all();
  }
  EXPECT_EQ(le32(slurp(dir.file("bad.dbf")), 24), 0u);
  EXPECT_EQ(dbf::check_table(dir.file("bad.dbf"), {dir.file("bad.cdx")}), std::vector<std::string>{});
}

// A check does not wait on a bag that an exclusive open keeps locked.
TEST_F(DamagedFiles, AChecksWaitForABagInUseIsBounded) {
  write_bad("dbf", [](std::string&) {});
  dbf::OpenOptions opt;
  opt.shared = false;
  dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
  a.order_list_add(dir.file("bad.cdx"));
  a.set_order(1);
  a.go_top();
  dbf::IndexCheck c = dbf::check_index_file(dir.file("bad.cdx"), 100);
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_NE(c.problems[0].find("en uso"), std::string::npos) << c.problems[0];
  dbf::workareas().close_all();
  EXPECT_TRUE(dbf::check_index_file(dir.file("bad.cdx"), 100).ok());
}

}  // namespace
