// Changing and deleting salesperson cards on the sample company (its one
// salesperson: card V 5.1.05.18 + 00014 on record 1 of the salesperson
// files of periods 00 and 01): the payable card of a commission account
// made once however often the card is changed, a delete refused while the
// last period shows the salesperson's sales, and both kept whole after a
// failed write or a kill.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "cards/card_add.h"
#include "cards/cards_company_test.h"
#include "cards/department_actions.h"
#include "cards/department_add.h"
#include "cards/directory.h"
#include "cards/lookup_rows.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "told_failures.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;
using Rows = std::vector<std::string>;

constexpr const char* kSeller = "5.1.05.1800014";
constexpr const char* kPayableCard = "2.2.05.0500014";
// The sample's suppliers' payables records.
const std::vector<std::string> kSamplePayables = {"00013", "00015"};
// The sample salesperson's commission table and commission account.
constexpr const char* kSampleTable = "VEND14";
constexpr const char* kSampleCommissionAccount = "2.3.35.05";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

class DepartmentActionsTest : public cardstest::CardsCompanyTest {
 protected:
  void SetUp() override {
    CardsCompanyTest::SetUp();
    xb::declare_public("M_APLICA", Value::str("V"), true);
  }

  // `field` of every record of a table in record order, a deleted one
  // marked "*" before its value.
  Rows rows_of(const std::string& file, const char* field) {
    Rows out;
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = W.open(folder.file(file), "LEER", o);
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      const Value v = w.get(w.field_index(field));
      out.push_back((w.deleted() ? "*" : "") +
                    (v.is_str() ? xb::alltrim_text(v.s()) : xb::format_number_plain(v.n(), 2)));
    }
    W.close(w.number());
    W.select(previous);
    return out;
  }
  size_t live(const std::string& file, const char* field) {
    const Rows r = rows_of(file, field);
    return static_cast<size_t>(std::count_if(r.begin(), r.end(), [](const std::string& s) {
      return s.empty() || s[0] != '*';
    }));
  }
  size_t cards_with(const std::string& code) {
    const Rows codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
  }
  void put_number(const std::string& file, uint32_t record, const char* field, double n) {
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(folder.file(file), "PONER", o);
    ASSERT_TRUE(w.go_to_locked(record));
    w.put(w.field_index(field), Value::num(n, 16, 2));
    w.commit();
    dbf::workareas().close(w.number());
  }

  // The core tables open as the browse holds them: the salesperson file of
  // the period under its alias, MAESTRO sliced to the salespeople and on
  // the sample's one. Its record.
  uint32_t open_seller() {
    EXPECT_TRUE(common::ZQABRE());
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::workareas().open(folder.file("PRUEBA/ZQDAAGVE.01"), "DAAGVE", o);
    dbf::WorkArea& m = *dbf::workareas().area_with_alias("MAESTRO");
    dbf::workareas().select(m.number());
    m.set_order(1);
    m.set_filter(xb::compile_block("APLICA == \"V\""), "APLICA == \"V\"");
    EXPECT_TRUE(m.seek(Value::str(std::string("V") + kSeller), false));
    // The card's F4Direc row, as its add left it.
    EXPECT_TRUE(cards::ACTUDIRF4INC('V', "5.1.05.18", "00014", "VENDEDOR DE PRUEBA", ""));
    return m.recno();
  }

  cards::DepartmentChange commission_change(uint32_t card) {
    dbf::WorkArea& d = *dbf::workareas().area_with_alias("DIREC");
    dbf::workareas().select(d.number());
    d.set_order(1);
    cards::directory_image(d, d.seek(Value::str("00014"), false));
    cards::DepartmentChange c;
    c.kind = 'V';
    c.card = card;
    c.account = "5.1.05.18";
    c.key = "00014";
    c.name = "VENDEDOR DE PRUEBA";
    c.table = "NORTE";
    c.global = 3.5;
    c.payable = "2.2.05.05";
    return c;
  }

  void restore_sample() {
    dbf::workareas().close_all();
    const std::string sample = std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/";
    for (const char* f : {"ZQMAE.DBF", "ZQMAEX1.CDX", "ZQDIR.DBF", "ZQDIRX1.CDX", "ZQDIRX2.CDX", "ZQDAAPAG.00",
                          "ZQDAAPAG.01", "ZQDAAPGX.00", "ZQDAAPGX.01", "ZQDAAGVE.00", "ZQDAAGVE.01"})
      if (std::filesystem::exists(sample + f))
        std::filesystem::copy_file(sample + f, folder.file(std::string("PRUEBA/") + f),
                                   std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"F4DIREC.DBF", "F4DIRECX1.CDX", "ZQMODGES.INC", "ZQELIGES.INC"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
  }

  // The sample as it was before the change: no payable card for the
  // salesperson, its settings untouched, one row in F4Direc.
  void expect_unchanged() {
    EXPECT_EQ(cards_with(kPayableCard), 0u);
    EXPECT_EQ(cards_with(kSeller), 1u);
    for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"})
      EXPECT_EQ(live(file, "CLAVE"), kSamplePayables.size()) << file;
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "CCC"), Rows{kSampleCommissionAccount});
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "CGLOB"), Rows{"2.00"});
    EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "APLICA"), Rows{"V"});
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQMODGES.INC")));
  }
  // ... and after it: one payable card with one balance record in each
  // period, the settings in the period's record.
  void expect_changed() {
    EXPECT_EQ(cards_with(kPayableCard), 1u);
    for (const char* file : {"PRUEBA/ZQDAAPAG.00", "PRUEBA/ZQDAAPAG.01"}) {
      EXPECT_EQ(rows_of(file, "CLAVE"), (Rows{kSamplePayables[0], kSamplePayables[1], "00014"})) << file;
      EXPECT_EQ(rows_of(file, "CODIGO").back(), "2.2.05.05") << file;
      EXPECT_EQ(rows_of(file, "ESTATUS").back(), "A") << file;
    }
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "CCC"), Rows{"2.2.05.05"});
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "TABLA"), Rows{"NORTE"});
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "CGLOB"), Rows{"3.50"});
    EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "APLICA"), (Rows{"V", "P"}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQMODGES.INC")));
  }
};

