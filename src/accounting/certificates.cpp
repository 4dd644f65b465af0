#include "accounting/certificates.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "accounting/work_files.h"
#include "common/account_lookups.h"
#include "common/area_snapshot.h"
#include "common/company_table.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "reports/paging/report_paging.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

constexpr const char* kWorkAlias = "CERTIF";
constexpr const char* kTemplate = "ZQwor50.org";

// The work table and its two orders live in the terminal's folder: two
// terminals printing certificates at once never mix their rows, and the
// program folder's template is never written.
std::string work_table() { return terminal_file("ZQwor50.dbf"); }
std::string by_account_bag() { return terminal_file("TEMP1.cdx"); }
std::string by_party_bag() { return terminal_file("TEMP2.cdx"); }

struct Certificate {
  bool withholdings = false;
  // (third party, account) whose sum passed the limit: they print as
  // asterisks, never as a wrapped figure.
  std::set<std::pair<std::string, std::string>> spoiled;
  bool overflow = false;
};
Certificate& certificate() {
  static Certificate c;
  return c;
}

int period_var(const char* name) {
  const Value v = xb::get_var(name);
  if (v.is_num()) return static_cast<int>(v.n());
  return v.is_str() ? std::atoi(xb::alltrim_text(v.s()).c_str()) : 0;
}

std::string journal_of(int period) {
  const std::string path = common::company_table("ZQTRACON", "ZQTRACON.01");
  const size_t dot = path.find_last_of('.');
  return (dot == std::string::npos ? path + "." : path.substr(0, dot + 1)) + period_text(period);
}

// The accounting card's kind and withholding percent; found false when the
// code is not an accounting card. The chart's position is kept.
struct AccountKind {
  bool found = false;
  std::string kind;
  double percent = 0;
};
AccountKind kind_of(const std::string& code) {
  AccountKind k;
  const int m = dbf::workareas().find_alias("MAESTRO");
  if (m == 0) return k;
  dbf::WorkArea& chart = *dbf::workareas().area(m);
  const uint32_t here = chart.recno();
  const bool was_eof = chart.eof();
  if (seek_card(chart, code)) {
    k.found = true;
    k.kind = xb::alltrim_text(common::field_value(chart, "TIPO_CTA").s());
    k.percent = common::field_value(chart, "POR_RET").n();
  }
  if (was_eof) chart.go_to(chart.record_count() + 1);
  else chart.go_to(here);
  return k;
}

struct Sums {
  CentsSum amount, debits, credits;
};

// The journals of the period range: every line of a certificate account in
// the account range that meets the certificate's criteria, summed per
// third party and account (a missing period's journal adds nothing).
std::map<std::pair<std::string, std::string>, Sums> journal_sums() {
  std::map<std::pair<std::string, std::string>, Sums> rows;
  const bool withholdings = certificate().withholdings;
  const std::string from = xb::alltrim_text(report_text("INICIO"));
  const std::string to = xb::alltrim_text(report_text("FINAL"));
  const std::string criteria = xb::alltrim_text(report_text("CONDIC1"));
  for (int p = period_var("XPER_INI"); p <= period_var("XPER_FIN"); ++p) {
    const std::string file = journal_of(p);
    if (!xb::is_file(xb::resolve_path(file))) continue;
    LedgerTables t;
    if (!t.open(file, "CERTJOUR", {}, {}, false)) continue;
    dbf::WorkArea& j = *dbf::workareas().current();
    for (j.go_top(); !j.eof(); j.skip(1)) {
      const std::string code = xb::alltrim_text(common::field_value(j, "CODIGO").s());
      const std::string party = xb::alltrim_text(common::field_value(j, "CTA_DIR").s());
      if ((!from.empty() && code < from) || (!to.empty() && to[0] != '\xFE' && code > to)) continue;
      const AccountKind k = kind_of(code);
      if (!k.found) continue;
      if (withholdings ? (k.kind != "R" || party.empty()) : (k.kind != "P" && k.kind != "1")) continue;
      if (!criteria.empty()) {
        const Value v = xb::eval(criteria);
        if (v.is_logical() && !v.l()) continue;
      }
      Sums& s = rows[{party, code}];
      const std::optional<Cents> amount = field_cents(j, "MONTO");
      s.amount.add(amount);
      if (amount && *amount > 0) s.debits.add(amount);
      else s.credits.add(amount ? std::optional<Cents>(-*amount) : std::nullopt);
    }
  }
  return rows;
}

