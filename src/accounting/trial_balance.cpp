#include "accounting/trial_balance.h"

#include <memory>
#include <unordered_map>

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

int level_of(const std::string& code) {
  int n = 0;
  for (char c : code)
    if (c == '.') ++n;
  return n;
}
bool is_group(const std::string& code) { return !code.empty() && code.back() == '.'; }

std::string four(const CentsSum& a, const CentsSum& b, const CentsSum& c) {
  CentsSum closing = a;
  closing.add(b);
  CentsSum minus;
  minus.add(c.overflow() ? std::nullopt : std::optional<Cents>(-c.value()));
  closing.add(minus);
  return a.column() + " " + b.column() + " " + c.column() + " " + closing.column();
}

CentsSum sum_of(std::optional<Cents> c) {
  CentsSum s;
  s.add(c);
  return s;
}

bool all_zero(const TrialCard& c) {
  return c.opening == Cents{0} && c.debits == Cents{0} && c.credits == Cents{0};
}

struct OpenGroup {
  int level;
  std::string name;
  CentsSum opening, debits, credits;
};

// The depth that the closing lines indent by: the columns hold nine levels,
// deeper groups line up with the ninth.
int indent(int level) { return level > 9 ? 9 : level; }

}  // namespace

TrialBalanceLayout lay_out_trial_balance(const std::vector<TrialCard>& cards, int shallowest, bool check_groups) {
  TrialBalanceLayout out;
  out.lines.resize(cards.size());
  std::vector<OpenGroup> open;
  auto close_while = [&](std::vector<std::string>& lines, auto deeper) {
    while (!open.empty() && deeper(open.back().level)) {
      const OpenGroup& g = open.back();
      lines.push_back(blanks(53) + std::string(88, '-'));
      lines.push_back("* TOTAL *" + blanks(11 + indent(g.level)) + fit(g.name, 24) + blanks(9 - indent(g.level)) + " " +
                      four(g.opening, g.debits, g.credits));
      open.pop_back();
    }
  };
  auto add_top = [&](const CentsSum& o, const CentsSum& d, const CentsSum& c) {
    out.top_opening.add(o);
    out.top_debits.add(d);
    out.top_credits.add(c);
  };
  for (size_t i = 0; i < cards.size(); ++i) {
    const TrialCard& card = cards[i];
    std::vector<std::string>& lines = out.lines[i];
    const int level = level_of(card.code);
    const CentsSum o = sum_of(card.opening), d = sum_of(card.debits), c = sum_of(card.credits);
    const bool shown = level == 0 || level >= shallowest;
    if (shown && !all_zero(card)) {
      if (is_group(card.code)) {
        if (open.empty()) add_top(o, d, c);
        open.push_back({level, card.name, o, d, c});
        lines.push_back("");
        lines.push_back(fit(card.code, 20) + blanks(level) + card.name);
      } else {
        if (open.empty()) add_top(o, d, c);
        const std::string head = level == 0 ? fit(card.code, 20) + " " + fit(card.name, 25) + blanks(7)
                                            : fit(card.code, 20) + blanks(8) + fit(card.name, 25);
        lines.push_back(head + " " + four(o, d, c));
        out.opening.add(o);
        out.debits.add(d);
        out.credits.add(c);
      }
    }
    // The groups that end before the next card.
    if (i + 1 == cards.size()) {
      close_while(lines, [](int) { return true; });
      continue;
    }
    const std::string& next = cards[i + 1].code;
    const int n = level_of(next);
    if (n == 0 || n < shallowest) close_while(lines, [](int) { return true; });
    else if (is_group(next)) close_while(lines, [n](int l) { return l >= n; });
    else close_while(lines, [n](int l) { return l > n; });
  }
  out.final_lines.push_back(blanks(53) + std::string(88, '-'));
  out.final_lines.push_back(blanks(17) + "TOTAL FINAL" + blanks(26) + four(out.opening, out.debits, out.credits));
  out.overflow = out.opening.overflow() || out.debits.overflow() || out.credits.overflow();
  out.differs = check_groups && !out.overflow && (out.top_opening.value() != out.opening.value() ||
                                  out.top_debits.value() != out.debits.value() ||
                                  out.top_credits.value() != out.credits.value());
  if (out.differs) {
    out.final_lines.push_back(blanks(17) + fit("GRUPOS PRINCIPALES", 37) +
                              four(out.top_opening, out.top_debits, out.top_credits));
    out.final_lines.push_back(blanks(17) + "*** DIFERENCIA: hay movimientos en cuentas de grupo ***");
  }
  return out;
}

