// Tables we create and write: read back by us and by an independent reader
// (python3-dbf), pack and zap, and locks between two opens.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "dbf/dbf_header.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/file_lock.h"
#include "xbase/number_format.h"
#include "engine_faults.h"

namespace {

using dbf::FieldDesc;

std::vector<FieldDesc> cliente_rows() {
  return {{"CODIGO", 'C', 8, 0, 0}, {"NOMBRE", 'C', 30, 0, 0}, {"SALDO", 'N', 12, 2, 0},
          {"FECHA", 'D', 8, 0, 0},  {"ACTIVO", 'L', 1, 0, 0},  {"NOTAS", 'M', 10, 0, 0}};
}

class TableWrite : public dbftest::EngineTest {
 protected:
  dbf::WorkArea& make_exclusive(const std::string& name) {
    dbf::OpenOptions opt;
    opt.shared = false;
    return dbf::workareas().open(dir.file(name), "", opt);
  }
  dbf::WorkArea& make(const std::string& name, bool shared = true) {
    dbf::Table::create(dir.file(name), cliente_rows());
    dbf::OpenOptions opt;
    opt.shared = shared;
    opt.new_area = true;
    return dbf::workareas().open(dir.file(name), "", opt);
  }
  // Fills record i (1-based) with values derived from i.
  static void fill(dbf::WorkArea& a, int i) {
    a.put(0, xb::Value::str("C" + std::to_string(i)));
    a.put(1, xb::Value::str(i % 2 ? "Peña Ñandú " + std::to_string(i) : "Cuenta " + std::to_string(i)));
    a.put(2, xb::Value::num(i * 1.5 - 100, 12, 2));
    a.put(3, xb::Value::date(i % 4 ? xb::ymd_to_day(2025, 1 + i % 12, 1 + i % 28) : 0));
    a.put(4, xb::Value::logical(i % 3 == 0));
    a.put(5, xb::Value::memo(i % 5 ? "Memo número " + std::to_string(i) + std::string(static_cast<size_t>(i * 7), 'x') : ""));
  }
};

// A numeric field holds its number rounded half away from zero on the
// decimal value (as ROUND gives it), laid out as C's "%*.*f" writes that
// rounded figure, or stars when it does not fit: halves that binary cannot
// hold exactly, negative zero, the widest numbers, and a sweep of values of
// every size within the 15 digits a double carries.
TEST(NumberText, RoundsAsRoundThenMatchesCFormattingOrFillsWithStars) {
  auto c_text = [](double d, int width, int dec) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, dec, xb::round_decimal(d, dec));
    return static_cast<int>(std::strlen(buf)) > width ? std::string(static_cast<size_t>(width), '*') : std::string(buf);
  };
  struct Exact {
    double d;
    int width, dec;
    const char* text;
  } exact[] = {{0.125, 6, 2, "  0.13"},   {2.675, 6, 2, "  2.68"},  {1.005, 6, 2, "  1.01"},  {-0.125, 6, 2, " -0.13"},
               {1.015, 6, 2, "  1.02"},   {0.285, 6, 2, "  0.29"},  {-0.0, 6, 2, "  0.00"},   {-0.004, 6, 2, "  0.00"},
               {99999.995, 9, 2, "100000.00"}, {99999.995, 8, 2, "********"}, {0.5, 3, 0, "  1"},  {-2.5, 3, 0, " -3"},      {1.00005, 8, 4, "  1.0001"}};
  for (const Exact& c : exact) {
    SCOPED_TRACE(testing::Message() << c.d << " " << c.width << "." << c.dec);
    EXPECT_EQ(dbf::number_text(c.d, c.width, c.dec), c.text);
  }
  struct Case {
    double d;
    int width, dec;
  };
  std::vector<Case> cases = {{1e15, 20, 4},   {-1e15, 16, 0},  {123.456, 3, 0},    {-5, 1, 0},      {9.5, 1, 0},
                             {1e300, 20, 2},  {1.5, 10, 0},    {12345678.9, 10, 1}, {7, 20, 18},    {1e-7, 12, 10},
                             {-123.45, 7, 2}};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 3000; ++i) {
    const int width = 1 + static_cast<int>(rng() % 20), dec = static_cast<int>(rng() % 6);
    const double magnitude = std::pow(10.0, static_cast<double>(rng() % 17) - 4);
    const double d = (static_cast<double>(rng() % 2000001) / 1000000.0 - 1.0) * magnitude;
    if (std::fabs(d) * std::pow(10.0, dec) < 1e15) cases.push_back({d, width, dec});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " " << c.width << "." << c.dec);
    EXPECT_EQ(dbf::number_text(c.d, c.width, c.dec), c_text(c.d, c.width, c.dec));
  }
  EXPECT_EQ(dbf::number_text(std::nan(""), 5, 2), "*****");
  EXPECT_EQ(dbf::number_text(-HUGE_VAL, 4, 0), "****");
}

