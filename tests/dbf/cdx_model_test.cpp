// Random maintenance against an in-memory model: thousands of inserts,
// removals and rebuilds over several tags, with the whole bag checked and
// every tag compared with its model along the way and after reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "fixtures.h"
#include "cdx_test_util.h"
#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"
#include "dbf/key_codec.h"

namespace {

struct Model {
  dbf::TagInfo info;
  std::set<std::pair<std::string, uint32_t>> entries;  // stored order

  bool has_key(const std::string& k) const {
    auto it = entries.lower_bound({k, 0});
    return it != entries.end() && it->first == k;
  }
  void insert(const std::string& k, uint32_t r) {
    if (info.unique && has_key(k)) return;
    entries.insert({k, r});
  }
  std::vector<dbf::Entry> list() const {
    std::vector<dbf::Entry> v;
    for (auto& [k, r] : entries) v.push_back({k, r});
    return v;
  }
};

class KeyMaker {
 public:
  explicit KeyMaker(uint32_t seed) : rng_(seed) {}
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string key(const dbf::TagInfo& t) {
    if (t.key_type == 'N') {
      static const double vals[] = {0, -1, 1, 2.5, -2.5, 1e6, -1e6, 0.01, 123456.78, -0.5};
      double v = pick(3) ? vals[pick(10)] : (pick(20000) - 10000) / 4.0;
      return dbf::encode_key(xb::Value::num(v), 'N', 8);
    }
    if (t.key_type == 'D') {
      int32_t d = pick(8) == 0 ? 0 : 2460000 + pick(500);
      return dbf::encode_key(xb::Value::date(d), 'D', 8);
    }
    static const char* stems[] = {"", "A", "AB", "ABC", "ABD", "Ñandú", "ZZ", "  X", "0001"};
    std::string s = stems[pick(9)];
    int extra = pick(t.key_length + 1);
    for (int i = 0; i < extra && static_cast<int>(s.size()) < t.key_length; ++i)
      s += pick(4) == 0 ? ' ' : static_cast<char>('A' + pick(pick(2) ? 3 : 26));
    return dbf::fit_key(s, t.key_length, ' ');
  }

 private:
  std::mt19937 rng_;
};

std::vector<dbf::TagInfo> model_tags() {
  std::vector<dbf::TagInfo> tags(5);
  tags[0] = {"CODE", "CODIGO", "!Deleted()", 'C', 12, false, false};
  tags[1] = {"AMOUNT", "SALDO", "", 'N', 8, false, false};
  tags[2] = {"WHEN", "FECHA", "", 'D', 8, false, true};
  tags[3] = {"UNIQ", "LEFT(CODIGO,3)", "", 'C', 3, true, false};
  tags[4] = {"LONGKEY", "NOMBRE+NOTAS", "ACTIVO", 'C', 200, false, false};
  return tags;
}

void expect_bag_matches(dbf::IndexBag& bag, const std::string& path, std::map<std::string, Model>& models) {
  dbf::IndexCheck check = dbf::check_index_file(path);
  for (auto& p : check.problems) ADD_FAILURE() << p;
  for (auto& n : check.notes) ADD_FAILURE() << n;  // no leaked page, no lone child under the root
  ASSERT_EQ(bag.tag_count(), static_cast<int>(models.size()));
  for (auto& [name, m] : models) {
    dbf::Tag* t = bag.tag(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->info().key_expr, m.info.key_expr);
    EXPECT_EQ(t->info().for_expr, m.info.for_expr);
    EXPECT_EQ(t->info().key_type, m.info.key_type);
    cdx_test::expect_tag_holds(*t, m.list(), name);
    EXPECT_EQ(check.tag_counts[name], m.entries.size()) << name;
  }
}

TEST(CdxModel, RandomMaintenanceMatchesTheModelAndSurvivesReopen) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("model.cdx");
  KeyMaker km(20261214);
  std::map<std::string, Model> models;
  auto bag = dbf::open_index_bag(path, false, true);
  uint32_t next_recno = 1;
  for (auto& info : model_tags()) {
    Model& m = models[info.name];
    m.info = info;
    for (int i = 0; i < 200; ++i) m.insert(km.key(info), next_recno++);
    ASSERT_NE(bag->create_tag(info, m.list()), nullptr);
  }
  expect_bag_matches(*bag, path, models);

