// Changing a customer card's code on the sample company: every line that
// holds the card (document ledger, pending documents, pending journal,
// period journals), its balance records, its F4Direc row and the card
// follow together; a change is refused, writing nothing, while the new code
// is another card's or a file is held at another terminal; a change killed
// at any write is finished at the next opening.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "cards/card_add.h"
#include "cards/card_recode.h"
#include "common/card_picker.h"
#include "common/company_folder.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;
namespace fs = std::filesystem;

const std::vector<dbf::FieldDesc> kDocument = {
    {"CODIGO", 'C', 20}, {"APU_DIR", 'C', 5},  {"EMISION", 'D', 8},    {"TIPO", 'C', 2},
    {"NUMERO", 'C', 8},  {"MONTO", 'N', 18, 2}, {"REFEREN", 'C', 8},   {"COMPROBA", 'C', 8},
    {"VENCE", 'D', 8},   {"DETALLE", 'C', 35}, {"BASE_GRAVA", 'N', 18, 2}, {"TIPO_COMP", 'C', 2}};
const std::vector<dbf::FieldDesc> kJournal = {
    {"CODIGO", 'C', 20}, {"TIPO_COMP", 'C', 2}, {"COMPROBA", 'C', 8}, {"FECHA_COM", 'D', 8}, {"TIPO", 'C', 2},
    {"NUMERO", 'C', 8},  {"CTA_DIR", 'C', 5},   {"DETALLE", 'C', 35}, {"MONTO", 'N', 18, 2}, {"VENCE", 'D', 8},
    {"APLICA", 'C', 1},  {"TF", 'C', 2},        {"DPTO", 'C', 3}};

using Row = std::vector<std::pair<const char*, std::string>>;

class CardRecodeTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    testsupport::start_helper_layers();
    CompanyTest::SetUp();
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_ULTPER", Value::str("01"), true);
    xb::call_function("WAITRED", {Value::integer(0)});
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
    build_lines();
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  std::string at(const char* rel) { return folder.file(std::string("PRUEBA/") + rel); }

  void make(const char* rel, const std::vector<dbf::FieldDesc>& fields, const std::vector<Row>& rows,
            const char* bag = nullptr, const char* key = nullptr) {
    fs::remove(at(rel));
    dbf::Table::create(at(rel), fields);
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(at(rel), "HACER", o);
    if (bag) {
      fs::remove(at(bag));
      w.order_create(at(bag), "K", key, "", false);
    }
    for (const Row& r : rows) {
      ASSERT_TRUE(w.append_blank(false));
      for (const auto& [f, v] : r) w.put(w.field_index(f), Value::str(v));
    }
    w.commit();
    w.unlock_all();
    dbf::workareas().close(w.number());
  }

  // The customer card 1.3.05.0500012 in every file that holds cards' lines,
  // beside lines of another card that must stay as they are; its F4Direc
  // row unless `lookup_row` is false (an older fault lost it).
  void build_lines(bool lookup_row = true) {
    make("ZQTRACOB.DBF", kDocument,
         {{{"CODIGO", "1.3.05.0500012"}, {"APU_DIR", "00012"}, {"TIPO", "FC"}, {"NUMERO", "00000001"}},
          {{"CODIGO", "1.3.05.0500099"}, {"APU_DIR", "00099"}, {"TIPO", "FC"}, {"NUMERO", "00000002"}},
          {{"CODIGO", "1.3.05.0500012"}, {"APU_DIR", "00012"}, {"TIPO", "AB"}, {"NUMERO", "00000001"}}},
         "ZQTRCBX2.CDX", "CODIGO+NUMERO");
    make("ZQPDTCOB.DBF", kDocument,
         {{{"CODIGO", "1.3.05.0500012"}, {"APU_DIR", "00012"}, {"TIPO", "FC"}, {"NUMERO", "00000003"}}},
         "ZQPDCBX1.CDX", "CODIGO+NUMERO");
    // The pending journal's accounting line of the same code is no card's.
    make("ZQPDTCON.DBF", kJournal,
         {{{"CODIGO", "1.3.05.0500012"}, {"CTA_DIR", "00012"}, {"APLICA", "C"}, {"DPTO", "COB"}},
          {{"CODIGO", "1.3.05.0500012"}, {"CTA_DIR", "00012"}, {"APLICA", " "}, {"DPTO", "CON"}}});
    make("ZQTRACON.01", kJournal,
         {{{"CODIGO", "1.3.05.0500012"}, {"CTA_DIR", "00012"}, {"APLICA", "C"}, {"DPTO", "COB"}}},
         "ZQTRCOX1.01", "CODIGO");
    fs::remove(at("F4DIREC.DBF"));
    fs::remove(at("F4DIRECX1.CDX"));
    const int f = common::open_card_lookup_table();
    dbf::WorkArea& w = *dbf::workareas().area(f);
    if (!lookup_row) {
      dbf::workareas().close(f);
      return;
    }
    ASSERT_TRUE(w.append_blank(false));
    w.put(w.field_index("APLICA"), Value::str("C"));
    w.put(w.field_index("CODCONT"), Value::str("1.3.05.05"));
    w.put(w.field_index("CLAVE"), Value::str("00012"));
    w.commit();
    w.unlock_all();
    dbf::workareas().close(f);
  }

  // The `field` of every live record of a table, in record order.
  std::vector<std::string> column(const char* rel, const char* field) {
    std::vector<std::string> out;
    auto t = dbf::Table::open(at(rel), true, true);
    const int k = t->header().field_index(field);
    std::string image;
    for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      out.push_back(xb::alltrim_text(dbf::decode_field(t->fields()[static_cast<size_t>(k)], image.data(), nullptr).s()));
    }
    return out;
  }

  // How many places hold the card's old code and how many its new one.
  std::pair<int, int> places(const std::string& from, const std::string& to) {
    int old_n = 0, new_n = 0;
    auto count = [&](const char* rel, const char* field, const std::string& a, const std::string& b) {
      for (const std::string& v : column(rel, field)) {
        old_n += v == a;
        new_n += v == b;
      }
    };
    for (const char* rel : {"ZQTRACOB.DBF", "ZQPDTCOB.DBF", "ZQTRACON.01", "ZQMAE.DBF"}) count(rel, "CODIGO", from, to);
    // The pending journal's accounting line keeps the old code always.
    count("ZQPDTCON.DBF", "CODIGO", from, to);
    return {old_n, new_n};
  }

  static cards::CardRecode change(const std::string& account, const std::string& key) {
    cards::CardRecode c;
    c.kind = 'C';
    c.balance_record = 1;
    c.old_account = "1.3.05.05";
    c.old_key = "00012";
    c.new_account = account;
    c.new_key = key;
    return c;
  }

  std::vector<std::string> messages;
};

