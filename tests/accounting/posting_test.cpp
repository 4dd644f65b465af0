// The posting routine on small companies: which vouchers post, what they
// change at every level of the chart, and what the user is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/hooks.h"
#include "accounting/posting_intent.h"
#include "dbf/dbf_header.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;

// The closing notice a run gives when it leaves vouchers in the pending file.
constexpr const char* kUnposted = "Existen asientos sin archivar";

// Matches the text anywhere inside any message.
bool told(LedgerFolder& f, const std::string& text) {
  return std::any_of(f.messages().begin(), f.messages().end(),
                     [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

std::string all_messages(LedgerFolder& f) {
  std::string t;
  for (const auto& m : f.messages()) t += m + "\n";
  return t;
}

// Each account is added together with its group levels, so every level has a balance record.
void chart(LedgerFolder& f) {
  for (const char* c : {"1.1.05.05", "1.1.10.05", "4.1.35.05", "5.1.05.05"}) f.add_account_with_groups(c);
}

// The tests' messages read this number behind the type as "NT00000001".
Line line(const std::string& code, double amount, const std::string& number = "00000001") {
  Line l;
  l.code = code;
  l.amount = amount;
  l.comproba = number;
  return l;
}

// Each case: a chart, one voucher (after `setup`), and whether it posts.
struct GateCase {
  // Also the key into the reasons map for cases that do not post.
  const char* name;
  std::vector<Line> voucher;
  bool posts;
  const char* message;  // besides the closing notice of an unposted voucher
  // Runs after the chart and before the case's voucher is added.
  std::function<void(LedgerFolder&)> setup = nullptr;
};

TEST(PostingGate, EachVoucherPostsOnlyWhenWhollyValid) {
  Line outside = line("1.1.05.05", 100);
  outside.month = 2;
  Line outside2 = line("4.1.35.05", -100);
  outside2.month = 2;
  const std::vector<GateCase> cases = {
      {"balanced", {line("1.1.05.05", 100.00), line("4.1.35.05", -100.00)}, true, nullptr},
      {"one cent short", {line("1.1.05.05", 100.00), line("4.1.35.05", -99.99)}, false, nullptr},
      {"cents that sum in binary to a fraction",
       {line("1.1.05.05", 0.10), line("1.1.10.05", 0.20), line("4.1.35.05", -0.30)}, true, nullptr},
      {"account missing from the chart", {line("1.1.05.99", 100), line("4.1.35.05", -100)}, false, nullptr},
      {"date outside the open month", {outside, outside2}, false, nullptr},
      // 1.5e11 against 1.5e11 - 0.01: both sums overflow a 14.2 text alike.
      {"unbalanced sums over 1e11",
       {line("1.1.05.05", 150000000000.00), line("4.1.35.05", -149999999999.99)}, false, nullptr},
      {"balanced sums over 1e11",
       {line("1.1.05.05", 123456789012.34), line("4.1.35.05", -123456789012.34)}, true, nullptr},
      {"amounts beyond exact cents",
       {line("1.1.05.05", 95000000000000.00), line("4.1.35.05", -95000000000000.00)}, false, nullptr},
      // The one limit of amounts: the journal entry takes up to it, and so
      // does posting.
      {"amounts at the limit",
       {line("1.1.05.05", 9999999999999.99), line("4.1.35.05", -9999999999999.99)}, true, nullptr},
      {"amounts a cent past the limit",
       {line("1.1.05.05", 10000000000000.00), line("4.1.35.05", -10000000000000.00)}, false, nullptr},
      {"sums past the limit",
       {line("1.1.05.05", 9999999999999.99), line("1.1.10.05", 0.01), line("4.1.35.05", -9999999999999.99),
        line("4.1.35.05", -0.01)},
       false, nullptr},
      {"a card without a balance record",
       {line("6.1.05.05", 100), line("4.1.35.05", -100)},
       false,
       "la cuenta 6.1.05.05 no tiene registro de saldos",
       [](LedgerFolder& f) {
         // The groups are added as plain accounts and the card through add_card alone, so the card
         // ends up with no balance record, which the case expects the run to refuse.
         for (const char* c : {"6.", "6.1.", "6.1.05."}) f.add_account(c);
         f.add_card(" ", "6.1.05.05");
       }},
      {"key already in the journal",
       {line("1.1.05.05", 5), line("4.1.35.05", -5)},
       false,
       "Asiento NT00000001 ya existe.",
       [](LedgerFolder& f) {
         // The first voucher posts with the same number, so the case's voucher finds its key
         // already in the journal.
         f.add_voucher({line("1.1.05.05", 1), line("4.1.35.05", -1)});
         f.post();
       }},
  };
  // What the list of vouchers left behind says of each unposted case.
  const std::map<std::string, std::string> reasons = {
      {"one cent short", "débitos 100.00 y créditos 99.99 no cuadran"},
      {"account missing from the chart", "la cuenta 1.1.05.99 no existe en el plan"},
      {"date outside the open month", "fecha 15-02-2026 fuera del período"},
      {"unbalanced sums over 1e11", "débitos 150,000,000,000.00 y créditos 149,999,999,999.99 no cuadran"},
      {"amounts beyond exact cents", "importe fuera de límite en la cuenta 1.1.05.05 (pasa de 9,999,999,999,999.99)"},
      {"amounts a cent past the limit",
       "importe fuera de límite en la cuenta 1.1.05.05 (pasa de 9,999,999,999,999.99)"},
      {"sums past the limit", "las sumas exceden el límite de los importes (9,999,999,999,999.99)"},
      {"a card without a balance record", "la cuenta 6.1.05.05 no tiene registro de saldos"},
      {"key already in the journal", "ya existe en el diario del período"},
  };
  // The viewer the list is shown in: its text is kept.
  static std::string listed;
  // The captured text goes to a static, so the lambda can write it without capturing anything.
  xb::register_function("LEAME", [](xb::Args& a) {
    std::ifstream in(a.at(0).s(), std::ios::binary);
    listed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return xb::Value::logical(true);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    chart(f);
    if (c.setup) c.setup(f);
    // Cleared for each case, so a case that posts must show no list at all.
    listed.clear();
    // Taken after setup, because the duplicate case's setup has already posted two lines.
    const size_t journal_before = f.live_records("EMP/ZQTRACON.01");
    const int64_t debits_before = f.debits("1.1.05.05");
    // Setup's messages are dropped so that only this run's messages count.
    f.messages().clear();
    f.add_voucher(c.voucher);
    f.post();
    const size_t posted = f.live_records("EMP/ZQTRACON.01") - journal_before;
    // A voucher posts whole or not at all: either all of its lines or none of them.
    EXPECT_EQ(posted, c.posts ? c.voucher.size() : 0u);
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), c.posts ? 0u : c.voucher.size());
    EXPECT_EQ(told(f, kUnposted), !c.posts) << all_messages(f);
    if (!c.posts) {
      // Each list line holds the key, three spaces and then the reason.
      EXPECT_NE(listed.find("NT00000001   " + reasons.at(c.name)), std::string::npos) << listed;
    } else {
      EXPECT_EQ(listed, "");
    }
    if (c.message) {
      EXPECT_TRUE(told(f, c.message)) << all_messages(f);
    }
    if (c.posts) {
      int64_t debit = 0;
      for (const auto& l : c.voucher)
        if (l.code == "1.1.05.05") debit += std::llround(l.amount * 100);
      EXPECT_EQ(f.debits("1.1.05.05") - debits_before, debit);
      // A voucher that posts is followed by no message at all.
      EXPECT_EQ(f.messages().size(), 0u) << all_messages(f);
    } else {
      EXPECT_EQ(f.debits("1.1.05.05"), debits_before);
    }
    EXPECT_TRUE(ledgertest::check_ledger("EMP/", {}).empty());
  }
}

TEST(PostingRollUp, EveryLevelOfTheAccountTakesTheLine) {
  LedgerFolder f;
  chart(f);
  // Because it has no points, its amount rolls into no group.
  f.add_account("1105");  // a code without points is its own only level
  f.add_voucher({line("1.1.05.05", 250.75), line("1105", 10), line("4.1.35.05", -260.75)});
  f.post();
  // Only the 250.75 line rolls up the levels, giving 25075 cents at each one. The 10.00 on "1105"
  // stays out of "1.".
  for (const char* c : {"1.1.05.05", "1.1.05.", "1.1.", "1."}) {
    EXPECT_EQ(f.debits(c), 25075) << c;
    EXPECT_EQ(f.credits(c), 0) << c;
  }
  EXPECT_EQ(f.debits("1105"), 1000);
  // 260.75 is credited at every level, giving 26075 cents.
  for (const char* c : {"4.1.35.05", "4.1.35.", "4.1.", "4."}) EXPECT_EQ(f.credits(c), 26075) << c;
  EXPECT_EQ(f.debits("1.1.10.05"), 0);  // a sibling is untouched
  // The group takes the line's date, the 15th of January.
  EXPECT_EQ(f.last_date("1.").d(), xb::ymd_to_day(2026, 1, 15));
  EXPECT_TRUE(ledgertest::check_ledger("EMP/", {}).empty());
}

// Another terminal holds the balance file's lock when the balances are
// written: the run says so and waits, and once the lock is given up every
// level is written, the other terminal's change kept.
TEST(PostingRollUp, ABalanceLockedElsewhereIsWaitedForThenWritten) {
  LedgerFolder f;
  chart(f);
  f.add_voucher({line("1.1.05.05", 12.5), line("4.1.35.05", -12.5)});
  // A second handle on the balance file, locked whole to play the other terminal.
  auto other = dbf::Table::open("EMP/ZQDAACON.01", true, false);
  ASSERT_TRUE(other->lock_file());
  // The descriptor of SALDO_ANT, found by name, used to read and write that field in raw records.
  const dbf::FieldDesc& opening = other->fields().at(static_cast<size_t>(other->header().field_index("SALDO_ANT")));
  // The other terminal's change to every record, made while it holds them.
  auto change_every_opening_balance = [&] {
    for (uint32_t r = 1; r <= other->record_count(); ++r) {
      std::string image;
      ASSERT_TRUE(other->read_record(r, image));
      dbf::encode_field(opening, image.data(), xb::Value::num(77, 18, 2));
      other->write_record(r, image);
    }
  };
  int waits = 0;
  // Every message is kept. The first test fails fast without counting, so only "in use" notices
  // raise waits. At the second notice the other terminal changes the records and lets go, and
  // waits ending at 2 shows the run gave no third notice.
  kit::set_unattended_handler([&](const std::string& d) {
    f.messages().push_back(d);
    if (d.find("El registro solicitado se encuentra en uso") == std::string::npos || ++waits != 2) return;
    change_every_opening_balance();
    other->unlock_all();
  });
  f.post();
  EXPECT_EQ(waits, 2) << all_messages(f);
  // The run's writes kept the other terminal's 77 in every record.
  for (uint32_t r = 1; r <= other->record_count(); ++r) {
    std::string image;
    ASSERT_TRUE(other->read_record(r, image));
    EXPECT_EQ(dbf::decode_field(opening, image.data(), nullptr).n(), 77) << r;
  }
  EXPECT_FALSE(told(f, kUnposted)) << all_messages(f);
  // 12.50 shows as 1250 cents at each level.
  for (const char* c : {"1.1.05.05", "1.1.05.", "1.1.", "1."}) EXPECT_EQ(f.debits(c), 1250) << c;
  for (const char* c : {"4.1.35.05", "4.1.35.", "4.1.", "4."}) EXPECT_EQ(f.credits(c), 1250) << c;
  EXPECT_TRUE(ledgertest::check_ledger("EMP/", {}).empty());
}

// The lost-update probe: another terminal adds 1.00 to the debits of every
// balance record while the run waits for the first record's lock. The run
// adds its amounts to what the records hold then, not to what it read
// before: both amounts are in the result.
TEST(PostingRollUp, ASumAddedElsewhereWhileTheRunWaitsIsKept) {
  LedgerFolder f;
  chart(f);
  f.add_voucher({line("1.1.05.05", 12.5), line("4.1.35.05", -12.5)});
  auto other = dbf::Table::open("EMP/ZQDAACON.01", true, false);
  ASSERT_TRUE(other->lock_file());
  // The descriptor of DEBITOS, used to add 1.00 to each record in place.
  const dbf::FieldDesc& debits = other->fields().at(static_cast<size_t>(other->header().field_index("DEBITOS")));
  int waits = 0;
  kit::set_unattended_handler([&](const std::string& d) {
    f.messages().push_back(d);
    // Acts only at the first "in use" notice: it adds 1.00 to every record's debits and then
    // unlocks.
    if (d.find("El registro solicitado se encuentra en uso") == std::string::npos || ++waits != 1) return;
    for (uint32_t r = 1; r <= other->record_count(); ++r) {
      std::string image;
      ASSERT_TRUE(other->read_record(r, image));
      const double now = dbf::decode_field(debits, image.data(), nullptr).n();
      dbf::encode_field(debits, image.data(), xb::Value::num(now + 1, 18, 2));
      other->write_record(r, image);
    }
    other->unlock_all();
  });
  f.post();
  EXPECT_EQ(waits, 1) << all_messages(f);
  EXPECT_FALSE(told(f, kUnposted)) << all_messages(f);
  // 1250 cents from the run plus the other terminal's 100 gives 1350.
  for (const char* c : {"1.1.05.05", "1.1.05.", "1.1.", "1."}) EXPECT_EQ(f.debits(c), 1350) << c;
  for (const char* c : {"4.1.35.05", "4.1.35.", "4.1.", "4."}) {
    // On the income side the 100 came from the other terminal and the 1250 from the run.
    EXPECT_EQ(f.debits(c), 100) << c;
    EXPECT_EQ(f.credits(c), 1250) << c;
  }
  EXPECT_EQ(f.debits("1.1.10.05"), 100);  // untouched by the run, kept
}

TEST(PostingRollUp, AZeroAmountMovesNoSumButDatesTheBalance) {
  LedgerFolder f;
  chart(f);
  Line zero = line("5.1.05.05", 0);
  // A day other than the default, so the last date can show that this line was the one that set
  // it.
  zero.day = 20;
  f.add_voucher({line("1.1.05.05", 10), zero, line("4.1.35.05", -10)});
  f.post();
  // No sums move, yet both the card and its group take the 20th as their last date.
  EXPECT_EQ(f.debits("5.1.05.05"), 0);
  EXPECT_EQ(f.credits("5.1.05.05"), 0);
  EXPECT_EQ(f.last_date("5.1.05.05").d(), xb::ymd_to_day(2026, 1, 20));
  EXPECT_EQ(f.last_date("5.").d(), xb::ymd_to_day(2026, 1, 20));
  // The zero line is still archived in the journal beside the other two.
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 3u);
}

TEST(PostingAreas, ARunTakesOnlyTheLinesOfItsArea) {
  struct Case {
    const char* run;
    bool takes_con;
  };
  // A COB run takes only the COB voucher. CON, INV and GES runs take only the voucher left in the
  // default area.
  for (const Case c : {Case{"COB", false}, Case{"CON", true}, Case{"INV", true}, Case{"GES", true}}) {
    SCOPED_TRACE(c.run);
    LedgerFolder f;
    chart(f);
    f.add_voucher({line("1.1.05.05", 7), line("4.1.35.05", -7)});
    Line cob1 = line("1.1.10.05", 3, "00000002"), cob2 = line("4.1.35.05", -3, "00000002");
    cob1.dpto = cob2.dpto = "COB";
    f.add_voucher({cob1, cob2});
    f.post(1, {}, c.run);
    EXPECT_EQ(f.debits("1.1.05.05"), c.takes_con ? 700 : 0);
    EXPECT_EQ(f.debits("1.1.10.05"), c.takes_con ? 0 : 300);
    // Whichever voucher the run did not take stays pending with both its lines.
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 2u);  // the other area's voucher waits
    // After the run, G_APL holds the area of the run.
    EXPECT_EQ(xb::get_var("G_APL").s(), c.run);
  }
}