  for (int op = 1; op <= 12000; ++op) {
    auto it = models.begin();
    std::advance(it, km.pick(static_cast<int>(models.size())));
    Model& m = it->second;
    dbf::Tag* t = bag->tag(it->first);
    int what = km.pick(100);
    if (what < 55) {
      std::string k = km.key(m.info);
      uint32_t r = km.pick(4) ? next_recno++ : static_cast<uint32_t>(1 + km.pick(static_cast<int>(next_recno)));
      t->insert({k, r});
      m.insert(k, r);
    } else if (what < 95) {
      if (!m.entries.empty() && km.pick(5)) {
        auto e = m.entries.begin();
        std::advance(e, km.pick(static_cast<int>(m.entries.size())));
        t->remove({e->first, e->second});
        m.entries.erase(e);
      } else {
        t->remove({km.key(m.info), next_recno + 7});  // absent: nothing happens
      }
    } else if (what < 98) {
      std::string p = km.key(m.info).substr(0, static_cast<size_t>(km.pick(m.info.key_length) + 1));
      auto s = t->seek(p);
      std::optional<std::pair<std::string, uint32_t>> want;
      if (!m.info.descending) {
        for (auto& e : m.entries) {
          if (e.first.compare(0, p.size(), p) >= 0) {
            want = e;
            break;
          }
        }
      } else {
        for (auto e = m.entries.rbegin(); e != m.entries.rend(); ++e) {
          if (e->first.compare(0, p.size(), p) <= 0) {
            want = *e;
            break;
          }
        }
      }
      ASSERT_EQ(s.has_value(), want.has_value()) << op;
      if (s) {
        EXPECT_EQ(s->key, want->first) << op;
        EXPECT_EQ(s->recno, want->second) << op;
      }
    } else if (what < 99) {
      ASSERT_NE(bag->create_tag(m.info, m.list()), nullptr);  // rebuild in place
    } else {
      // Mass removal then refill: empties leaves and interior nodes.
      std::vector<std::pair<std::string, uint32_t>> gone(m.entries.begin(), m.entries.end());
      for (size_t i = 0; i < gone.size(); i += 1 + static_cast<size_t>(km.pick(2))) {
        t->remove({gone[i].first, gone[i].second});
        m.entries.erase(gone[i]);
      }
    }
    if (op % 3000 == 0) {
      SCOPED_TRACE("op " + std::to_string(op));
      expect_bag_matches(*bag, path, models);
      if (HasFailure()) return;
    }
  }
  bag->remove_tag("LONGKEY");
  models.erase("LONGKEY");
  bag->flush();
  bag.reset();
  auto again = dbf::open_index_bag(path, false, false);
  expect_bag_matches(*again, path, models);
}

TEST(CdxModel, FreedPagesAreReused) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("reuse.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::Tag* t = bag->create_tag({"K", "K", "", 'C', 20, false, false}, {});
  auto fill = [&] {
    for (uint32_t r = 1; r <= 3000; ++r) t->insert({std::to_string(r * 7919 % 3001), r});
  };
  fill();
  auto size1 = std::filesystem::file_size(path);
  for (uint32_t r = 1; r <= 3000; ++r) t->remove({std::to_string(r * 7919 % 3001), r});
  EXPECT_EQ(t->count("", ""), 0u);
  EXPECT_FALSE(t->first().has_value());
  fill();
  EXPECT_EQ(std::filesystem::file_size(path), size1);
  EXPECT_TRUE(dbf::check_index_file(path).ok());
  // A rebuilt tag takes the pages of the tree it replaces.
  std::vector<dbf::Entry> sorted;
  for (auto e = t->first(); e; e = t->after(*e)) sorted.push_back(*e);
  bag->create_tag(t->info(), sorted);
  EXPECT_LE(std::filesystem::file_size(path), size1);
  auto check = dbf::check_index_file(path);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.tag_counts["K"], 3000u);
}

TEST(CdxModel, SparseNodesJoinAfterScatteredRemovals) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("sparse.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::Tag* t = bag->create_tag({"K", "K", "", 'C', 12, false, false}, {});
  std::vector<dbf::Entry> all, kept;
  for (uint32_t r = 1; r <= 6000; ++r) all.push_back({dbf::fit_key(std::to_string(r * 7919 % 6007), 12, ' '), r});
  for (auto& e : all) t->insert(e);
  uint64_t pages_full = dbf::check_index_file(path).tag_pages["K"];
  for (size_t i = 0; i < all.size(); ++i) {
    if (i % 10) t->remove(all[i]);
    else kept.push_back(all[i]);
  }
  auto check = dbf::check_index_file(path);
  EXPECT_TRUE(check.ok());
  EXPECT_LT(check.tag_pages["K"] * 4, pages_full);
  EXPECT_TRUE(dbf::compare_tag_contents(*t, kept).empty());
}

