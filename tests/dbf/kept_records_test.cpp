// An exclusive open keeps blocks of records in memory: every read after its
// own writes, appends, removals, pack and zap sees what the file would
// give, and what it keeps stays under its ceiling. Shared and read-only
// opens keep nothing.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "dbf_test_util.h"

namespace {

using dbf::Table;

class KeptRecords : public dbftest::EngineTest {
 protected:
  // Character fields `width` wide in all; `rows` records numbered in their
  // text.
  std::string make(int width, uint32_t rows) {
    std::string path = dir.file("t.dbf");
    std::vector<dbf::FieldDesc> fields;
    // Fields are at most 250 wide, so width 100 gives one field and 3999 gives 15 of 250 plus one
    // of 249; with the flag byte, records are 101 and 4000 bytes.
    for (int left = width; left > 0; left -= 250)
      fields.push_back({"T" + std::to_string(fields.size() + 1), 'C', std::min(left, 250), 0, 0});
    Table::create(path, fields);
    auto t = Table::open(path, false, false);
    // Each record's text "r<n>" starts the first field, so every record can be told apart from the
    // others.
    for (uint32_t r = 1; r <= rows; ++r) t->append(image(*t, "r" + std::to_string(r)));
    return path;
  }
  static std::string image(const Table& t, const std::string& text, char flag = ' ') {
    // Builds a record image from a blank record: the deletion flag goes in byte 0 and the text
    // goes from byte 1, inside the first field.
    std::string rec = t.blank_record();
    rec[0] = flag;
    rec.replace(1, text.size(), text);
    return rec;
  }
  // Every record as the open reads it, against the expected images.
  static void expect_records(Table& t, const std::vector<std::string>& want, const std::string& step) {
    ASSERT_EQ(t.record_count(), want.size()) << step;
    std::string rec;
    for (uint32_t r = 1; r <= want.size(); ++r) {
      ASSERT_TRUE(t.read_record(r, rec)) << step << " record " << r;
      ASSERT_EQ(rec, want[r - 1]) << step << " record " << r;
    }
    // Reading one record past the count must fail, so records that were dropped or zapped must not
    // be found again.
    EXPECT_FALSE(t.read_record(static_cast<uint32_t>(want.size()) + 1, rec)) << step;
  }
};

TEST_F(KeptRecords, ReadsAfterTheOpensOwnChangesSeeTheNewContents) {
  // 300 records of 101 bytes span two blocks and part of a third.
  const std::string path = make(100, 300);
  auto t = Table::open(path, false, false);
  std::vector<std::string> model;
  for (uint32_t r = 1; r <= 300; ++r) model.push_back(image(*t, "r" + std::to_string(r)));
  expect_records(*t, model, "open");

  struct Step {
    const char* name;
    std::function<void(Table&, std::vector<std::string>&)> run;
  };
  const std::vector<Step> steps = {
      {"rewrite in the first and last block",
       [](Table& t, auto& m) {
         for (uint32_t r : {1u, 162u, 163u, 300u}) {
           m[r - 1] = image(t, "nuevo " + std::to_string(r));
           t.write_record(r, m[r - 1]);
         }
       }},
      {"mark deleted", [](Table& t, auto& m) {
         for (uint32_t r : {2u, 170u, 299u}) {
           m[r - 1][0] = '*';
           t.write_record(r, m[r - 1]);
         }
       }},
      {"append written at once", [](Table& t, auto& m) {
         for (int i = 0; i < 40; ++i) {
           m.push_back(image(t, "a" + std::to_string(i)));
           t.append(m.back());
         }
       }},
      {"drop the last, append another in its place", [](Table& t, auto& m) {
         // drop_last takes the current last record number; the next append must reuse that
         // position instead of leaving stale bytes behind.
         ASSERT_TRUE(t.drop_last(static_cast<uint32_t>(m.size())));
         m.pop_back();
         m.push_back(image(t, "en su lugar"));
         t.append(m.back());
       }},
      {"a keyed append whose keys fail, then another", [](Table& t, auto& m) {
         const std::string lost = image(t, "sin claves");
         // The key callback first checks that the new record is already readable, then throws, so
         // the append fails; the model leaves that record out, and the next append must take its
         // place.
         auto failing = [&t](uint32_t n) {
           std::string seen;
           EXPECT_TRUE(t.read_record(n, seen));
           throw dbf::DbfError("sin espacio");
         };
         EXPECT_THROW(t.append(lost, failing, [](uint32_t, uint32_t) {}), dbf::DbfError);
         m.push_back(image(t, "tras el fallo"));
         t.append(m.back());
       }},
      {"held-back appends rewritten in memory", [](Table& t, auto& m) {
         // Appends from here stay in memory until write_tail, and rewriting one of them must
         // change the copy that is held back.
         t.hold_back_appends();
         for (int i = 0; i < 30; ++i) {
           m.push_back(image(t, "h" + std::to_string(i)));
           t.append(m.back());
         }
         const uint32_t r = static_cast<uint32_t>(m.size()) - 4;
         m[r - 1] = image(t, "retocado");
         t.write_record(r, m[r - 1]);
       }},
      {"held-back appends written", [](Table& t, auto&) { t.write_tail(); }},
      {"drop the last, hold another back in its place, write it", [](Table& t, auto& m) {
         ASSERT_TRUE(t.drop_last(static_cast<uint32_t>(m.size())));
         m.pop_back();
         m.push_back(image(t, "otra vez"));
         t.append(m.back());
         t.write_tail();
       }},
      {"pack", [](Table& t, auto& m) {
         // Pack removes every record flagged '*' and renumbers the rest, so the model drops the
         // same ones in the same order.
         t.pack();
         std::erase_if(m, [](const std::string& rec) { return rec[0] == '*'; });
       }},
      {"rewrite after the pack", [](Table& t, auto& m) {
         m[0] = image(t, "tras pack");
         t.write_record(1, m[0]);
       }},
      {"zap", [](Table& t, auto& m) {
         t.zap();
         m.clear();
       }},
      {"append after the zap", [](Table& t, auto& m) {
         for (int i = 0; i < 5; ++i) {
           m.push_back(image(t, "z" + std::to_string(i)));
           t.append(m.back());
         }
         t.write_tail();
       }},
  };
  for (const Step& s : steps) {
    s.run(*t, model);
    expect_records(*t, model, s.name);
  }
  // And the file holds the same.
  t.reset();
  auto again = Table::open(path, true, false);
  expect_records(*again, model, "reopened");
}

TEST_F(KeptRecords, WhatAnOpenKeepsStaysUnderItsCeiling) {
  // 4,000-byte records, more of them than the ceiling holds.
  const uint32_t rows = 5000;
  const std::string path = make(3999, rows);
  // The most an exclusive open may keep; the 5000 rows of 4000 bytes (20,000,000 bytes) must not
  // fit in it, or eviction would never be tested.
  const size_t ceiling = Table::kMaxKeptBlocks * Table::kKeptBlockBytes;
  ASSERT_GT(rows * size_t{4000}, ceiling);
  struct Case {
    bool shared, read_only, keeps;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    SCOPED_TRACE(testing::Message() << "shared " << c.shared << " read-only " << c.read_only);
    auto t = Table::open(path, c.shared, c.read_only);
    std::string rec;
    // Two passes over every third record, checking the amount kept after each read, so the ceiling
    // holds both while blocks are filled and while they are replaced.
    for (int pass = 0; pass < 2; ++pass)
      for (uint32_t r = 1; r <= rows; r += 3) {
        ASSERT_TRUE(t->read_record(r, rec));
        ASSERT_EQ(rec, image(*t, "r" + std::to_string(r)));
        ASSERT_LE(t->kept_bytes(), ceiling);
      }
    // The exclusive open must actually keep records, more than half the ceiling by the end; shared
    // and read-only opens must keep none at all.
    if (c.keeps)
      EXPECT_GT(t->kept_bytes(), ceiling / 2);
    else
      EXPECT_EQ(t->kept_bytes(), 0u);
  }
}

}  // namespace