TEST(PostingSubLedger, ALineOnASubLedgerCardFeedsItsHookAndIsDropped) {
  LedgerFolder f;
  chart(f);
  f.add_account_with_groups("1.3.05.05");
  f.add_card("C", "1.3.05.0500012");
  std::vector<std::string> hooks;
  std::string hooked_key;
  // Records every hook name, and the voucher key that is current when ZQintei fires.
  ledgertest::set_script_hook([&](const std::string& name) {
    hooks.push_back(name);
    if (name == "ZQintei") hooked_key = xb::get_var("XCOMPROBA").s();
  });
  Line customer = line("1.3.05.0500012", 100);
  customer.aplica = "C";
  Line bank = line("1.1.10.05", 50);
  bank.aplica = "B";  // a sub-ledger line on an account card: it posts
  f.add_voucher({customer, bank, line("4.1.35.05", -150)});
  f.post();
  ledgertest::set_script_hook(nullptr);
  // ZQintec fires once before and ZQinte once after, with ZQintei fired once for each of the two
  // lines that carry an aplica.
  EXPECT_EQ(hooks, (std::vector<std::string>{"ZQintec", "ZQintei", "ZQintei", "ZQinte"}));
  EXPECT_EQ(hooked_key, "NT00000001");
  // The customer line is dropped, while the bank line on an account card posts.
  EXPECT_EQ(f.codes_in("EMP/ZQTRACON.01"), (std::vector<std::string>{"1.1.10.05", "4.1.35.05"}));
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
  // 50.00 appears as 5000 cents, and the 150.00 credit rolls up to "4." as 15000.
  EXPECT_EQ(f.debits("1.1.10.05"), 5000);
  EXPECT_EQ(f.credits("4."), 15000);
  EXPECT_TRUE(f.messages().empty()) << all_messages(f);
  // The checker is told that NT00000001 lost a line on purpose.
  EXPECT_TRUE(ledgertest::check_ledger("EMP/", {"NT00000001"}).empty());
}

