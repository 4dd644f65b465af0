// The serial numbers of a purchase's serial-numbered items on the sample
// company: what a line's serial numbers must be, a line changed or deleted
// taking its own with it, the save moving them into the serial table under
// the purchase (or nothing at all when the save is cut), and a reopened
// purchase getting each serial number back on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "purchases/purchase_document.h"
#include "purchases/purchase_picker.h"
#include "purchases/purchase_save.h"
#include "purchases/purchase_tables.h"
#include "purchases/serial_numbers.h"
#include "save_cut.h"
#include "table_rows.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;
using Serials = std::vector<std::string>;

// One purchase line as these tests type it: the item code, the quantity (negative on a return, as
// the CD cases use) and the cost. buffer() gives every line the class A.
struct Line {
  const char* item;
  double quantity;
  double cost;
};

// Each test starts with SI_ES_SERI declared false and with SER01 added to the sample items as a
// serial-numbered item, so no serial numbers are recorded yet.
class SerialNumbers : public purchasetest::PurchaseDocumentTest {
 protected:
  void SetUp() override {
    PurchaseDocumentTest::SetUp();
    // Later tests read this flag back through var_flag. It is true after put() or
    // load_purchase_serials and false again after a save.
    xb::declare_public("SI_ES_SERI", Value::logical(false), true);
    add_serialised_item("SER01");
  }

  // Adds a row to the open DFAINV work area with SERIADO true, which makes any line of this item
  // need serial numbers. The commit and unlock_all leave the row written and unlocked before the
  // test goes on.
  void add_serialised_item(const char* code) {
    dbf::WorkArea& m = *dbf::workareas().area_with_alias("DFAINV");
    ASSERT_TRUE(m.append_blank());
    m.put(m.field_index("NO_PARTE"), Value::str(code));
    m.put(m.field_index("NOMBRE"), Value::str("PORTATIL CON SERIAL"));
    m.put(m.field_index("IVA"), Value::str("A"));
    m.put(m.field_index("SERIADO"), Value::logical(true));
    m.commit();
    m.unlock_all();
  }

  // The work table BUFFER with these lines of class A, the lines in
  // `deleted` marked deleted, and an empty serial work table.
  void buffer(const std::vector<Line>& lines, const std::vector<uint32_t>& deleted = {}) {
    std::vector<purchasetest::Line> of_class_a;
    for (const Line& l : lines) of_class_a.push_back({l.item, "A", l.quantity, l.cost});
    PurchaseDocumentTest::buffer(of_class_a, deleted);
    // The serial work table is opened after the lines are buffered, so that put() and
    // line_serials() have somewhere to keep each line's numbers.
    ASSERT_TRUE(purchases::open_serial_work());
  }

  // Replaces the serial numbers of `line` with `serials`. When put_line_serials is not done, the
  // test fails with the reason it returned.
  void put(uint32_t line, const char* item, const Serials& serials) {
    const common::Done done = purchases::put_line_serials(line, item, "01", serials);
    ASSERT_TRUE(done.ok) << done.why;
  }

  // "KIND NUMBER ITEM SERIAL LINE" of each live row of the serial table,
  // sorted; none when the company has no serial table.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    // The table file is read straight from disk, not through a work area, so the rows are what the
    // save left there. No file means no save ever created the serial table.
    const std::string path = folder.file("PRUEBA/ZQDFASER.DBF");
    if (!std::filesystem::exists(path)) return out;
    for (auto& row : tablerows::live_rows(path))
      out.push_back(row["TIPO"] + " " + row["NUMERO"] + " " + row["NO_PARTE"] + " " + row["SERIE"] + " " +
                    std::to_string(static_cast<long>(std::stod(row["RENGLON"]))));
    // Sorting makes the comparisons independent of the order in which the records were written.
    std::sort(out.begin(), out.end());
    return out;
  }

};