// Every way a script writes a number into a field stores what ROUND gives:
// values of one to four decimals, positive and negative, into fields of
// 2, 4 and 0 decimals, half of them exactly on a half of the field's last
// place. Written by FIELDPUT and by assignment to alias->field.
TEST_F(TableWrite, NumericFieldWritesStoreWhatRoundGives) {
  dbf::Table::create(dir.file("importes.dbf"),
                     {{"DOS", 'N', 10, 2, 0}, {"CUATRO", 'N', 12, 4, 0}, {"ENTERO", 'N', 5, 0, 0}});
  dbf::OpenOptions opt;
  opt.shared = false;
  dbf::workareas().open(dir.file("importes.dbf"), "IMP", opt);
  ASSERT_TRUE(xb::eval("IMP->(DBAPPEND(), !NETERR())").l());

  std::vector<std::string> values = {"0.125", "1.005", "2.675", "-0.125", "1.015", "0.285", "0.5", "-2.5",
                                     "1.00005", "-1.00005", "4.35", "-4.35", "999.5"};
  std::mt19937_64 rng(34);
  for (int i = 0; i < 300; ++i) {
    const int decimals = 1 + static_cast<int>(rng() % 4);
    long long units = static_cast<long long>(rng() % 9999999);
    if (i % 2) units = units / 10 * 10 + 5;  // ends on a half of the place above it
    std::string digits = std::to_string(units);
    if (digits.size() <= static_cast<size_t>(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
    // At most three digits before the point, so that N(5,0) holds them.
    while (digits.find('.') > 3 || (digits[0] == '0' && digits[1] != '.')) digits.erase(0, 1);
    if (digits[0] == '.') digits.insert(0, "0");
    values.push_back((rng() % 2 ? "-" : "") + digits);
  }
  struct Field {
    const char* name;
    int position, width, dec;
  } fields[] = {{"DOS", 1, 10, 2}, {"CUATRO", 2, 12, 4}, {"ENTERO", 3, 5, 0}};
  for (const std::string& v : values) {
    for (const Field& f : fields) {
      SCOPED_TRACE(v + " into " + f.name);
      const std::string rounded = "ROUND(" + v + ", " + std::to_string(f.dec) + ")";
      const std::string shown = ", " + std::to_string(f.width) + ", " + std::to_string(f.dec) + ")";
      xb::eval("IMP->(FIELDPUT(" + std::to_string(f.position) + ", " + v + "))");
      EXPECT_EQ(xb::eval(std::string("IMP->") + f.name).n(), xb::eval(rounded).n());
      EXPECT_EQ(xb::eval(std::string("STR(IMP->") + f.name + shown).s(), xb::eval("STR(" + rounded + shown).s());
      xb::eval(std::string("IMP->") + f.name + " := 0");
      xb::eval(std::string("IMP->") + f.name + " := " + v);
      EXPECT_EQ(xb::eval(std::string("IMP->") + f.name).n(), xb::eval(rounded).n());
    }
  }
}

TEST_F(TableWrite, MemoTableReadBackByUsAndByPythonDbf) {
  dbf::WorkArea& a = make("clientes.dbf");
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(a.append_blank());
    fill(a, i);
  }
  // Grow and shrink some memos in place and at the end.
  a.go_to(3);
  ASSERT_TRUE(a.lock_record());
  a.put(5, xb::Value::memo(std::string(500, 'y')));
  a.go_to(4);
  ASSERT_TRUE(a.lock_record());
  a.put(5, xb::Value::memo("corto"));
  a.go_to(7);
  ASSERT_TRUE(a.lock_record());
  a.delete_record();
  a.commit();
  dbf::workareas().close_all();

  std::string out = dbftest::run_python(
      "import dbf\n"
      "t = dbf.Table('" + dir.file("clientes.dbf") + "', codepage='cp1252')\n"
      "t.open()\n"
      "for r in t:\n"
      "    memo = r.notas if r.notas else ''\n"
      "    print('%s|%s|%.2f|%s|%s|%d|%s|%d' % (r.codigo.strip(), r.nombre.strip(), r.saldo,\n"
      "          r.fecha.strftime('%Y%m%d') if r.fecha else '', r.activo, len(memo), memo[:12], dbf.is_deleted(r)))\n",
      dir);
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    char buf[256];
    int32_t d = i % 4 ? xb::ymd_to_day(2025, 1 + i % 12, 1 + i % 28) : 0;
    std::string memo = i % 5 ? "Memo número " + std::to_string(i) + std::string(static_cast<size_t>(i * 7), 'x') : "";
    if (i == 3) memo = std::string(500, 'y');
    if (i == 4) memo = "corto";
    std::string name = i % 2 ? "Peña Ñandú " + std::to_string(i) : "Cuenta " + std::to_string(i);
    std::snprintf(buf, sizeof buf, "C%d|%s|%.2f|%s|%s|%zu|%s|%d\n", i, xb::cp1252_to_utf8(name).c_str(), i * 1.5 - 100,
                  d ? xb::day_to_dtos(d).c_str() : "", i % 3 == 0 ? "True" : "False", memo.size(),
                  xb::cp1252_to_utf8(memo.substr(0, 12)).c_str(), i == 7 ? 1 : 0);
    expected += buf;
  }
  EXPECT_EQ(out, expected);

  // And by us, after reopening.
  dbf::OpenOptions opt;
  opt.read_only = true;
  dbf::WorkArea& b = dbf::workareas().open(dir.file("clientes.dbf"), "", opt);
  xb::settings().deleted = false;
  b.go_to(3);
  EXPECT_EQ(b.get(5).s(), std::string(500, 'y'));
  b.go_to(10);
  EXPECT_EQ(b.get(5).s(), "");
  b.go_to(11);
  EXPECT_EQ(b.get(1).s(), "Peña Ñandú 11" + std::string(17, ' '));
  EXPECT_DOUBLE_EQ(b.get(2).n(), 11 * 1.5 - 100);
}

