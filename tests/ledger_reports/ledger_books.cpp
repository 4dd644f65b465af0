#include "ledger_books.h"

#include <cmath>
#include <filesystem>

#include "common/core_tables.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ledgerreports {

using reporttest::pub;
using xb::Value;

void LedgerBooks::SetUp() {
  ReportTest::SetUp();
  reporttest::plain_report();
  pub("G_PERIODO", Value::str("01"));
  pub("G_ULTPER", Value::str("01"));
  pub("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)));
  pub("G_FECHA", Value::str("31-01-2026"));
  pub("G_EMPRESA", Value::str("EMPRESA DE PRUEBA"));
  pub("NETER", Value::logical(false));
  pub("LCREDCONT", Value::logical(false));
  for (const char* v : {"ZQMAE", "ZQPDTCON", "ZQPDCOX1", "ZQTRACON", "ZQTRCOX1", "ZQTRCOX2", "ZQDAACON", "ZQDAACOX"})
    pub(v, Value());
  xb::eval("PUBLIC _VALMES := {|dFec| VALTYPE(dFec) == \"D\" .AND. YEAR(dFec) == 2026 .AND. "
           "(G_PERIODO $ \"00,13\" .OR. STRZERO(MONTH(dFec), 2) == G_PERIODO)}");
  xb::eval("PUBLIC _ORDEN := \"TIPO_COMP+COMPROBA\"");
  ASSERT_TRUE(common::ZQABRE());
}

void LedgerBooks::post(const std::vector<Voucher>& vouchers) {
  write_pending(vouchers);
  pub("G_APL", Value::str("CON"));
  pub("LYAMANAUTO", Value::logical(true));
  pub("MODO", Value::integer(1));
  pub("LA_LISTA", Value::str(""));
  pub("N_OBJ", Value::integer(0));
  kit::ScriptedUser user;
  user.on_title("Atención.....").press("&Aceptar");
  xb::call_function("ZQCON43");
  ASSERT_TRUE(common::ZQABRE());
}

void LedgerBooks::write_pending(const std::vector<Voucher>& vouchers, const std::string& area) {
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  if (!std::filesystem::exists("PRUEBA/ZQPDTCON.DBF"))
    dbf::Table::create("PRUEBA/ZQPDTCON.DBF",
                       {{"CODIGO", 'C', 20}, {"TIPO_COMP", 'C', 2}, {"COMPROBA", 'C', 8}, {"FECHA_COM", 'D', 8},
                        {"TIPO", 'C', 2}, {"NUMERO", 'C', 8}, {"CTA_DIR", 'C', 5}, {"DETALLE", 'C', 35},
                        {"MONTO", 'N', 18, 2}, {"VENCE", 'D', 8}, {"APLICA", 'C', 1}, {"TF", 'C', 2}, {"DPTO", 'C', 3}});
  dbf::WorkArea& p = w.open("PRUEBA/ZQPDTCON.DBF", "PENDIENTE", {true, false, false});
  auto put = [&](const char* f, const Value& v) { p.put(p.field_index(f), v); };
  for (const Voucher& v : vouchers)
    for (const VoucherLine& l : v.lines) {
      EXPECT_TRUE(p.append_blank());
      put("CODIGO", Value::str(l.code));
      put("TIPO_COMP", Value::str(v.type));
      put("COMPROBA", Value::str(v.number));
      put("FECHA_COM", Value::date(xb::ymd_to_day(2026, 1, v.day)));
      put("DETALLE", Value::str(l.detail.empty() ? "LINEA " + v.number : l.detail));
      put("MONTO", Value::num(l.amount, 18, 2));
      put("CTA_DIR", Value::str(l.party));
      put("APLICA", Value::str(" "));
      put("DPTO", Value::str(area));
    }
  p.commit();
  w.close(p.number());
  std::filesystem::remove("PRUEBA/ZQPDCOX1.CDX");
}

std::string LedgerBooks::run(const char* option, const char* from, const char* to,
                             const std::function<void(kit::ScriptedUser&)>& before,
                             const std::function<void(kit::ScriptedUser&)>& after) {
  std::filesystem::remove("PRUEBA/spool.txt");
  kit::ScriptedUser user;
  if (before) before(user);
  if (from) user.on("ZQRANGO").set(102, from).set(104, to).press("&Continuar");
  if (after) after(user);
  xb::call_function(option);
  EXPECT_TRUE(user.done()) << option << ": " << user.report();
  return reporttest::spool_text();
}

std::vector<std::string> LedgerBooks::body(const std::string& spool) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= spool.size()) {
    size_t end = spool.find("\r\n", at);
    if (end == std::string::npos) end = spool.size();
    lines.push_back(spool.substr(at, end - at));
    at = end + 2;
  }
  // Date, page and title lines come first, up to the rule under them.
  std::vector<std::string> out;
  bool heading = true;
  for (const std::string& l : lines) {
    if (heading) {
      const size_t first = l.find_first_not_of(' ');
      if (first != std::string::npos && l.find_first_not_of('-', first) == std::string::npos) heading = false;
      continue;
    }
    // The last line carries the printer's closing codes (expanded print, a
    // form feed) after its text.
    std::string t = l;
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
    out.push_back(t);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

JournalSums journal_sums(const std::string& code_prefix) {
  JournalSums s;
  dbf::WorkAreas& w = dbf::workareas();
  const int before = w.selected();
  w.select(0);
  dbf::WorkArea& j = w.open("PRUEBA/ZQTRACON.01", "SUMAS", {true, true, true});
  for (j.go_top(); !j.eof(); j.skip(1)) {
    if (j.deleted()) continue;
    const std::string code = xb::rtrim_text(j.get(j.field_index("CODIGO")).s());
    if (code.rfind(code_prefix, 0) != 0) continue;
    const long long c = std::llround(j.get(j.field_index("MONTO")).n() * 100);
    (c > 0 ? s.debits : s.credits) += c > 0 ? c : -c;
  }
  w.close(j.number());
  w.select(before);
  return s;
}

}  // namespace ledgerreports
