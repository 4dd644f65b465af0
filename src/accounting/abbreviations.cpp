#include "accounting/abbreviations.h"

#include <filesystem>

#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/variables.h"
#include "dbf/index_bag.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "ui/code_table_editor.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

constexpr const char* kAttention = "Atención.....";

std::string text_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

// The dictionary's bag, as the start-up script names it.
std::string bag_path() {
  const std::string named = text_var("ZQWO09X1");
  return dbf::resolve_file(named.empty() ? "ZQWO09X1" : named, ".cdx");
}

// Takes the dictionary alone; 0 and the reason told when it cannot.
int open_alone() {
  dbf::WorkAreas& w = dbf::workareas();
  try {
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    return w.open(dbf::resolve_file("ZQWOR09.ORG", ".dbf"), "DICDAT", o).number();
  } catch (const dbf::DbfError& e) {
    const std::string why = e.os_code() == dbf::kSharingViolation
                                ? "Otra terminal lo tiene abierto; intente de nuevo cuando las demás terminales "
                                  "hayan salido de la empresa."
                                : e.os_code() ? dbf::os_reason(e.os_code()) : std::string(e.what());
    common::report_failure("ZQINI45", "No se pueden modificar las abreviaturas.\r\n" + why,
                           e.os_code() == dbf::kSharingViolation ? xb::EG_SHARED : xb::EG_OPEN);
  } catch (const std::exception& e) {
    common::report_failure("ZQINI45", std::string("No se pueden modificar las abreviaturas.\r\n") + e.what(),
                           xb::EG_OPEN);
  }
  return 0;
}

// Packs the dictionary held alone and builds its index anew on KEY.
void refresh_index(dbf::WorkArea& dic) {
  if (runner::pack_allowed(dic)) dic.pack();
  const std::string bag = bag_path();
  std::error_code ignored;
  std::filesystem::remove(xb::resolve_path(bag), ignored);
  dic.order_create(bag, "KEY", "KEY", "", false);
  dic.set_order(1);
  dic.go_top();
}

Value column(const char* heading, const char* field, int width, const char* picture, const char* valid) {
  return Value::array({Value::integer(0), Value::str(heading), Value::str(field), Value::integer(width),
                       Value::str(picture), Value::str(valid)});
}

}  // namespace

bool VALDIC() {
  const int n = dbf::workareas().find_alias("DICDAT");
  const Value typed = xb::get_var("MKEY");
  const std::string key = typed.is_str() ? xb::upper_text(xb::alltrim_text(typed.s())) : std::string();
  if (key.empty()) {
    kit::msg_stop("La abreviatura no puede quedar vacía.", kAttention);
    return false;
  }
  if (n == 0) return true;
  dbf::WorkArea& dic = *dbf::workareas().area(n);
  const uint32_t here = dic.recno();
  const bool was_eof = dic.eof();
  // Rows are few: a plain pass sees every row, whatever order is set.
  bool taken = false;
  const int key_field = dic.field_index("KEY");
  for (dic.go_top(); !dic.eof() && !taken; dic.skip(1))
    taken = dic.recno() != here && xb::upper_text(xb::alltrim_text(dic.get(key_field).s())) == key;
  if (was_eof) dic.go_to(dic.record_count() + 1);
  else dic.go_to(here);
  if (taken) kit::msg_stop(text_var("MEN13").empty() ? "Registro ya existe." : text_var("MEN13"), kAttention);
  return !taken;
}

void ZQINI45() {
  if (!ui::may_run("ZQINI45")) return;
  dbf::WorkAreas& w = dbf::workareas();
  // This terminal's own hold on the dictionary goes with its other tables;
  // they open again, dictionary included, when the editor ends.
  w.close_all();
  struct ReopenCore {
    ~ReopenCore() { (void)common::ZQABRE(); }
  } reopen;
  const int area = open_alone();
  if (area == 0) return;
  dbf::WorkArea& dic = *w.area(area);
  try {
    refresh_index(dic);
  } catch (const std::exception& e) {
    w.close(area);
    common::report_failure("ZQINI45",
                           std::string("No se pudo reorganizar el diccionario de abreviaturas.\r\n") + e.what());
    return;
  }
  w.select(area);
  common::assign_or_publish("EDC", Value::array({column("Key", "KEY", 10, "@!", "VALDIC()"),
                                                 column("Detalle Abreviatura", "LINEA", 35, "", "")}));
  common::assign_or_publish("AFLBUSEDT3", Value::array({Value::str("KEY"), Value::str("LINEA")}));
  common::assign_or_publish("ATFLBSEDT3", Value::array({Value::str("Key"), Value::str("Detalle")}));
  ui::ZQEDCTRA3("Abreviaturas");
  w.close(area);
}

void register_abbreviations() {
  xb::register_functions({
      {"ZQINI45", [](xb::Args&) { return ZQINI45(), Value(); }},
      {"VALDIC", [](xb::Args&) { return Value::logical(VALDIC()); }},
  });
}

}  // namespace accounting
