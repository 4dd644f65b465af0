// The rows a data grid holds in view, over work areas and text files: every
// move checked against the rows a plain walk of the table gives, and the
// cost of a move counted in rows the source stood on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/grid_rows.h"
#include "kit/text_lines_source.h"
#include "kit/work_area_source.h"
#include "xbase/eval.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

// Writes `count` records (CODIGO "000001".., NOMBRE "Nombre <n reversed>")
// straight into a new table file: a large table in a blink.
void write_table(const std::string& path, uint32_t count) {
  dbf::Table::create(path, {{"CODIGO", 'C', 6, 0, 0}, {"NOMBRE", 'C', 14, 0, 0}});
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char h[12];
  f.read(reinterpret_cast<char*>(h), 12);
  const uint32_t header_len = h[8] | (h[9] << 8);
  std::string body;
  body.reserve(static_cast<size_t>(count) * 21 + 1);
  char rec[32];
  for (uint32_t i = 1; i <= count; ++i) {
    std::snprintf(rec, sizeof rec, " %06u%-14s", i, ("Nombre " + std::to_string(count + 1 - i)).c_str());
    body.append(rec, 21);
  }
  body.push_back('\x1A');
  f.seekp(header_len);
  f.write(body.data(), static_cast<std::streamsize>(body.size()));
  const unsigned char n[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                              static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  f.seekp(4);
  f.write(reinterpret_cast<const char*>(n), 4);
}

class GridRowsTest : public dbftest::EngineTest {
 protected:
  dbf::WorkArea& open(uint32_t count) {
    write_table(dir.file("nums.dbf"), count);
    dbf::OpenOptions opt;
    opt.new_area = true;
    return dbf::workareas().open(dir.file("nums.dbf"), "NUMS", opt);
  }
  static std::vector<std::string> codes(const kit::GridRows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows.rows()) out.push_back(r.cells[0]);
    return out;
  }
  static std::vector<std::string> range(uint32_t from, uint32_t to) {
    std::vector<std::string> out;
    char buf[8];
    for (uint32_t i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) {
      std::snprintf(buf, sizeof buf, "%06u", i);
      out.emplace_back(buf);
    }
    return out;
  }
  std::vector<kit::GridColumn> columns{kit::field_column("CODIGO"), kit::field_column("NOMBRE")};
};

// Moves of the view over a small table, against the rows each should show.
TEST_F(GridRowsTest, MovesShowTheRightRowsAndKeepTheCursorOnScreen) {
  dbf::WorkArea& a = open(20);
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_capacity(5);
  struct Case {
    const char* what;
    std::function<void()> move;
    std::vector<std::string> shown;
    int cursor;
  };
  const std::vector<Case> cases = {
      {"top", [&] { rows.top(); }, range(1, 5), 0},
      {"down inside", [&] { for (int i = 0; i < 4; ++i) rows.down(); }, range(1, 5), 4},
      {"down scrolls", [&] { rows.down(); }, range(2, 6), 4},
      {"page down", [&] { rows.page_down(); }, range(7, 11), 4},
      {"up inside", [&] { rows.up(); }, range(7, 11), 3},
      {"page up", [&] { rows.page_up(); }, range(2, 6), 3},
      {"bottom", [&] { rows.bottom(); }, range(16, 20), 4},
      {"down at the end stays", [&] { rows.down(); }, range(16, 20), 4},
      {"page down at the end keeps a whole page", [&] { rows.page_down(); }, range(16, 20), 4},
      {"key position 10", [&] { rows.go_position(10); }, range(6, 10), 4},
      {"top again", [&] { rows.top(); }, range(1, 5), 0},
      {"up at the top stays", [&] { rows.up(); }, range(1, 5), 0},
      {"page up at the top", [&] { rows.page_up(); }, range(1, 5), 0},
  };
  for (const auto& c : cases) {
    c.move();
    EXPECT_EQ(codes(rows), c.shown) << c.what;
    EXPECT_EQ(rows.cursor(), c.cursor) << c.what;
  }
}

TEST_F(GridRowsTest, LengthAndPositionFollowTheOrderAndItsScope) {
  dbf::WorkArea& a = open(30);
  a.order_create(dir.file("nums.cdx"), "NOMBRE", "NOMBRE", "", false);
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_capacity(4);
  rows.top();
  // "Nombre 1", "Nombre 10", "Nombre 11", ...: records 30, 21, 20, ...
  EXPECT_EQ(codes(rows), (std::vector<std::string>{"000030", "000021", "000020", "000019"}));
  EXPECT_EQ(rows.length(), 30u);
  rows.down();
  EXPECT_EQ(rows.position(), 2u);
  // A scope narrows the logical length; the view starts at its first key.
  a.set_scope(0, Value::str("Nombre 2"));
  a.set_scope(1, Value::str("Nombre 2"));
  rows.top();
  EXPECT_EQ(rows.length(), 11u);  // "Nombre 2" and "Nombre 20".."Nombre 29"
  EXPECT_EQ(codes(rows), (std::vector<std::string>{"000029", "000011", "000010", "000009"}));
  rows.go_position(11);
  EXPECT_EQ(rows.rows().back().cells[1], "Nombre 29     ");
  EXPECT_EQ(rows.position(), 11u);
}