TEST_F(TableWrite, PythonDbfTableReadByUs) {
  dbftest::run_python(
      "import dbf, datetime\n"
      "t = dbf.Table('" + dir.file("ajeno.dbf") + "', 'nombre C(20); monto N(10,3); dia D; ok L; texto M', dbf_type='db3', codepage='cp1252')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('Añil', 12.345, datetime.date(2024, 2, 29), True, 'línea uno\\r\\nlínea dos'))\n"
      "t.append(('Vacío', -1.5, None, False, ''))\n"
      "t.close()\n",
      dir);
  dbf::OpenOptions opt;
  dbf::WorkArea& a = dbf::workareas().open(dir.file("ajeno.dbf"), "", opt);
  ASSERT_EQ(a.record_count(), 2u);
  a.go_top();
  EXPECT_EQ(a.get(0).s(), "Añil" + std::string(16, ' '));
  EXPECT_DOUBLE_EQ(a.get(1).n(), 12.345);
  EXPECT_EQ(a.get(2).d(), xb::ymd_to_day(2024, 2, 29));
  EXPECT_TRUE(a.get(3).l());
  EXPECT_EQ(a.get(4).s(), "línea uno\r\nlínea dos");
  a.skip(1);
  EXPECT_EQ(a.get(2).d(), 0);
  EXPECT_EQ(a.get(4).s(), "");
}