// Appends leave the last leaf holding the one entry that split it off;
// once its neighbour has thinned out, the next change at the right edge
// joins the two. The joined leaf's interior entry must then be its new
// last entry, not the one the right leaf had before the change, or a seek
// of the tag's highest key descends nowhere.
TEST(CdxModel, ALeafJoinedAtTheRightEdgeKeepsItsParentEntryExact) {
  auto key = [](uint32_t i) {
    char b[16];
    std::snprintf(b, sizeof b, "K%09u", i);
    return std::string(b);
  };
  struct Case {
    const char* what;
    bool right_edge_insert;  // else the right edge's last entry is removed
  };
  const Case cases[] = {{"an entry appended at the right edge", true},
                        {"the right edge's last entry removed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cdx_test::ScratchDir dir;
    std::string path = dir.file("edge.cdx");
    auto bag = dbf::open_index_bag(path, false, true);
    dbf::Tag* t = bag->create_tag({"K", "K", "", 'C', 10, false, false}, {});
    std::set<uint32_t> present;
    auto add = [&](uint32_t i) {
      t->insert({key(i), i});
      present.insert(i);
    };
    auto drop = [&](uint32_t i) {
      t->remove({key(i), i});
      present.erase(i);
    };
    // Ascending appends until the third leaf is begun: two full leaves,
    // the last one holding a single entry, under one interior root.
    uint32_t n = 0;
    while (dbf::check_index_file(path).tag_pages["K"] < 4) add(++n);
    ASSERT_GT(n, 8u);
    if (!c.right_edge_insert) add(n + 1);  // the last leaf takes a second entry
    // Every other entry of the full leaves goes: they stay over a third
    // full, and the last leaf now fits beside its neighbour.
    for (uint32_t i = 1; i < n; i += 2) drop(i);
    if (c.right_edge_insert) add(n + 1);
    else drop(n + 1);
    auto check = dbf::check_index_file(path);
    for (auto& p : check.problems) ADD_FAILURE() << p;
    std::vector<dbf::Entry> expected;
    for (uint32_t i : present) expected.push_back({key(i), i});
    for (auto& d : dbf::compare_tag_contents(*t, expected)) ADD_FAILURE() << d;
    const uint32_t highest = *present.rbegin();
    for (auto found : {t->seek(key(highest)), t->seek_last(key(highest))}) {
      EXPECT_TRUE(found.has_value());
      EXPECT_EQ(found.value_or(dbf::Entry{}).recno, highest);
    }
  }
}

// Entries arriving past a tag's last one (appends in key order, or under
// one key in record order) go to the right edge without a search, and the
// leaf they overflow keeps every entry it holds while the new one starts
// the next leaf: the tag ends up as small as one built from the same
// entries at once. A lower entry among them still lands in its place.
TEST(CdxModel, AppendsAtTheRightEdgeLandInOrderAndLeaveFullLeaves) {
  auto key = [](uint32_t i) {
    char b[16];
    std::snprintf(b, sizeof b, "R%09u", i);
    return std::string(b);
  };
  struct Case {
    const char* what;
    uint32_t built;                           // entries the tag is built with
    std::function<dbf::Entry(uint32_t)> nth;  // the i-th entry appended (from 1)
    bool as_small_as_built;
  };
  const Case cases[] = {
      {"ascending keys into an empty tag", 0, [&](uint32_t i) { return dbf::Entry{key(i), i}; }, true},
      {"one key, ascending record numbers", 0, [](uint32_t i) { return dbf::Entry{"MISMA     ", i}; }, true},
      {"ascending keys after a tag built full", 1500, [&](uint32_t i) { return dbf::Entry{key(i), i}; }, true},
      {"every seventh entry below the last", 0,
       [&](uint32_t i) { return dbf::Entry{key(i % 7 == 0 ? i + 60 : i + 100), i}; }, false},
  };
  constexpr uint32_t kAppended = 6000;  // three levels: more leaves than one interior node holds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cdx_test::ScratchDir dir;
    std::vector<dbf::Entry> built;
    for (uint32_t i = 1; i <= c.built; ++i) built.push_back(c.nth(i));
    auto bag = dbf::open_index_bag(dir.file("edge.cdx"), false, true);
    dbf::Tag* t = bag->create_tag({"K", "K", "", 'C', 10, false, false}, built);
    std::vector<dbf::Entry> all = built;
    for (uint32_t i = c.built + 1; i <= c.built + kAppended; ++i) {
      t->insert(c.nth(i));
      all.push_back(c.nth(i));
    }
    bag->flush();
    std::sort(all.begin(), all.end(), [](const dbf::Entry& a, const dbf::Entry& b) {
      return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    auto check = dbf::check_index_file(dir.file("edge.cdx"));
    for (auto& p : check.problems) ADD_FAILURE() << p;
    for (auto& n : check.notes) ADD_FAILURE() << n;
    for (auto& d : dbf::compare_tag_contents(*t, all)) ADD_FAILURE() << d;
    for (size_t i = 0; i < all.size(); ++i) {
      if (i > 0 && all[i].key == all[i - 1].key) continue;  // a seek finds a key's first entry
      auto found = t->seek(all[i].key);
      ASSERT_TRUE(found.has_value()) << all[i].key;
      EXPECT_EQ(found->recno, all[i].recno) << all[i].key;
    }
    if (c.as_small_as_built) {
      auto fresh = dbf::open_index_bag(dir.file("fresh.cdx"), false, true);
      fresh->create_tag({"K", "K", "", 'C', 10, false, false}, all);
      fresh->flush();
      const uint64_t built_pages = dbf::check_index_file(dir.file("fresh.cdx")).tag_pages["K"];
      EXPECT_GT(built_pages, 28u);
      EXPECT_LE(check.tag_pages["K"], built_pages + 2) << "built at once: " << built_pages;
    }
  }
}

TEST(CdxModel, ManyTagsGrowAndShrinkTheDirectory) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("tags.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) {
    std::string name = "T" + std::to_string(i * 7 % 120) + (i % 2 ? "_X" : "");
    names.push_back(name);
    bag->create_tag({name, "CODIGO", "", 'C', 4, false, false}, {{std::to_string(i), static_cast<uint32_t>(i + 1)}});
  }
  ASSERT_EQ(bag->tag_count(), 120);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(bag->tag(i)->info().name, names[static_cast<size_t>(i)]);  // creation order
  auto check = dbf::check_index_file(path);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.tag_counts.size(), 120u);
  for (int i = 0; i < 120; i += 2) bag->remove_tag(names[static_cast<size_t>(i)]);
  EXPECT_EQ(bag->tag_count(), 60);
  EXPECT_EQ(bag->tag(names[1])->first()->key, "1   ");
  EXPECT_EQ(bag->tag(names[0]), nullptr);
  check = dbf::check_index_file(path);
  EXPECT_TRUE(check.ok());
  EXPECT_TRUE(check.notes.empty());
}

