#include "accounting/subsidiary_ledger.h"

#include <map>

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "accounting/work_files.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "forms/prompt_dialog.h"
#include "reports/paging/report_paging.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

struct LedgerRun {
  bool started = false;
  std::string code, name;
  CentsSum balance, debits, credits;
  bool page_per_account = true;
  bool by_day = false;
};
LedgerRun& state() {
  static LedgerRun r;
  return r;
}

std::string text_field(dbf::WorkArea& w, const char* name) {
  const Value v = common::field_value(w, name);
  if (v.is_str()) return v.s();
  if (v.is_date()) return xb::day_to_text(v.d());
  return std::string();
}

std::string box_line(const std::string& text) { return blanks(66) + "| " + fit(text, 74) + " |"; }

bool user_criterion_holds() {
  const std::string c = xb::alltrim_text(report_text("SAL_CRI"));
  if (c.empty()) return true;
  const Value v = xb::eval(c);
  return !v.is_logical() || v.l();
}

void start_account(dbf::WorkArea& w) {
  LedgerRun& r = state();
  if (r.started) {
    const double left = report_number("MAXLIN") - report_number("CONTLIN");
    if (!r.page_per_account && left >= 12) {
      for (int i = 0; i < 4; ++i) print_line("");
    } else {
      common::SALTAR_MEDIO(static_cast<int>(report_number("MAXLIN")) + 1);
    }
  }
  r.started = true;
  r.code = xb::rtrim_text(text_field(w, "CODIGO"));
  const CardFacts card = card_facts(r.code);
  r.name = card.found ? card.name : common::kChartNotFound;
  for (const std::string& l : HCON53(r.code)) print_line(l);
  r.balance = CentsSum();
  r.balance.add(card.balance.opening);
  r.debits = CentsSum();
  r.credits = CentsSum();
  CentsSum accumulated, earlier_credits;
  accumulated.add(card.balance.accumulated);
  earlier_credits.add(card.balance.opening);
  earlier_credits.add(card.balance.accumulated ? std::optional<Cents>(-*card.balance.accumulated) : std::nullopt);
  print_line(fit("SALDO  ANTERIOR   -->", 81) + accumulated.short_column() + blanks(6) + earlier_credits.short_column() +
             blanks(6) + r.balance.short_column());
}

}  // namespace

std::vector<std::string> HCON53(const std::string& code) {
  std::vector<std::string> lines;
  const std::string rule = blanks(66) + "+" + std::string(76, '-') + "+";
  lines.push_back(rule);
  const std::string parent = xb::alltrim_text(common::ZQNIVANT(code));
  if (!parent.empty()) {
    const CardFacts p = card_facts(parent);
    lines.push_back(box_line("CODIGO : " + parent + " NOMBRE : " + (p.found ? p.name : common::kChartNotFound)));
  }
  const CardFacts c = card_facts(code);
  lines.push_back(box_line("CODIGO : " + xb::alltrim_text(code) + " NOMBRE : " + (c.found ? c.name : common::kChartNotFound)));
  lines.push_back(rule);
  lines.push_back(kLedgerColumns);
  lines.push_back(std::string(144, '-'));
  return lines;
}

void ZQHCON53() {
  if (report_number("PAG") <= 1) {
    const LedgerRun asked = state();
    state() = LedgerRun();
    state().page_per_account = asked.page_per_account;
    state().by_day = asked.by_day;
  }
  print_report_heading();
}

void ZQDCON53() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || w->eof()) return;
  LedgerRun& r = state();
  if (!r.started || xb::rtrim_text(text_field(*w, "CODIGO")) != r.code) start_account(*w);
  if (!r.by_day && !user_criterion_holds()) return;
  const std::optional<Cents> amount = field_cents(*w, "MONTO");
  CentsSum shown;
  shown.add(amount ? std::optional<Cents>(*amount < 0 ? -*amount : *amount) : std::nullopt);
  r.balance.add(amount);
  std::string line = fit(text_field(*w, "FECHA_COM"), 8) + "| " + fit(text_field(*w, "TIPO_COMP"), 2) + " ";
  if (r.by_day) {
    line += fit("   Movimiento del día", 8 + 1 + 13 + 1 + 33 + 1 + 7);
  } else {
    line += fit(text_field(*w, "COMPROBA"), 8) + "| " + fit(text_field(*w, "TIPO"), 2) + " " +
            fit(text_field(*w, "NUMERO"), 8) + " | " + fit(text_field(*w, "DETALLE"), 31) + " | " +
            fit(text_field(*w, "CTA_DIR"), 5) + " ";
  }
  line += "|";
  if (amount && *amount > 0) {
    line += shown.column() + " |" + blanks(21);
    r.debits.add(shown);
  } else {
    line += blanks(21) + " |" + shown.column();
    r.credits.add(shown);
  }
  print_line(line + " |" + r.balance.column());
}