TEST_F(TableWrite, WritesNeedALockInSharedMode) {
  dbf::WorkArea& a = make("t.dbf");
  ASSERT_TRUE(a.append_blank());
  a.unlock_all();
  try {
    a.put(0, xb::Value::str("X"));
    FAIL();
  } catch (const xb::XbError& e) {
    EXPECT_EQ(e.error()->gen_code, xb::EG_UNLOCKED);
  }
  ASSERT_TRUE(a.lock_record());
  try {
    a.put(2, xb::Value::str("no es número"));
    FAIL();
  } catch (const xb::XbError& e) {
    EXPECT_EQ(e.error()->gen_code, xb::EG_DATATYPE);
  }
}

TEST_F(TableWrite, LocksConflictBetweenTwoOpensAndFileLockBlocksAppend) {
  dbf::WorkArea& a = make("t.dbf");
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(a.append_blank());
  a.unlock_all();
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& b = dbf::workareas().open(dir.file("t.dbf"), "OTRA", opt);
  a.go_to(2);
  b.go_to(2);
  ASSERT_TRUE(a.lock_record());
  EXPECT_FALSE(b.lock_record());
  EXPECT_FALSE(b.lock_file());
  EXPECT_TRUE(b.lock_record(3));
  a.unlock_all();
  EXPECT_TRUE(b.lock_record(2));
  b.unlock_all();
  ASSERT_TRUE(a.lock_file());
  EXPECT_FALSE(b.lock_record(1));
  EXPECT_FALSE(b.append_blank());
  EXPECT_TRUE(a.append_blank());  // the holder of the file lock may append
  a.unlock_all();
  EXPECT_TRUE(b.append_blank());
  EXPECT_EQ(b.recno(), 5u);
  EXPECT_EQ(a.record_count(), 5u);
}

TEST_F(TableWrite, ExclusiveOpenRefusedWhileOpenElsewhereAndFileInUse) {
  make("t.dbf");
  EXPECT_TRUE(xb::file_in_use(dir.file("t.dbf")));
  EXPECT_TRUE(xb::file_in_use(dir.file("t.fpt")));
  try {
    dbf::Table::open(dir.file("t.dbf"), false, false);
    FAIL();
  } catch (const dbf::DbfError& e) {
    EXPECT_EQ(e.os_code(), dbf::kSharingViolation);
  }
  dbf::workareas().close_all();
  EXPECT_FALSE(xb::file_in_use(dir.file("t.dbf")));
  auto excl = dbf::Table::open(dir.file("t.dbf"), false, false);
  EXPECT_THROW(dbf::Table::open(dir.file("t.dbf"), true, false), dbf::DbfError);
}

TEST_F(TableWrite, PackAndZapNeedExclusiveUse) {
  dbf::WorkArea& a = make("t.dbf");
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(a.append_blank());
    fill(a, i);
    if (i % 3 == 0) a.delete_record();
  }
  EXPECT_THROW(a.pack(), dbf::DbfError);
  dbf::workareas().close_all();
  dbf::WorkArea& b = make_exclusive("t.dbf");
  b.pack();
  EXPECT_EQ(b.record_count(), 7u);
  std::vector<std::string> codes;
  for (b.go_top(); !b.eof(); b.skip(1)) codes.push_back(b.get(0).s().substr(0, 3));
  EXPECT_EQ(codes, (std::vector<std::string>{"C1 ", "C2 ", "C4 ", "C5 ", "C7 ", "C8 ", "C10"}));
  b.go_to(3);
  EXPECT_EQ(b.get(5).s().substr(0, 13), "Memo número 4");
  b.zap();
  EXPECT_EQ(b.record_count(), 0u);
  b.go_top();
  EXPECT_TRUE(b.eof());
  EXPECT_TRUE(b.bof());
}