namespace {

// One run of the report: its layout by the chart's record number.
struct TrialRun {
  TrialBalanceLayout layout;
  std::unordered_map<uint32_t, size_t> by_record;
};
std::unique_ptr<TrialRun>& run() {
  static std::unique_ptr<TrialRun> r;
  return r;
}

bool condition_holds() {
  const std::string cond = xb::alltrim_text(report_text("CONDICION"));
  if (cond.empty()) return true;
  const Value v = xb::eval(cond);
  return !v.is_logical() || v.l();
}

// The first header: where the report starts and which levels it shows,
// then the whole layout of the cards in range.
void lay_out_from_here(dbf::WorkArea& chart) {
  auto r = std::make_unique<TrialRun>();
  int shallowest = 0;
  if (!xb::alltrim_text(report_text("INICIO")).empty() && !chart.eof()) {
    std::string start = xb::alltrim_text(common::field_value(chart, "CODIGO").s());
    if (!is_group(start) && level_of(start) > 0) {
      const std::string parent = xb::alltrim_text(common::ZQNIVANT(start));
      if (!parent.empty() && seek_card(chart, parent)) start = parent;
    }
    shallowest = level_of(start);
  }
  const uint32_t first = chart.recno();
  std::vector<TrialCard> cards;
  std::vector<uint32_t> records;
  for (; !chart.eof(); chart.skip(1)) {
    if (!condition_holds()) break;
    const BalanceAmounts b = card_balance(chart);
    cards.push_back({xb::alltrim_text(common::field_value(chart, "CODIGO").s()), card_name(chart), b.opening,
                     b.debits, b.credits});
    records.push_back(chart.recno());
  }
  chart.go_to(first);
  // A range end cuts groups short of their accounts: only a listing that
  // runs to the chart's end can hold its groups to the final total.
  const std::string end = report_text("FINAL");
  r->layout = lay_out_trial_balance(cards, shallowest, !end.empty() && end[0] == '\xFE');
  for (size_t i = 0; i < records.size(); ++i) r->by_record[records[i]] = i;
  run() = std::move(r);
}

}  // namespace

void ZQHCON54() {
  dbf::WorkArea* chart = dbf::workareas().current();
  if (report_number("PAG") <= 1 && chart) lay_out_from_here(*chart);
  print_report_heading();
  print_line(kTrialBalanceHeading);
  print_heading_rule();
}

void ZQDCON54() {
  dbf::WorkArea* chart = dbf::workareas().current();
  if (!run() || !chart) return;
  const auto at = run()->by_record.find(chart->recno());
  if (at == run()->by_record.end()) return;
  for (const std::string& l : run()->layout.lines[at->second]) print_line(l);
}

void ZQFCON54() {
  if (!run()) return;
  for (const std::string& l : run()->layout.final_lines) print_line(l);
}

void ZQCON54() {
  if (!ui::may_run("ZQCON54")) return;
  LedgerTables t;
  if (!t.open_chart() || !t.open_balances(current_period())) return;
  t.select_accounts();
  run().reset();
  set_report_var("TITULO", Value::str("BALANCE DE COMPROBACION"));
  accounting_report_vars("CON54", 4, 141, " CODIGO<=FINAL .AND. APLICA=' ' ");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(true));
  run_report_runner();
  if (run()) {
    const TrialBalanceLayout& l = run()->layout;
    if (l.overflow) warn_overflow("el balance de comprobación");
    else if (l.differs)
      kit::msg_alert("El TOTAL FINAL no cuadra con los grupos principales: débitos " +
                         cents_text(l.top_debits.value() - l.debits.value()) + ", créditos " +
                         cents_text(l.top_credits.value() - l.credits.value()) +
                         " de diferencia.\nHay movimientos registrados en cuentas de grupo.",
                     "Atención.....");
  }
  run().reset();
}

}  // namespace accounting
