// Table templates and migration: every dictionary row makes a table that
// compares equal to it; a changed structure migrates a table keeping every
// record in its place; concurrent migrations serialise.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "company_folder.h"
#include "dbf/table.h"
#include "migration/migration.h"
#include "templates/templates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"

namespace {

using common::Structure;
using xb::Value;

ino_t inode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

std::vector<std::string> dictionary_names() {
  auto t = dbf::Table::open("ZQorg.ini", true, true);
  std::vector<std::string> names;
  std::string image;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    EXPECT_TRUE(t->read_record(r, image));
    std::string n = dbf::decode_field(t->fields()[0], image.data(), nullptr).s();
    names.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
  }
  return names;
}

Value field_row(const char* name, const char* type, int width, int dec) {
  return Value::array({Value::str(name), Value::str(type), Value::integer(width), Value::integer(dec)});
}

class Templates : public companytest::CompanyTest {};

TEST_F(Templates, EveryDictionaryRowMakesATableThatComparesEqual) {
  auto names = dictionary_names();
  ASSERT_GE(names.size(), 5u);
  int i = 0;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    Structure s = common::CREARDBF(name);
    // The template table in the program folder has the row's structure.
    EXPECT_TRUE(common::same_structure(dbf::Table::open(dbf::resolve_file(name, ".dbf"), true, true)->fields(), s));
    std::string target = "PRUEBA\\T" + std::to_string(++i) + ".DBF";
    common::CREA_FIC(Value::str(name), target);
    std::string path = folder.file("PRUEBA/T" + std::to_string(i) + ".DBF");
    EXPECT_TRUE(common::same_structure(dbf::Table::open(path, true, true)->fields(), s));
    // A second call finds it equal and leaves the very same file.
    ino_t before = inode_of(path);
    common::CREA_FIC(Value::str(name), target);
    EXPECT_EQ(inode_of(path), before);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/aSemaf1.cnt")));
}

TEST_F(Templates, LongStructureTextGivesTheSameStructureAsWhole) {
  Structure s;
  for (int i = 0; i < 30; ++i) s.push_back({"CAMPO" + std::to_string(i), i % 2 ? 'N' : 'C', 10 + i, i % 2 ? 2 : 0, 0});
  std::string text = common::structure_text(s);
  ASSERT_GE(text.size(), 498u);
  Structure split = common::parse_structure_text(text);
  Structure whole = common::structure_from_value(xb::eval(text));
  EXPECT_TRUE(common::same_structure(split, whole));
  EXPECT_TRUE(common::same_structure(split, s));
}

TEST_F(Templates, ATemplateThatHoldsRecordsIsNeverEmptied) {
  // ZQdaacon.org has a dictionary row; give its table a record and a
  // different structure: asking for its structure must leave it alone.
  dbf::Table::create("ZQdaacon.org", {{"DATO", 'C', 5, 0, 0}});
  {
    auto t = dbf::Table::open("ZQdaacon.org", false, false);
    t->append(t->blank_record());
  }
  Structure s = common::CREARDBF("ZQdaacon.org");
  EXPECT_EQ(s.front().name, "SALDO_ANT");
  auto t = dbf::Table::open("ZQdaacon.org", true, true);
  EXPECT_EQ(t->record_count(), 1u);
  EXPECT_EQ(t->fields().front().name, "DATO");
}

TEST_F(Templates, IgualestComparesPositionallyAndNamesWithoutCase) {
  Value a = Value::array({field_row("CODIGO", "C", 10, 0), field_row("MONTO", "N", 12, 2)});
  Value b = Value::array({field_row("codigo", "C", 10, 0), field_row("MONTO", "N", 12, 2)});
  Value swapped = Value::array({field_row("MONTO", "N", 12, 2), field_row("CODIGO", "C", 10, 0)});
  Value wider = Value::array({field_row("CODIGO", "C", 11, 0), field_row("MONTO", "N", 12, 2)});
  EXPECT_TRUE(common::IGUALEST(a, b));
  EXPECT_FALSE(common::IGUALEST(a, swapped));
  EXPECT_FALSE(common::IGUALEST(a, wider));
}

