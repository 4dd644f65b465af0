// The statement formats' files: which names a format may take, a
// definition written whole or not at all, and a company folder a
// consolidated line may name.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/ledger_folder.h"
#include "accounting/statement_format_editor.h"
#include "accounting/statement_format_files.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using accounting::FormatKind;

const std::vector<dbf::FieldDesc> kLines = {
    {"NIVEL", 'N', 2, 0, 0}, {"CODIGO", 'C', 21, 0, 0}, {"NOMBRE", 'C', 40, 0, 0}, {"VALOR", 'N', 17, 2, 0}};

// The program folder's templates, as the installation has them.
void write_templates() {
  dbf::Table::create("ZQWOR20.ORG", kLines);
  dbf::Table::create("ZQLISBAL.ORG", {{"NOMBAL", 'C', 8, 0, 0}, {"APLICA", 'C', 8, 0, 0}});
}

dbf::WorkArea& open_new(const std::string& path, const char* alias, bool shared = true) {
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = shared;
  return dbf::workareas().open(path, alias, o);
}

// Lines as "level code": what a statement prints from.
std::vector<std::string> lines_of(const std::string& path) {
  dbf::WorkArea& a = open_new(path, "LEIDO");
  std::vector<std::string> out;
  for (a.go_top(); !a.eof(); a.skip(1))
    out.push_back(xb::alltrim_text(std::to_string(static_cast<int>(a.get(0).n())) + " " + a.get(1).s()));
  dbf::workareas().close(a.number());
  return out;
}

// An editing copy holding the given lines ("" code and level 0: a blank row).
dbf::WorkArea& editing_copy(const std::vector<std::pair<int, std::string>>& rows) {
  fs::remove("COPIA.DBF");
  dbf::Table::create("COPIA.DBF", kLines);
  dbf::WorkArea& c = open_new("COPIA.DBF", "BUFFER", false);
  for (const auto& [level, code] : rows) {
    EXPECT_TRUE(c.append_blank());
    c.put(0, xb::Value::num(level, 2, 0));
    c.put(1, xb::Value::str(code));
  }
  c.commit();
  return c;
}

TEST(StatementFormatFiles, ANameIsAPlainShortWordThatNoSystemTableHolds) {
  ledgertest::LedgerFolder folder;
  write_templates();
  // A table of the company that is no format, and a definition an earlier
  // format of that name left behind.
  dbf::Table::create("EMP/CLIENTES.DBF", {{"NIT", 'C', 15, 0, 0}});
  dbf::Table::create("EMP/VIEJO.DBF", kLines);
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"ACTIVOS", true}, {"act_2026", true}, {"VIEJO", true}, {"A", true},
      {"", false},       {"NUEVENUEV", false},  {"A-B", false},  {"A B", false},   {"../MAE", false},
      {"ZQMAE", false},  {"zqnuevo", false},    {"ZQWOR20", false}, {"CLIENTES", false},
  };
  const FormatKind company{true, false};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<bool>(accounting::check_format_name(c.name, "EMP\\", company, false)), c.ok) << c.name;
}

TEST(StatementFormatFiles, ADefinitionIsWrittenWholeListedOnceAndBlankRowsLeftOut) {
  ledgertest::LedgerFolder folder;
  write_templates();
  const FormatKind company{true, false};
  const int list_n = accounting::open_format_list("EMP/ZQLISBAL.DBF", "LISBAL");
  ASSERT_NE(list_n, 0);
  dbf::WorkArea& list = *dbf::workareas().area(list_n);
  for (int round = 0; round < 2; ++round) {
    accounting::DefinitionHold hold;
    ASSERT_TRUE(hold.take(list, accounting::definition_path("EMP\\", "ACTIVOS"), company));
    dbf::WorkArea& copy = editing_copy({{1, ""}, {2, "1.1.05."}, {0, ""}, {2, "2.-"}});
    ASSERT_TRUE(accounting::save_definition(list, copy, "EMP\\", "activos", company, hold));
    dbf::workareas().close(copy.number());
  }
  EXPECT_EQ(lines_of("EMP/ACTIVOS.DBF"), (std::vector<std::string>{"1", "2 1.1.05.", "2 2.-"}));
  EXPECT_EQ(accounting::format_names(list), (std::vector<std::string>{"ACTIVOS"}));
  EXPECT_FALSE(fs::exists("EMP/ACTIVOS.NEW"));

  ASSERT_TRUE(accounting::erase_format(list, "EMP\\", "ACTIVOS"));
  EXPECT_TRUE(accounting::format_names(list).empty());
  EXPECT_FALSE(fs::exists("EMP/ACTIVOS.DBF"));
}

