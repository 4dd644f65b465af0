// The voucher buffer of the journal entry: the balancing proposal in exact
// cents, saving with the counter's number (also against a second
// terminal), and saving a changed voucher so that the old one is never
// lost.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "accounting/entry_pending.h"
#include "accounting/voucher_buffer.h"
#include "accounting_entry/entry_folder.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "told_failures.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

extern char** environ;

namespace {

using entrytest::TypedLine;
using ledgertest::LedgerFolder;
using xb::Value;

// The live pending lines as "KEY CODE AMOUNT".
std::vector<std::string> pending() {
  dbf::WorkAreas& w = dbf::workareas();
  const int previous = w.selected();
  w.select(0);
  dbf::WorkArea& p = w.open("EMP/ZQPDTCON.DBF", "LOOK", {true, true, true});
  std::vector<std::string> rows;
  auto text = [&](const char* f) { return xb::rtrim_text(p.get(p.field_index(f)).s()); };
  for (p.go_top(); !p.eof(); p.skip(1)) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", p.get(p.field_index("MONTO")).n());
    rows.push_back(text("TIPO_COMP") + text("COMPROBA") + " " + text("CODIGO") + " " + amount);
  }
  w.close(p.number());
  w.select(previous);
  return rows;
}

void chart(LedgerFolder& f) {
  for (const char* c : {"1.1.05.05", "1.1.10.05", "4.1.35.05"}) f.add_account_with_groups(c);
  entrytest::add_counters();
}

TEST(VoucherBuffer, ProposesTheBalancingAmountInExactCents) {
  struct Case {
    const char* name;
    std::vector<double> typed;  // amounts stored one after the other
    double proposed;            // MMONTO afterwards; 0 with the line cleared
  } cases[] = {
      {"one debit", {1000}, -1000},
      {"debit balanced by its credit", {1000, -1000}, 0},
      {"cents that sum in binary to a fraction", {0.10, 0.20}, -0.30},
      {"those cents balanced", {0.10, 0.20, -0.30}, 0},
      {"credits first", {-12345678901.23, 0.23}, 12345678901.00},
  };
  for (const auto& c : cases) {
    LedgerFolder f;
    chart(f);
    entrytest::open_entry();
    std::vector<TypedLine> lines;
    for (double a : c.typed) lines.push_back({a > 0 ? "1.1.05.05" : "4.1.35.05", "00012", a});
    entrytest::type_voucher("NT", lines);
    EXPECT_DOUBLE_EQ(xb::get_var("MMONTO").n(), c.proposed) << c.name;
    if (c.proposed == 0) {
      EXPECT_EQ(xb::get_var("MCODIGO").s(), std::string(20, ' ')) << c.name << ": line cleared";
    }
    EXPECT_EQ(accounting::buffer_lines(), c.typed.size()) << c.name;
    entrytest::close_entry();
  }
}