TEST_F(CardRecodeTest, EveryLineBalanceRecordLookupRowAndTheCardTakeTheNewCode) {
  struct Case {
    const char* account;
    const char* key;
  };
  const Case cases[] = {{"1.3.05.10", "00012"}, {"1.3.05.05", "00077"}, {"1.3.05.10", "00077"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " " + c.key);
    const std::string to = std::string(c.account) + c.key;
    ASSERT_TRUE(common::ZQABRE());
    ASSERT_TRUE(cards::recode_card(change(c.account, c.key))) << (messages.empty() ? "" : messages.back());
    dbf::workareas().close_all();
    EXPECT_EQ(column("ZQTRACOB.DBF", "CODIGO"),
              (std::vector<std::string>{to, "1.3.05.0500099", to}));
    EXPECT_EQ(column("ZQTRACOB.DBF", "APU_DIR"), (std::vector<std::string>{c.key, "00099", c.key}));
    EXPECT_EQ(column("ZQPDTCOB.DBF", "CODIGO"), std::vector<std::string>{to});
    EXPECT_EQ(column("ZQPDTCOB.DBF", "APU_DIR"), std::vector<std::string>{c.key});
    EXPECT_EQ(column("ZQPDTCON.DBF", "CODIGO"), (std::vector<std::string>{to, "1.3.05.0500012"}));
    EXPECT_EQ(column("ZQPDTCON.DBF", "CTA_DIR"), (std::vector<std::string>{c.key, "00012"}));
    EXPECT_EQ(column("ZQTRACON.01", "CODIGO"), std::vector<std::string>{to});
    EXPECT_EQ(column("ZQTRACON.01", "CTA_DIR"), std::vector<std::string>{c.key});
    for (const char* rel : {"ZQDAACOB.00", "ZQDAACOB.01"}) {
      EXPECT_EQ(column(rel, "CODIGO"), std::vector<std::string>{c.account});
      EXPECT_EQ(column(rel, "CLAVE"), std::vector<std::string>{c.key});
    }
    EXPECT_EQ(column("F4DIREC.DBF", "CODCONT"), std::vector<std::string>{c.account});
    EXPECT_EQ(column("F4DIREC.DBF", "CLAVE"), std::vector<std::string>{c.key});
    EXPECT_EQ(places("1.3.05.0500012", to), std::make_pair(1, 6)) << "only the accounting line keeps the code";
    EXPECT_FALSE(fs::exists(at("ZQMODCOB.REN")));
    // The ledger's bag followed: the document is found under its new code.
    {
      dbf::OpenOptions o;
      o.new_area = true;
      dbf::WorkArea& w = dbf::workareas().open(at("ZQTRACOB.DBF"), "VER", o);
      w.order_list_add(at("ZQTRCBX2.CDX"));
      EXPECT_FALSE(w.seek(Value::str(xb::padr_text(to, 20) + "00000002"), false));
      EXPECT_TRUE(w.seek(Value::str(xb::padr_text(to, 20) + "00000001"), false));
      dbf::workareas().close(w.number());
    }
    // Back to the sample for the next case.
    const std::string sample = std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/";
    for (const char* f : {"ZQMAE.DBF", "ZQMAEX1.CDX", "ZQDAACOB.00", "ZQDAACOB.01", "ZQDAACBX.00", "ZQDAACBX.01"})
      fs::copy_file(sample + f, at(f), fs::copy_options::overwrite_existing);
    build_lines();
  }
}