dbf::WorkArea* work_area() {
  const int n = dbf::workareas().find_alias(kWorkAlias);
  return n ? dbf::workareas().area(n) : nullptr;
}

// Fills the work table with the sums; the chart stays selected for the
// runner's walk.
void fill() {
  Certificate& c = certificate();
  c.spoiled.clear();
  c.overflow = false;
  dbf::WorkArea* w = work_area();
  if (!w) return;
  for (const auto& [key, sums] : journal_sums()) {
    common::append_record(*w);
    common::put_field(*w, "COD_DIR", Value::str(key.first));
    common::put_field(*w, "COD_CON", Value::str(key.second));
    if (sums.amount.overflow() || sums.debits.overflow() || sums.credits.overflow()) {
      c.spoiled.insert(key);
      c.overflow = true;
      continue;
    }
    common::put_field(*w, "MONTO", cents_value(sums.amount.value()));
    common::put_field(*w, "DEBITOS", cents_value(sums.debits.value()));
    common::put_field(*w, "CREDITOS", cents_value(sums.credits.value()));
  }
  w->commit();
  w->unlock_all();
}

bool by_party() { return report_flag("WDIR"); }

void line(const std::string& text) {
  if (report_number("CONTLIN") >= report_number("MAXLIN")) {
    common::SALTAR_PAG();
    common::COMIENZO();
  }
  print_line(text);
}

constexpr int kWidth = 79;

std::string figures(const CentsSum& base, const CentsSum& amount) {
  return (certificate().withholdings ? base.short_column() + " " : std::string()) + amount.short_column();
}

// A line of the report's width: the text, then the figures at its right.
std::string row(const std::string& text, const std::string& figures) {
  return fit(text, static_cast<size_t>(kWidth) - figures.size()) + figures;
}

// The directory under DIREC by key, for the third parties' names and tax
// identities.
bool open_directory(LedgerTables& t) {
  if (dbf::workareas().find_alias("DIREC")) return true;
  return t.open(common::company_table("ZQDIR", "ZQDIR.DBF"), "DIREC",
                {common::company_table("ZQDIRX1", "ZQDIRX1.CDX")}, {"CLAVE"}, false);
}

// A fresh work table in the terminal folder from the program folder's
// template, open under CERTIF with its two orders; false (the user told)
// when the template is missing or the copy cannot be made.
bool open_work_table(LedgerTables& t) {
  const std::string target = work_table();
  for (const std::string& f : {target, by_account_bag(), by_party_bag()}) remove_work_table(f);
  try {
    const auto templ = dbf::Table::open(dbf::resolve_file(kTemplate, ".dbf"), true, true);
    dbf::Table::create(target, templ->fields());
  } catch (const std::exception& e) {
    kit::msg_stop("No se pudo preparar la tabla de trabajo de los certificados desde " + std::string(kTemplate) +
                      ": " + e.what(),
                  "Error.....");
    return false;
  }
  return t.open(target, kWorkAlias, {by_account_bag(), by_party_bag()}, {"COD_CON+COD_DIR", "COD_DIR+COD_CON"},
                false);
}

void run_certificate(bool withholdings, const char* routine, const char* title, int option) {
  if (!ui::may_run(routine)) return;
  {
    LedgerTables t;
    if (!t.open_chart() || !open_directory(t) || !open_work_table(t)) return;
    t.select_accounts();
    certificate() = Certificate();
    certificate().withholdings = withholdings;
    set_report_var("TITULO", Value::str(title));
    // Parts "CON5C" or "CON5D": both names lead to the same parts.
    accounting_report_vars(withholdings ? "CON5D" : "CON5C", option, kWidth, ".T.");
    set_report_var("OBJETOS", Value::str("documentos"));
    set_report_var("SI_TOTALD", Value::logical(false));
    set_report_var("SI_TOTALF", Value::logical(true));
    run_report_runner();
    if (certificate().overflow) warn_overflow(title);
  }
  // Emptied at the end: nothing of this print is left for the next one.
  for (const std::string& f : {work_table(), by_account_bag(), by_party_bag()}) remove_work_table(f);
}

}  // namespace