// One limit for an amount and for the voucher's sums: what the grid and
// the totals show whole, and what posting takes.
TEST(VoucherBuffer, AnAmountOrASumPastTheLimitIsRefusedSayingTheLimit) {
  struct Case {
    const char* name;
    std::vector<double> typed;  // lines already stored
    double amount;              // the amount offered
    uint32_t replacing;         // the buffer line it replaces (0: a new line)
    const char* refusal;        // part of the message; "" when taken
  } cases[] = {
      {"a debit at the limit", {}, 9999999999999.99, 0, ""},
      {"a credit at the limit", {}, -9999999999999.99, 0, ""},
      {"a cent past the limit", {}, 10000000000000.00, 0, "El valor de una línea no puede pasar de 9,999,999,999,999.99"},
      {"a credit past the limit", {}, -90000000000000.00, 0, "no puede pasar de 9,999,999,999,999.99"},
      {"debits that would pass it", {9999999999999.99}, 0.01, 0, "los débitos del asiento pasarían de 9,999,999,999,999.99"},
      {"credits that would pass it", {-5000000000000.00}, -5000000000000.00, 0, "los créditos del asiento pasarían de"},
      {"a debit beside a credit at the limit", {-9999999999999.99}, 9999999999999.99, 0, ""},
      {"the line it replaces counts out", {9999999999999.99}, 9999999999999.99, 1, ""},
      {"a replaced credit counts out of the credits", {-9999999999999.99, 5}, -9999999999999.99, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    chart(f);
    entrytest::open_entry();
    std::vector<TypedLine> lines;
    for (double a : c.typed) lines.push_back({a > 0 ? "1.1.05.05" : "4.1.35.05", "00012", a});
    entrytest::type_voucher("NT", lines);
    const std::string refusal = accounting::amount_refusal(Value::num(c.amount, 18, 2), c.replacing);
    if (*c.refusal) {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    } else {
      EXPECT_EQ(refusal, "");
    }
    entrytest::close_entry();
  }
}

TEST(VoucherBuffer, ALineWithoutAccountOrThirdPartyIsNotStored) {
  LedgerFolder f;
  chart(f);
  entrytest::open_entry();
  entrytest::type_voucher("NT", {{"", "00012", 10}, {"1.1.05.05", "", 10}});
  EXPECT_EQ(accounting::buffer_lines(), 0u);
  entrytest::close_entry();
}

TEST(VoucherBuffer, SavingTakesTheCountersNumberAndADroppedLineGoes) {
  LedgerFolder f;
  chart(f);
  entrytest::open_entry();
  entrytest::type_voucher("NT", {{"1.1.05.05", "00012", 1000}, {"4.1.35.05", "00012", -1000}});
  // A line whose account was emptied afterwards is left out.
  entrytest::type_voucher("NT", {{"1.1.10.05", "00012", 5}});
  {
    dbf::WorkArea& b = *dbf::workareas().area(dbf::workareas().find_alias("BUFFER"));
    b.go_bottom();
    b.put(b.field_index("CODIGO"), Value::str(""));
    b.commit();
  }
  accounting::VoucherState st;
  ASSERT_TRUE(accounting::GRABAASIENTO(st));
  entrytest::close_entry();
  EXPECT_EQ(pending(), (std::vector<std::string>{"NT00000001 1.1.05.05 1000.00", "NT00000001 4.1.35.05 -1000.00"}));
  EXPECT_EQ(common::INICIDOC(20), "00000002");
  // A type without counter keeps the typed number.
  entrytest::open_entry();
  entrytest::type_voucher("XX", {{"1.1.05.05", "00012", 1}, {"4.1.35.05", "00012", -1}});
  xb::set_var("MCOMPROBA", Value::str("77      "));
  accounting::VoucherState other;
  ASSERT_TRUE(accounting::GRABAASIENTO(other));
  entrytest::close_entry();
  EXPECT_EQ(pending().back(), "XX77 4.1.35.05 -1.00");
}

TEST(VoucherBuffer, TwoTerminalsSavingNtGetConsecutiveNumbers) {
  LedgerFolder f;
  chart(f);
  entrytest::open_entry();
  entrytest::type_voucher("NT", {{"1.1.05.05", "00012", 1000}, {"4.1.35.05", "00012", -1000}});
  // This terminal shows the counter's number while the voucher is typed...
  EXPECT_EQ(common::INICIDOC(20), "00000001");
  // ...and another terminal saves an "NT" voucher meanwhile.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--save";
  std::string folder = f.path();
  char* argv[] = {self.data(), flag.data(), folder.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  accounting::VoucherState st;
  ASSERT_TRUE(accounting::GRABAASIENTO(st));
  entrytest::close_entry();
  EXPECT_EQ(pending(), (std::vector<std::string>{"NT00000001 1.1.05.05 50.00", "NT00000001 1.1.10.05 -50.00",
                                                  "NT00000002 1.1.05.05 1000.00", "NT00000002 4.1.35.05 -1000.00"}));
}

// A pending voucher NT00000009 of 100 against -100.
void pending_voucher(LedgerFolder& f) {
  for (double a : {100.0, -100.0}) {
    ledgertest::Line l;
    l.code = a > 0 ? "1.1.05.05" : "4.1.35.05";
    l.comproba = "00000009";
    l.amount = a;
    f.add_line(l);
  }
}

accounting::VoucherState changing(const std::string& key) {
  accounting::VoucherState st;
  st.is_new = false;
  st.modifying = true;
  st.old_key = key;
  accounting::load_voucher(key);
  xb::set_var("MTIPO_COMP", Value::str("NT"));
  xb::set_var("MCOMPROBA", Value::str("00000009"));
  return st;
}

TEST(VoucherBuffer, AChangedVoucherReplacesItsOldLinesAndKeepsItsNumber) {
  LedgerFolder f;
  chart(f);
  pending_voucher(f);
  entrytest::open_entry();
  accounting::VoucherState st = changing("NT00000009");
  EXPECT_EQ(xb::get_var("XDEBITO").n(), 100.0);
  EXPECT_EQ(xb::get_var("XCREDITO").n(), -100.0);
  entrytest::type_voucher("NT", {{"1.1.10.05", "00012", 25}, {"4.1.35.05", "00012", -25}});
  xb::set_var("MCOMPROBA", Value::str("00000009"));
  ASSERT_TRUE(accounting::GRABAASIENTO(st));
  entrytest::close_entry();
  EXPECT_EQ(pending(), (std::vector<std::string>{"NT00000009 1.1.05.05 100.00", "NT00000009 4.1.35.05 -100.00",
                                                  "NT00000009 1.1.10.05 25.00", "NT00000009 4.1.35.05 -25.00"}));
  EXPECT_EQ(common::INICIDOC(20), "00000001") << "a changed voucher takes no number";
}

TEST(VoucherBuffer, AVoucherWhoseLinesAllLostTheirAccountIsSavedEmpty) {
  LedgerFolder f;
  chart(f);
  pending_voucher(f);
  entrytest::open_entry();
  accounting::VoucherState st = changing("NT00000009");
  {
    dbf::WorkArea& b = *dbf::workareas().area(dbf::workareas().find_alias("BUFFER"));
    for (b.go_top(); !b.eof(); b.skip(1)) {
      b.put(b.field_index("CODIGO"), Value::str(""));
      b.commit();
    }
  }
  ASSERT_TRUE(accounting::GRABAASIENTO(st));
  entrytest::close_entry();
  EXPECT_TRUE(pending().empty());
}

TEST(VoucherBuffer, ASaveTheJournalRefusesLeavesTheOldVoucherAndTheBuffer) {
  LedgerFolder f;
  chart(f);
  pending_voucher(f);
  entrytest::open_entry();
  accounting::VoucherState st = changing("NT00000009");
  entrytest::type_voucher("NT", {{"1.1.10.05", "00012", 25}, {"4.1.35.05", "00012", -25}});
  // Another holder of the pending journal's file lock (a second handle
  // conflicts like another terminal).
  dbf::WorkAreas& w = dbf::workareas();
  const int previous = w.selected();
  w.select(0);
  dbf::WorkArea& other = w.open("EMP/ZQPDTCON.DBF", "OTRO", {true, true, false});
  ASSERT_TRUE(other.lock_file());
  w.select(previous);
  xb::call_function("WAITRED", {Value::integer(0)});
  // Given up, the wait is told in a plain message: no program error.
  kit::ScriptedUser user;
  user.on_title("Atención...").see("No puede Obtener").press("Cancelar");
  user.on("MSGSTOP").see("en uso en otra terminal").see("quedó como estaba").press("Aceptar");
  {
    ToldFailures told;
    EXPECT_FALSE(accounting::GRABAASIENTO(st));
    EXPECT_TRUE(told.texts.empty()) << told.all();
  }
  EXPECT_TRUE(user.done()) << user.report();
  w.close(other.number());
  EXPECT_EQ(accounting::buffer_lines(), 4u) << "the voucher is still on screen";
  entrytest::close_entry();
  EXPECT_EQ(pending(), (std::vector<std::string>{"NT00000009 1.1.05.05 100.00", "NT00000009 4.1.35.05 -100.00"}));
}

TEST(VoucherBuffer, ARefusedSaveOfANewVoucherUsesUpNoNumber) {
  LedgerFolder f;
  chart(f);
  entrytest::open_entry();
  entrytest::type_voucher("NT", {{"1.1.05.05", "00012", 10}, {"4.1.35.05", "00012", -10}});
  dbf::WorkAreas& w = dbf::workareas();
  const int previous = w.selected();
  w.select(0);
  dbf::WorkArea& other = w.open("EMP/ZQPDTCON.DBF", "OTRO", {true, true, false});
  ASSERT_TRUE(other.lock_file());
  w.select(previous);
  xb::call_function("WAITRED", {Value::integer(0)});
  // Given up, the wait is told in a plain message: no program error.
  kit::ScriptedUser user;
  user.on_title("Atención...").see("No puede Obtener").press("Cancelar");
  user.on("MSGSTOP").see("en uso en otra terminal").see("quedó como estaba").press("Aceptar");
  accounting::VoucherState st;
  {
    ToldFailures told;
    EXPECT_FALSE(accounting::GRABAASIENTO(st));
    EXPECT_TRUE(told.texts.empty()) << told.all();
  }
  EXPECT_TRUE(user.done()) << user.report();
  w.close(other.number());
  EXPECT_EQ(common::INICIDOC(20), "00000001");
  // Saved now, it takes that number.
  ASSERT_TRUE(accounting::GRABAASIENTO(st));
  entrytest::close_entry();
  EXPECT_EQ(pending(), (std::vector<std::string>{"NT00000001 1.1.05.05 10.00", "NT00000001 4.1.35.05 -10.00"}));
  EXPECT_EQ(common::INICIDOC(20), "00000002");
}

}  // namespace

namespace {

// The pending list's rows (the buffer in its order) as voucher keys.
std::vector<std::string> listed_vouchers() {
  dbf::WorkArea& b = *dbf::workareas().area(dbf::workareas().find_alias(accounting::kBufferAlias));
  std::vector<std::string> keys;
  for (b.go_top(); !b.eof(); b.skip(1))
    keys.push_back(b.get(b.field_index("TIPO_COMP")).s() + b.get(b.field_index("COMPROBA")).s());
  return keys;
}

ledgertest::Line line(const char* type, const char* number, const char* dpto) {
  ledgertest::Line l;
  l.code = "1.1.05.05";
  l.tipo_comp = type;
  l.comproba = number;
  l.amount = 10;
  l.dpto = dpto;
  return l;
}

}  // namespace

// The list is read through the voucher order a voucher at a time: each
// voucher with an accounting line shows once, in key order, wherever its
// lines lie in the file and whatever other areas' lines lie among them.
TEST(VoucherBuffer, ThePendingListShowsEachAccountingVoucherOnce) {
  struct Case {
    const char* name;
    std::vector<ledgertest::Line> lines;  // in file order
    std::vector<std::string> listed;
  } cases[] = {
      {"no pending line", {}, {}},
      {"the lines of one voucher",
       {line("NT", "00000001", "CON"), line("NT", "00000001", "CON"), line("NT", "00000001", "CON")},
       {"NT00000001"}},
      {"vouchers written interleaved and out of order",
       {line("NT", "00000003", "CON"), line("AJ", "00000001", "CON"), line("NT", "00000003", "CON"),
        line("NT", "00000002", "CON"), line("AJ", "00000001", "CON")},
       {"AJ00000001", "NT00000002", "NT00000003"}},
      {"another area's vouchers are left out",
       {line("TR", "00000001", "BAN"), line("IN", "00000004", "COB"), line("NT", "00000001", "CON")},
       {"NT00000001"}},
      {"a voucher whose first lines are another area's",
       {line("NT", "00000005", "BAN"), line("NT", "00000005", "BAN"), line("NT", "00000005", "CON"),
        line("NT", "00000006", "CON"), line("NT", "00000007", "BAN")},
       {"NT00000005", "NT00000006"}},
      {"one-line vouchers side by side",
       {line("NT", "00000001", "CON"), line("NT", "00000002", "CON"), line("NT", "00000003", "CON"),
        line("NT", "00000004", "CON")},
       {"NT00000001", "NT00000002", "NT00000003", "NT00000004"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    chart(f);
    f.add_voucher(c.lines);
    dbf::workareas().close_all();
    ASSERT_EQ(accounting::open_entry_pending(), accounting::PendingOpen::Open);
    ASSERT_TRUE(accounting::open_buffer());
    EXPECT_EQ(accounting::load_pending_list(), !c.listed.empty());
    EXPECT_EQ(listed_vouchers(), c.listed);
    entrytest::close_entry();
  }
}

// The pending journal the entry cannot open: held by another terminal
// (the user gives up the wait) and damaged (the error handler was told the
// reason) are different answers, so the entry says "en uso" only when it
// is.
TEST(VoucherBuffer, APendingJournalHeldElsewhereIsToldApartFromADamagedOne) {
  struct Case {
    const char* name;
    bool damaged;  // otherwise another handle holds it exclusively
    accounting::PendingOpen answer;
    const char* told;  // through the handler, "" for nothing
  } cases[] = {
      {"held", false, accounting::PendingOpen::Held, ""},
      {"damaged", true, accounting::PendingOpen::Failed, "Archivo DBF truncado"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    dbf::WorkAreas& w = dbf::workareas();
    w.close_all();
    if (c.damaged) {
      std::FILE* file = std::fopen("EMP/ZQPDTCON.DBF", "wb");
      std::fputs("no es una tabla", file);
      std::fclose(file);
    } else {
      w.select(0);
      w.open("EMP/ZQPDTCON.DBF", "OTRO", {true, false, false});
    }
    xb::call_function("WAITRED", {Value::integer(0)});
    kit::ScriptedUser user;
    if (!c.damaged) user.on_title("Atención...").see("No puede Obtener").press("Cancelar");
    ToldFailures told;
    EXPECT_EQ(accounting::open_entry_pending(), c.answer);
    EXPECT_TRUE(user.done()) << user.report();
    if (*c.told) EXPECT_NE(told.all().find(c.told), std::string::npos) << told.all();
    else EXPECT_EQ(told.all(), "");
    w.close_all();
  }
}

// A loaded voucher counts its live lines through its index as lines are
// stored and removed.
TEST(VoucherBuffer, TheLineCountFollowsStoredAndRemovedLines) {
  LedgerFolder f;
  chart(f);
  f.add_voucher({line("NT", "00000009", "CON"), line("NT", "00000009", "CON"), line("NT", "00000009", "CON")});
  entrytest::open_entry();
  accounting::load_voucher("NT00000009");
  EXPECT_EQ(accounting::buffer_lines(), 3u);
  accounting::remove_line(2);
  EXPECT_EQ(accounting::buffer_lines(), 2u);
  entrytest::type_voucher("NT", {{"4.1.35.05", "00012", -20}});
  EXPECT_EQ(accounting::buffer_lines(), 3u);
  EXPECT_DOUBLE_EQ(xb::get_var("XDEBITO").n(), 20.0);
  EXPECT_DOUBLE_EQ(xb::get_var("XCREDITO").n(), -20.0);
  entrytest::close_entry();
}
