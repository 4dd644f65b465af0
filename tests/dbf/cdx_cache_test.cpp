// The page cache of a bag: a fixed ceiling that holds under any amount of
// reading and writing, with nothing lost when changed pages are given up;
// and a walk that steps on from its last place sees every change made since,
// through this handle or another.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cdx_test_util.h"
#include "dbf/cdx_bag.h"
#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"
#include "dbf/key_codec.h"
#include "dbf/os_file.h"
#include "xbase/file_lock.h"
#include "engine_faults.h"

namespace {

const dbf::TagInfo kTag{"K", "K", "", 'C', 12, false, false};

std::string key_of(uint32_t n) { return dbf::fit_key(std::to_string(n), 12, ' '); }

// A new bag at `path` whose tag K holds the keys of 10000 to 29999, each
// under its own number; the bag stays open for writing.
std::unique_ptr<dbf::IndexBag> bag_of_keys(const std::string& path) {
  std::vector<dbf::Entry> entries;
  for (uint32_t n = 10000; n < 30000; ++n) entries.push_back({key_of(n), n});
  auto writer = dbf::open_index_bag(path, false, true);
  writer->create_tag(kTag, entries);
  return writer;
}

TEST(CdxCache, ATinyCeilingHoldsItsLimitAndLosesNothing) {
  cdx_test::ScratchDir dir;
  const std::string path = dir.file("tiny.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::cdx::CdxFile& file = static_cast<dbf::cdx::CdxBag&>(*bag).file();
  file.set_cache_ceiling(8);
  ASSERT_LE(file.cache_ceiling(), 8u);
  dbf::Tag* t = bag->create_tag(kTag, {});
  std::set<std::pair<std::string, uint32_t>> model;
  size_t most = 0;
  auto add = [&](uint32_t r) {
    std::string k = key_of(r * 7919 % 3001);
    t->insert({k, r});
    model.insert({k, r});
    most = std::max(most, file.cached_pages());
  };
  // One key at a time, then many under one write hold: there the changed
  // pages wait in memory while the cache gives them up.
  for (uint32_t r = 1; r <= 1500; ++r) add(r);
  {
    auto hold = bag->hold(true);
    for (uint32_t r = 1501; r <= 3000; ++r) add(r);
    hold->commit();
  }
  for (uint32_t r = 1; r <= 3000; r += 3) {
    std::string k = key_of(r * 7919 % 3001);
    t->remove({k, r});
    model.erase({k, r});
  }
  std::vector<dbf::Entry> want;
  for (auto& [k, r] : model) want.push_back({k, r});
  cdx_test::expect_tag_holds(*t, want);
  EXPECT_EQ(t->count("", ""), model.size());
  EXPECT_LE(std::max(most, file.cached_pages()), file.cache_ceiling());
  auto check = dbf::check_index_file(path);
  for (auto& p : check.problems) ADD_FAILURE() << p;
  bag.reset();
  auto again = dbf::open_index_bag(path, true, false);
  EXPECT_TRUE(dbf::compare_tag_contents(*again->tag("K"), want).empty());
}

// A cache that starts small and doubles as it fills, up to its ceiling:
// through every doubling, descents that reach children from where the last
// one found them and changes made meanwhile land where they should, and
// the cache ends holding more pages than its first table had room for.
TEST(CdxCache, ACacheGrowingPastItsFirstTableLosesNoPageAndNoPlace) {
  cdx_test::ScratchDir dir;
  const std::string path = dir.file("grow.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::cdx::CdxFile& file = static_cast<dbf::cdx::CdxBag&>(*bag).file();
  file.set_cache_ceiling(16384);
  // Scattered keys, so that leaves hold few of them: a few thousand pages.
  auto even = [](uint32_t n) { return key_of(n * 2654435761u % 1000000007u / 2 * 2); };
  std::vector<dbf::Entry> sorted;
  for (uint32_t n = 0; n < 60000; ++n) sorted.push_back({even(n), n + 1});
  std::sort(sorted.begin(), sorted.end(), [](const dbf::Entry& a, const dbf::Entry& b) { return a.key < b.key; });
  dbf::Tag* t = bag->create_tag(kTag, sorted);
  std::vector<uint32_t> order(60000);
  for (uint32_t n = 0; n < order.size(); ++n) order[n] = n;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  uint32_t added = 0;
  for (uint32_t i = 0; i < order.size(); ++i) {
    const uint32_t n = order[i];
    auto got = t->seek(even(n));
    ASSERT_TRUE(got.has_value()) << n;
    ASSERT_EQ(got->recno, n + 1) << n;
    if (i % 50 == 0) {
      // An odd key lands beside an even one, splitting pages now and then.
      const std::string odd = key_of(n * 2654435761u % 1000000007u / 2 * 2 + 1);
      t->insert({odd, 100000 + n});
      ++added;
      auto back = t->seek(odd);
      ASSERT_TRUE(back.has_value() && back->recno == 100000 + n) << n;
    }
  }
  EXPECT_GT(file.cached_pages(), 1024u);
  EXPECT_LE(file.cached_pages(), file.cache_ceiling());
  EXPECT_EQ(t->count("", ""), 60000u + added);
  auto check = dbf::check_index_file(path);
  for (auto& p : check.problems) ADD_FAILURE() << p;
}

// Seeks between changes that split, join and free pages, with a ceiling
// so tiny that pages keep being given up and one so large that none is
// (descents then reach children straight from where the last one found
// them): each seek lands where the reference comparison says, for prefixes
// shorter than the key, as long and longer (then the key's fill decides).
TEST(CdxCache, SeeksAmongSplitsJoinsAndEvictionsLandWhereTheModelSays) {
  for (size_t ceiling : {size_t{8}, size_t{65536}}) {
    SCOPED_TRACE("ceiling " + std::to_string(ceiling));
    cdx_test::ScratchDir dir;
    const std::string path = dir.file("seek.cdx");
    auto bag = dbf::open_index_bag(path, false, true);
    dbf::cdx::CdxFile& file = static_cast<dbf::cdx::CdxBag&>(*bag).file();
    file.set_cache_ceiling(ceiling);
    dbf::Tag* t = bag->create_tag(kTag, {});
    std::set<std::pair<std::string, uint32_t>> model;
    auto expected = [&](const std::string& prefix) -> std::optional<dbf::Entry> {
      for (auto& [k, r] : model)
        if (dbf::compare_prefix(k, prefix, ' ') >= 0) return dbf::Entry{k, r};
      return std::nullopt;
    };
    auto prefixes_of = [](uint32_t n) {
      const std::string k = key_of(n);
      return std::vector<std::string>{k.substr(0, 1), k.substr(0, 3), k, k + "  ", k + " 0", k + "\x01"};
    };
    int seeks = 0;
    for (uint32_t r = 1; r <= 2400; ++r) {
      const std::string k = key_of(r * 7919 % 2003);
      if (r % 3 == 0 && !model.empty()) {
        auto victim = *std::next(model.begin(), static_cast<long>(r % model.size()));
        t->remove({victim.first, victim.second});
        model.erase(victim);
      } else {
        t->insert({k, r});
        model.insert({k, r});
      }
      if (r % 7 != 0) continue;
      for (const std::string& prefix : prefixes_of(r * 31 % 2100)) {
        auto got = t->seek(prefix);
        auto want = expected(prefix);
        ++seeks;
        ASSERT_EQ(got.has_value(), want.has_value()) << "prefix '" << prefix << "' after " << r;
        if (got) {
          EXPECT_EQ(got->key, want->key) << "prefix '" << prefix << "' after " << r;
          EXPECT_EQ(got->recno, want->recno) << "prefix '" << prefix << "' after " << r;
        }
      }
    }
    EXPECT_GT(seeks, 1000);
    EXPECT_LE(file.cached_pages(), file.cache_ceiling());
  }
}

TEST(CdxCache, AStepFromTheLastPlaceSeesChangesMadeSince) {
  cdx_test::ScratchDir dir;
  const std::string path = dir.file("step.cdx");
  auto writer = dbf::open_index_bag(path, false, true);
  auto other = dbf::open_index_bag(path, false, false);
  std::vector<dbf::Entry> entries;
  for (uint32_t n = 100; n <= 400; n += 10) entries.push_back({key_of(n), n});
  dbf::Tag* w = writer->create_tag(kTag, entries);
  struct Case {
    const char* reader;
    dbf::Tag* tag;
  };
  const Case cases[] = {{"the same handle", w}, {"another handle", other->tag("K")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    ASSERT_NE(c.tag, nullptr);
    auto at = c.tag->seek(key_of(200));
    ASSERT_TRUE(at);
    ASSERT_EQ(c.tag->after(*at)->key, key_of(210));
    at = c.tag->after(*at);
    // A key put right after the place, in the leaf the walk holds.
    w->insert({key_of(211), 211});
    EXPECT_EQ(c.tag->after(*at)->key, key_of(211));
    at = c.tag->after(*at);
    w->remove({key_of(211), 211});
    w->remove({key_of(220), 220});
    // The entry the walk stands on is gone: the step still goes on from it.
    EXPECT_EQ(c.tag->after(*at)->key, key_of(230));
    EXPECT_EQ(c.tag->before(*at)->key, key_of(210));
    w->insert({key_of(209), 209});
    EXPECT_EQ(c.tag->before(*c.tag->seek(key_of(210)))->key, key_of(209));
    w->remove({key_of(209), 209});
    w->insert({key_of(220), 220});
  }
}

// A shared reader looks at the bag's change counter through a mapping of
// its header; another program cutting the file to nothing under it must give
// a damaged-file error, not end the process.
TEST(CdxCache, ABagCutShortUnderASharedReaderIsReportedNotACrash) {
  cdx_test::ScratchDir dir;
  const std::string path = dir.file("cut.cdx");
  std::vector<dbf::Entry> entries;
  for (uint32_t n = 100; n <= 400; n += 10) entries.push_back({key_of(n), n});
  dbf::open_index_bag(path, false, true)->create_tag(kTag, entries);
  auto reader = dbf::open_index_bag(path, false, false);
  dbf::Tag* t = reader->tag("K");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->seek(key_of(200)));
  ASSERT_TRUE(t->seek(key_of(300)));  // now from the cache, the counter read through the mapping
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  EXPECT_THROW(t->seek(key_of(300)), dbf::DbfError);
  EXPECT_THROW(t->seek(key_of(310)), dbf::DbfError);
}

// Pages load through a read-only mapping of the bag. Another program
// cutting the file under it must give the damaged-bag error a short read
// gives: a page past the cut's system page faults (SIGBUS), one inside it
// reads as zeros; a page the cut left whole still reads as it was.
TEST(CdxCache, APageCutOffUnderTheReadMappingIsReportedNotACrash) {
  constexpr uint32_t kCut = 2 * 4096;
  struct Case {
    const char* what;
    uint32_t cut, page;
    bool damaged;
  };
  const Case cases[] = {
      {"corte en límite de página del sistema", kCut, kCut + dbf::cdx::kPageSize, true},
      {"corte dentro de una página del sistema", kCut + 1024, kCut + 1024, true},
      {"página entera antes del corte", kCut + 1024, kCut + dbf::cdx::kPageSize, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cdx_test::ScratchDir dir;
    const std::string path = dir.file("cut.cdx");
    std::vector<dbf::Entry> entries;
    for (uint32_t n = 1; n <= 10000; ++n) entries.push_back({key_of(n), n});
    dbf::open_index_bag(path, false, true)->create_tag(kTag, entries);
    auto reader = dbf::open_index_bag(path, false, false);
    dbf::cdx::CdxFile& file = static_cast<dbf::cdx::CdxBag&>(*reader).file();
    dbf::Tag* t = reader->tag("K");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->seek(key_of(1)));  // the first pages load through the mapping
    dbf::cdx::Page before{};
    {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_GT(::lseek(fd, 0, SEEK_END), off_t{4 * 4096});
      ASSERT_EQ(::pread(fd, before.data(), before.size(), c.page), static_cast<ssize_t>(before.size()));
      ::close(fd);
    }
    ASSERT_EQ(::truncate(path.c_str(), c.cut), 0);
    if (!c.damaged) {
      EXPECT_EQ(file.read_page(c.page), before);
      continue;
    }
    std::string error;
    try {
      file.read_page(c.page);
    } catch (const dbf::DbfError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("dañado"), std::string::npos) << error;
    // The tag's walk to a key past the cut says so too.
    error.clear();
    try {
      t->seek(key_of(9999));  // the last key, on the last leaf
    } catch (const dbf::DbfError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("dañado"), std::string::npos) << error;
  }
}

// A shared reader loads the pages it lacks without the lock. Another
// handle's commit landing between two of those loads, or after the last,
// must leave the reader with the answer as of after the commit (the read
// starts again under the lock), never a mix of the two states or an error.
TEST(CdxCache, ACommitBetweenTheReadersPageLoadsGivesTheAnswerAfterIt) {
  struct Op {
    const char* what;
    std::function<std::string(dbf::Tag&)> run;
  };
  auto show = [](const std::optional<dbf::Entry>& e) { return e ? e->key + "#" + std::to_string(e->recno) : "-"; };
  const Op ops[] = {
      {"búsqueda", [&](dbf::Tag& t) { return show(t.seek(key_of(15000))); }},
      {"paso", [&](dbf::Tag& t) { return show(t.after({key_of(14999), 14999})); }},
      {"cuenta", [](dbf::Tag& t) { return std::to_string(t.count(key_of(14000), key_of(16000))); }},
      {"posición", [](dbf::Tag& t) { return std::to_string(t.position({key_of(15500), 15500}, "", "")); }},
  };
  struct Commit {
    const char* what;
    std::function<void(dbf::IndexBag&)> run;
  };
  const Commit commits[] = {
      // One leaf rewritten where it lies: the log names it.
      {"una hoja",
       [](dbf::IndexBag& b) {
         auto h = b.hold(true);
         b.tag("K")->remove({key_of(15000), 15000});
         b.tag("K")->remove({key_of(15001), 15001});
         b.tag("K")->insert({key_of(15000), 40000});
         h->commit();
       }},
      // Too many pages for the log to name: the reader reads afresh.
      {"muchas páginas",
       [](dbf::IndexBag& b) {
         auto h = b.hold(true);
         for (uint32_t n = 11001; n < 29000; n += 3) b.tag("K")->remove({key_of(n), n});
         h->commit();
       }},
  };
  for (const Op& op : ops)
    for (const Commit& commit : commits)
      for (bool at_last : {false, true}) {
        SCOPED_TRACE(std::string(op.what) + ", " + commit.what + (at_last ? ", tras la última carga" : ", tras la primera carga"));
        cdx_test::ScratchDir dir;
        const std::string path = dir.file("view.cdx");
        auto writer = bag_of_keys(path);
        // The pages the operation loads without the lock, on a reader of
        // its own, and its answer before the commit.
        int loads = 0;
        engine_faults().view_page = [&] { ++loads; };
        std::string before;
        {
          auto dry = dbf::open_index_bag(path, false, false);
          ASSERT_NE(dry->tag("K"), nullptr);
          before = op.run(*dry->tag("K"));
        }
        ASSERT_GE(loads, 2);
        auto reader = dbf::open_index_bag(path, false, false);
        dbf::Tag* t = reader->tag("K");
        ASSERT_NE(t, nullptr);
        const int fire_at = at_last ? loads : 1;
        int seen = 0;
        engine_faults().view_page = [&] {
          if (++seen == fire_at) commit.run(*writer);
        };
        std::string during;
        std::string error;
        try {
          during = op.run(*t);
        } catch (const dbf::DbfError& e) {
          error = e.what();
        }
        engine_faults().view_page = nullptr;
        EXPECT_EQ(error, "");
        EXPECT_GE(seen, fire_at);
        const std::string after = op.run(*dbf::open_index_bag(path, false, false)->tag("K"));
        EXPECT_NE(before, after);
        EXPECT_EQ(during, after);
        EXPECT_EQ(op.run(*t), after);
        EXPECT_TRUE(dbf::check_index_file(path).ok());
      }
}

// A commit landing during a read outside the lock sends the read round
// again outside it rather than to the lock, which would hold the writers
// up: with the lock taken by a writer right after that commit, the read
// still answers, as of after the commit.
TEST(CdxCache, AReadACommitSpoiledTriesAgainWithoutTheLock) {
  cdx_test::ScratchDir dir;
  const std::string path = dir.file("view.cdx");
  auto writer = bag_of_keys(path);
  auto reader = dbf::open_index_bag(path, false, false);
  dbf::Tag* t = reader->tag("K");
  ASSERT_NE(t, nullptr);
  // The root in memory: the seek below loads a leaf without the lock.
  ASSERT_EQ(t->seek(key_of(25000))->recno, 25000u);
  const int holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  const pid_t kid = ::fork();
  if (kid == 0) {
    // A read that waited for the lock would wait for ever: the alarm ends it.
    ::alarm(20);
    bool fired = false;
    engine_faults().view_page = [&] {
      if (std::exchange(fired, true)) return;
      auto h = writer->hold(true);
      writer->tag("K")->remove({key_of(15000), 15000});
      writer->tag("K")->insert({key_of(15000), 40000});
      h->commit();
      h.reset();
      if (!xb::try_lock_range(holder, dbf::cdx::kBagLockOffset, 1, true)) ::_exit(3);
    };
    const std::optional<dbf::Entry> e = t->seek(key_of(15000));
    ::_exit(fired && e && e->recno == 40000u ? 0 : 1);
  }
  int st = 0;
  ::waitpid(kid, &st, 0);
  ::close(holder);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

// A split changes its right neighbour only in the left link: a neighbour
// not in memory is changed in its page alone, and when a later insert of
// the same write lands in it, it is read back from that page with its new
// link. Ascending inserts into full leaves do both, leaf after leaf: each
// splits its leaf, whose neighbour is the next one's leaf. Each insert on
// its own, all under one write hold, and under a kept lock: every entry
// in order both ways, a sound file, the same after a reopen.
TEST(CdxCache, ASplitsNeighbourChangedOnlyInItsLinkReadsBackWhole) {
  enum class Mode { kEachInsert, kOneHold, kKeptLock };
  for (Mode mode : {Mode::kEachInsert, Mode::kOneHold, Mode::kKeptLock}) {
    SCOPED_TRACE("modo " + std::to_string(static_cast<int>(mode)));
    cdx_test::ScratchDir dir;
    const std::string path = dir.file("relink.cdx");
    auto padded = [](uint32_t n) {
      char b[16];
      std::snprintf(b, sizeof b, "%06u", n);
      return dbf::fit_key(b, 12, ' ');
    };
    std::set<std::pair<std::string, uint32_t>> model;
    for (uint32_t r = 1; r <= 3000; ++r) model.insert({padded(2 * r), r});
    {
      std::vector<dbf::Entry> sorted;
      for (auto& [k, r] : model) sorted.push_back({k, r});
      dbf::open_index_bag(path, false, true)->create_tag(kTag, sorted);
    }
    auto bag = dbf::open_index_bag(path, false, false);
    dbf::Tag* t = bag->tag("K");
    ASSERT_NE(t, nullptr);
    if (mode == Mode::kKeptLock) bag->keep_locked();
    auto hold = mode == Mode::kOneHold ? bag->hold(true) : nullptr;
    for (uint32_t n = 1, r = 3001; n < 6000; n += 37, ++r) {
      t->insert({padded(n), r});
      model.insert({padded(n), r});
    }
    if (hold) {
      hold->commit();
      hold.reset();
    }
    if (mode == Mode::kKeptLock) bag->write_back();
    std::vector<dbf::Entry> want;
    for (auto& [k, r] : model) want.push_back({k, r});
    cdx_test::expect_tag_holds(*t, want);
    bag.reset();
    auto check = dbf::check_index_file(path);
    for (auto& p : check.problems) ADD_FAILURE() << p;
    auto again = dbf::open_index_bag(path, true, false);
    cdx_test::expect_tag_holds(*again->tag("K"), want);
  }
}

// Under a kept lock the bag remembers pages as it wrote or read them: their
// old contents go to the journal and they fill the gaps between changed
// pages without a read. After every write-back, whole or failed at any
// point (a full disk), each page the bag gives is what the file holds, and
// the tag holds what the last whole write-back left.
TEST(CdxCache, UnderAKeptLockEveryRememberedPageIsWhatTheFileHolds) {
  cdx_test::ScratchDir dir;
  const std::string path = dir.file("kept.cdx");
  std::set<std::pair<std::string, uint32_t>> model;
  for (uint32_t r = 1; r <= 20000; ++r) model.insert({key_of(r * 10), r});
  {
    std::vector<dbf::Entry> sorted;
    for (auto& [k, r] : model) sorted.push_back({k, r});
    dbf::open_index_bag(path, false, true)->create_tag(kTag, sorted);
  }
  auto bag = dbf::open_index_bag(path, false, false);
  dbf::cdx::CdxFile& file = static_cast<dbf::cdx::CdxBag&>(*bag).file();
  dbf::Tag* t = bag->tag("K");
  ASSERT_NE(t, nullptr);
  // Pages read before the lock is kept are remembered too.
  for (auto e = t->first(); e; e = t->after(*e)) {
  }
  bag->keep_locked();
  auto pages_match_the_file = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    int wrong = 0;
    for (uint32_t off = dbf::cdx::kHeaderSize; off + dbf::cdx::kPageSize <= static_cast<uint64_t>(size);
         off += dbf::cdx::kPageSize) {
      dbf::cdx::Page on_disk{};
      ASSERT_EQ(::pread(fd, on_disk.data(), on_disk.size(), off), static_cast<ssize_t>(on_disk.size()));
      if (file.read_page(off) != on_disk && ++wrong <= 5) ADD_FAILURE() << "página " << off;
    }
    ::close(fd);
  };
  // Rounds of many changes (pages written in one run) and of a few far
  // apart (several runs), each written back whole or failing at a chosen
  // write (0: none): the journal, the header, a run, the header again.
  struct Round {
    int inserts, removes, fail_at;
  };
  const Round rounds[] = {{400, 100, 0}, {400, 100, 1}, {400, 100, 2}, {400, 100, 3}, {400, 100, 4},
                          {4, 0, 0},     {4, 0, 4},     {4, 0, 5},     {400, 100, 0}};
  std::mt19937 rng(11);
  uint32_t next = 20001;
  for (const Round& round : rounds) {
    SCOPED_TRACE(std::to_string(round.inserts) + " altas, falla la escritura " + std::to_string(round.fail_at));
    const auto before = model;
    for (int i = 0; i < round.inserts; ++i, ++next) {
      const std::string k = key_of(round.inserts < 10 ? 50000 * (i + 1) + 5 : rng() % 250000);
      t->insert({k, next});
      model.insert({k, next});
    }
    for (int i = 0; i < round.removes; ++i) {
      auto victim = *std::next(model.begin(), static_cast<long>(rng() % model.size()));
      t->remove({victim.first, victim.second});
      model.erase(victim);
    }
    int seen = 0;
    engine_faults().write_fault = [&seen, k = round.fail_at](const std::string&, uint64_t, size_t) {
      return ++seen == k ? ENOSPC : 0;
    };
    bool failed = false;
    try {
      bag->write_back();
    } catch (const dbf::DbfError&) {
      failed = true;
    }
    engine_faults().write_fault = nullptr;
    ASSERT_EQ(failed, round.fail_at != 0) << seen << " escrituras";
    if (failed) model = before;
    pages_match_the_file();
    std::vector<dbf::Entry> want;
    for (auto& [k, r] : model) want.push_back({k, r});
    for (auto& d : dbf::compare_tag_contents(*t, want)) ADD_FAILURE() << d;
    pages_match_the_file();
  }
  bag.reset();
  auto check = dbf::check_index_file(path);
  for (auto& p : check.problems) ADD_FAILURE() << p;
}

}  // namespace