std::optional<Cents> taxable_base(Cents withheld, double percent) {
  if (percent == 0) return 0;
  // The amount (cents / 100) over percent / 100, rounded to the cent.
  return to_cents(std::fabs(static_cast<double>(withheld)) / percent);
}

void TITULO59B() {
  std::vector<std::string> lines;
  for (const char* v : {"LIN1", "LIN2", "LIN3", "LIN4"})
    if (!xb::alltrim_text(report_text(v)).empty()) lines.push_back(xb::alltrim_text(report_text(v)));
  if (lines.empty()) {
    print_report_heading();
    return;
  }
  const int width = static_cast<int>(report_number("ANCHO"));
  for (const std::string& l : lines) print_line(blanks((width - static_cast<int>(l.size())) / 2) + l);
  print_line("");
}

void ZQHCON5C() {
  if (report_number("PAG") <= 1) fill();
  TITULO59B();
  const Value nit = xb::get_var("_NIT");
  const std::string caption = nit.is_str() && !xb::alltrim_text(nit.s()).empty() ? xb::alltrim_text(nit.s()) : "NIT";
  const std::string columns =
      (certificate().withholdings ? blanks(4) + "BASE GRAVABLE " : std::string()) + blanks(12) + "MONTO";
  print_line(row(fit("NOMBRE O RAZON SOCIAL", 30) + caption, columns));
  print_heading_rule();
}

// The certificate prints whole at the end, from the work table.
void ZQDCON5C() {}

void ZQFCON5C() {
  // The name lookups seek the chart the runner walks: left on a card, the
  // walk would start again from it.
  const common::AreaSnapshot keep;
  Certificate& c = certificate();
  dbf::WorkArea* w = work_area();
  if (!w) return;
  w->set_order(by_party() ? 2 : 1);
  std::string group;
  CentsSum group_amount, group_base, total, total_base;
  auto close_group = [&]() {
    if (group.empty()) return;
    const std::string name = by_party() ? common::BUSNOMDI(group) : xb::rtrim_text(common::BUSNOM(group, " "));
    const std::string figs = figures(group_base, group_amount);
    line(row(fit((c.withholdings ? "TOTAL     " : "TOTAL  ") + group + " " + name,
                 static_cast<size_t>(kWidth) - figs.size() - 5) +
                 "===> ",
             figs));
    line("");
  };
  for (w->go_top(); !w->eof(); w->skip(1)) {
    const std::string party = xb::alltrim_text(common::field_value(*w, "COD_DIR").s());
    const std::string code = xb::alltrim_text(common::field_value(*w, "COD_CON").s());
    const std::string key = by_party() ? party : code;
    if (key != group) {
      close_group();
      group = key;
      group_amount = CentsSum();
      group_base = CentsSum();
      if (by_party())
        line(fit(party, 6) + fit(common::BUSNOMDI(party), 23) + " " + fit(common::BUSNOMNIT(party), 12));
      else line(fit(code, 21) + xb::rtrim_text(common::BUSNOM(code, " ")));
    }
    CentsSum amount, base;
    if (c.spoiled.count({party, code})) {
      amount.add(std::nullopt);
      base.add(std::nullopt);
    } else {
      amount.add(field_cents(*w, "MONTO"));
      base.add(taxable_base(amount.value(), kind_of(code).percent));
    }
    const std::string what = by_party() ? fit(code, 20) + " " + xb::rtrim_text(common::BUSNOM(code, " "))
                                        : fit(common::BUSNOMDI(party), 28) + " " + fit(common::BUSNOMNIT(party), 12);
    line(row("  " + what, " " + figures(base, amount)));
    group_amount.add(amount);
    group_base.add(base);
    total.add(amount);
    total_base.add(base);
  }
  close_group();
  line(row("TOTAL GENERAL ===> ", figures(total_base, total)));
}

void ZQCON5C() { run_certificate(false, "ZQCON5C", "PAGOS A TERCEROS", 12); }
void ZQCON5D() { run_certificate(true, "ZQCON5D", "RETENCION EN LA FUENTE", 13); }

}  // namespace accounting
