// PRUEBA's chart as the program folder ships it: every level present,
// every accounting card with its name and its own balance record in each
// balance file, and the voucher types of the journal in the dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "chart/chart_folder.h"
#include "common/account_lookups.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// No members of its own; the shared chart folder comes from ChartTest.
class SampleChart : public charttest::ChartTest {};

// Right-trimmed text of the named field at the area's current record.
std::string text(dbf::WorkArea& w, const char* field) { return xb::rtrim_text(w.get(w.field_index(field)).s()); }

TEST_F(SampleChart, EveryAccountHasItsLevelsNameAndBalanceRecords) {
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& names = W.open(folder.file("PRUEBA/ZQNOM.DBF"), "N", {true});
  dbf::WorkArea& b00 = W.open(folder.file("PRUEBA/ZQDAACON.00"), "B00", {true});
  dbf::WorkArea& b01 = W.open(folder.file("PRUEBA/ZQDAACON.01"), "B01", {true});
  dbf::WorkArea& cards = W.open(folder.file("PRUEBA/ZQMAE.DBF"), "M", {true});
  // Each card gives one record number that is used in both balance files, so the two files must
  // hold the same number of records.
  ASSERT_EQ(b00.record_count(), b01.record_count());
  std::set<std::string> codes, classes;
  std::map<std::string, bool> detail;
  std::set<uint32_t> balances;
  for (cards.go_top(); !cards.eof(); cards.skip(1)) {
    // Cards with an APLICA kind are third-party cards and are checked in the next test.
    if (text(cards, "APLICA") != "") continue;
    const std::string code = text(cards, "CODIGO");
    SCOPED_TRACE(code);
    EXPECT_TRUE(codes.insert(code).second) << "one card per code";
    detail[code] = cards.get(cards.field_index("MARCA")).l();
    EXPECT_EQ(detail[code], code.back() != '.');
    // APU_NOM is the record number of the card's name in ZQNOM.DBF, and that record must carry the
    // same code.
    names.go_to(static_cast<uint32_t>(cards.get(cards.field_index("APU_NOM")).n()));
    EXPECT_EQ(text(names, "CODIGO"), code);
    EXPECT_NE(text(names, "NOMBRE"), "");
    // APU_DAA is the card's record number in each balance file. It must be in range, used by no
    // other card, and that record's ID must equal the code.
    const uint32_t r = static_cast<uint32_t>(cards.get(cards.field_index("APU_DAA")).n());
    ASSERT_TRUE(r >= 1 && r <= b00.record_count());
    EXPECT_TRUE(balances.insert(r).second) << "one balance record per card";
    for (dbf::WorkArea* b : {&b00, &b01}) {
      b->go_to(r);
      EXPECT_EQ(text(*b, "ID"), code);
    }
    if (code.size() == 2) classes.insert(code);
  }
  for (const auto& code : codes) {
    const std::string parent = common::ZQNIVANT(code);
    // A parent of " " means that the code has no level above it, as with a class such as "1.".
    if (parent != " ") {
      EXPECT_TRUE(codes.count(parent)) << code << " has no " << parent;
    }
  }
  EXPECT_EQ(classes, (std::set<std::string>{"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9."}));
  // The prefixes the document types of a journal line go by.
  for (const char* p : {"1.1.05.", "1.1.10.", "1.3.", "2.", "4.", "5.", "6."}) EXPECT_TRUE(codes.count(p)) << p;
  W.close_all();
}

// Each customer and supplier card names, in every period's balance file of
// its side, a record that carries the card's key and account.
TEST_F(SampleChart, EveryThirdPartyCardHasItsBalanceRecordInEachPeriod) {
  // The account is the card's code with the key cut off its end. For example, a 12-character code
  // with a 5-character APU_DIR key leaves its first 7 characters.
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& cards = W.open(folder.file("PRUEBA/ZQMAE.DBF"), "M", {true});
  int seen = 0;
  for (cards.go_top(); !cards.eof(); cards.skip(1)) {
    const std::string kind = text(cards, "APLICA");
    if (kind != "C" && kind != "P") continue;
    ++seen;
    const std::string code = text(cards, "CODIGO"), key = text(cards, "APU_DIR");
    SCOPED_TRACE(kind + code);
    const std::string account = code.substr(0, code.size() - key.size());
    const uint32_t r = static_cast<uint32_t>(cards.get(cards.field_index("APU_DAA")).n());
    const std::string side = kind == "C" ? "ZQDAACOB." : "ZQDAAPAG.";
    int periods = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("PRUEBA"))) {
      const std::string name = entry.path().filename().string();
      // Only files named by the side's prefix plus exactly two more characters, such as
      // "ZQDAACOB.01", count as period files.
      if (name.size() != side.size() + 2 || name.rfind(side, 0) != 0) continue;
      ++periods;
      SCOPED_TRACE(name);
      dbf::WorkArea& b = W.open(entry.path().string(), "S", {true});
      ASSERT_TRUE(r >= 1 && r <= b.record_count());
      b.go_to(r);
      EXPECT_EQ(text(b, "CLAVE"), key);
      EXPECT_EQ(text(b, "CODIGO"), account);
      W.close(b.number());
    }
    // Each third-party card needs at least two period files, and the chart needs at least two such
    // cards.
    EXPECT_GE(periods, 2);
  }
  EXPECT_GE(seen, 2);
  W.close_all();
}

// ZQABRE must open the dictionary first. Each journal voucher type must then have an abbreviation
// other than kNoAbbreviation.
TEST_F(SampleChart, TheDictionaryNamesTheJournalsVoucherTypes) {
  ASSERT_TRUE(common::ZQABRE());
  for (const char* type : {"NT", "AJ", "ND", "NC", "IN", "EG", "TR"})
    EXPECT_NE(common::BUSNOMKEY(type), common::kNoAbbreviation) << type;
}

}  // namespace
