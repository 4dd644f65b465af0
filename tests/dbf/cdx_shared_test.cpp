// Several handles and processes on one bag: changes made through one are
// seen by the others, concurrent writers lose nothing, and damaged files
// give errors rather than crashes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "fixtures.h"
#include "cdx_test_util.h"
#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"
#include "dbf/key_codec.h"
#include "keep_disk_sync.h"

namespace {

const dbf::TagInfo kCode{"CODE", "CODIGO", "", 'C', 10, false, false};

std::string code_key(uint32_t r) { return dbf::fit_key(std::to_string(r * 7919 % 100003), 10, ' '); }

TEST(CdxShared, EachHandleSeesTheOthersChanges) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("two.cdx");
  auto a = dbf::open_index_bag(path, false, true);
  auto b = dbf::open_index_bag(path, false, true);
  dbf::Tag* ta = a->create_tag(kCode, {});
  dbf::Tag* tb = b->tag("CODE");
  ASSERT_NE(tb, nullptr);
  uint64_t stamp = a->change_stamp();
  EXPECT_EQ(b->change_stamp(), stamp);
  for (uint32_t r = 1; r <= 400; ++r) (r % 2 ? ta : tb)->insert({code_key(r), r});
  EXPECT_NE(a->change_stamp(), stamp);
  EXPECT_EQ(a->change_stamp(), b->change_stamp());
  EXPECT_EQ(ta->count("", ""), 400u);
  EXPECT_EQ(tb->count("", ""), 400u);
  tb->remove({code_key(7), 7});
  EXPECT_FALSE(ta->seek(code_key(7)).has_value() && ta->seek(code_key(7))->recno == 7);
  EXPECT_EQ(ta->count("", ""), 399u);

  b->create_tag({"OTHER", "NOMBRE", "", 'C', 4, false, false}, {{"ABCD", 1}});
  EXPECT_EQ(a->tag_count(), 2);
  ASSERT_NE(a->tag("OTHER"), nullptr);
  EXPECT_EQ(a->tag("OTHER")->first()->key, "ABCD");

  a->remove_tag("CODE");
  EXPECT_EQ(b->tag_count(), 1);
  EXPECT_THROW(tb->first(), dbf::DbfError);  // the object lives on, the tag is gone
}

TEST(CdxShared, AHoldWritesEveryChangeAtOnceOrNone) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("hold.cdx");
  auto a = dbf::open_index_bag(path, false, true);
  a->create_tag(kCode, {});
  a->create_tag({"NAME", "NOMBRE", "", 'C', 6, false, false}, {});
  auto b = dbf::open_index_bag(path, true);
  uint64_t stamp = b->change_stamp();
  {
    auto h = a->hold(true);
    ASSERT_NE(h, nullptr);
    for (uint32_t r = 1; r <= 50; ++r) {
      a->tag("CODE")->insert({code_key(r), r});
      a->tag("NAME")->insert({"N" + std::to_string(r), r});
    }
    EXPECT_EQ(a->tag("CODE")->count("", ""), 50u);  // seen under the hold
    h->commit();
  }
  EXPECT_NE(b->change_stamp(), stamp);
  EXPECT_EQ(b->tag("CODE")->count("", ""), 50u);
  EXPECT_EQ(b->tag("NAME")->count("", ""), 50u);
  {
    auto h = a->hold(true);
    a->tag("CODE")->insert({code_key(99), 99});
    a->tag("NAME")->remove({"N1", 1});
  }  // no commit: dropped
  EXPECT_EQ(a->tag("CODE")->count("", ""), 50u);
  EXPECT_EQ(a->tag("NAME")->count("", ""), 50u);
  {
    auto h = a->hold(false);
    EXPECT_THROW(a->tag("CODE")->insert({code_key(98), 98}), dbf::DbfError);
  }
  dbf::Tag* name = a->tag("NAME");
  {
    // A call that fails under the hold spoils the whole hold.
    auto h = a->hold(true);
    a->tag("CODE")->insert({code_key(97), 97});
    a->remove_tag("NAME");
    EXPECT_THROW(name->insert({"X", 1}), dbf::DbfError);
    EXPECT_THROW(h->commit(), dbf::DbfError);
  }
  EXPECT_EQ(a->tag_count(), 2);
  EXPECT_EQ(a->tag("CODE")->count("", ""), 50u);
  EXPECT_EQ(name, a->tag("NAME"));  // the dropped removal left the tag and its object
  EXPECT_EQ(name->count("", ""), 50u);
  EXPECT_TRUE(dbf::check_index_file(path).ok());
}

