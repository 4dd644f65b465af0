// Document counters: the successor rule, the numbers each kind takes and
// leaves, and two terminals numbering one kind at once.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "company_folder.h"
#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "kit/scripted_user.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

extern char** environ;

namespace {

using xb::Value;

TEST(NextNumber, SuccessorKeepsTheWidthAndPadsToTheArgument) {
  struct Case {
    const char* text;
    int step;
    const char* next;
  } cases[] = {
      {"", 1, "00000000"},
      {"        ", 1, "00000000"},
      {"00000099", 1, "00000100"},
      {"A-0009", 1, "A-0010"},
      {"00012B", 1, "00012C"},
      {"F0099", 1, "F0100"},
      {"F-553   ", 1, "F-554   "},   // padded to the length passed
      {"  0041  ", 1, "0042    "},   // leading blanks go, the length stays
      {"0001234", 5, "0001239"},
      {"A", 2, "C"},
      {"12345678901234567890", 1, "12345678901234567891"},
      // Counting down borrows across the run and keeps its width.
      {"00000010", -1, "00000009"},
      {"00000100", -15, "00000085"},
      {"T0000001", -1, "T0000000"},
      {"F-553   ", -1, "F-552   "},
      {"00012C", -1, "00012B"},
      {"00000007", 0, "00000007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto n = common::next_number(c.text, c.step);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(*n, c.next);
    EXPECT_EQ(common::SIG_DOC(c.text, c.step), c.next);
  }
}

TEST(NextNumber, AUsedUpDigitRunIsRefusedNotWrapped) {
  for (const char* text : {"99999999", "A-99", "9", "0009 "}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(common::next_number(text, text[0] == '0' ? 9991 : 1).has_value());
  }
  EXPECT_FALSE(common::next_number("\xFF").has_value());
  // Below zero there is no number of the width either: no wrap to 99999999,
  // no minus sign.
  for (const char* text : {"00000000", "A-00", "00000005"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(common::next_number(text, -6).has_value());
  }
  EXPECT_FALSE(common::next_number("\x01", -1).has_value());
  // By name the refusal is a run-time error, never a repeated number.
  struct Refused {
    const char* text;
    int step;
    const char* message;
  } refused[] = {{"99999999", 1, "El número 99999999 no tiene siguiente en su ancho"},
                 {"00000000", -1, "El número 00000000 no tiene anterior en su ancho"}};
  for (const Refused& r : refused) {
    try {
      xb::call_function("SIG_DOC", {Value::str(r.text), Value::integer(r.step)});
      ADD_FAILURE() << "no error for " << r.text;
    } catch (const xb::XbError& e) {
      EXPECT_EQ(e.error()->gen_code, xb::EG_NUMOVERFLOW);
      EXPECT_EQ(e.error()->description, r.message);
    }
  }
}

class DocCounters : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::call_function("WAITRED", {Value::integer(0)});
    xb::release_var("MODIFICA");
    xb::declare_public("XTIPO", Value::str("FC"), true);
    xb::declare_public("XNUMERO", Value::str(std::string(8, ' ')), true);
  }
  void TearDown() override {
    xb::call_function("WAITRED", {Value::integer(3)});
    CompanyTest::TearDown();
  }
  static std::string table() { return "PRUEBA/ZQDOCUM.DBF"; }
  static void set_counter(uint32_t kind, const std::string& value) {
    auto t = dbf::Table::open(table(), false, false);
    std::string rec;
    ASSERT_TRUE(t->read_record(kind, rec));
    dbf::encode_field(t->fields()[1], rec.data(), Value::str(value));
    t->write_record(kind, rec);
  }
  static std::string counter(uint32_t kind) {
    auto t = dbf::Table::open(table(), true, true);
    std::string rec;
    EXPECT_TRUE(t->read_record(kind, rec));
    return dbf::decode_field(t->fields()[1], rec.data(), nullptr).s();
  }
};

// The twenty-two counters of every company, then the one of the sample's
// second point-of-sale series.
TEST_F(DocCounters, TheSampleCompanyHasItsCountersAndItsSecondSeriesCounterSet) {
  auto t = dbf::Table::open(table(), true, true);
  ASSERT_EQ(t->record_count(), 23u);
  std::string rec;
  EXPECT_TRUE(t->read_record(2, rec));
  EXPECT_EQ(dbf::decode_field(t->fields()[0], rec.data(), nullptr).s(), "FACTURA PUNTO DE VENTA......(Hasta 7 dígitos)");
  EXPECT_TRUE(t->read_record(22, rec));
  EXPECT_EQ(dbf::decode_field(t->fields()[0], rec.data(), nullptr).s(), "TRANSFERENCIAS DE TESORERIA..................");
  EXPECT_TRUE(t->read_record(23, rec));
  EXPECT_EQ(dbf::decode_field(t->fields()[0], rec.data(), nullptr).s(), "POS - CAJA DOS...............................");
  EXPECT_TRUE(common::ALERTDOC());
  EXPECT_EQ(common::INICIDOC(1), "00000001");
  EXPECT_EQ(common::INICIDOC(14), "AJP00001");
}

TEST_F(DocCounters, EachKindTakesItsNumberAndLeavesTheNext) {
  struct Case {
    int kind;
    bool pos;
    bool modifying;
    const char* tipo;
    const char* counter;
    const char* typed;      // XNUMERO before
    const char* proposed;   // INICIDOC
    const char* taken;      // XNUMERO after
    const char* left;       // NUM_INI after
  } cases[] = {
      {1, false, false, "FC", "00000099", "", "00000099", "00000099", "00000100"},
      {2, false, false, "FC", "0001234", "", "P0001234", "P0001234", "0001235"},
      {2, false, false, "FC", "12345678", "", "P1234567", "P1234567", "1234568"},  // 8 characters lose the last
      {1, false, false, "FC", "A-0009", "", "A-0009", "A-0009", "A-0010"},
      {5, false, false, "FA", "00012B", "", "00012B", "00012B", "00012C"},
      {1, false, false, "FD", "00000050", "X", "00000050", "X", "00000050"},   // a return takes no number
      {1, false, true, "FC", "00000050", "X", "00000050", "X", "00000050"},    // nor does a change
      {15, false, true, "IN", "00000007", "", "00000007", "00000007", "00000008"},  // receipts always do
      {6, false, false, "CC", "00000001", "F-553", "00000001", "F-553", "F-554"},  // purchases follow the typed number
      {6, false, false, "CD", "00000001", "F-553", "00000001", "F-553", "00000001"},
      {7, false, false, "CD", "00000003", "X", "00000003", "X", "00000003"},
      {10, false, false, "", "0000041", "", "I0000041", "I0000041", "0000042"},
      {12, false, true, "", "000009", "", "OP000009", "OP000009", "000010"},
      {14, false, false, "", "00099", "", "AJP00099", "AJP00099", "00100"},
      {17, false, true, "", "0000001", "", "D0000001", "D0000001", "0000002"},
      {22, true, false, "", "0000200", "", "P0000200", "P0000200", "0000201"},  // a point-of-sale series
      {20, false, false, "NT", "00000010", "", "00000010", "00000010", "00000011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.counter + " " + c.tipo);
    set_counter(static_cast<uint32_t>(c.kind), c.counter);
    xb::declare_public("MODIFICA", Value::logical(c.modifying), true);
    xb::declare_public("XTIPO", Value::str(c.tipo), true);
    xb::declare_public("XNUMERO", Value::str(c.typed), true);
    EXPECT_EQ(xb::rtrim_text(common::INICIDOC(c.kind, c.pos)), c.proposed);
    EXPECT_TRUE(common::ACTUALDOC(c.kind, c.pos));
    EXPECT_EQ(xb::alltrim_text(xb::get_var("XNUMERO").s()), c.taken);
    EXPECT_EQ(xb::alltrim_text(counter(static_cast<uint32_t>(c.kind))), c.left);
  }
  EXPECT_EQ(dbf::workareas().used_areas().size(), 0u);  // every open closed again
}

TEST_F(DocCounters, ModificaIsCreatedFalseWhenMissing) {
  xb::release_var("MODIFICA");
  EXPECT_TRUE(common::ACTUALDOC(3));
  EXPECT_TRUE(xb::var_exists("MODIFICA"));
  EXPECT_FALSE(xb::get_var("MODIFICA").l());
  EXPECT_EQ(counter(3), "00000002");
}

TEST_F(DocCounters, TheCallersAreaStaysSelectedEvenWhenItHoldsTheCounters) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  int mine = dbf::workareas().open("PRUEBA/ZQMAE.DBF", "MAESTRO", opt).number();
  int counters = dbf::workareas().open(table(), "ZQdoc", opt).number();  // the counters dialog's
  dbf::workareas().select(mine);
  EXPECT_TRUE(common::ACTUALDOC(4));
  EXPECT_EQ(common::INICIDOC(4), "00000002");
  EXPECT_EQ(dbf::workareas().selected(), mine);
  EXPECT_EQ(dbf::workareas().used_areas(), (std::vector<int>{mine, counters}));
}

TEST_F(DocCounters, RefusalsLeaveTheCounterAndNeverGiveANumber) {
  struct Case {
    int kind;
    const char* counter;
    const char* message;
  } cases[] = {
      {1, "99999999", "llegó a su último número (99999999)"},
      {2, "9999999", "FACTURA PUNTO DE VENTA llegó a su último número"},
      {3, "", "Debe inicializar su consecutivo de Documentos."},
      {40, "", "Debe inicializar su consecutivo de Documentos."},  // no such counter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.kind <= 22) set_counter(static_cast<uint32_t>(c.kind), c.counter);
    xb::declare_public("XNUMERO", Value::str("previo"), true);
    kit::ScriptedUser user;
    user.on("MSGSTOP").see(c.message).press("&Aceptar");
    EXPECT_FALSE(common::ACTUALDOC(c.kind));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("XNUMERO").s(), "previo");
    if (c.kind <= 22) {
      EXPECT_EQ(xb::alltrim_text(counter(static_cast<uint32_t>(c.kind))), c.counter);
    }
  }
}

