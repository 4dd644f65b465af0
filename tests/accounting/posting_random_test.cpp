// Seeded random sequences of vouchers and posting runs, each run followed
// by the independent checker (ledger_checker.h) and by a model of which
// lines must have posted, been dropped or stayed pending.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;

// Seven kinds, drawn evenly by add_voucher through pick(7). good() counts only Balanced and
// SubLedger as postable. Every other kind puts all its lines in never_post_tags, and Duplicate
// reuses a key that has already posted.
enum class Kind { Balanced, Unbalanced, MissingAccount, OutsideMonth, SubLedger, Duplicate, OtherArea };

// Holds the seeded generator and the model the test checks the files against. Each line's DETALLE
// tag maps to its voucher key in tag_key, so that the journal and pending files can be matched
// back to vouchers.
struct Sequence {
  explicit Sequence(unsigned seed) : rng(seed) {}

  std::mt19937 rng;
  std::vector<std::string> accounts;
  std::vector<std::string> posted_keys;
  // Duplicate vouchers are never entered here, because their key already sits in posted_keys.
  std::map<std::string, Kind> pending;  // key -> kind, for vouchers not yet posted
  // dropped_tags are the customer lines on the sub-ledger card, which may vanish from both files.
  // dropped_keys are their vouchers, handed to the checker.
  std::set<std::string> dropped_keys, dropped_tags, never_post_tags;
  std::map<std::string, std::string> tag_key;
  int next_key = 1, next_tag = 1, next_account = 1;

  // Returns a value from 0 to n-1, so n must be at least 1. The test adds six accounts before any
  // voucher, so the accounts list is never empty when it is drawn from.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  void add_account(LedgerFolder& f) {
    const int n = next_account++;
    char code[32];
    std::snprintf(code, sizeof code, "%d.%d.%02d.%02d", 1 + n % 5, 1 + n / 5 % 3, 5 * (1 + n / 15 % 4), 5 * (1 + pick(3)));
    // A code drawn twice is skipped, leaving the chart without duplicates, while next_account
    // still advances.
    for (const auto& a : accounts)
      if (a == code) return;
    f.add_account_with_groups(code);
    accounts.push_back(code);
  }

  // Amounts are in cents. One draw in eight is zero, one in eight reaches up to 9e12 cents, and
  // the rest reach up to 1e7 cents.
  int64_t amount() {
    switch (pick(8)) {
      case 0: return 0;
      case 1: return std::uniform_int_distribution<int64_t>(1, 9'000'000'000'000)(rng);  // up to 9e10 units
      default: return std::uniform_int_distribution<int64_t>(1, 10'000'000)(rng);
    }
  }

  // The first two characters of the key become the type and the rest the number. Cents become
  // units by dividing by 100, and every line gets a unique tag "L<n>".
  Line make(const std::string& key, const std::string& code, int64_t cents) {
    Line l;
    l.tipo_comp = key.substr(0, 2);
    l.comproba = key.substr(2);
    l.code = code;
    l.amount = static_cast<double>(cents) / 100.0;
    l.detalle = "L" + std::to_string(next_tag++);
    tag_key[l.detalle] = key;
    return l;
  }

  void add_voucher(LedgerFolder& f) {
    const Kind kind = static_cast<Kind>(pick(7));
    char number[16];
    std::snprintf(number, sizeof number, "NT%08d", next_key++);
    std::string key = number;
    // Until some voucher has posted there is no key to repeat, so no voucher is added. next_key
    // has already advanced by then.
    if (kind == Kind::Duplicate) {
      if (posted_keys.empty()) return;
      key = posted_keys[static_cast<size_t>(pick(static_cast<int>(posted_keys.size())))];
    }
    std::vector<Line> lines;
    int64_t sum = 0;
    // One to four random lines of random sign; sum keeps their cents.
    const int n = 1 + pick(4);
    for (int i = 0; i < n; ++i) {
      const int64_t c = amount() * (pick(2) ? 1 : -1);
      lines.push_back(make(key, accounts[static_cast<size_t>(pick(static_cast<int>(accounts.size())))], c));
      sum += c;
    }
    // The customer line goes in at a random place. Its cents join sum so that the closing line
    // still balances the voucher.
    if (kind == Kind::SubLedger) {
      Line customer = make(key, "1.3.05.0500012", amount());
      customer.aplica = "C";
      // llround turns the amount back into the cents it came from, since make divided exact cents
      // by 100.
      sum += std::llround(customer.amount * 100);
      dropped_tags.insert(customer.detalle);
      dropped_keys.insert(key);
      lines.insert(lines.begin() + pick(static_cast<int>(lines.size()) + 1), customer);
    }
    // Carries -sum so the voucher balances to the cent before any damage is applied.
    Line last = make(key, accounts[static_cast<size_t>(pick(static_cast<int>(accounts.size())))], -sum);
    if (pick(3) == 0) last.aplica = "B";  // a sub-ledger line on an account posts
    lines.push_back(last);
    // One line, chosen at random, takes the damage that the Unbalanced, MissingAccount or
    // OutsideMonth kinds call for.
    Line& victim = lines[static_cast<size_t>(pick(static_cast<int>(lines.size())))];
    if (kind == Kind::Unbalanced) victim.amount += 0.01;
    if (kind == Kind::MissingAccount) victim.code = "9.9.99.99", victim.aplica = " ";
    if (kind == Kind::OutsideMonth) victim.month = 2;
    for (auto& l : lines) {
      if (kind == Kind::OtherArea) l.dpto = "COB";
      // Balanced and SubLedger vouchers are the only ones whose lines may ever reach the journal.
      if (kind != Kind::Balanced && kind != Kind::SubLedger) never_post_tags.insert(l.detalle);
    }
    f.add_voucher(lines);
    if (kind != Kind::Duplicate) pending[key] = kind;
  }

  // True only for a key still pending whose kind is postable.
  bool good(const std::string& key) const {
    auto it = pending.find(key);
    return it != pending.end() && (it->second == Kind::Balanced || it->second == Kind::SubLedger);
  }
};