// A hold (the table under its file lock) that takes a page from the free
// list, or gives one back, writes the list's new head with its pages: the
// head must not go back to the page now in use.
TEST(CdxShared, AHoldThatReusesAFreePageWritesTheFreeListItLeft) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("free.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::Tag* t = bag->create_tag(kCode, {});
  std::vector<dbf::Entry> keys;
  for (uint32_t r = 1; r <= 600; ++r) keys.push_back({code_key(r), r});
  for (const auto& e : keys) t->insert(e);
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  // The lowest keys go: their leaves empty and return to the free list.
  for (size_t i = 0; i < 200; ++i) t->remove(keys[i]);
  auto free_head = [&] {
    std::ifstream in(path, std::ios::binary);
    uint8_t b[8]{};
    in.read(reinterpret_cast<char*>(b), 8);
    return static_cast<uint32_t>(b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24));
  };
  ASSERT_NE(free_head(), 0u);
  bag->hold_back(true);
  for (size_t i = 0; i < 200; ++i) t->insert(keys[i]);
  bag->write_back();
  bag->hold_back(false);
  EXPECT_FALSE(bag->held_lost());
  auto check = dbf::check_index_file(path);
  EXPECT_EQ(check.problems, std::vector<std::string>{});
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.recno < b.recno; });
  cdx_test::expect_tag_holds(*t, keys);
}

TEST(CdxShared, ConcurrentProcessesLoseNoEntry) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("many.cdx");
  {
    auto bag = dbf::open_index_bag(path, false, true);
    bag->create_tag(kCode, {});
    bag->create_tag({"AMOUNT", "SALDO", "", 'N', 8, false, true}, {});
  }
  constexpr int kWriters = 4, kPerWriter = 600;
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters + 1; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int rc = 0;
      try {
        auto bag = dbf::open_index_bag(path, false, false);
        dbf::Tag* code = bag->tag("CODE");
        dbf::Tag* amount = bag->tag("AMOUNT");
        if (w == kWriters) {
          // A reader walking while the others write always sees an order.
          for (int pass = 0; pass < 20; ++pass) {
            std::optional<dbf::Entry> prev;
            for (auto e = code->first(); e; e = code->after(*e)) {
              if (prev && (prev->key > e->key || (prev->key == e->key && prev->recno >= e->recno))) rc = 3;
              prev = e;
            }
          }
        } else {
          for (uint32_t i = 0; i < kPerWriter; ++i) {
            uint32_t r = static_cast<uint32_t>(w) * 100000 + i + 1;
            code->insert({code_key(r), r});
            amount->insert({dbf::encode_key(xb::Value::num(r % 97), 'N', 8), r});
            if (i % 3 == 2) code->remove({code_key(r - 1), r - 1});
          }
        }
      } catch (...) {
        rc = 2;
      }
      _exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  std::vector<dbf::Entry> code, amount;
  for (uint32_t w = 0; w < kWriters; ++w) {
    for (uint32_t i = 0; i < kPerWriter; ++i) {
      uint32_t r = w * 100000 + i + 1;
      if (i % 3 != 1) code.push_back({code_key(r), r});
      amount.push_back({dbf::encode_key(xb::Value::num(r % 97), 'N', 8), r});
    }
  }
  auto check = dbf::check_index_file(path);
  for (auto& p : check.problems) ADD_FAILURE() << p;
  auto bag = dbf::open_index_bag(path, true);
  for (auto& d : dbf::compare_tag_contents(*bag->tag("CODE"), code)) ADD_FAILURE() << d;
  for (auto& d : dbf::compare_tag_contents(*bag->tag("AMOUNT"), amount)) ADD_FAILURE() << d;
}

TEST(CdxShared, AWriterKilledMidwayLeavesABagThatOpensAndRebuilds) {
  const KeepDiskSync keep_disk_sync;
  cdx_test::ScratchDir dir;
  std::string path = dir.file("killed.cdx");
  {
    auto bag = dbf::open_index_bag(path, false, true);
    bag->create_tag(kCode, {});
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      auto bag = dbf::open_index_bag(path, false, false);
      dbf::Tag* t = bag->tag("CODE");
      for (uint32_t r = 1;; ++r) {
        t->insert({code_key(r), r});
        if (r == 3000 && write(ready[1], "x", 1) != 1) _exit(1);
      }
    } catch (...) {
    }
    _exit(1);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  auto bag = dbf::open_index_bag(path, false, false);
  dbf::IndexCheck judged = dbf::check_index_file(path);  // whatever it finds, it answers
  EXPECT_GE(judged.tag_counts["CODE"] + judged.problems.size(), 3000u);
  std::vector<dbf::Entry> all;
  for (uint32_t r = 1; r <= 3000; ++r) all.push_back({code_key(r), r});
  bag->create_tag(kCode, all);
  EXPECT_TRUE(dbf::check_index_file(path).ok());
  EXPECT_TRUE(dbf::compare_tag_contents(*bag->tag("CODE"), all).empty());
}