TEST_F(DocCounters, AlertdocStopsOnAnyEmptyCounter) {
  set_counter(9, "");
  kit::ScriptedUser user;
  user.on("MSGSTOP").see(common::kInitCounters).press("&Aceptar");
  EXPECT_FALSE(xb::call_function("ALERTDOC").l());
  EXPECT_TRUE(user.done()) << user.report();
}

// The counters held alone by another terminal and the wait given up: the
// check stops without calling the counters missing.
TEST_F(DocCounters, AlertdocStopsQuietlyWhenTheCountersCannotBeOpened) {
  auto holder = dbf::Table::open(table(), false, false);  // another terminal renumbering them
  kit::ScriptedUser user;
  user.on_title("Atención...").see("No puede Obtener un").press(" Cancelar ");
  EXPECT_FALSE(common::ALERTDOC());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(dbf::workareas().used_areas().size(), 0u);
}

TEST_F(DocCounters, ACancelledLockTakesNoNumber) {
  set_counter(1, "00000070");
  auto holder = dbf::Table::open(table(), true, false);  // another terminal saving an invoice
  ASSERT_TRUE(holder->lock_record(1));
  kit::ScriptedUser user;
  user.on_title("Atención...").see("No puede Obtener un Bloqueo de Registro en este Momento.").press(" Cancelar ");
  xb::declare_public("XNUMERO", Value::str("previo"), true);
  EXPECT_FALSE(xb::call_function("ACTUALDOC", {Value::integer(1)}).l());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("XNUMERO").s(), "previo");
  holder.reset();
  EXPECT_EQ(counter(1), "00000070");
  EXPECT_EQ(dbf::workareas().used_areas().size(), 0u);
}

