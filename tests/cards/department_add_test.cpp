// Adding a salesperson or purchasing department card on the sample company:
// the directory record, the salesperson record (every period file), the
// linked payable card with its balance record, the card and the F4Direc
// rows are written together or not at all, after a failed write and after
// a kill; older salesperson files take the commission settings on the way.
#include <gtest/gtest.h>
#include <errno.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cards/cards.h"
#include "cards/cards_company_test.h"
#include "cards/department_add.h"
#include "cards/department_cards.h"
#include "cards/directory.h"
#include "common/company_folder.h"
#include "common/core_tables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "killed_at_write.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;
using Rows = std::vector<std::string>;
// The sample company has one salesperson (00014) among its six third
// parties, and two suppliers (00013, 00015) with their payables records.
constexpr size_t kSampleSellers = 1;
constexpr size_t kSampleParties = 6;
constexpr size_t kSamplePayables = 2;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

class DepartmentAddTest : public cardstest::CardsCompanyTest {
 protected:
  // The core tables open and the image of `key`'s directory record (blank
  // with the key and name when the directory lacks it).
  void open_core(const std::string& key = "00012", const std::string& name = "CLIENTE DE PRUEBA LTDA") {
    ASSERT_TRUE(common::ZQABRE());
    dbf::WorkArea& d = *dbf::workareas().area_with_alias("DIREC");
    dbf::workareas().select(d.number());
    d.set_order(1);
    const bool held = d.seek(Value::str(key), false);
    cards::directory_image(d, held);
    xb::declare_public("MCLAVE", Value::str(key), true);
    if (!held) xb::declare_public("MNOMBRE", Value::str(xb::padr_text(name, 40)), true);
  }

  // The live rows of a table: `field` of each, in record order.
  Rows rows_of(const std::string& file, const char* field) {
    Rows out;
    if (!std::filesystem::exists(folder.file(file))) return out;
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = W.open(folder.file(file), "LEER", o);
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (w.deleted()) continue;
      const Value v = w.get(w.field_index(field));
      out.push_back(v.is_str() ? xb::alltrim_text(v.s()) : xb::format_number_plain(v.n(), 2));
    }
    W.close(w.number());
    W.select(previous);
    return out;
  }
  size_t count_of(const std::string& file, const char* field) { return rows_of(file, field).size(); }

  static cards::NewDepartment salesperson() {
    cards::NewDepartment c;
    c.kind = 'V';
    c.account = "5.1.05.06";
    c.key = "00012";
    c.name = "CLIENTE DE PRUEBA LTDA";
    c.nit = "800197268-4";
    c.table = "NORTE";
    c.global = 2.5;
    c.payable = "2.2.05.05";
    return c;
  }

  // What every outcome leaves alike: the payables and salesperson files
  // parallel, and the salesperson with its payable card whole or absent.
  void expect_whole(bool added) {
    const size_t sellers = added ? 1 : 0;
    EXPECT_EQ(count_of("PRUEBA/ZQDAAGVE.00", "CCC"), kSampleSellers + sellers);
    EXPECT_EQ(count_of("PRUEBA/ZQDAAGVE.01", "CCC"), kSampleSellers + sellers);
    EXPECT_EQ(count_of("PRUEBA/ZQDAAPAG.00", "CLAVE"), kSamplePayables + sellers);
    EXPECT_EQ(count_of("PRUEBA/ZQDAAPAG.01", "CLAVE"), kSamplePayables + sellers);
    const Rows codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "5.1.05.0600012"), added ? 1 : 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "2.2.05.0500012"), added ? 1 : 0);
    EXPECT_EQ(count_of("PRUEBA/F4DIREC.DBF", "CLAVE"), 2 * sellers);
    EXPECT_EQ(count_of("PRUEBA/ZQDIR.DBF", "CLAVE"), kSampleParties) << "the sample's third parties";
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQINCGES.INC")));
  }

  // The field of the card `code` in MAESTRO.
  std::string card_field(const std::string& code, const char* field) {
    const Rows codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
    const Rows values = rows_of("PRUEBA/ZQMAE.DBF", field);
    const auto at = std::find(codes.begin(), codes.end(), code);
    return at == codes.end() ? "(none)" : values[at - codes.begin()];
  }

  void restore_sample() {
    dbf::workareas().close_all();
    const std::string sample = std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/";
    for (const char* f : {"ZQMAE.DBF", "ZQMAEX1.CDX", "ZQDIR.DBF", "ZQDIRX1.CDX", "ZQDIRX2.CDX", "ZQDAAPAG.00", "ZQDAAPAG.01",
                          "ZQDAAPGX.00", "ZQDAAPGX.01", "ZQDAAGVE.00", "ZQDAAGVE.01"})
      if (std::filesystem::exists(sample + f))
        std::filesystem::copy_file(sample + f, folder.file(std::string("PRUEBA/") + f),
                                   std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"F4DIREC.DBF", "F4DIRECX1.CDX"}) std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
  }
};