TEST_F(DepartmentActionsTest, ACommissionAccountGivenTwiceMakesOnePayableCard) {
  const uint32_t card = open_seller();
  cards::DepartmentChange c = commission_change(card);
  ASSERT_TRUE(cards::change_department(c)) << (messages.empty() ? "" : messages.back());
  expect_changed();
  // Its payable card points at the new balance record.
  const Rows codes = rows_of("PRUEBA/ZQMAE.DBF", "CODIGO");
  const Rows records = rows_of("PRUEBA/ZQMAE.DBF", "APU_DAA");
  EXPECT_EQ(records[std::find(codes.begin(), codes.end(), kPayableCard) - codes.begin()], "3.00");
  // Changed again (another rate): found, not made twice.
  c.global = 3.5;
  ASSERT_TRUE(cards::change_department(c)) << (messages.empty() ? "" : messages.back());
  expect_changed();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(DepartmentActionsTest, ANewAccountOrKeyRewritesTheCodeAndItsLookupRow) {
  const uint32_t card = open_seller();
  cards::DepartmentChange c = commission_change(card);
  c.payable.clear();
  c.account = "5.1.05.06";
  ASSERT_TRUE(cards::change_department(c)) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(cards_with(kSeller), 0u);
  EXPECT_EQ(cards_with("5.1.05.0600014"), 1u);
  EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "CODCONT"), Rows{"5.1.05.06"});
  EXPECT_EQ(cards_with(kPayableCard), 0u) << "no commission account, no payable card";
  // A code another card of the kind holds is refused, nothing written.
  dbf::WorkArea& m = *dbf::workareas().area_with_alias("MAESTRO");
  ASSERT_TRUE(m.append_blank());
  m.put(m.field_index("APLICA"), Value::str("V"));
  m.put(m.field_index("CODIGO"), Value::str("5.1.05.1800014"));
  m.put(m.field_index("APU_DIR"), Value::str("00014"));
  m.commit();
  m.unlock_all();
  c.account = "5.1.05.18";
  {
    ToldFailures told;
    EXPECT_FALSE(cards::change_department(c));
    EXPECT_NE(told.all().find("ya existe"), std::string::npos) << told.all();
  }
  EXPECT_EQ(cards_with("5.1.05.0600014"), 1u);
  // A commission table's name that is no plain file name is refused too.
  for (const char* table : {"..\\X", "A/B", "NOMBRE.MEM", "DEMASIADOLARGO"}) {
    SCOPED_TRACE(table);
    c.account = "5.1.05.06";
    c.table = table;
    ToldFailures told;
    EXPECT_FALSE(cards::change_department(c));
    EXPECT_NE(told.all().find("El nombre de la tabla de comisiones debe tener"), std::string::npos) << told.all();
  }
  EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "TABLA"), Rows{"NORTE"});
}

// A salesperson card whose record the period's file lacks (none, or past
// its end) is not changed: its settings would be lost.
TEST_F(DepartmentActionsTest, ASalespersonWithoutItsRecordIsNotChanged) {
  for (const double record : {0.0, 9.0}) {
    SCOPED_TRACE(record);
    restore_sample();
    const uint32_t card = open_seller();
    dbf::WorkArea& m = *dbf::workareas().area_with_alias("MAESTRO");
    ASSERT_TRUE(m.go_to_locked(card));
    m.put(m.field_index("APU_DAA"), Value::num(record, 5, 0));
    m.commit();
    m.unlock_all();
    ToldFailures told;
    EXPECT_FALSE(cards::change_department(commission_change(card)));
    EXPECT_NE(told.all().find("no tiene su registro"), std::string::npos) << told.all();
    dbf::workareas().close_all();
    expect_unchanged();
  }
}