TEST_F(SerialNumbers, ALinesSerialNumbersMustBeItsUnitsEachOnceAndNotStillInTheCompany) {
  buffer({{"SER01", 2, 200}, {"SER01", 1, 100}, {"SER01", 1, 100}}, {3});
  put(2, "SER01", {"B-1"});
  put(3, "SER01", {"C-1"});  // a deleted line's units count for nothing
  // Earlier purchases: A-7 bought and still here, R-1 bought and returned.
  document("CC", "00000090");
  buffer({{"SER01", 2, 200}});
  put(1, "SER01", {"A-7", "R-1"});
  xb::set_var("SI_ES_SERI", Value::logical(true));
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // A return CD 00000091 of R-1 (quantity -1) marks R-1 as gone again, while A-7, bought on CC
  // 00000090, stays in the company.
  document("CD", "00000091");
  buffer({{"SER01", -1, -100}});
  put(1, "SER01", {"R-1"});
  xb::set_var("SI_ES_SERI", Value::logical(true));
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  document("CC", "00000120");
  buffer({{"SER01", 2, 200}, {"SER01", 1, 100}, {"SER01", 1, 100}}, {3});
  put(2, "SER01", {"B-1"});
  put(3, "SER01", {"C-1"});

  struct Case {
    const char* what;
    Serials serials;
    double quantity;
    const char* kind;
    const char* number;
    const char* problem;  // a part of the message; "" when accepted
  };
  const Case cases[] = {
      {"as many as the units", {"X-1", "x-2"}, 2, "CC", "00000120", ""},
      {"a return's units", {"X-1"}, -1, "CD", "00000121", ""},
      {"too few", {"X-1"}, 2, "CC", "00000120", "Debe registrar 2 números de serie; hay 1."},
      {"too many", {"X-1", "X-2", "X-3"}, 2, "CC", "00000120", "Debe registrar 2"},
      {"a part of a unit", {"X-1"}, 1.5, "CC", "00000120", "unidades enteras"},
      {"an empty one", {"X-1", "  "}, 2, "CC", "00000120", "vacío"},
      {"the same twice, whatever the case", {"x-1", "X-1 "}, 2, "CC", "00000120", "X-1 está repetido"},
      {"one on another line", {"X-1", "B-1"}, 2, "CC", "00000120", "B-1 ya está en otra línea"},
      {"one of a deleted line", {"X-1", "C-1"}, 2, "CC", "00000120", ""},
      {"one bought before and still here", {"X-1", "A-7"}, 2, "CC", "00000120", "A-7 de este artículo ya se registró en la compra CC 00000090"},
      {"one bought before and returned", {"X-1", "R-1"}, 2, "CC", "00000120", ""},
      {"one the purchase being changed holds", {"X-1", "A-7"}, 2, "CC", "00000090", ""},
      {"a return of one still here", {"A-7"}, -1, "CD", "00000122", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string problem = purchases::serials_problem(c.serials, c.quantity, 1, "SER01", c.kind, c.number);
    // An empty expectation demands no message at all. Otherwise only a part of the message must
    // appear, so "too many" matches on "Debe registrar 2" alone.
    if (std::string(c.problem).empty())
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST_F(SerialNumbers, ALineChangedOrDeletedTakesItsOwnSerialNumbersAndTheFinishAsksForMissingOnes) {
  buffer({{"A001", 1, 50}, {"SER01", 2, 200}, {"SER01", 1, 100}});
  EXPECT_NE(purchases::missing_serials_message().find("SER01 (0 de 2)"), std::string::npos);
  put(2, "SER01", {"s-1", "S-2"});
  put(3, "SER01", {"S-3"});
  // The numbers come back upper-cased: "s-1" as typed is kept as "S-1".
  EXPECT_EQ(purchases::line_serials(2), (Serials{"S-1", "S-2"}));
  EXPECT_EQ(purchases::missing_serials_message(), "");
  EXPECT_TRUE(xb::var_flag("SI_ES_SERI"));

  // Changed to 3 units, the line takes the serial numbers typed anew.
  put(2, "SER01", {"S-2", "S-4", "S-5"});
  EXPECT_EQ(purchases::line_serials(2), (Serials{"S-2", "S-4", "S-5"}));
  EXPECT_EQ(purchases::line_serials(3), (Serials{"S-3"}));
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_to(2);
  b.put(b.field_index("CANTIDAD"), Value::num(4, 14, 2));
  b.commit();
  EXPECT_NE(purchases::missing_serials_message().find("(3 de 4)"), std::string::npos);

  // Deleted, the line leaves nothing behind.
  b.go_to(2);
  b.delete_record();
  b.commit();
  ASSERT_TRUE(purchases::drop_line_serials(2).ok);
  EXPECT_TRUE(purchases::line_serials(2).empty());
  EXPECT_EQ(purchases::missing_serials_message(), "");

  // An order takes no serial numbers.
  put(3, "SER01", {});
  EXPECT_NE(purchases::missing_serials_message(), "");
  xb::set_var("PEDIDO", Value::logical(true));
  EXPECT_EQ(purchases::missing_serials_message(), "");
}

TEST_F(SerialNumbers, TheSaveStoresThemUnderThePurchaseLineByLineAndErasesTheWorkFiles) {
  buffer({{"A001", 1, 50}, {"SER01", 2, 200}, {"SER01", 1, 100}, {"SER01", 1, 100}}, {3});
  put(2, "SER01", {"S-1", "S-2"});
  put(3, "SER01", {"GONE"});  // its line was deleted
  put(4, "SER01", {"S-3"});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(stored(), (std::vector<std::string>{"CC 00000120 SER01 S-1 2", "CC 00000120 SER01 S-2 2",
                                                "CC 00000120 SER01 S-3 3"}));
  // After the save the flag is false, and the serial work area is both closed and its file
  // removed.
  EXPECT_FALSE(xb::var_flag("SI_ES_SERI"));
  EXPECT_FALSE(dbf::workareas().find_alias(purchases::kSerialWorkAlias));
  EXPECT_FALSE(std::filesystem::exists(purchases::serial_work_path()));
}

TEST_F(SerialNumbers, APurchaseWithoutSerialNumbersLeavesTheCompanyWithoutASerialTable) {
  buffer({{"A001", 1, 50}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQDFASER.DBF")));
}

TEST_F(SerialNumbers, AReopenedPurchaseGetsThemBackOnTheirLinesAndItsChangeReplacesThem) {
  buffer({{"SER01", 2, 200}, {"A001", 1, 50}, {"SER01", 1, 100}});
  put(1, "SER01", {"S-1", "S-2"});
  put(3, "SER01", {"S-3"});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // Another purchase's serial numbers stay where they are.
  document("CC", "00000130");
  buffer({{"SER01", 1, 100}});
  put(1, "SER01", {"OTHER"});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);

  // Reopened: the lines come back in the order stored.
  document("CC", "00000120");
  xb::set_var("MODIFICA", Value::logical(true));
  xb::set_var("VTIPO", Value::str("CC"));
  xb::set_var("VNUMERO", Value::str("00000120"));
  buffer({{"SER01", 2, 200}, {"A001", 1, 50}, {"SER01", 1, 100}});
  ASSERT_TRUE(purchases::load_purchase_serials("CC", "00000120").ok);
  EXPECT_TRUE(xb::var_flag("SI_ES_SERI"));
  EXPECT_EQ(purchases::line_serials(1), (Serials{"S-1", "S-2"}));
  EXPECT_EQ(purchases::line_serials(3), (Serials{"S-3"}));
  EXPECT_EQ(purchases::missing_serials_message(), "");

  // The first line changed, the last deleted: saved again.
  put(1, "SER01", {"S-1", "S-9"});
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_to(3);
  b.delete_record();
  b.commit();
  ASSERT_TRUE(purchases::drop_line_serials(3).ok);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(stored(), (std::vector<std::string>{"CC 00000120 SER01 S-1 1", "CC 00000120 SER01 S-9 1",
                                                "CC 00000130 SER01 OTHER 1"}));
}

TEST_F(SerialNumbers, ADeletedPendingPurchaseTakesItsSerialNumbersWithIt) {
  buffer({{"SER01", 2, 200}});
  put(1, "SER01", {"S-1", "S-2"});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  document("CC", "00000130");
  buffer({{"SER01", 1, 100}});
  put(1, "SER01", {"OTHER"});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // The purchase tables are reopened with an empty argument before the pending purchase is
  // deleted. Any message that ToldFailures gathered is printed if the delete fails.
  ASSERT_TRUE(purchases::reopen_purchase_tables(""));
  ToldFailures told;
  ASSERT_TRUE(purchases::delete_pending_purchase("CC", "00000120")) << told.all();
  EXPECT_EQ(stored(), (std::vector<std::string>{"CC 00000130 SER01 OTHER 1"}));
}

// A save cut at any write of the company's tables (the disk full, or the
// process killed) leaves, once the next opener settled its record, the
// purchase and its serial numbers wholly as they were or wholly saved.
class SerialNumbersCut : public SerialNumbers {
 protected:
  // New prepares a fresh CC 00000120, while Changed reopens the already saved CC 00000050.
  enum class Doc { New, Changed };
  // The sorted serial rows and the sorted live line images. The defaulted equality compares both,
  // so a state counts as matching only when serials and lines match together.
  struct State {
    std::vector<std::string> serials, lines;
    bool operator==(const State&) const = default;
  };
  // Lets gtest print a State when a comparison fails.
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << ::testing::PrintToString(s.serials) << ::testing::PrintToString(s.lines);
  }

  void start(Doc doc) {
    // All areas are closed first, so that the table files can be overwritten and removed.
    dbf::workareas().close_all();
    // The purchase tables are restored from the build tree's sample copies, and their indexes,
    // counters and serial table are removed. Each cut run restarts from the same files.
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTCMP.DBF", "ZQDOCUM.DBF", "ZQPREPRV.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"ZQPDTGIN.VTA", "NUMCMP.MEM", "ZQPDGIX1.CDX", "ZQPDCPX1.CDX", "ZQPREPRX.CDX", "ZQDFASER.DBF"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    open_items();
    xb::set_var("MODIFICA", Value::logical(false));
    xb::set_var("VNUMERO", Value::str(""));
    document("CC", "00000050");
    buffer({{"SER01", 2, 200}, {"A001", 1, 50}});
    // CC 00000050 is saved with OLD-1 and OLD-2, so the serial table exists and holds rows that a
    // cut save must keep.
    put(1, "SER01", {"OLD-1", "OLD-2"});
    ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
    const bool changing = doc == Doc::Changed;
    document("CC", changing ? "00000050" : "00000120");
    xb::set_var("MODIFICA", Value::logical(changing));
    xb::set_var("VTIPO", Value::str("CC"));
    xb::set_var("VNUMERO", Value::str(changing ? "00000050" : ""));
    buffer({{"A001", 1, 50}, {"SER01", 3, 300}});
    put(2, "SER01", {"NEW-1", "NEW-2", "NEW-3"});
  }

  State state() {
    std::vector<std::string> lines;
    auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTGIN.DBF"), true, true);
    std::string image;
    for (uint32_t r = 1; r <= t->refresh_count(); ++r)
      if (t->read_record(r, image) && image[0] != '*') lines.push_back(image.substr(1, 60));
    std::sort(lines.begin(), lines.end());
    return {stored(), lines};
  }

  void run(Doc doc, bool kill) {
    start(doc);
    ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
    dbf::workareas().close_all();
    const State saved = state();
    ASSERT_NE(std::find(saved.serials.begin(), saved.serials.end(),
                        std::string(doc == Doc::New ? "CC 00000120" : "CC 00000050") + " SER01 NEW-3 2"),
              saved.serials.end())
        << saved;
    bool serial_write_cut = false;
    // Each cut run restarts with start(doc), runs save_purchase_document, and has state() compared
    // with the states before and after the save. The callback sees where each cut fell.
    savecut::expect_whole_or_nothing<State>(
        kill, 600, folder.file("PRUEBA/ZQPDTGIN.DBF"), [&] { start(doc); }, [&] { return state(); },
        [] { return purchases::save_purchase_document(); },
        [&](const savecut::Outcome& o) {
          // Notes whether any cut fell on a write of the serial table ZQDFASER.
          if (o.hit_path.find("ZQDFASER") != std::string::npos) serial_write_cut = true;
        });
    // Only the full-disk runs must have cut a serial-table write.
    if (!kill) {
      EXPECT_TRUE(serial_write_cut);
    }
  }
};

TEST_F(SerialNumbersCut, ANewPurchaseCutByAFullDisk) { run(Doc::New, false); }
TEST_F(SerialNumbersCut, ANewPurchaseKilled) { run(Doc::New, true); }
TEST_F(SerialNumbersCut, AChangedPurchaseCutByAFullDisk) { run(Doc::Changed, false); }
TEST_F(SerialNumbersCut, AChangedPurchaseKilled) { run(Doc::Changed, true); }

}  // namespace