// Refusals write nothing: the new code of another card of the kind, a
// file another terminal holds.
TEST_F(CardRecodeTest, ARefusedChangeWritesNothing) {
  ASSERT_TRUE(common::ZQABRE());
  cards::NewCard other;
  other.account = "1.3.05.10";
  other.key = "00012";
  ASSERT_EQ(cards::add_card(other), cards::CardAdd::kWritten);
  messages.clear();
  EXPECT_FALSE(cards::recode_card(change("1.3.05.10", "00012")));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("La ficha 1.3.05.1000012 ya existe."), std::string::npos) << messages.back();
  dbf::workareas().close_all();
  EXPECT_EQ(places("1.3.05.0500012", "1.3.05.1000012"), std::make_pair(7, 1));

  // Another terminal holds the pending documents.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(at("ZQPDTCOB.DBF"), "OTRA", o);
    const bool locked = w.lock_file();
    char c = locked ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ASSERT_TRUE(common::ZQABRE());
  messages.clear();
  EXPECT_FALSE(cards::recode_card(change("1.3.05.05", "00077")));
  (void)!::write(done[1], &c, 1);
  ::waitpid(pid, nullptr, 0);
  dbf::workareas().close_all();
  EXPECT_EQ(places("1.3.05.0500012", "1.3.05.0500077"), std::make_pair(7, 0));
  EXPECT_EQ(column("ZQDAACOB.01", "CLAVE"), (std::vector<std::string>{"00012", "00012"}));
  EXPECT_FALSE(fs::exists(at("ZQMODCOB.REN")));
  bool told = false;
  for (const std::string& m : messages) told |= m.find("No se cambió el código de la ficha 1.3.05.0500012.") != std::string::npos;
  EXPECT_TRUE(told);
}