// After each line, on the next one: an account that ends prints its total.
void ZQPCON53() {
  dbf::WorkArea* w = dbf::workareas().current();
  LedgerRun& r = state();
  if (!w || !r.started) return;
  if (!w->eof() && xb::rtrim_text(text_field(*w, "CODIGO")) == r.code) return;
  print_line(blanks(76) + std::string(68, '-'));
  print_line(fit("TOTAL " + r.name, 77) + r.debits.column() + "  " + r.credits.column() + "  " + r.balance.column());
}

namespace {

// The open period's journal totalled per account, day, voucher type and
// side into the terminal's "con53", opened in that order.
bool open_by_day(LedgerTables& t, const std::string& work, const std::string& bag) {
  struct Row {
    std::string code, type;
    Value date;
    CentsSum amount;
  };
  std::map<std::string, Row> rows;
  {
    LedgerTables journal;
    if (!journal.open(period_journal_path(), "TRACON", {period_journal_index_path(1)}, {kJournalByCodeKey}, true))
      return false;
    dbf::WorkArea& j = *dbf::workareas().current();
    for (j.go_top(); !j.eof(); j.skip(1)) {
      if (!user_criterion_holds()) continue;
      const std::optional<Cents> amount = field_cents(j, "MONTO");
      const Value date = common::field_value(j, "FECHA_COM");
      const std::string code = text_field(j, "CODIGO"), type = xb::upper_text(text_field(j, "TIPO_COMP"));
      const std::string key = fit(code, 20) + xb::day_to_dtos(date.is_date() ? date.d() : 0).substr(2, 6) +
                              fit(type, 2) + (amount && *amount > 0 ? "A" : "B");
      Row& row = rows[key];
      row.code = code;
      row.type = type;
      row.date = date;
      row.amount.add(amount);
    }
  }
  remove_work_table(work);
  if (!t.open(work, "CON53", {bag}, {"CODIGO+substr(dtos(fecha_com),3,6)+upper(tipo_comp)+if(monto>0,'A','B')"}, true))
    return false;
  dbf::WorkArea& out = *dbf::workareas().current();
  for (const auto& [key, row] : rows) {
    common::append_record(out);
    common::put_field(out, "CODIGO", Value::str(row.code));
    common::put_field(out, "TIPO_COMP", Value::str(row.type));
    common::put_field(out, "FECHA_COM", row.date);
    common::put_field(out, "MONTO", cents_value(row.amount.value()));
    common::put_field(out, "DPTO", Value::str("CON"));
  }
  out.commit();
  out.unlock_all();
  return true;
}

}  // namespace

void ZQCON53() {
  if (!ui::may_run("ZQCON53")) return;
  set_report_var("XSALTO", Value::str("S"));
  set_report_var("XAGRUPA", Value::str("N"));
  if (!common::LEER_DATOS(
          Value::array({Value::array({Value::str("Salto por cuenta <S/N>"), Value::str("XSALTO,!")}),
                        Value::array({Value::str("Agrupar por día <S/N>"), Value::str("XAGRUPA,!")})}),
          "Digite Criterios"))
    return;
  state() = LedgerRun();
  state().page_per_account = report_text("XSALTO") != "N";
  state().by_day = report_text("XAGRUPA") == "S";
  const std::string work = terminal_file("con53.dbf"), bag = terminal_file("con53.cdx");
  {
    LedgerTables t;
    if (!t.open_chart() || !t.open_balances(current_period())) return;
    const bool opened = state().by_day
                            ? open_by_day(t, work, bag)
                            : t.open(period_journal_path(), "TRACON", {period_journal_index_path(1)},
                                     {kJournalByCodeKey}, true);
    if (!opened) return;
    dbf::workareas().current()->go_top();
    set_report_var("TITULO", Value::str("LIBRO AUXILIAR"));
    accounting_report_vars("CON53", 3, 144, " CODIGO<=FINAL ");
    set_report_var("PREFIJO", Value::str(""));
    set_report_var("SI_TOTALD", Value::logical(true));
    set_report_var("SI_TOTALF", Value::logical(false));
    run_report_runner();
  }
  if (state().by_day) {
    remove_work_table(work);
    remove_work_table(bag);
  }
}

}  // namespace accounting