// A per-period table with a memo: 5 records, the 2nd and 4th deleted.
void make_period_table(const std::string& path) {
  dbf::Table::create(path, {{"CODIGO", 'C', 10, 0, 0}, {"MONTO", 'N', 10, 2, 0}, {"NOTA", 'M', 10, 0, 0}});
  auto t = dbf::Table::open(path, false, false);
  for (int i = 1; i <= 5; ++i) {
    std::string rec = t->blank_record();
    if (i % 2 == 0) rec[0] = '*';
    dbf::encode_field(t->fields()[0], rec.data(), Value::str("C" + std::to_string(i)));
    dbf::encode_field(t->fields()[1], rec.data(), Value::num(i * 10.5));
    dbf::set_memo_block(t->fields()[2], rec.data(), t->memo()->write("nota " + std::to_string(i), 0));
    t->append(rec);
  }
}

Value new_structure() {
  return Value::array({field_row("CODIGO", "C", 12, 0), field_row("NUEVO", "N", 5, 0), field_row("MONTO", "N", 12, 2),
                       field_row("NOTA", "M", 10, 0)});
}

void expect_migrated(const std::string& path, uint32_t count) {
  auto t = dbf::Table::open(path, true, true);
  ASSERT_EQ(t->fields().size(), 4u);
  EXPECT_EQ(t->fields()[1].name, "NUEVO");
  ASSERT_EQ(t->record_count(), count);
  std::string rec;
  for (uint32_t i = 1; i <= count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(t->read_record(i, rec));
    EXPECT_EQ(rec[0] == '*', i % 2 == 0 && i <= 5);
    std::string code = dbf::decode_field(t->fields()[0], rec.data(), nullptr).s();
    EXPECT_EQ(code.substr(0, code.find(' ')), "C" + std::to_string(i));
    EXPECT_DOUBLE_EQ(dbf::decode_field(t->fields()[1], rec.data(), nullptr).n(), 0);
    EXPECT_DOUBLE_EQ(dbf::decode_field(t->fields()[2], rec.data(), nullptr).n(), i * 10.5);
    EXPECT_EQ(dbf::decode_field(t->fields()[3], rec.data(), t->memo()).s(), "nota " + std::to_string(i));
  }
}

TEST_F(Templates, MigrationKeepsEveryRecordInItsPlaceWithItsMemo) {
  make_period_table(folder.file("PRUEBA/ZQTRACON.05"));
  make_period_table(folder.file("PRUEBA/ZQTRACON.06"));
  // Each period has its own memo file under its own name.
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQTRACON.05.fpt")));
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQTRACON.06.fpt")));
  common::CREA_FIC(new_structure(), "PRUEBA\\ZQTRACON.05");
  expect_migrated(folder.file("PRUEBA/ZQTRACON.05"), 5);
  // The other period is untouched, memo included.
  auto other = dbf::Table::open(folder.file("PRUEBA/ZQTRACON.06"), true, true);
  EXPECT_EQ(other->fields().size(), 3u);
  std::string rec;
  EXPECT_TRUE(other->read_record(3, rec));
  EXPECT_EQ(dbf::decode_field(other->fields()[2], rec.data(), other->memo()).s(), "nota 3");
  // No work table and no guard are left behind.
  for (const auto& e : std::filesystem::directory_iterator(folder.file("PRUEBA")))
    EXPECT_EQ(e.path().filename().string().rfind("TEMPORAL", 0), std::string::npos) << e.path();
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/aSemaf1.cnt")));
}