// A purchasing department has no salesperson record: its change and its
// delete leave the salesperson files alone, and its delete asks for no
// movement.
TEST_F(DepartmentActionsTest, APurchasingDepartmentChangesAndGoesWithoutTheSalespersonFiles) {
  (void)open_seller();
  xb::declare_public("M_APLICA", Value::str("D"), true);
  dbf::WorkArea& d = *dbf::workareas().area_with_alias("DIREC");
  dbf::workareas().select(d.number());
  d.set_order(1);
  cards::directory_image(d, d.seek(Value::str("00012"), false));
  cards::NewDepartment buyer;
  buyer.kind = 'D';
  buyer.account = "1.4.35.05";
  buyer.key = "00012";
  buyer.name = "CLIENTE DE PRUEBA LTDA";
  ASSERT_EQ(cards::add_department(buyer), cards::DepartmentAdd::kWritten);
  dbf::WorkArea& m = *dbf::workareas().area_with_alias("MAESTRO");
  m.clear_filter();
  ASSERT_TRUE(cards::seek_card(m, 'D', cards::card_code("1.4.35.05", "00012")));
  const uint32_t card = m.recno();
  cards::DepartmentChange c;
  c.kind = 'D';
  c.card = card;
  c.account = "1.4.35.10";
  c.key = "00012";
  c.name = "CLIENTE DE PRUEBA LTDA";
  c.table = "IGNORADA";
  c.payable = "2.2.05.05";
  ASSERT_TRUE(cards::change_department(c)) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(cards_with("1.4.35.1000012"), 1u);
  EXPECT_EQ(cards_with("2.2.05.0500012"), 0u) << "a buyer has no commission account";
  ASSERT_TRUE(cards::delete_department(card)) << (messages.empty() ? "" : messages.back());
  dbf::workareas().close_all();
  EXPECT_EQ(cards_with("1.4.35.1000012"), 0u);
  for (const char* file : {"PRUEBA/ZQDAAGVE.00", "PRUEBA/ZQDAAGVE.01"}) {
    EXPECT_EQ(rows_of(file, "TABLA"), Rows{kSampleTable}) << file;
    EXPECT_EQ(rows_of(file, "CGLOB"), Rows{"2.00"}) << file;
  }
  EXPECT_EQ(rows_of("PRUEBA/F4DIREC.DBF", "APLICA"), (Rows{"V", "*D"}));
}

// A write failing at each file of the change (a full disk) puts back what
// the change wrote, or, when that file refuses the putting back too, leaves
// it to the next action; either way nothing of the change stays.
TEST_F(DepartmentActionsTest, AFailedWriteLeavesTheCardAsItWas) {
  for (const char* file : {"zqdaagve.01", "zqmae.dbf", "zqdaapag.00", "zqdaapag.01", "f4direc.dbf"}) {
    SCOPED_TRACE(file);
    restore_sample();
    const uint32_t card = open_seller();
    const cards::DepartmentChange c = commission_change(card);
    ToldFailures told;
    EngineFaults::instance().write_fault = [file](const std::string& path, uint64_t, size_t) {
      return lower(path).find(file) != std::string::npos ? ENOSPC : 0;
    };
    const bool changed = cards::change_department(c);
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_FALSE(changed);
    EXPECT_NE(told.all().find("No se pudo grabar el cambio de la ficha 5.1.05.1800014"), std::string::npos) << told.all();
    messages.clear();
    EXPECT_TRUE(cards::settle_department_actions()) << (messages.empty() ? "" : messages.back());
    dbf::workareas().close_all();
    expect_unchanged();
  }
}