TEST(PostingSubLedger, EachVouchersHookSeesThePaymentsAppliedToItsDocument) {
  LedgerFolder f;
  chart(f);
  // The payments file the hook's NTOTABON is summed from.
  dbf::Table::create("EMP/ZQTRAABF.DBF",
                     {{"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0}, {"VALOR_PAGO", 'N', 18, 2, 0}});
  {
    auto t = dbf::Table::open("EMP/ZQTRAABF.DBF", false, false);
    struct Row {
      const char* tipo;
      const char* numero;
      double paid;
      bool deleted;
    };
    // For NT00000001 the live rows give 30.10 plus 20.05, 50.15 in all. The deleted 1000 and the
    // FC row of the same number do not count, and NT00000003 has no rows, so it sees 0.
    for (const Row& r : {Row{"NT", "00000001", 30.10, false}, Row{"NT", "00000002", 7.00, false},
                         Row{"NT", "00000001", 20.05, false}, Row{"NT", "00000001", 1000, true},
                         Row{"FC", "00000001", 99, false}}) {
      std::string rec = t->blank_record();
      dbf::encode_field(t->fields()[0], rec.data(), xb::Value::str(r.tipo));
      dbf::encode_field(t->fields()[1], rec.data(), xb::Value::str(r.numero));
      dbf::encode_field(t->fields()[2], rec.data(), xb::Value::num(r.paid, 18, 2));
      // An asterisk in the first byte is the dBase deleted flag.
      if (r.deleted) rec[0] = '*';
      t->append(rec);
    }
  }
  std::map<std::string, double> seen;  // voucher key -> NTOTABON at its hooks
  ledgertest::set_script_hook([&](const std::string& name) {
    // Keeps the total each voucher saw at its last ZQintei.
    if (name == "ZQintei") seen[xb::get_var("XCOMPROBA").s()] = xb::get_var("NTOTABON").n();
  });
  // Each voucher has a bank line, so each fires ZQintei once.
  for (const char* number : {"00000001", "00000002", "00000003"}) {
    Line bank = line("1.1.10.05", 10, number);
    bank.aplica = "B";
    f.add_voucher({bank, line("4.1.35.05", -10, number)});
  }
  f.post();
  ledgertest::set_script_hook(nullptr);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_DOUBLE_EQ(seen["NT00000001"], 50.15);
  EXPECT_DOUBLE_EQ(seen["NT00000002"], 7.00);
  EXPECT_DOUBLE_EQ(seen["NT00000003"], 0.0);
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
}

TEST(PostingSubLedger, AHookFindsThePeriodJournalFreeToLock) {
  LedgerFolder f;
  chart(f);
  std::vector<bool> could_lock;
  ledgertest::set_script_hook([&](const std::string& name) {
    if (name != "ZQintei") return;
    dbf::WorkAreas& w = dbf::workareas();
    const int previous = w.selected();
    // Opens the journal in a new area of its own and tries a file lock. Afterwards it closes that
    // area and selects the previous one again, so the run's own selection is left as it was.
    dbf::WorkArea& j = w.open("EMP/ZQTRACON.01", "HOOKJ", {true, true, false});
    could_lock.push_back(j.lock_file());
    w.close(j.number());
    w.select(previous);
  });
  // The bank line comes after a line of its voucher has reached the journal.
  Line bank = line("1.1.10.05", 10);
  bank.aplica = "B";
  f.add_voucher({line("4.1.35.05", -10), bank});
  f.post();
  ledgertest::set_script_hook(nullptr);
  // One hook, and at that moment the journal was free to lock.
  EXPECT_EQ(could_lock, std::vector<bool>{true});
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 2u);
  EXPECT_TRUE(f.messages().empty()) << all_messages(f);
}

TEST(PostingSelection, ListedKeysPostAndAnUnknownKeyIsIgnored) {
  LedgerFolder f;
  chart(f);
  f.add_voucher({line("1.1.05.05", 1), line("4.1.35.05", -1)});
  f.add_voucher({line("1.1.05.05", 2, "00000002"), line("4.1.35.05", -2, "00000002")});
  // Only NT00000002 is listed; the unknown key is passed over with no message.
  f.post(2, {"NT00000002", "XX99999999"});
  EXPECT_EQ(f.debits("1.1.05.05"), 200);
  // The unchosen voucher's two lines stay pending.
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 2u);  // the voucher not chosen waits
  EXPECT_TRUE(f.messages().empty()) << all_messages(f);
  // A run in modo 0 posts nothing.
  f.post(0);
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 2u);
}