TEST_F(DepartmentAddTest, ASalespersonGetsItsRecordItsPayableCardAndItsRowsOnceOnly) {
  open_core();
  ASSERT_EQ(cards::add_department(salesperson()), cards::DepartmentAdd::kWritten)
      << (messages.empty() ? "" : messages.back());
  expect_whole(true);
  for (const char* file : {"PRUEBA/ZQDAAGVE.00", "PRUEBA/ZQDAAGVE.01"}) {
    EXPECT_EQ(rows_of(file, "TABLA").back(), "NORTE");
    EXPECT_EQ(rows_of(file, "CGLOB").back(), "2.50");
    EXPECT_EQ(rows_of(file, "CCC").back(), "2.2.05.05");
  }
  // The payable balance record of (key, account) and its card pointing at it.
  const std::pair<const char*, const char*> balance[] = {{"CLAVE", "00012"}, {"CODIGO", "2.2.05.05"},
                                                          {"ESTATUS", "A"},    {"RECARGO", "1"},
                                                          {"MODCLI", "A"},     {"CREDITO", "0.00"}};
  for (const auto& [field, value] : balance)
    for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"})
      EXPECT_EQ(rows_of(file, field).back(), value) << file << " " << field;
  EXPECT_EQ(card_field("2.2.05.0500012", "APLICA"), "P");
  EXPECT_EQ(card_field("2.2.05.0500012", "APU_DAA"), "3.00") << "after the sample's suppliers";
  EXPECT_EQ(card_field("5.1.05.0600012", "APLICA"), "V");
  EXPECT_EQ(card_field("5.1.05.0600012", "APU_DAA"), "2.00") << "after the sample's salesperson";
  EXPECT_EQ(card_field("5.1.05.0600012", "APU_DIR"), "00012");
  EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "APLICA"), (Rows{"P", "V"}));
  EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "NIT"), (Rows{"800197268-4", "800197268-4"}));
  // The same card again writes nothing but the directory record.
  EXPECT_EQ(cards::add_department(salesperson()), cards::DepartmentAdd::kExisted);
  expect_whole(true);
  // A second salesperson on a payable card that is there reuses it; a
  // buyer has no salesperson record and keeps the record number given.
  open_core("00013");
  cards::NewDepartment other = salesperson();
  other.key = "00013";
  other.table = "";
  ASSERT_EQ(cards::add_department(other), cards::DepartmentAdd::kWritten);
  EXPECT_EQ(count_of("PRUEBA/ZQDAAPAG.01", "CLAVE"), kSamplePayables + 1);
  EXPECT_EQ(card_field("5.1.05.0600013", "APU_DAA"), "3.00");
  cards::NewDepartment buyer = other;
  buyer.kind = 'D';
  buyer.account = "1.4.35.05";
  buyer.buyer_record = 7;
  ASSERT_EQ(cards::add_department(buyer), cards::DepartmentAdd::kWritten);
  EXPECT_EQ(card_field("1.4.35.0500013", "APLICA"), "D");
  EXPECT_EQ(card_field("1.4.35.0500013", "APU_DAA"), "7.00");
  EXPECT_EQ(count_of("PRUEBA/ZQDAAGVE.01", "CCC"), kSampleSellers + 2);
  EXPECT_EQ(count_of("PRUEBA/ZQDAAPAG.01", "CLAVE"), kSamplePayables + 1);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A third party the directory lacks is appended with the card; taken back