// A change killed at each of its writes in turn is put back by the next
// action; the change then goes through once.
TEST_F(DepartmentActionsTest, AChangeKilledAtAnyWriteIsPutBack) {
  for (int kill_at = 1; kill_at <= 300; ++kill_at) {
    SCOPED_TRACE(kill_at);
    restore_sample();
    {
      const uint32_t card = open_seller();
      (void)card;
      dbf::workareas().close_all();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      const uint32_t card = open_seller();
      const cards::DepartmentChange c = commission_change(card);
      int writes = 0;
      EngineFaults::instance().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
        if (++writes == kill_at) ::kill(::getpid(), SIGKILL);
        return 0;
      };
      ::_exit(cards::change_department(c) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    ASSERT_TRUE(common::ZQABRE());
    messages.clear();
    ASSERT_TRUE(cards::settle_department_actions()) << (messages.empty() ? "" : messages.back());
    dbf::workareas().close_all();
    if (killed) expect_unchanged();
    else expect_changed();
    if (!killed) break;  // the change ran whole: every write was reached
  }
}

TEST_F(DepartmentActionsTest, ADeleteIsRefusedWhileTheLastPeriodShowsSalesOrCommission) {
  struct Case {
    const char* what;
    const char* file;
    const char* field;
    double amount;
    bool refused;
  } cases[] = {
      {"ventas del año en el último período", "PRUEBA/ZQDAAGVE.01", "ACUVTAS", 1500, true},
      {"comisión del año en el último período", "PRUEBA/ZQDAAGVE.01", "ACUCOM", 0.01, true},
      {"movimiento sólo en el período 00", "PRUEBA/ZQDAAGVE.00", "ACUVTAS", 800, false},
      {"ventas del período sin acumulado", "PRUEBA/ZQDAAGVE.01", "PERVTAS", 90, false},
      {"sin movimiento", "PRUEBA/ZQDAAGVE.01", "ACUCOM", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restore_sample();
    put_number(c.file, 1, c.field, c.amount);
    const uint32_t card = open_seller();
    messages.clear();
    std::optional<kit::ScriptedUser> user;
    if (!c.refused)
      user.emplace().on_title("Atención.....").see("Seguro desea eliminar ficha  5.1.05.1800014  ?").press("&Continuar");
    EXPECT_EQ(cards::ZQELIGES(), !c.refused);
    if (user) {
      EXPECT_TRUE(user->done()) << user->report();
    }
    EXPECT_EQ(!messages.empty() && messages.back().find("Cuentas con movimiento no pueden ser eliminadas") !=
                                       std::string::npos,
              c.refused);
    (void)card;
    dbf::workareas().close_all();
    // Deleted: marked in every period, record numbers kept; the card and
    // its row gone. Refused: nothing touched.
    const std::string mark = std::string(c.refused ? "" : "*") + kSampleTable;
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.00", "TABLA"), Rows{mark});
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "TABLA"), Rows{mark});
    EXPECT_EQ(cards_with(kSeller), c.refused ? 1u : 0u);
    EXPECT_EQ(live("PRUEBA/F4DIREC.DBF", "CLAVE"), c.refused ? 1u : 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQELIGES.INC")));
  }
}

// A delete that fails at a write (a full disk) leaves the card whole; one
// killed at any write is finished by the next action.
TEST_F(DepartmentActionsTest, ADeleteIsAllOrNothing) {
  for (const char* file : {"zqdaagve.00", "zqdaagve.01", "zqmae.dbf", "f4direc.dbf"}) {
    SCOPED_TRACE(file);
    restore_sample();
    const uint32_t card = open_seller();
    ToldFailures told;
    EngineFaults::instance().write_fault = [file](const std::string& path, uint64_t, size_t) {
      return lower(path).find(file) != std::string::npos ? ENOSPC : 0;
    };
    const bool deleted = cards::delete_department(card);
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_FALSE(deleted);
    dbf::workareas().close_all();
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.00", "TABLA"), Rows{kSampleTable});
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "TABLA"), Rows{kSampleTable});
    EXPECT_EQ(cards_with(kSeller), 1u);
    EXPECT_EQ(live("PRUEBA/F4DIREC.DBF", "CLAVE"), 1u);
  }
  for (int kill_at = 1; kill_at <= 100; ++kill_at) {
    SCOPED_TRACE(kill_at);
    restore_sample();
    {
      (void)open_seller();
      dbf::workareas().close_all();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      const uint32_t card = open_seller();
      int writes = 0;
      EngineFaults::instance().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
        if (++writes == kill_at) ::kill(::getpid(), SIGKILL);
        return 0;
      };
      ::_exit(cards::delete_department(card) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    ASSERT_TRUE(common::ZQABRE());
    messages.clear();
    ASSERT_TRUE(cards::settle_department_actions()) << (messages.empty() ? "" : messages.back());
    dbf::workareas().close_all();
    // Either all of it or none of it.
    const bool gone = cards_with(kSeller) == 0;
    EXPECT_TRUE(gone || killed) << "a delete that ran whole";
    const Rows mark{std::string(gone ? "*" : "") + kSampleTable};
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.00", "TABLA"), mark);
    EXPECT_EQ(rows_of("PRUEBA/ZQDAAGVE.01", "TABLA"), mark);
    EXPECT_EQ(live("PRUEBA/F4DIREC.DBF", "CLAVE"), gone ? 0u : 1u);
    if (!killed) break;
  }
}

}  // namespace