// A full disk while the new definition is written: the save says so, and
// the definition printed so far is the old one, whole.
TEST(StatementFormatFiles, AFailedWriteLeavesTheOldDefinition) {
  ledgertest::LedgerFolder folder;
  write_templates();
  const FormatKind company{true, false};
  const int list_n = accounting::open_format_list("EMP/ZQLISBAL.DBF", "LISBAL");
  dbf::WorkArea& list = *dbf::workareas().area(list_n);
  {
    accounting::DefinitionHold hold;
    ASSERT_TRUE(hold.take(list, accounting::definition_path("EMP\\", "ACTIVOS"), company));
    dbf::WorkArea& copy = editing_copy({{1, "1."}});
    ASSERT_TRUE(accounting::save_definition(list, copy, "EMP\\", "ACTIVOS", company, hold));
    dbf::workareas().close(copy.number());
  }
  accounting::DefinitionHold hold;
  ASSERT_TRUE(hold.take(list, accounting::definition_path("EMP\\", "ACTIVOS"), company));
  dbf::WorkArea& copy = editing_copy({{1, "2."}, {1, "3."}});
  engine_faults().write_fault = [](const std::string& path, uint64_t, size_t) {
    return path.find("ACTIVOS.NEW") != std::string::npos ? ENOSPC : 0;
  };
  const common::Done saved = accounting::save_definition(list, copy, "EMP\\", "ACTIVOS", company, hold);
  engine_faults().write_fault = nullptr;
  EXPECT_FALSE(saved);
  EXPECT_NE(saved.why.find("No se pudo grabar la definición"), std::string::npos) << saved.why;
  hold.release();
  EXPECT_EQ(lines_of("EMP/ACTIVOS.DBF"), (std::vector<std::string>{"1 1."}));
  EXPECT_FALSE(fs::exists("EMP/ACTIVOS.NEW"));
}

// A consolidated line names a company of the catalogue that has its
// chart; anything else is refused and emptied.
TEST(StatementFormatFiles, AConsolidatedLineTakesOnlyACatalogueCompanyWithItsChart) {
  ledgertest::LedgerFolder folder;
  dbf::Table::create("ZQCTL.ORG", {{"EMPRESA", 'C', 45, 0, 0}, {"CAMINO", 'C', 30, 0, 0}});
  {
    dbf::WorkArea& c = open_new("ZQCTL.ORG", "CTL");
    for (const char* row : {"EMP\\", "VACIA\\"}) {
      ASSERT_TRUE(c.append_blank());
      c.put(1, xb::Value::str(row));
    }
    c.commit();
    dbf::workareas().close(c.number());
  }
  fs::create_directory("VACIA");
  fs::create_directory("FUERA");
  for (const char* f : {"ZQMAE.DBF", "ZQMAEX1.CDX", "ZQNOM.DBF"}) {
    if (!fs::exists(std::string("EMP/") + f)) std::ofstream(std::string("EMP/") + f);
    std::ofstream(std::string("FUERA/") + f);
  }
  struct Case {
    const char* typed;
    bool ok;
    const char* told;
  } cases[] = {
      {"emp\\", true, ""},
      {"VACIA\\", false, "No existen los maestros"},
      {"FUERA\\", false, "no es de una empresa del catálogo"},
      {"../EMP\\", false, "no es de una empresa del catálogo"},
  };
  for (const Case& c : cases) {
    folder.messages().clear();
    xb::declare_public("MDIRECTORIO", xb::Value::str(c.typed), true);
    EXPECT_EQ(accounting::CVALDIR(), c.ok) << c.typed;
    const std::string kept = xb::alltrim_text(xb::get_var("MDIRECTORIO").s());
    if (c.ok) {
      EXPECT_EQ(kept, "EMP\\");
      EXPECT_TRUE(folder.messages().empty());
    } else {
      EXPECT_EQ(kept, "") << c.typed;
      ASSERT_EQ(folder.messages().size(), 1u) << c.typed;
      EXPECT_NE(folder.messages()[0].find(c.told), std::string::npos) << folder.messages()[0];
    }
  }
}

}  // namespace