// A change killed at each of its writes in turn: the next opening finishes
// it when its record was written, else finds everything on the old code;
// either way F4Direc holds the card's one row (on the new code once the
// change is finished, appended when the card had none) and every bag the
// change wrote checks clean against its table.
TEST_F(CardRecodeTest, AChangeKilledAtAnyWriteIsFinishedAtTheNextOpening) {
  const std::string from = "1.3.05.0500012", to = "1.3.05.1000077";
  const std::pair<const char*, const char*> bags[] = {{"F4DIREC.DBF", "F4DIRECX1.CDX"},
                                                      {"ZQTRACOB.DBF", "ZQTRCBX2.CDX"},
                                                      {"ZQPDTCOB.DBF", "ZQPDCBX1.CDX"},
                                                      {"ZQTRACON.01", "ZQTRCOX1.01"}};
  for (const bool lookup_row : {true, false}) {
    SCOPED_TRACE(lookup_row ? "con su fila en F4Direc" : "sin fila en F4Direc");
    dbf::workareas().close_all();
    build_lines(lookup_row);
    bool ran_whole = false;
    for (int kill_at = 1; kill_at <= 400 && !ran_whole; ++kill_at) {
      SCOPED_TRACE(kill_at);
      dbf::workareas().close_all();
      const pid_t pid = ::fork();
      if (pid == 0) {
        if (!common::ZQABRE()) ::_exit(2);
        int writes = 0;
        EngineFaults::instance().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
          if (++writes == kill_at) ::kill(::getpid(), SIGKILL);
          return 0;
        };
        ::_exit(cards::recode_card(change("1.3.05.10", "00077")) ? 0 : 1);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      const bool killed = WIFSIGNALED(status);
      if (!killed) {
        ASSERT_EQ(WEXITSTATUS(status), 0);
      }
      const bool recorded = fs::exists(at("ZQMODCOB.REN"));
      ASSERT_TRUE(common::ZQABRE());
      messages.clear();
      ASSERT_TRUE(cards::settle_card_recode('C')) << (messages.empty() ? "" : messages.back());
      dbf::workareas().close_all();
      const auto [old_n, new_n] = places(from, to);
      const bool done = recorded || !killed;
      if (done) {
        EXPECT_EQ(std::make_pair(old_n, new_n), std::make_pair(1, 6));
        EXPECT_EQ(column("ZQDAACOB.00", "CLAVE"), std::vector<std::string>{"00077"});
      } else {
        EXPECT_EQ(std::make_pair(old_n, new_n), std::make_pair(7, 0));
        EXPECT_EQ(column("ZQDAACOB.01", "CLAVE"), std::vector<std::string>{"00012"});
      }
      if (done || lookup_row) {
        EXPECT_EQ(column("F4DIREC.DBF", "CODCONT"), std::vector<std::string>{done ? "1.3.05.10" : "1.3.05.05"});
        EXPECT_EQ(column("F4DIREC.DBF", "CLAVE"), std::vector<std::string>{done ? "00077" : "00012"});
      } else {
        EXPECT_EQ(column("F4DIREC.DBF", "CLAVE"), std::vector<std::string>{});
      }
      for (const auto& [table, bag] : bags)
        EXPECT_EQ(dbf::check_table(at(table), {at(bag)}), std::vector<std::string>{}) << bag;
      EXPECT_FALSE(fs::exists(at("ZQMODCOB.REN")));
      const std::string sample = std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/";
      for (const char* f : {"ZQMAE.DBF", "ZQMAEX1.CDX", "ZQDAACOB.00", "ZQDAACOB.01", "ZQDAACBX.00", "ZQDAACBX.01"})
        fs::copy_file(sample + f, at(f), fs::copy_options::overwrite_existing);
      build_lines(lookup_row);
      ran_whole = !killed;  // every write was reached
    }
    EXPECT_TRUE(ran_whole);
  }
}

// A card with lines anywhere is one with movements; a card whose code only
// an accounting line carries, or another card's lines, is not.
TEST_F(CardRecodeTest, LinesOfTheCardInAnyFileAreMovements) {
  struct Case {
    const char* what;
    const char* file;
    const std::vector<dbf::FieldDesc>* fields;
    Row row;
    bool moved;
  };
  const Case cases[] = {
      {"ledger", "ZQTRACOB.DBF", &kDocument, {{"CODIGO", "1.3.05.0500012"}, {"APU_DIR", "00012"}}, true},
      {"pending", "ZQPDTCOB.DBF", &kDocument, {{"CODIGO", "1.3.05.0500012"}, {"APU_DIR", "00012"}}, true},
      {"pending journal", "ZQPDTCON.DBF", &kJournal, {{"CODIGO", "1.3.05.0500012"}, {"APLICA", "C"}}, true},
      {"journal 00", "ZQTRACON.00", &kJournal, {{"CODIGO", "1.3.05.0500012"}, {"APLICA", "C"}}, true},
      {"journal 01", "ZQTRACON.01", &kJournal, {{"CODIGO", "1.3.05.0500012"}, {"APLICA", "C"}}, true},
      {"accounting line", "ZQPDTCON.DBF", &kJournal, {{"CODIGO", "1.3.05.0500012"}, {"APLICA", " "}}, false},
      {"another card", "ZQTRACOB.DBF", &kDocument, {{"CODIGO", "1.3.05.0500099"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* rel : {"ZQTRACOB.DBF", "ZQPDTCOB.DBF", "ZQPDTCON.DBF", "ZQTRACON.01"})
      make(rel, std::string(rel).find("COB") != std::string::npos ? kDocument : kJournal, {});
    make("ZQTRACON.00", kJournal, {});
    make(c.file, *c.fields, {c.row});
    EXPECT_EQ(cards::card_has_lines('C', "1.3.05.05", "00012"), c.moved);
  }
}

}  // namespace