TEST_F(TableWrite, ZapLeavesNoAppendedMarkBehind) {
  // A table without tags keeps a dead appender's mark until a write settles
  // it; a zap empties the table and must leave the header at rest.
  dbf::WorkArea& a = make("t.dbf");
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(a.append_blank());
    fill(a, i);
  }
  dbf::workareas().close_all();
  const auto appended_mark = [&] {
    std::ifstream in(dir.file("t.dbf"), std::ios::binary);
    char b[4] = {};
    in.seekg(24);
    in.read(b, 4);
    return static_cast<uint32_t>(static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8 |
                                 static_cast<unsigned char>(b[2]) << 16 | static_cast<unsigned char>(b[3]) << 24);
  };
  {
    std::fstream f(dir.file("t.dbf"), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(24);
    f.write("\x02\0\0\0", 4);
  }
  ASSERT_EQ(appended_mark(), 2u);
  dbf::WorkArea& b = make_exclusive("t.dbf");
  b.zap();
  dbf::workareas().close_all();
  EXPECT_EQ(appended_mark(), 0u);
}

TEST_F(TableWrite, PackCompactsTheMemoFileAndEveryReaderSeesTheSameMemos) {
  struct Case {
    const char* table;
    const char* memo;
    const char* python_type;  // the table is made by python3-dbf in this form, or by us when empty
  };
  const Case cases[] = {{"notas.dbf", "notas.fpt", ""}, {"notas3.dbf", "notas3.dbt", "db3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    if (*c.python_type)
      dbftest::run_python("import dbf\n"
                          "t = dbf.Table('" + dir.file(c.table) + "', 'cod C(4); nota M', dbf_type='" + c.python_type +
                              "', codepage='cp1252')\n"
                          "t.open(dbf.READ_WRITE)\nt.close()\n",
                          dir);
    else
      dbf::Table::create(dir.file(c.table), {{"COD", 'C', 4, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
    dbf::WorkArea& a = make_exclusive(c.table);
    // Every memo is written, then replaced by a longer one (the first
    // one's blocks become dead space); every third record is deleted.
    std::map<int, std::string> live;
    for (int i = 1; i <= 30; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, xb::Value::str(std::to_string(i)));
      a.put(1, xb::Value::memo("Nota " + std::to_string(i)));
      a.commit();
      std::string text = i % 7 ? "Acción ñ " + std::to_string(i) + std::string(static_cast<size_t>(600 + i * 13), 'z') : "";
      a.put(1, xb::Value::memo(text));
      if (i % 3 == 0) a.delete_record(); else live[i] = text;
    }
    a.commit();
    const auto before = std::filesystem::file_size(dir.file(c.memo));
    a.pack();
    EXPECT_EQ(a.record_count(), live.size());
    xb::settings().deleted = false;
    std::string python_expect;
    size_t live_bytes = 0;
    uint32_t r = 0;
    for (auto& [i, text] : live) {
      a.go_to(++r);
      EXPECT_EQ(a.get(0).s().substr(0, std::to_string(i).size()), std::to_string(i));
      EXPECT_EQ(a.get(1).s(), text) << "registro " << r;
      python_expect += std::to_string(i) + "|" + std::to_string(text.size()) + "|" + xb::cp1252_to_utf8(text.substr(0, 9)) + "\n";
      live_bytes += text.size();
    }
    dbf::workareas().close_all();
    const auto after = std::filesystem::file_size(dir.file(c.memo));
    EXPECT_LT(after, before);
    // The live memos plus at most one block of slack each, and the header.
    EXPECT_LE(after, live_bytes + 512 * (live.size() + 1));
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.table) + ".pack.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.memo) + ".pack.tmp"));
    EXPECT_EQ(dbf::check_table(dir.file(c.table), {}), std::vector<std::string>{});
    std::string out = dbftest::run_python(
        "import dbf\n"
        "t = dbf.Table('" + dir.file(c.table) + "', codepage='cp1252')\n"
        "t.open()\n"
        "for r in t:\n"
        "    memo = r.nota if r.nota else ''\n"
        "    print('%s|%d|%s' % (r.cod.strip(), len(memo), memo[:9]))\n",
        dir);
    EXPECT_EQ(out, python_expect);
  }
}

TEST_F(TableWrite, AnInterruptedPackIsFinishedOrUndoneByTheNextOpen) {
  // The work files a pack leaves when killed: while it copied the records
  // (the new table has no header yet), before the memo file was replaced
  // (undone), after (finished: the new table matches the memo file already
  // in place), and a memo work file alone.
  enum class Killed { WhileCopying, BeforeMemoRename, AfterMemoRename, MemoWorkFileOnly };
  struct Case {
    Killed when;
    const char* name;
  };
  const Case cases[] = {{Killed::WhileCopying, "copiando registros"},
                        {Killed::BeforeMemoRename, "memo sin reemplazar"},
                        {Killed::AfterMemoRename, "memo ya reemplazado"},
                        {Killed::MemoWorkFileOnly, "sólo el memo de trabajo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool finished = c.when == Killed::AfterMemoRename;
    dbf::workareas().close_all();
    dbf::WorkArea& a = make("t.dbf", false);
    for (int i = 1; i <= 4; ++i) {
      ASSERT_TRUE(a.append_blank());
      fill(a, i);
      if (i == 2) a.delete_record();
    }
    dbf::workareas().close_all();
    std::filesystem::copy_file(dir.file("t.dbf"), dir.file("old.dbf"), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(dir.file("t.fpt"), dir.file("old.fpt"), std::filesystem::copy_options::overwrite_existing);
    make_exclusive("t.dbf").pack();
    dbf::workareas().close_all();
    // Put the pair back as the crash left it.
    std::filesystem::rename(dir.file("t.dbf"), dir.file("t.dbf.pack.tmp"));
    std::filesystem::rename(dir.file("old.dbf"), dir.file("t.dbf"));
    if (finished) {
      std::filesystem::remove(dir.file("old.fpt"));
    } else {
      std::filesystem::rename(dir.file("t.fpt"), dir.file("t.fpt.pack.tmp"));
      std::filesystem::rename(dir.file("old.fpt"), dir.file("t.fpt"));
    }
    if (c.when == Killed::WhileCopying) {
      // The header goes in last: before it, the file starts with a hole.
      std::fstream f(dir.file("t.dbf.pack.tmp"), std::ios::in | std::ios::out | std::ios::binary);
      f.write(std::string(64, '\0').data(), 64);
    }
    if (c.when == Killed::MemoWorkFileOnly) std::filesystem::remove(dir.file("t.dbf.pack.tmp"));
    dbf::OpenOptions opt;
    dbf::WorkArea& b = dbf::workareas().open(dir.file("t.dbf"), "", opt);
    EXPECT_EQ(b.record_count(), finished ? 3u : 4u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.dbf.pack.tmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.fpt.pack.tmp")));
    b.go_to(3);
    EXPECT_EQ(b.get(5).s().substr(0, 13), finished ? "Memo número 4" : "Memo número 3");
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dir.file("t.dbf"), {}), std::vector<std::string>{});
  }
}

TEST_F(TableWrite, AnOpenOvertakenByPackReopensTheNewFileAndLosesNothing) {
  dbf::WorkArea& a = make("t.dbf");
  for (int i = 1; i <= 6; ++i) {
    ASSERT_TRUE(a.append_blank());
    fill(a, i);
    if (i == 2 || i == 5) a.delete_record();
  }
  dbf::workareas().close_all();
  // Another terminal packs between this open's open() and its lock.
  bool packed = false;
  engine_faults().open_race = [&](const std::string& path) {
    if (packed) return;
    packed = true;
    dbf::Table::open(path, false, false)->pack();
  };
  dbf::OpenOptions opt;
  dbf::WorkArea& b = dbf::workareas().open(dir.file("t.dbf"), "", opt);
  engine_faults().open_race = nullptr;
  ASSERT_TRUE(packed);
  EXPECT_EQ(b.record_count(), 4u);
  ASSERT_TRUE(b.append_blank());
  fill(b, 7);
  b.commit();
  dbf::workareas().close_all();
  dbf::WorkArea& c = make_exclusive("t.dbf");
  ASSERT_EQ(c.record_count(), 5u);
  c.go_to(5);
  EXPECT_EQ(c.get(0).s().substr(0, 2), "C7");
  EXPECT_EQ(c.get(5).s().substr(0, 13), "Memo número 7");
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("t.dbf"), {}), std::vector<std::string>{});
}

}  // namespace
