#include "accounting/ledger_tables.h"

#include "accounting/journal_line.h"
#include "accounting/report_text.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "runner/dbuse.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

dbf::WorkAreas& W() { return dbf::workareas(); }

Value texts(const std::vector<std::string>& v) {
  std::vector<Value> out;
  for (const auto& s : v) out.push_back(Value::str(s));
  return Value::array(std::move(out));
}

}  // namespace

bool period_exists(const std::string& period) {
  const std::string p = xb::alltrim_text(period);
  if (p.empty() || p.find_first_not_of("0123456789") != std::string::npos) return false;
  return xb::is_file(xb::resolve_path(balance_file_of(p)));
}

std::string period_text(int period) {
  std::string s = std::to_string(period < 0 ? 0 : period);
  return s.size() < 2 ? "0" + s : s;
}

LedgerTables::LedgerTables() : previous_(W().selected()) {}

LedgerTables::~LedgerTables() {
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) W().close(*it);
  W().select(previous_);
}

bool LedgerTables::open(const std::string& file, const std::string& alias, const std::vector<std::string>& bags,
                        const std::vector<std::string>& keys, bool create_journal) {
  W().select(0);
  runner::DbUseArgs a;
  a.file = file;
  a.alias = alias;
  a.bags = texts(bags);
  a.keys = texts(keys);
  a.quick = true;
  if (create_journal) a.structure = journal_structure();
  if (!runner::DBUSE(a)) {
    W().select(previous_);
    return false;
  }
  opened_.push_back(W().selected());
  return true;
}

bool LedgerTables::open_chart() {
  if (W().find_alias("MAESTRO") == 0 &&
      !open(common::company_table("ZQMAE", "ZQMAE.DBF"), "MAESTRO", {common::company_table("ZQMAEX1", "ZQMAEX1.CDX")},
            {"APLICA+CODIGO"}, false))
    return false;
  if (W().find_alias("NOMBRE") == 0 &&
      !open(common::company_table("ZQNOM", "ZQNOM.DBF"), "NOMBRE", {common::company_table("ZQNOMX1", "ZQNOMX1.CDX")},
            {"STR(RECNO(),5,0)"}, false))
    return false;
  W().area(W().find_alias("MAESTRO"))->set_order(1);
  return true;
}

bool LedgerTables::open_balances(const std::string& period, const std::string& alias) {
  if (!period_exists(period)) return false;
  if (const int held = W().find_alias(alias)) W().close(held);
  W().select(0);
  runner::DbUseArgs a;
  a.file = balance_file_of(period);
  a.alias = alias;
  a.quick = true;
  if (!runner::DBUSE(a)) {
    W().select(previous_);
    return false;
  }
  opened_.push_back(W().selected());
  return true;
}

void LedgerTables::select_accounts() {
  const int m = W().find_alias("MAESTRO");
  if (m == 0) return;
  W().select(m);
  dbf::WorkArea& chart = *W().area(m);
  chart.set_order(1);
  chart.seek(Value::str(" "), true);
}

bool seek_card(dbf::WorkArea& chart, const std::string& code) {
  std::string c = xb::alltrim_text(code);
  const int i = chart.field_index("CODIGO");
  if (i >= 0) c.resize(chart.fields()[static_cast<size_t>(i)].width, ' ');
  return chart.seek(Value::str(" " + c), false);
}

BalanceAmounts card_balance(dbf::WorkArea& chart, const std::string& alias) {
  BalanceAmounts b;
  const int n = W().find_alias(alias);
  if (n == 0 || chart.eof()) return b;
  dbf::WorkArea& saldos = *W().area(n);
  const double record = common::field_value(chart, "APU_DAA").n();
  if (record < 1 || record > saldos.record_count()) return b;
  saldos.go_to(static_cast<uint32_t>(record));
  b.found = true;
  b.opening = field_cents(saldos, "SALDO_ANT");
  b.debits = field_cents(saldos, "DEBITOS");
  b.credits = field_cents(saldos, "CREDITOS");
  b.accumulated = field_cents(saldos, "DEBITO_ACC");
  return b;
}

std::string card_name(dbf::WorkArea& chart) {
  const int n = W().find_alias("NOMBRE");
  if (n == 0 || chart.eof()) return common::kChartNotFound;
  dbf::WorkArea& names = *W().area(n);
  const double record = common::field_value(chart, "APU_NOM").n();
  if (record < 1 || record > names.record_count()) return common::kChartNotFound;
  names.go_to(static_cast<uint32_t>(record));
  return xb::rtrim_text(common::field_value(names, "NOMBRE").s());
}

CardFacts card_facts(const std::string& code, const std::string& alias) {
  CardFacts f;
  const int m = W().find_alias("MAESTRO");
  if (m == 0) return f;
  dbf::WorkArea& chart = *W().area(m);
  const uint32_t here = chart.recno();
  const bool was_eof = chart.eof();
  if (seek_card(chart, code)) {
    f.found = true;
    f.name = card_name(chart);
    f.balance = card_balance(chart, alias);
  }
  if (was_eof) chart.go_to(chart.record_count() + 1);
  else chart.go_to(here);
  return f;
}

void accounting_report_vars(const std::string& xtemp, int option, int width, const std::string& condition) {
  set_report_var("XTEMP", Value::str(xtemp));
  set_report_var("G_APL", Value::str("CON"));
  set_report_var("N_MENU", Value::integer(5));
  set_report_var("OPCION", Value::integer(option));
  set_report_var("ANCHO", Value::integer(width));
  set_report_var("CONDICION", Value::str(condition));
  set_report_var("OBJETOS", Value::str("códigos"));
  set_report_var("BLANCOS", Value::integer(20));
  set_report_var("PREFIJO", Value::str(" "));
  set_report_var("M_APLICA", Value::str(" "));
}

}  // namespace accounting