// A source that maps the scroll bar to record numbers: the position is the
// current record's number, and going to a position goes to that record even
// in a tag's order.
TEST_F(GridRowsTest, ByRecordNumberThePositionIsTheRecord) {
  dbf::WorkArea& a = open(30);
  a.order_create(dir.file("nums.cdx"), "NOMBRE", "NOMBRE", "", false);
  kit::WorkAreaSource src(a.number(), true);
  kit::GridRows rows(src, columns);
  rows.set_capacity(4);
  rows.top();
  EXPECT_EQ(rows.position(), 30u);  // "Nombre 1" is record 30
  rows.go_position(12);
  EXPECT_EQ(rows.position(), 12u);
  EXPECT_EQ(rows.rows()[static_cast<size_t>(rows.cursor())].cells[0], "000012");
}

TEST_F(GridRowsTest, RefreshKeepsTheCurrentRowAndAFilteredRowGivesWay) {
  dbf::WorkArea& a = open(12);
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_capacity(4);
  rows.top();
  rows.page_down();  // 5..8, on 5: a page keeps the screen row
  ASSERT_EQ(codes(rows), range(5, 8));
  rows.down();
  rows.down();       // on 7
  a.go_to(2);
  ASSERT_TRUE(a.lock_record());
  a.delete_record();
  a.unlock_all();
  rows.refresh();
  EXPECT_EQ(codes(rows), range(5, 8));
  EXPECT_EQ(rows.cursor(), 2);
  EXPECT_EQ(rows.rows()[2].cells[0], "000007");
  // A filter the current row no longer passes: the view starts again from
  // the top, without the rows the filter hides.
  a.set_filter(xb::compile_block("CODIGO <> \"000001\""), "CODIGO <> \"000001\"");
  rows.refresh();
  EXPECT_EQ(rows.rows()[2].cells[0], "000007");  // record 1 hidden: the current row stays
  a.set_filter(xb::compile_block("CODIGO <> \"000007\""), "CODIGO <> \"000007\"");
  rows.refresh();
  EXPECT_EQ(codes(rows), (std::vector<std::string>{"000001", "000003", "000004", "000005"}));
  a.clear_filter();
  ASSERT_TRUE(rows.go_to_mark(7));
  ASSERT_EQ(rows.rows()[static_cast<size_t>(rows.cursor())].cells[0], "000007");
  // The current row itself deleted: the view starts again from the top.
  a.go_to(7);
  ASSERT_TRUE(a.lock_record());
  a.delete_record();
  a.unlock_all();
  rows.refresh();
  EXPECT_EQ(codes(rows), (std::vector<std::string>{"000001", "000003", "000004", "000005"}));
}

TEST_F(GridRowsTest, EditWritesThroughPictureAndValidationUnderTheRecordLock) {
  dbf::WorkArea& a = open(5);
  columns[1].valid = [](const Value& v) { return v.s().find("ZZ") == std::string::npos; };
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_capacity(3);
  rows.top();
  rows.down();
  std::string error;
  EXPECT_EQ(rows.edit(1, "Cambiado", error), kit::GridRows::Edit::Written) << error;
  EXPECT_EQ(rows.rows()[1].cells[1], "Cambiado      ");
  EXPECT_EQ(rows.edit(1, "ZZ malo", error), kit::GridRows::Edit::Refused);
  EXPECT_EQ(rows.rows()[1].cells[1], "Cambiado      ");
  a.go_to(2);
  EXPECT_EQ(a.get(1).s(), "Cambiado      ");
  EXPECT_FALSE(a.table().record_locked(2));  // the lock was only for the write
  columns[0].editable = false;
  EXPECT_EQ(rows.edit(0, "999999", error), kit::GridRows::Edit::Failed);
  EXPECT_NE(error.find("no se puede modificar"), std::string::npos);
}