// A leaf splits exactly when its packed entries pass the page: 38 entries of
// 3 + 10 bytes less six dropped trailing blanks fill a leaf to its last byte,
// in whichever order they arrive; a 39th entry, or one record number that
// widens every entry, splits it.
TEST(CdxModel, LeavesSplitExactlyWhenFull) {
  std::vector<dbf::Entry> full;
  const std::string firsts = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZab";
  for (size_t i = 0; i < firsts.size(); ++i)
    full.push_back({std::string(1, firsts[i]) + (i % 6 == 0 && i < 36 ? "xxxxxxxx " : "xxxxxxxxx"), static_cast<uint32_t>(i + 1)});
  ASSERT_EQ(full.size(), 38u);
  auto one_more = full;
  one_more.push_back({"cxxxxxxxxx", 39});
  auto wider = full;
  wider[20].recno = 70000;
  struct Case {
    const char* what;
    std::vector<dbf::Entry> entries;
    uint64_t pages;
  };
  const Case cases[] = {{"exactly full", full, 1}, {"one entry more", one_more, 3}, {"wider entries", wider, 3}};
  for (const Case& c : cases) {
    for (int order = 0; order < 3; ++order) {
      SCOPED_TRACE(std::string(c.what) + " order " + std::to_string(order));
      auto entries = c.entries;
      if (order == 1) std::reverse(entries.begin(), entries.end());
      if (order == 2) std::shuffle(entries.begin(), entries.end(), std::mt19937(order));
      cdx_test::ScratchDir dir;
      std::string path = dir.file("edge.cdx");
      auto bag = dbf::open_index_bag(path, false, true);
      dbf::Tag* t = bag->create_tag({"K", "K", "", 'C', 10, false, false}, {});
      for (auto& e : entries) t->insert(e);
      bag->flush();
      auto check = dbf::check_index_file(path);
      for (auto& p : check.problems) ADD_FAILURE() << p;
      EXPECT_EQ(check.tag_pages["K"], c.pages);
      EXPECT_TRUE(dbf::compare_tag_contents(*t, c.entries).empty());
    }
  }
}

TEST(CdxModel, FixtureIsWellFormed) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  auto check = dbf::check_index_file(std::string(ZQ_FIXTURES) + "/xbase-files/cuentasx.cdx");
  for (auto& p : check.problems) ADD_FAILURE() << p;
  EXPECT_EQ(check.tag_counts["CODIGO"], 18824u);
  EXPECT_EQ(check.tag_counts["NIVELU"], 6u);
  EXPECT_TRUE(check.notes.empty());
}

}  // namespace
