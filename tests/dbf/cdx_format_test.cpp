// Key encoding and the byte layout of what we write: the fields sit where
// the published compact index layout puts them, so other readers find them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "cdx_test_util.h"
#include "dbf/cdx_format.h"
#include "dbf/index_bag.h"
#include "dbf/key_codec.h"

namespace {

using namespace dbf::cdx;

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

TEST(KeyCodec, NumbersAndDatesSortAsBytesAndRoundTrip) {
  std::vector<double> vals = {-1e300, -123456.78, -1, -0.5, -1e-9, 0, 1e-9, 0.01, 1, 2.5, 1e6, 1e300};
  for (size_t i = 0; i < vals.size(); ++i) {
    std::string k = dbf::encode_key(xb::Value::num(vals[i]), 'N', 8);
    ASSERT_EQ(k.size(), 8u);
    EXPECT_EQ(dbf::decode_key(k, 'N').n(), vals[i]);
    if (i) {
      EXPECT_LT(dbf::encode_key(xb::Value::num(vals[i - 1]), 'N', 8), k) << vals[i];
    }
  }
  EXPECT_EQ(dbf::encode_key(xb::Value::num(-0.0), 'N', 8), dbf::encode_key(xb::Value::num(0), 'N', 8));
  EXPECT_EQ(dbf::encode_key(xb::Value::num(0), 'N', 8), std::string("\x80\0\0\0\0\0\0\0", 8));
  // -5000 as the fixture stores it.
  EXPECT_EQ(dbf::encode_key(xb::Value::num(-5000), 'N', 8), std::string("\x3F\x4C\x77\xFF\xFF\xFF\xFF\xFF", 8));
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-1e7, 1e7);
  for (int i = 0; i < 2000; ++i) {
    double a = d(rng), b = d(rng);
    EXPECT_EQ(a < b, dbf::encode_key(xb::Value::num(a), 'N', 8) < dbf::encode_key(xb::Value::num(b), 'N', 8));
  }
  int32_t day = 2460311;
  std::string dk = dbf::encode_key(xb::Value::date(day), 'D', 8);
  EXPECT_EQ(dbf::decode_key(dk, 'D').d(), day);
  EXPECT_LT(dbf::encode_key(xb::Value::date(0), 'D', 8), dk);  // blank dates first
  EXPECT_EQ(dbf::decode_key(dbf::encode_key(xb::Value::date(0), 'D', 8), 'D').d(), 0);
  EXPECT_EQ(dbf::encode_key(xb::Value::str("AB"), 'C', 4), "AB  ");
  EXPECT_EQ(dbf::encode_key(xb::Value::str("ABCDEF"), 'C', 4), "ABCD");
  EXPECT_EQ(dbf::decode_key("Ñandú", 'C').s(), "Ñandú");
  EXPECT_EQ(dbf::encode_key(xb::Value::logical(true), 'C', 1), "T");
  EXPECT_EQ(dbf::encode_key(xb::Value::logical(false), 'L', 1), "F");
}

TEST(CdxLayout, NodesRoundTripThroughTheirBytes) {
  std::mt19937 rng(11);
  for (int klen : {1, 5, 8, 15, 40, 240}) {
    for (uint32_t max_rec : {5u, 70000u, 0xFFFFFFFFu}) {
      Node n;
      n.attr = kAttrLeaf;
      n.klen = klen;
      n.fill = klen == 8 ? 0 : ' ';
      // Entries in (key, record) order, as a leaf holds them.
      std::vector<std::pair<std::string, uint32_t>> entries;
      for (int i = 0; i < 300; ++i) {
        std::string k;
        for (int j = 0; j < klen; ++j) k += rng() % 3 ? static_cast<char>('A' + rng() % 3) : static_cast<char>(n.fill);
        entries.emplace_back(k, static_cast<uint32_t>(rng() % max_rec + 1));
      }
      std::sort(entries.begin(), entries.end());
      entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
      for (auto& [k, recno] : entries) {
        Node trial = n;
        trial.keys += k;
        trial.recnos.push_back(recno);
        if (!node_fits(trial)) break;
        n = trial;
      }
      ASSERT_GT(n.size(), 0u);
      Page page{};
      encode_node(n, page);
      Node back;
      decode_node(page, 4096, klen, n.fill, back);
      EXPECT_EQ(back.keys, n.keys) << klen;
      EXPECT_EQ(back.recnos, n.recnos) << klen;
      // Free space is what the entries leave, as the header field says.
      EXPECT_EQ(kLeafSpace - leaf_bytes(n, 0, n.size()), page[12] | (page[13] << 8));
      int rec_bits = page[20], dup_bits = page[21], bytes = page[23];
      EXPECT_EQ(rec_bits + 2 * dup_bits, bytes * 8);
      EXPECT_EQ(page[18], (1 << dup_bits) - 1);
      EXPECT_EQ(page[19], (1 << page[22]) - 1);
    }
  }
}