// Runs this test program as a second terminal (see main.cpp).
pid_t take_numbers_elsewhere(const std::string& folder, int count, const std::string& out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string n = std::to_string(count);
  const char* argv[] = {self.c_str(), "--take-numbers", folder.c_str(), "1", n.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, self.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

TEST_F(DocCounters, TwoTerminalsTakeSuccessiveNumbersWithNoRepeat) {
  constexpr int kEach = 300;
  set_counter(1, "00000001");
  const std::string a = folder.file("a.txt"), b = folder.file("b.txt");
  pid_t pa = take_numbers_elsewhere(folder.path(), kEach, a);
  pid_t pb = take_numbers_elsewhere(folder.path(), kEach, b);
  ASSERT_GT(pa, 0);
  ASSERT_GT(pb, 0);
  // Both ready before either takes a number.
  for (pid_t p : {pa, pb})
    while (!std::filesystem::exists(folder.file("ready." + std::to_string(p)))) ::usleep(1000);
  std::ofstream(folder.file("go")).put('\n');
  int sa = -1, sb = -1;
  waitpid(pa, &sa, 0);
  waitpid(pb, &sb, 0);
  EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
  EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
  std::set<std::string> taken;
  size_t lines = 0;
  for (const auto& f : {a, b}) {
    std::ifstream in(f);
    std::vector<std::string> mine;
    for (std::string line; std::getline(in, line); ++lines) mine.push_back(line);
    EXPECT_EQ(mine.size(), static_cast<size_t>(kEach));
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));  // each terminal's numbers only grow
    taken.insert(mine.begin(), mine.end());
  }
  EXPECT_EQ(taken.size(), lines);  // no number given twice
  ASSERT_EQ(taken.size(), 2u * kEach);
  EXPECT_EQ(*taken.begin(), "00000001");
  EXPECT_EQ(*taken.rbegin(), "00000600");  // none skipped either
  EXPECT_EQ(counter(1), "00000601");
}

}  // namespace
