// Adding a customer or supplier card on the sample company: the balance
// record (in every period file), the card and its F4Direc row are written
// together or not at all, after a failed write and after a kill.
#include <gtest/gtest.h>
#include <errno.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cards/card_add.h"
#include "common/company_folder.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "killed_at_write.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

class CardAddTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    testsupport::start_helper_layers();
    CompanyTest::SetUp();
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_ULTPER", Value::str("01"), true);
    xb::call_function("WAITRED", {Value::integer(0)});
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  void open_core() { ASSERT_TRUE(common::ZQABRE()); }

  // The live rows of a table: `field` of each, in record order.
  std::vector<std::string> rows_of(const std::string& file, const char* field) {
    std::vector<std::string> out;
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
      out.push_back(v.is_str() ? xb::alltrim_text(v.s()) : std::to_string(static_cast<long>(v.n())));
    }
    W.close(w.number());
    W.select(previous);
    return out;
  }
  uint32_t count_of(const std::string& file, const char* field = "CLAVE") {
    return static_cast<uint32_t>(rows_of(file, field).size());
  }
  // What the add must leave alike in every outcome: the two balance files
  // parallel, one card per balance record, one F4Direc row per card.
  void expect_whole(uint32_t cards) {
    EXPECT_EQ(count_of("PRUEBA/ZQDAACOB.00"), cards);
    EXPECT_EQ(count_of("PRUEBA/ZQDAACOB.01"), cards);
    const auto codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1.3.05.0500013"), cards == 2 ? 1 : 0);
    const auto keys = rows_of("PRUEBA/F4DIREC.DBF", "CLAVE");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "00013"), cards == 2 ? 1 : 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQDAACOB.INC")));
  }

  static cards::NewCard new_card() {
    cards::NewCard c;
    c.kind = 'C';
    c.account = "1.3.05.05";
    c.key = "00013";
    c.name = "PROVEEDOR DE PRUEBA S.A.";
    c.nit = "890987654-3";
    c.credit = Value::integer(500000);
    return c;
  }

  std::vector<std::string> messages;
};

TEST_F(CardAddTest, AddsTheBalanceRecordTheCardAndItsLookupRowOnceOnly) {
  open_core();
  ASSERT_EQ(cards::add_card(new_card()), cards::CardAdd::kWritten) << (messages.empty() ? "" : messages.back());
  expect_whole(2);
  for (const char* file : {"PRUEBA/ZQDAACOB.00", "PRUEBA/ZQDAACOB.01"}) {
    EXPECT_EQ(rows_of(file, "CLAVE").back(), "00013");
    EXPECT_EQ(rows_of(file, "CODIGO").back(), "1.3.05.05");
    EXPECT_EQ(rows_of(file, "ESTATUS").back(), "A");
    EXPECT_EQ(rows_of(file, "MODCLI").back(), "A");
  }
  const auto codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
  const auto daa = rows_of("PRUEBA/ZQMAE.DBF", "APU_DAA");
  EXPECT_EQ(daa[std::find(codes.begin(), codes.end(), "1.3.05.0500013") - codes.begin()], "2");
  EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "NIT"), std::vector<std::string>{"890987654-3"});
  // The same card again, and the sample's card of 00012: nothing written.
  EXPECT_EQ(cards::add_card(new_card()), cards::CardAdd::kExisted);
  cards::NewCard sample = new_card();
  sample.key = "00012";
  EXPECT_EQ(cards::add_card(sample), cards::CardAdd::kExisted);
  expect_whole(2);
  // A supplier card goes to the payables' balances.
  cards::NewCard supplier = new_card();
  supplier.kind = 'P';
  supplier.account = "2.2.05.05";
  supplier.key = "00012";
  ASSERT_EQ(cards::add_card(supplier), cards::CardAdd::kWritten);
  EXPECT_EQ(rows_of("PRUEBA/ZQDAAPAG.01", "CLAVE"), (std::vector<std::string>{"00013", "00015", "00012"}));
  EXPECT_EQ(count_of("PRUEBA/ZQDAACOB.01"), 2u);
}

// A write failing at each file of the add (a full disk) leaves none of the
// three and says so.
TEST_F(CardAddTest, AFailedWriteLeavesNoPartOfTheCard) {
  for (const char* file : {"zqdaacob.00", "zqdaacob.01", "zqmae.dbf", "f4direc.dbf"}) {
    SCOPED_TRACE(file);
    open_core();
    messages.clear();
    EngineFaults::instance().write_fault = [file](const std::string& path, uint64_t, size_t) {
      return lower(path).find(file) != std::string::npos ? ENOSPC : 0;
    };
    const cards::CardAdd added = cards::add_card(new_card());
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_EQ(added, cards::CardAdd::kFailed);
    EXPECT_FALSE(messages.empty());
    expect_whole(1);
    dbf::workareas().close_all();
  }
}

// An add killed at each of its writes in turn is settled by the next add:
// finished when the card got written, else taken back; then the same add
// goes through once.
TEST_F(CardAddTest, AnAddKilledAtAnyWriteIsSettledByTheNextOne) {
  for (int kill_at = 1; kill_at <= 200; ++kill_at) {
    SCOPED_TRACE(kill_at);
    dbf::workareas().close_all();
    const auto add = [] { return cards::add_card(new_card()) == cards::CardAdd::kWritten; };
    const bool killed = run_killed_at_write(kill_at, add, [this] { open_core(); }).killed;
    open_core();
    messages.clear();
    ASSERT_TRUE(cards::settle_card_add('C')) << (messages.empty() ? "" : messages.back());
    const auto codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
    const bool there = std::count(codes.begin(), codes.end(), "1.3.05.0500013") == 1;
    expect_whole(there ? 2 : 1);
    if (!there) {
      ASSERT_EQ(cards::add_card(new_card()), cards::CardAdd::kWritten);
    }
    expect_whole(2);
    // Back to the sample's one card for the next kill point.
    dbf::workareas().close_all();
    const std::string sample = std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/";
    for (const char* f : {"ZQMAE.DBF", "ZQMAEX1.CDX", "ZQDAACOB.00", "ZQDAACOB.01", "ZQDAACBX.00", "ZQDAACBX.01"})
      std::filesystem::copy_file(sample + f, folder.file(std::string("PRUEBA/") + f),
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"F4DIREC.DBF", "F4DIRECX1.CDX"}) std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    if (!killed) break;  // the add ran whole: every write was reached
  }
}

}  // namespace