// The packed size a leaf keeps across single inserts and removals always
// equals a full count: keys sharing prefixes with either neighbour, keys of
// fill bytes only, duplicates, record numbers that widen the entries past 16
// bits and the removal of the largest one that narrows them back, and a leaf
// read back from its page (size not yet known).
TEST(CdxLayout, KeptLeafSizeMatchesAFullCountAfterEveryChange) {
  std::mt19937 rng(5);
  for (int klen : {1, 3, 8, 40}) {
    Node n;
    n.attr = kAttrLeaf;
    n.klen = klen;
    n.fill = klen == 8 ? 0 : ' ';
    bool growing = true;
    for (int step = 0; step < 4000; ++step) {
      if (n.size() >= 40) growing = false;
      if (n.size() <= 1) growing = true;
      if (growing == (rng() % 5 != 0)) {
        std::string k;
        for (int j = 0; j < klen; ++j) k += rng() % 3 ? static_cast<char>('A' + rng() % 2) : static_cast<char>(n.fill);
        uint32_t recno = rng() % 8 == 0 ? 65536u + rng() % 100000 : 1 + rng() % 60000;
        // In (key, record) order, as a leaf holds its entries.
        size_t at = 0;
        while (at < n.size() && (n.key(at) < k || (n.key(at) == k && n.recnos[at] < recno))) ++at;
        if (at < n.size() && n.key(at) == k && n.recnos[at] == recno) continue;
        leaf_insert(n, at, k, recno);
      } else if (n.size()) {
        size_t at = rng() % n.size();
        if (rng() % 4 == 0) at = static_cast<size_t>(std::max_element(n.recnos.begin(), n.recnos.end()) - n.recnos.begin());
        leaf_erase(n, at);
      }
      ASSERT_EQ(leaf_packed_bytes(n), leaf_bytes(n, 0, n.size())) << "klen " << klen << " step " << step;
      if (step % 1000 == 999 && node_fits(n)) {
        Page page{};
        encode_node(n, page);
        decode_node(page, 4096, klen, n.fill, n);
      }
    }
  }
}

TEST(CdxLayout, HeadersAndDirectorySitWherePublished) {
  cdx_test::ScratchDir dir;
  std::string path = dir.file("layout.cdx");
  {
    auto bag = dbf::open_index_bag(path, false, true);
    bag->create_tag({"ZETA", "CODIGO", "!Deleted()", 'C', 6, true, false}, {{"A", 1}, {"B", 2}});
    bag->create_tag({"ALFA", "SALDO", "", 'N', 8, false, true}, {{dbf::encode_key(xb::Value::num(1), 'N', 8), 3}});
  }
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(b.size() % 512, 0u);
  // Bag header: directory root, empty free list, 10-byte names, compound options.
  EXPECT_EQ(le32(b, 0), 1024u);
  EXPECT_EQ(le32(b, 4), 0u);
  EXPECT_EQ(le16(b, 12), 10);
  EXPECT_EQ(static_cast<uint8_t>(b[14]), 0xE0);
  EXPECT_EQ(b[15], 1);
  // Directory: a root leaf with both names in name order, each pointing at
  // its header; the first created tag has the lower header.
  EXPECT_EQ(le16(b, 1024), 3);
  EXPECT_EQ(le16(b, 1026), 2);
  Page page;
  std::memcpy(page.data(), b.data() + 1024, 512);
  Node d;
  decode_node(page, 1024, 10, ' ', d);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.key(0), "ALFA      ");
  EXPECT_EQ(d.key(1), "ZETA      ");
  uint32_t zeta = d.recnos[1], alfa = d.recnos[0];
  EXPECT_LT(zeta, alfa);
  // Tag headers: options, key length, descending flag and expression pool.
  EXPECT_EQ(static_cast<uint8_t>(b[zeta + 14]), 0x20 | 0x40 | 0x01 | 0x08);
  EXPECT_EQ(le16(b, zeta + 12), 6);
  EXPECT_EQ(le16(b, zeta + 502), 0);
  EXPECT_EQ(le16(b, zeta + 508), 0);
  EXPECT_EQ(le16(b, zeta + 510), 7);
  EXPECT_EQ(b.substr(zeta + 512, 7), std::string("CODIGO\0", 7));
  EXPECT_EQ(le16(b, zeta + 504), 7);
  EXPECT_EQ(le16(b, zeta + 506), 11);
  EXPECT_EQ(b.substr(zeta + 512 + 7, 11), std::string("!Deleted()\0", 11));
  EXPECT_EQ(static_cast<uint8_t>(b[alfa + 14]), 0x60);
  EXPECT_EQ(le16(b, alfa + 502), 1);
  EXPECT_EQ(le16(b, alfa + 506), 1);
  // The tag's root: a root leaf (attribute 3) with no siblings.
  uint32_t root = le32(b, zeta);
  EXPECT_EQ(le16(b, root), 3);
  EXPECT_EQ(le16(b, root + 2), 2);
  EXPECT_EQ(le32(b, root + 4), 0xFFFFFFFFu);
  EXPECT_EQ(le32(b, root + 8), 0xFFFFFFFFu);
}

}  // namespace