// The repeated NT00000001 is refused while NT00000002 still posts: 1.00 plus 2.00 gives 300 cents.
TEST(PostingSelection, AVoucherAlreadyPostedIsReportedAndTheNextOnePosts) {
  LedgerFolder f;
  chart(f);
  f.add_voucher({line("1.1.05.05", 1), line("4.1.35.05", -1)});
  f.post();
  f.add_voucher({line("1.1.05.05", 9), line("4.1.35.05", -9)});
  f.add_voucher({line("1.1.05.05", 2, "00000002"), line("4.1.35.05", -2, "00000002")});
  f.messages().clear();
  f.post();
  EXPECT_EQ(f.debits("1.1.05.05"), 300);
  ASSERT_EQ(f.messages().size(), 2u) << all_messages(f);
  // The duplicate notice comes first and the unposted notice after it.
  EXPECT_NE(f.messages()[0].find("Asiento NT00000001 ya existe."), std::string::npos);
  EXPECT_NE(f.messages()[1].find(kUnposted), std::string::npos);
}

TEST(PostingSelection, AnEmptyPendingJournalIsSaidSo) {
  LedgerFolder f;
  chart(f);
  f.post();
  EXPECT_TRUE(told(f, "<<< Archivo sin registros >>>")) << all_messages(f);
}

}  // namespace