std::string joined(const std::vector<std::string>& v) {
  std::string t;
  for (const auto& s : v) t += s + "\n";
  return t;
}

// Five seeds, each running four rounds of ten vouchers, with the ledger and the model checked
// after every run.
TEST(PostingRandom, BalancesRebuiltFromTheJournalMatchAfterEveryRun) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("semilla " + std::to_string(seed));
    LedgerFolder f;
    Sequence s(seed);
    f.add_card("C", "1.3.05.0500012");
    for (int i = 0; i < 6; ++i) s.add_account(f);
    for (int round = 0; round < 4; ++round) {
      for (int v = 0; v < 10; ++v) {
        if (v == 5) s.add_account(f);  // a card added while vouchers wait
        s.add_voucher(f);
      }
      std::vector<std::string> chosen;
      // Round 0 uses modo 1 (everything), round 1 uses modo 2 (a random choice plus a key that
      // does not exist), and so on alternately.
      const int modo = round % 2 ? 2 : 1;
      if (modo == 2) {
        for (const auto& [key, kind] : s.pending)
          if (s.pick(2)) chosen.push_back(key);
        chosen.push_back("XX99999999");
      }
      f.post(modo, chosen);

      const auto faults = ledgertest::check_ledger("EMP/", s.dropped_keys);
      ASSERT_TRUE(faults.empty()) << "vuelta " << round << "\n" << joined(faults);

      // Every line is in the journal or pending, once; or dropped.
      std::map<std::string, int> seen;
      std::set<std::string> journal_tags;
      // seen counts each tag across the journal and the pending file, so a line found in both
      // shows up as 2.
      for (const auto& t : f.codes_in("EMP/ZQTRACON.01", "DETALLE")) ++seen[t], journal_tags.insert(t);
      for (const auto& t : f.codes_in("EMP/ZQPDTCON.DBF", "DETALLE")) ++seen[t];
      std::set<std::string> pending_keys;
      for (const auto& [tag, key] : s.tag_key) {
        const int n = seen[tag];
        // A line found nowhere is allowed only when it was a dropped customer line.
        if (n == 0) {
          EXPECT_TRUE(s.dropped_tags.count(tag)) << tag << " se perdió";
        }
        EXPECT_LE(n, 1) << tag;
        if (s.never_post_tags.count(tag)) {
          EXPECT_FALSE(journal_tags.count(tag)) << tag << " no debía archivarse";
        }
        // A tag found only in the pending file marks its voucher as still waiting.
        if (n == 1 && !journal_tags.count(tag)) pending_keys.insert(key);
      }
      // The good vouchers chosen by the run posted; the others wait.
      const std::set<std::string> chosen_set(chosen.begin(), chosen.end());
      // A good voucher the run was asked for must have left the pending file; it moves to
      // posted_keys, where later Duplicate vouchers can reuse it. Every other voucher must still
      // be waiting.
      for (auto it = s.pending.begin(); it != s.pending.end();) {
        const bool asked = modo == 1 || chosen_set.count(it->first);
        if (asked && s.good(it->first)) {
          EXPECT_FALSE(pending_keys.count(it->first)) << it->first << " debía archivarse";
          s.posted_keys.push_back(it->first);
          it = s.pending.erase(it);
        } else {
          EXPECT_TRUE(pending_keys.count(it->first)) << it->first << " debía quedar pendiente";
          ++it;
        }
      }
    }
  }
}

}  // namespace
