// NTX reading: files laid out as the published single-order format (written
// here by a small builder) walk, seek and count in key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "cdx_test_util.h"
#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"

namespace {

constexpr int kPage = 1024;

void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A two-level B-tree: leaves of `per_leaf` items, the root holding one
// separating entry between each pair of leaves.
std::string build_ntx(const std::vector<dbf::Entry>& sorted, int klen, const std::string& expr, uint16_t version) {
  int item = klen + 8;
  int max_item = (kPage - 2) / (item + 2) - 1;
  std::string file(kPage, '\0');
  put16(file, 0, 6);
  put16(file, 2, version);
  put16(file, 12, static_cast<uint32_t>(item));
  put16(file, 14, static_cast<uint32_t>(klen));
  put16(file, 18, static_cast<uint32_t>(max_item));
  put16(file, 20, static_cast<uint32_t>(max_item / 2));
  std::memcpy(file.data() + 22, expr.data(), expr.size());
  auto page = [&](const std::vector<std::pair<uint32_t, const dbf::Entry*>>& items, uint32_t last_child) {
    uint32_t off = static_cast<uint32_t>(file.size());
    std::string p(kPage, '\0');
    put16(p, 0, static_cast<uint32_t>(items.size()));
    size_t data = 2 + 2 * static_cast<size_t>(max_item + 1);
    for (int i = 0; i <= max_item; ++i) put16(p, 2 + 2 * i, static_cast<uint32_t>(data + i * item));
    for (size_t i = 0; i <= items.size(); ++i) {
      size_t at = data + i * item;
      put32(p, at, i < items.size() ? items[i].first : last_child);
      if (i < items.size()) {
        put32(p, at + 4, items[i].second->recno);
        std::memcpy(p.data() + at + 8, items[i].second->key.data(), static_cast<size_t>(klen));
      }
    }
    file += p;
    return off;
  };
  const size_t per_leaf = 20;
  std::vector<std::pair<uint32_t, const dbf::Entry*>> root_items;
  uint32_t last_leaf = 0;
  for (size_t i = 0; i < sorted.size();) {
    std::vector<std::pair<uint32_t, const dbf::Entry*>> leaf;
    for (; i < sorted.size() && leaf.size() < per_leaf; ++i) leaf.push_back({0, &sorted[i]});
    last_leaf = page(leaf, 0);
    if (i < sorted.size()) root_items.push_back({last_leaf, &sorted[i++]});
  }
  if (!root_items.empty()) {
    // The last leaf is the root's extra child; earlier leaves sit left of
    // their separators.
    put32(file, 4, page(root_items, last_leaf));
  } else {
    put32(file, 4, last_leaf);
  }
  return file;
}

std::vector<dbf::Entry> sample(int n) {
  std::vector<dbf::Entry> v;
  for (int r = 1; r <= n; ++r) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%-10d", (r * 37) % 211);
    v.push_back({buf, static_cast<uint32_t>(r)});
  }
  std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.key != b.key ? a.key < b.key : a.recno < b.recno; });
  return v;
}

TEST(NtxRead, WalksSeeksAndCountsInKeyOrder) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("clientes.ntx");
  auto entries = sample(300);
  std::ofstream(path, std::ios::binary) << build_ntx(entries, 10, "STR(CODIGO,10)", 1);
  auto bag = dbf::open_index_bag(path, true);
  ASSERT_EQ(bag->tag_count(), 1);
  dbf::Tag* t = bag->tag(0);
  EXPECT_EQ(t->info().name, "CLIENTES");
  EXPECT_EQ(t->info().key_expr, "STR(CODIGO,10)");
  EXPECT_EQ(t->info().key_length, 10);
  EXPECT_EQ(bag->tag("clientes"), t);
  EXPECT_TRUE(dbf::compare_tag_contents(*t, entries).empty());
  std::vector<dbf::Entry> back;
  for (auto e = t->last(); e; e = t->before(*e)) back.push_back(*e);
  std::reverse(back.begin(), back.end());
  ASSERT_EQ(back.size(), entries.size());
  EXPECT_EQ(back.back().recno, entries.back().recno);

  auto s = t->seek("15");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->key.substr(0, 3), "15 ");
  auto sl = t->seek_last("15");
  ASSERT_TRUE(sl);
  EXPECT_EQ(sl->key.substr(0, 2), "15");
  EXPECT_NE(t->after(*sl)->key.substr(0, 2), "15");
  EXPECT_FALSE(t->seek("99999").has_value());
  uint32_t n = 0;
  for (auto& e : entries) n += e.key.compare(0, 1, "1") == 0;
  EXPECT_EQ(t->count("1", "1"), n);
  EXPECT_EQ(t->position(entries[5], "", ""), 6u);
  EXPECT_THROW(t->insert({"1", 1}), dbf::DbfError);
  EXPECT_TRUE(dbf::check_index_file(path).ok());

  // Another program rewrites the file: the next look reads it again.
  uint64_t stamp = bag->change_stamp();
  auto fewer = sample(40);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << build_ntx(fewer, 10, "STR(CODIGO,10)", 2);
  EXPECT_EQ(t->count("", ""), 40u);
  EXPECT_NE(bag->change_stamp(), stamp);
}

TEST(NtxRead, DamagedFileIsAnError) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("bad.ntx");
  std::string b = build_ntx(sample(100), 10, "K", 1);
  put32(b, 4, 12345);  // root not on a page boundary
  std::ofstream(path, std::ios::binary) << b;
  EXPECT_THROW(dbf::open_index_bag(path, true), dbf::DbfError);
  EXPECT_FALSE(dbf::check_index_file(path).ok());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "short";
  EXPECT_THROW(dbf::open_index_bag(path, true), dbf::DbfError);
}

}  // namespace
