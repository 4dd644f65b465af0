#include "accounting/journal_report.h"

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/core_tables.h"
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

// What the parts carry from one line to the next during a run.
struct JournalRun {
  std::string key;          // the voucher of the last line printed
  std::string number;       // its number, for its total line
  CentsSum debits, credits;  // of that voucher
  bool printed = false;     // the voucher printed a line
  CentsSum total_debits, total_credits;
};
JournalRun& state() {
  static JournalRun r;
  return r;
}

std::string field_text(dbf::WorkArea& w, const char* name) {
  const Value v = common::field_value(w, name);
  if (v.is_str()) return v.s();
  if (v.is_date()) return xb::day_to_text(v.d());
  return std::string();
}

std::string voucher_key(dbf::WorkArea& w) {
  return w.eof() ? std::string() : field_text(w, "TIPO_COMP") + field_text(w, "COMPROBA");
}

bool meets(const char* var) {
  const std::string c = xb::alltrim_text(report_text(var));
  if (c.empty()) return true;
  const Value v = xb::eval(c);
  return !v.is_logical() || v.l();
}

// The voucher's total, when it printed a line; its sums join the grand total.
void close_voucher() {
  JournalRun& r = state();
  if (r.printed) {
    print_line(blanks(101) + std::string(43, '-'));
    print_line(blanks(66) + "TOTAL DOCUMENTO No. " + fit(r.number, 8) + blanks(7) + r.debits.column() + " " +
               r.credits.column());
    r.total_debits.add(r.debits);
    r.total_credits.add(r.credits);
  }
  r.debits = CentsSum();
  r.credits = CentsSum();
  r.printed = false;
}

// The journal's voucher order (_ORDEN), built when missing.
bool open_period_journal(LedgerTables& t) {
  return t.open(period_journal_path(), "TRACON", {period_journal_index_path(2)}, {journal_by_voucher_key()}, true);
}

void journal_vars(const std::string& title) {
  // The voucher headings name each type from the abbreviations.
  common::abbreviation_dictionary();
  set_report_var("TITULO", Value::str(title));
  accounting_report_vars("CON51", 1, 144, ".T.");
  set_report_var("SI_TOTALD", Value::logical(true));
  set_report_var("SI_TOTALF", Value::logical(true));
}

}  // namespace

void ZQHCON51() {
  if (report_number("PAG") <= 1) state() = JournalRun();
  print_report_heading();
  print_line(kJournalHeading);
  print_heading_rule();
}

void ZQDCON51() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || w->eof() || !meets("CONDIC1")) return;
  JournalRun& r = state();
  const std::string key = voucher_key(*w);
  if (key != r.key || !r.printed) {
    if (r.printed) close_voucher();
    const std::string type = field_text(*w, "TIPO_COMP");
    r.key = key;
    r.number = field_text(*w, "COMPROBA");
    print_line("TIPO:" + type + " " + xb::rtrim_text(common::BUSNOMKEY(type)) + "  ASIENTO No.:" + r.number +
               "  FECHA:" + field_text(*w, "FECHA_COM"));
  }
  const std::string code = field_text(*w, "CODIGO");
  std::string line = fit(field_text(*w, "TIPO"), 2) + " " + fit(field_text(*w, "NUMERO"), 8) + " " + fit(code, 20) +
                     " " + fit(common::BUSNOM(code, " "), 25) + " " + fit(field_text(*w, "CTA_DIR"), 5) + " " +
                     fit(field_text(*w, "DETALLE"), 35) + " ";
  const std::optional<Cents> amount = field_cents(*w, "MONTO");
  CentsSum shown;
  shown.add(amount ? std::optional<Cents>(*amount < 0 ? -*amount : *amount) : std::nullopt);
  if (amount && *amount > 0) {
    line += shown.column();
    r.debits.add(shown);
  } else {
    line += blanks(22) + shown.column();
    r.credits.add(shown);
  }
  print_line(line);
  r.printed = true;
}

// Runs after each line, on the next one: a voucher that ends prints its total.
void ZQPCON51() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || !state().printed) return;
  if (w->eof() || voucher_key(*w) != state().key) close_voucher();
}

void ZQFCON51() {
  JournalRun& r = state();
  if (r.printed) close_voucher();
  if (r.total_debits.zero() && r.total_credits.zero()) return;
  print_line(blanks(70) + "TOTAL GENERAL     ----->" + blanks(7) + r.total_debits.column() + " " +
             r.total_credits.column());
}

void ZQCON51() {
  if (!ui::may_run("ZQCON51")) return;
  LedgerTables t;
  if (!t.open_chart() || !open_period_journal(t)) return;
  dbf::workareas().current()->go_top();
  journal_vars("DIARIO GENERAL");
  // The installation's criteria script (ZQcrit) may narrow it.
  set_report_var("CONDIC1", Value::str(".T."));
  run_report_runner();
  if (state().total_debits.overflow() || state().total_credits.overflow()) warn_overflow("el diario general");
}

void ZQCON42() {
  if (!ui::may_run("ZQCON42")) return;
  const Value credit = xb::get_var("lCredCont");
  const bool credit_file = credit.is_logical() && credit.l();
  LedgerTables t;
  if (!t.open_chart()) return;
  // The cash receipts of down payments wait in the company's table until
  // the commercial posting hands them to the journal. Its writers keep no
  // bag: it is read in the order its receipts were written, each receipt's
  // lines together.
  const bool opened = credit_file ? t.open(common::company_table("ZQPDTCRC", "ZQPDTCRC.DBF"), "PDTCON", {}, {}, true)
                                  : t.open(pending_journal_path(), "PDTCON", {pending_index_path()}, {kPendingKey}, true);
  if (!opened) return;
  dbf::workareas().current()->go_top();
  // Only the calling area's lines: the area is compared, never pasted into
  // the condition.
  const Value area = xb::get_var("G_APL");
  set_report_var("CRI_DPTO", Value::str(area.is_str() ? xb::alltrim_text(area.s()) : "CON"));
  const Value menu = xb::get_var("N_MENU"), option = xb::get_var("OPCION");
  journal_vars("ASIENTOS PENDIENTES");
  set_report_var("CONDIC1", Value::str("DPTO=CRI_DPTO"));
  run_report_runner();
  set_report_var("N_MENU", menu);
  set_report_var("OPCION", option);
  set_report_var("G_APL", area);
}

}  // namespace accounting