namespace {

TEST(PostingInterrupted, ADamagedIntentRecordStopsTheRunWithNothingPosted) {
  LedgerFolder f;
  chart(f);
  f.add_voucher({line("1.1.05.05", 1), line("4.1.35.05", -1)});
  { std::FILE* pst = std::fopen("EMP/ZQPDTCON.PST", "w"); std::fputs("ZQPST2 3 1\nL 1 4E\n", pst); std::fclose(pst); }
  f.post();
  EXPECT_TRUE(told(f, "está dañado")) << all_messages(f);
  // The run stops before anything moves: the voucher's two lines stay pending, and the journal and
  // balances are untouched.
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 2u);
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 0u);
  EXPECT_EQ(f.debits("1.1.05.05"), 0);
}

// The record reads back exactly what was written: any byte of a key or
// code, empty texts, amounts and sums at both ends of their range.
TEST(PostingInterrupted, TheIntentRecordReadsBackWhatWasWritten) {
  LedgerFolder f;
  accounting::PostingIntent in;
  // Covers a key holding any bytes, a NUL included, as well as an empty key, an empty code, the
  // most negative amount and a record number in the billions.
  in.lines = {{1, "NT00000001", "1.1.05.05", 12345, true},
              {4'000'000'000u, std::string("N\xFF\0 ", 4), "", -accounting::kMaxCents, false},
              {7, "", "X", 0, true}};
  // The balances cover the largest debit, negative credits and a negative last date.
  in.balances = {{1, accounting::kMaxCents, 0, 0}, {99999, 0, -1, -2'000'000'000}};
  // Written once with no lines and once with all of them, while the balances stay the same.
  for (const auto& lines : {std::vector<accounting::IntentLine>{}, in.lines}) {
    accounting::PostingIntent intent = in;
    intent.lines = lines;
    ASSERT_TRUE(accounting::write_intent("EMP/PRUEBA.PST", intent));
    // Starts as true, so read_intent must clear it for the read to count.
    bool damaged = true;
    const auto back = accounting::read_intent("EMP/PRUEBA.PST", damaged);
    ASSERT_TRUE(back && !damaged);
    ASSERT_EQ(back->lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto &a = lines[i], &b = back->lines[i];
      EXPECT_EQ(std::tie(a.recno, a.key, a.code, a.amount, a.to_journal),
                std::tie(b.recno, b.key, b.code, b.amount, b.to_journal))
          << i;
    }
    ASSERT_EQ(back->balances.size(), intent.balances.size());
    for (size_t i = 0; i < intent.balances.size(); ++i) {
      const auto &a = intent.balances[i], &b = back->balances[i];
      EXPECT_EQ(std::tie(a.recno, a.debits, a.credits, a.last_date), std::tie(b.recno, b.debits, b.credits, b.last_date))
          << i;
    }
  }
}

}  // namespace

namespace {

TEST(PostingOpening, OnlyARunThatPostsTheOpeningVoucherPurgesArchivedOpeningDocuments) {
  struct Case {
    const char* name;
    bool opening;
    size_t archive_left;
  };
  for (const Case c : {Case{"ordinary voucher", false, 4}, Case{"opening voucher", true, 2}}) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    chart(f);
    // The archive of documents whose opening rows the opening voucher purges.
    dbf::Table::create("EMP/ZQTRACOB.DBF", {{"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0},
                                            {"REFEREN", 'C', 8, 0, 0}, {"COMPROBA", 'C', 8, 0, 0},
                                            {"CODIGO", 'C', 20, 0, 0}});
    {
      auto t = dbf::Table::open("EMP/ZQTRACOB.DBF", false, false);
      // The third row differs from the purged ones only in REFEREN, and the fourth only in TIPO;
      // both stay.
      const char* rows[][4] = {{"IN", "INICIO", "INICIO", "INICIO"},    // purged
                               {"IN", "INICIO01", "INICIO", "INICIO"},  // purged
                               {"IN", "INICIO", "FC000001", "INICIO"},
                               {"FC", "INICIO", "INICIO", "INICIO"}};
      for (const auto& r : rows) {
        std::string rec = t->blank_record();
        for (int i = 0; i < 4; ++i) dbf::encode_field(t->fields()[static_cast<size_t>(i)], rec.data(), xb::Value::str(r[i]));
        t->append(rec);
      }
    }
    std::vector<Line> voucher = {line("1.1.05.05", 10), line("4.1.35.05", -10)};
    // Makes both lines the opening voucher: type IN, number INICIO and tf 00.
    if (c.opening)
      for (auto& l : voucher) l.tipo_comp = l.tipo = "IN", l.comproba = l.numero = "INICIO", l.tf = "00";
    f.add_voucher(voucher);
    f.post();
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
    // The ordinary run leaves all four rows, while the opening run leaves two.
    EXPECT_EQ(f.live_records("EMP/ZQTRACOB.DBF"), c.archive_left);
  }
}

}  // namespace

namespace {

// The run reaches the real picker when no caller chose; what the user
// ticks there is what posts, and the run says how it went.
TEST(PostingSelection, ThePickerOrTheFirstHookDecideWhatARunTakes) {
  struct Case {
    const char* name;
    std::function<void(kit::ScriptedUser&)> user;
    std::function<void(const std::string&)> hook;
    int64_t debits;    // on 1.1.05.05 after the run
    const char* list;  // LA_LISTA afterwards, as a script reads it; nullptr: as the caller left it
    int modo;
  };
  // What a hook sees while the picker is up.
  auto posting_under_way = [](kit::WindowView&) {
    EXPECT_TRUE(xb::get_var("LFROMCONTAB").l());
    EXPECT_EQ(xb::get_var("G_APL").s(), "CON");
  };
  const std::vector<Case> cases = {
      {"the picker chooses the second voucher",
       [&](kit::ScriptedUser& u) {
         // The user ticks NT00000002 at control 150 and posts, then is shown one voucher posted
         // and none left pending.
         u.on("PACONTABIL").call(posting_under_way).set(150, "NT00000002").double_click(150).press("Contabilizar");
         u.on("MSGINFO")
             .see("Contabilización terminada.\nAsientos contabilizados: 1\nAsientos que quedaron en el pendiente: 0")
             .press("Aceptar");
       },
       nullptr, 200, "NT00000002", 2},
      {"the picker is cancelled",
       [](kit::ScriptedUser& u) { u.on("PACONTABIL").set(150, "NT00000001").double_click(150).press("Cancelar"); },
       nullptr, 0, "NT00000001", 0},
      {"the first hook stops the run", [](kit::ScriptedUser&) {},
       [](const std::string& name) {
         // Setting NETER at the first hook stops the run before the picker, so LA_LISTA ends up
         // empty.
         if (name == "ZQintec") xb::declare_public("NETER", xb::Value::logical(true), true);
       },
       0, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    chart(f);
    f.add_voucher({line("1.1.05.05", 1), line("4.1.35.05", -1)});
    f.add_voucher({line("1.1.05.05", 2, "00000002"), line("4.1.35.05", -2, "00000002")});
    xb::declare_public("USER", xb::Value::str("ABCDEFGH.001\\"), true);
    ledgertest::set_script_hook(c.hook);
    {
      kit::ScriptedUser user;
      c.user(user);
      // Reaches the real picker, because no caller chose a list.
      f.post_with_picker();
      EXPECT_TRUE(user.done()) << user.report();
    }
    ledgertest::set_script_hook(nullptr);
    EXPECT_EQ(f.debits("1.1.05.05"), c.debits);
    // Every run clears LFROMCONTAB again when it ends, whether it posted, was cancelled or was
    // stopped.
    EXPECT_FALSE(xb::get_var("LFROMCONTAB").l());
    EXPECT_EQ(xb::get_var("LA_LISTA").s(), c.list ? c.list : "");
    if (c.list) {
      EXPECT_EQ(xb::get_var("MODO").n(), c.modo);
      EXPECT_EQ(xb::get_var("LCANCSELE").l(), c.modo == 0);
    }
    EXPECT_TRUE(f.messages().empty()) << all_messages(f);
  }
}

}  // namespace
