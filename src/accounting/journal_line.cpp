#include "accounting/journal_line.h"

#include "common/company_table.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

Value row(const char* name, const char* type, int width, int dec = 0) {
  return Value::array({Value::str(name), Value::str(type), Value::integer(width), Value::integer(dec)});
}

std::string per_period(const char* var, const char* file) {
  return common::company_table(var, (std::string(file) + "." + current_period()).c_str());
}

}  // namespace

std::string current_period() {
  const Value p = xb::get_var("G_PERIODO");
  const std::string t = p.is_str() ? xb::alltrim_text(p.s()) : "";
  return t.empty() ? "01" : t;
}

Value journal_structure() {
  return Value::array({row("CODIGO", "C", 20), row("TIPO_COMP", "C", 2), row("COMPROBA", "C", 8),
                       row("FECHA_COM", "D", 8), row("TIPO", "C", 2), row("NUMERO", "C", 8),
                       row("CTA_DIR", "C", 5), row("DETALLE", "C", 35), row("MONTO", "N", 18, 2),
                       row("VENCE", "D", 8), row("APLICA", "C", 1), row("TF", "C", 2), row("DPTO", "C", 3)});
}

std::string pending_journal_path() { return common::company_table("ZQPDTCON", "ZQPDTCON.DBF"); }
std::string pending_index_path() { return common::company_table("ZQPDCOX1", "ZQPDCOX1.CDX"); }
std::string period_journal_path() { return per_period("ZQTRACON", "ZQTRACON"); }
std::string period_journal_index_path(int n) {
  return n == 1 ? per_period("ZQTRCOX1", "ZQTRCOX1") : per_period("ZQTRCOX2", "ZQTRCOX2");
}
std::string balance_file_path() { return per_period("ZQDAACON", "ZQDAACON"); }
std::string balance_index_path() { return per_period("ZQDAACOX", "ZQDAACOX"); }

std::string journal_by_voucher_key() {
  const Value k = xb::get_var("_ORDEN");
  return k.is_str() && !xb::alltrim_text(k.s()).empty() ? xb::alltrim_text(k.s()) : kPendingKey;
}

std::string posting_area(const std::string& area) {
  const std::string a = xb::upper_text(xb::alltrim_text(area));
  return a == "INV" || a == "GES" ? "CON" : a;
}

}  // namespace accounting