// with it when a later write fails.
TEST_F(DepartmentAddTest, ANewThirdPartyIsAppendedWithTheCard) {
  open_core("00077", "VENDEDOR NUEVO");
  cards::NewDepartment c = salesperson();
  c.key = "00077";
  c.payable = "";
  ASSERT_EQ(cards::add_department(c), cards::DepartmentAdd::kWritten);
  EXPECT_EQ(rows_of("PRUEBA/ZQDIR.DBF", "CLAVE").back(), "00077");
  EXPECT_EQ(rows_of("PRUEBA/ZQDIR.DBF", "NOMBRE").back(), "VENDEDOR NUEVO");
  EXPECT_EQ(count_of("PRUEBA/ZQDAAPAG.01", "CLAVE"), kSamplePayables) << "no payable account, no payable card";
  dbf::workareas().close_all();
  restore_sample();
  open_core("00078", "OTRO VENDEDOR");
  c.key = "00078";
  EngineFaults::instance().write_fault = [](const std::string& path, uint64_t, size_t) {
    return lower(path).find("f4direc.dbf") != std::string::npos ? ENOSPC : 0;
  };
  EXPECT_EQ(cards::add_department(c), cards::DepartmentAdd::kFailed);
  EngineFaults::instance().write_fault = nullptr;
  EXPECT_EQ(count_of("PRUEBA/ZQDIR.DBF", "CLAVE"), kSampleParties);
  EXPECT_EQ(count_of("PRUEBA/ZQDAAGVE.01", "CCC"), kSampleSellers);
}

// A write failing at each file of the add (a full disk) leaves none of it
// and says so.
TEST_F(DepartmentAddTest, AFailedWriteLeavesNoPartOfTheCard) {
  for (const char* file : {"zqdir.dbf", "zqdaapag.00", "zqdaapag.01", "zqdaagve.00", "zqdaagve.01", "zqmae.dbf",
                           "f4direc.dbf"}) {
    SCOPED_TRACE(file);
    restore_sample();
    open_core("00012");
    xb::declare_public("MCLAVE", Value::str("00012"), true);
    ToldFailures told;
    EngineFaults::instance().write_fault = [file](const std::string& path, uint64_t, size_t) {
      return lower(path).find(file) != std::string::npos ? ENOSPC : 0;
    };
    const cards::DepartmentAdd added = cards::add_department(salesperson());
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_EQ(added, cards::DepartmentAdd::kFailed);
    EXPECT_NE(lower(told.all()).find("no se incluy"), std::string::npos) << told.all();
    expect_whole(false);
  }
}

// An add killed at each of its writes in turn is settled by the next one:
// finished when the card got written, else taken back; then the same add
// goes through once.
TEST_F(DepartmentAddTest, AnAddKilledAtAnyWriteIsSettledByTheNextOne) {
  for (int kill_at = 1; kill_at <= 300; ++kill_at) {
    SCOPED_TRACE(kill_at);
    restore_sample();
    const auto add = [] { return cards::add_department(salesperson()) == cards::DepartmentAdd::kWritten; };
    const bool killed = run_killed_at_write(kill_at, add, [this] { open_core(); }).killed;
    open_core();
    messages.clear();
    ASSERT_TRUE(cards::settle_department_add()) << (messages.empty() ? "" : messages.back());
    const Rows codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
    const bool there = std::count(codes.begin(), codes.end(), "5.1.05.0600012") == 1;
    expect_whole(there);
    if (!there) {
      ASSERT_EQ(cards::add_department(salesperson()), cards::DepartmentAdd::kWritten);
    }
    expect_whole(true);
    if (!killed) break;  // the add ran whole: every write was reached
  }
}

// An older salesperson file (no commission settings) takes them when a
// salesperson card is added, its records and accumulators in place.
TEST_F(DepartmentAddTest, OlderSalespersonFilesTakeTheCommissionSettings) {
  for (const char* period : {"00", "01"}) {
    const std::string file = folder.file(std::string("PRUEBA/ZQDAAGVE.") + period);
    std::filesystem::remove(file);
    dbf::Table::create(file, {{"ACUVTAS", 'N', 16, 2, 0}, {"ACUCOM", 'N', 16, 2, 0}});
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(file, "VIEJO", o);
    ASSERT_TRUE(w.append_blank(false));
    w.put(w.field_index("ACUVTAS"), Value::num(1500, 16, 2));
    w.commit();
    dbf::workareas().close(w.number());
  }
  open_core();
  xb::declare_public("M_APLICA", Value::str("V"), true);
  kit::ScriptedUser user;
  user.on("ZQGETGES").see("Creación de Ficha").press("&Cancelar");
  EXPECT_FALSE(cards::ZQINCGES());
  EXPECT_TRUE(user.done()) << user.report();
  for (const char* file : {"PRUEBA/ZQDAAGVE.00", "PRUEBA/ZQDAAGVE.01"}) {
    EXPECT_EQ(rows_of(file, "ACUVTAS"), Rows{"1500.00"}) << file;
    EXPECT_EQ(rows_of(file, "CCC"), Rows{""}) << file;
  }
}

}  // namespace