TEST(CdxShared, DamagedFilesGiveErrorsNotCrashes) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  cdx_test::ScratchDir dir;
  std::string src = std::string(ZQ_FIXTURES) + "/xbase-files/cuentasx.cdx";
  std::ifstream in(src, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100000u);
  std::mt19937 rng(7);
  std::string path = dir.file("bad.cdx");
  auto write = [&](const std::string& b) { std::ofstream(path, std::ios::binary | std::ios::trunc) << b; };

  auto open_fds = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  auto fds_before = open_fds();
  write(bytes.substr(0, 700));
  EXPECT_THROW(dbf::open_index_bag(path, true), dbf::DbfError);
  write("");
  EXPECT_THROW(dbf::open_index_bag(path, true), dbf::DbfError);
  EXPECT_FALSE(dbf::check_index_file(path).ok());

  int errors = 0;
  for (int round = 0; round < 30; ++round) {
    std::string b = bytes;
    if (round % 3 == 0) b.resize(1536 + rng() % (b.size() - 1536));
    for (int k = 0; k < 40; ++k) b[rng() % b.size()] = static_cast<char>(rng());
    write(b);
    try {
      auto bag = dbf::open_index_bag(path, false);
      for (int i = 0; i < bag->tag_count(); ++i) {
        dbf::Tag* t = bag->tag(i);
        int steps = 0;
        for (auto e = t->first(); e && steps < 5000; e = t->after(*e)) ++steps;
        t->seek("01");
        t->count("", "");
        t->insert({std::string(8, '\x80'), 999999});
      }
    } catch (const dbf::DbfError&) {
      ++errors;
    }
    dbf::check_index_file(path);
  }
  EXPECT_GT(errors, 0);
  EXPECT_EQ(open_fds(), fds_before);  // failed opens leave no descriptor behind
}

// Another handle's tags are read again after every change elsewhere. A
// header that will not read (damaged, or caught half written outside the
// lock) is an error for that call; the tags and the Tag pointers already
// handed out stay as they were, and work again once the header is whole.
TEST(CdxShared, ATagHeaderThatWillNotReadLeavesTheTagsHeldWhole) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("heads.cdx");
  auto writer = dbf::open_index_bag(path, false, true);
  writer->create_tag(kCode, {{code_key(1), 1}, {code_key(2), 2}});
  writer->create_tag({"NAME", "NOMBRE", "", 'C', 6, false, false}, {{"ANA", 1}});
  auto reader = dbf::open_index_bag(path, false);
  dbf::Tag* code = reader->tag("CODE");
  dbf::Tag* name = reader->tag("NAME");
  ASSERT_NE(code, nullptr);
  ASSERT_NE(name, nullptr);

  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // NAME's header: its key expression opens the second of its two pages.
  const size_t expr = bytes.find("NOMBRE");
  ASSERT_NE(expr, std::string::npos);
  const size_t head = expr / 512 * 512 - 512;
  // The header's key length (0: impossible), and the bag's change counter
  // moved on as a commit would, so the reader looks at the file again.
  auto patch = [&](char key_length) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(head + 12));
    f.put(key_length);
    uint32_t counter = 0;
    f.seekg(8);
    f.read(reinterpret_cast<char*>(&counter), 4);
    counter += 2;
    f.seekp(8);
    f.write(reinterpret_cast<const char*>(&counter), 4);
  };
  patch(0);
  EXPECT_THROW(reader->tag("CODE"), dbf::DbfError);
  EXPECT_THROW(code->seek(code_key(2)), dbf::DbfError);
  patch(6);
  EXPECT_EQ(reader->tag("CODE"), code);
  EXPECT_EQ(reader->tag("NAME"), name);
  ASSERT_TRUE(code->seek(code_key(2)).has_value());
  EXPECT_EQ(code->seek(code_key(2))->recno, 2u);
  EXPECT_EQ(name->first()->key, "ANA   ");
}

TEST(CdxShared, CheckerFindsDamageInOurOwnFiles) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("dmg.cdx");
  {
    auto bag = dbf::open_index_bag(path, false, true);
    std::vector<dbf::Entry> v;
    for (uint32_t r = 1; r <= 2000; ++r) v.push_back({code_key(r), r});
    bag->create_tag(kCode, v);
  }
  ASSERT_TRUE(dbf::check_index_file(path).ok());
  // The first leaf of CODE sits right after its header. Swapping two
  // record numbers keeps the tree well formed but its contents wrong;
  // raising the first key's first byte breaks the order.
  std::vector<dbf::Entry> want;
  for (uint32_t r = 1; r <= 2000; ++r) want.push_back({code_key(r), r});
  auto patch = [&](auto change) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    char leaf[512];
    f.seekg(1536 + 1024);
    f.read(leaf, 512);
    change(leaf);
    f.seekp(1536 + 1024);
    f.write(leaf, 512);
  };
  patch([](char* leaf) {
    std::swap(leaf[24 + 3 * 3], leaf[24 + 3 * 5]);
    std::swap(leaf[24 + 3 * 3 + 1], leaf[24 + 3 * 5 + 1]);
  });
  EXPECT_TRUE(dbf::check_index_file(path).ok());
  {
    auto bag = dbf::open_index_bag(path, true);
    EXPECT_FALSE(dbf::compare_tag_contents(*bag->tag("CODE"), want).empty());
  }
  patch([](char* leaf) {
    uint32_t v = static_cast<uint8_t>(leaf[24]) | (static_cast<uint8_t>(leaf[25]) << 8) | (static_cast<uint8_t>(leaf[26]) << 16);
    int stored = 10 - static_cast<int>((v >> 20) & 0xF);
    leaf[512 - stored] = '\xFF';
  });
  auto check = dbf::check_index_file(path);
  EXPECT_FALSE(check.ok());
}

}  // namespace