TEST_F(Templates, AChangedTemplateTableMigratesByName) {
  // No dictionary row: the template table's own structure is the template.
  dbf::Table::create("ZQPRUEBA.ORG", {{"CODIGO", 'C', 10, 0, 0}, {"MONTO", 'N', 10, 2, 0}, {"NOTA", 'M', 10, 0, 0}});
  make_period_table(folder.file("PRUEBA/ZQPRUEBA.DBF"));
  common::CREA_FIC(Value::str("ZQPRUEBA.ORG"), "PRUEBA\\ZQPRUEBA.DBF");
  EXPECT_EQ(dbf::Table::open(folder.file("PRUEBA/ZQPRUEBA.DBF"), true, true)->fields().size(), 3u);
  dbf::Table::create("ZQPRUEBA.ORG", common::structure_from_value(new_structure()));
  common::CREA_FIC(Value::str("ZQPRUEBA.ORG"), "PRUEBA\\ZQPRUEBA.DBF");
  expect_migrated(folder.file("PRUEBA/ZQPRUEBA.DBF"), 5);
}

TEST_F(Templates, AStaleGuardDoesNotBlockAndAStructureCallLeavesNone) {
  std::ofstream(folder.file("PRUEBA/aSemaf1.cnt")) << "ORI: X ; DES: PRUEBA\\Y.DBF ; TERMINAL: 00000009.009";
  common::CREA_FIC(new_structure(), "PRUEBA\\NUEVA.DBF");
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/NUEVA.DBF")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/aSemaf1.cnt")));
  // The exit procedure's erase leaves a guard that a migration holds.
  std::ofstream(folder.file("PRUEBA/aSemaf1.cnt")) << "ORI: X";
  {
    int fd = ::open(folder.file("PRUEBA/aSemaf1.cnt").c_str(), O_RDWR);
    ASSERT_TRUE(xb::try_lock_range(fd, 0, 1, true));
    EXPECT_FALSE(common::erase_idle_migration_guard());
    EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/aSemaf1.cnt")));
    ::close(fd);
  }
  EXPECT_TRUE(common::erase_idle_migration_guard());
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/aSemaf1.cnt")));
}

TEST_F(Templates, ATableInUseElsewhereKeepsItsStructureAndRecords) {
  const std::string path = folder.file("PRUEBA/ZQTRACON.08");
  make_period_table(path);
  auto other = dbf::Table::open(path, true, true);  // another terminal has it open
  std::vector<std::string> seen;
  auto previous = xb::set_error_handler([&](xb::Error& e) {
    seen.push_back(e.description);
    return xb::ErrorAction::Default;
  });
  common::CREA_FIC(new_structure(), "PRUEBA\\ZQTRACON.08");
  xb::set_error_handler(previous);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("en uso"), std::string::npos);
  other.reset();
  auto t = dbf::Table::open(path, true, true);
  EXPECT_EQ(t->fields().size(), 3u);
  EXPECT_EQ(t->record_count(), 5u);
}

TEST_F(Templates, TwoProcessesMigratingTheSameTableLoseNothing) {
  const std::string path = folder.file("PRUEBA/ZQTRACON.07");
  dbf::Table::create(path, {{"CODIGO", 'C', 10, 0, 0}, {"MONTO", 'N', 10, 2, 0}, {"NOTA", 'M', 10, 0, 0}});
  const uint32_t n = 3000;
  {
    auto t = dbf::Table::open(path, false, false);
    for (uint32_t i = 1; i <= n; ++i) {
      std::string rec = t->blank_record();
      if (i % 2 == 0 && i <= 5) rec[0] = '*';
      dbf::encode_field(t->fields()[0], rec.data(), Value::str("C" + std::to_string(i)));
      dbf::encode_field(t->fields()[1], rec.data(), Value::num(i * 10.5));
      dbf::set_memo_block(t->fields()[2], rec.data(), t->memo()->write("nota " + std::to_string(i), 0));
      t->append(rec);
    }
  }
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 0;
      try {
        common::CREA_FIC(new_structure(), "PRUEBA\\ZQTRACON.07");
      } catch (...) {
        rc = 3;
      }
      ::_exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  expect_migrated(path, n);
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/aSemaf1.cnt")));
}

}  // namespace