TEST_F(GridRowsTest, RowAndCellColoursResolveAsEachRowIsRead) {
  dbf::WorkArea& a = open(4);
  const kit::CellColors red{kit::rgb(255, 0, 0), kit::rgb(255, 255, 255)};
  const kit::CellColors blue{kit::rgb(0, 0, 255), kit::rgb(230, 230, 230)};
  columns[1].colors = [&]() -> std::optional<kit::CellColors> {
    if (a.recno() == 3) return blue;
    return std::nullopt;
  };
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_row_colors([&]() -> std::optional<kit::CellColors> {
    if (a.recno() % 2 == 0) return red;
    return std::nullopt;
  });
  rows.set_capacity(4);
  rows.top();
  const auto& r = rows.rows();
  EXPECT_FALSE(r[0].colors[0].has_value());
  EXPECT_EQ(r[1].colors[0], red);
  EXPECT_EQ(r[1].colors[1], red);
  EXPECT_EQ(r[2].colors[1], blue);  // the cell's own colours win over the row's
  EXPECT_FALSE(r[2].colors[0].has_value());
}

// A large table: going to the end, paging and dragging the thumb read about
// a screenful each, whatever the table's size.
TEST_F(GridRowsTest, MovesOnALargeTableReadOnlyAScreenful) {
  const uint32_t n = 200000;
  dbf::WorkArea& a = open(n);
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_capacity(20);
  struct Case {
    const char* what;
    std::function<void()> move;
    std::string last_shown;
  };
  const std::vector<Case> cases = {
      {"first paint", [&] { rows.top(); }, "000020"},
      {"to the end", [&] { rows.bottom(); }, "200000"},
      {"page up", [&] { rows.page_up(); }, "199980"},
      {"page down", [&] { rows.page_down(); }, "200000"},
      {"thumb to the middle", [&] { rows.go_position(n / 2); }, "100000"},
      {"one down at the edge", [&] { for (int i = 0; i < 20; ++i) rows.down(); }, "100020"},
  };
  for (const auto& c : cases) {
    const uint64_t before = src.rows_read();
    c.move();
    EXPECT_EQ(rows.rows().back().cells[0], c.last_shown) << c.what;
    EXPECT_LE(src.rows_read() - before, 3u * 20 + 4) << c.what;
  }
  // In a tag's order the thumb lands on its key position the same way.
  a.order_create(dir.file("nums.cdx"), "NOMBRE", "NOMBRE", "", false);
  rows.top();
  for (uint32_t at : {n / 2, n / 3, n - 5}) {
    const uint64_t before = src.rows_read();
    rows.go_position(at);
    EXPECT_LE(src.rows_read() - before, 3u * 20 + 4) << at;
    EXPECT_EQ(rows.position(), at);
    EXPECT_EQ(rows.rows().size(), 20u);
  }
}

TEST_F(GridRowsTest, TextFileLinesAreRowsAndAMissingFileSaysSo) {
  const std::string path = dir.file("informe.txt");
  std::ofstream(path, std::ios::binary) << "Línea 1\r\nLínea 2\nLínea 3\n\nLínea 5\n";
  kit::TextLinesSource src(path);
  ASSERT_TRUE(src.ok());
  std::vector<kit::GridColumn> cols(1);
  cols[0].heading = "Texto";
  cols[0].data = [&] { return Value::str(src.line()); };
  kit::GridRows rows(src, cols);
  rows.set_capacity(3);
  rows.bottom();
  EXPECT_EQ(rows.length(), 5u);
  ASSERT_EQ(rows.rows().size(), 3u);
  EXPECT_EQ(rows.rows()[0].cells[0], "Línea 3");
  EXPECT_EQ(rows.rows()[1].cells[0], "");
  EXPECT_EQ(rows.rows()[2].cells[0], "Línea 5");
  rows.top();
  EXPECT_EQ(rows.rows()[0].cells[0], "Línea 1");
  kit::TextLinesSource missing(dir.file("no_existe.txt"));
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("No se puede abrir"), std::string::npos);
  EXPECT_EQ(missing.length(), 0u);
}

}  // namespace

namespace {

// A record another terminal holds is not written: the edit fails with the
// message the user sees, and the field keeps its value.
TEST_F(GridRowsTest, EditOfARecordHeldElsewhereWritesNothing) {
  dbf::WorkArea& a = open(3);
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& other = dbf::workareas().open(dir.file("nums.dbf"), "OTRA", opt);
  other.go_to(2);
  ASSERT_TRUE(other.lock_record());
  kit::WorkAreaSource src(a.number());
  kit::GridRows rows(src, columns);
  rows.set_capacity(3);
  rows.top();
  rows.down();
  std::string error;
  EXPECT_EQ(rows.edit(1, "Pisado", error), kit::GridRows::Edit::Failed);
  EXPECT_EQ(error, "Fichero no disponible");
  other.unlock_all();
  other.go_to(2);
  EXPECT_EQ(other.get(1).s(), "Nombre 2      ");
  EXPECT_EQ(rows.rows()[1].cells[1], "Nombre 2      ");
}

}  // namespace
