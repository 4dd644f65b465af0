#include "common/core_tables.h"

#include <cstdlib>
#include <filesystem>

#include "common/company_table.h"
#include "common/date_text.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

struct CoreTable {
  const char* path_var;
  const char* file;
  const char* alias;
  struct Bag {
    const char* var;
    const char* file;
    const char* key;
  } bags[2];
};

const CoreTable kCoreSet[] = {
    {"ZQMAE", "ZQMAE.DBF", "MAESTRO", {{"ZQMAEX1", "ZQMAEX1.CDX", "APLICA+CODIGO"}, {}}},
    {"ZQNOM", "ZQNOM.DBF", "NOMBRE", {{"ZQNOMX1", "ZQNOMX1.CDX", "STR(RECNO(),5,0)"}, {}}},
    {"ZQDIR", "ZQDIR.DBF", "DIREC",
     {{"ZQDIRX1", "ZQDIRX1.CDX", "CLAVE"}, {"ZQDIRX2", "ZQDIRX2.CDX", "SUBSTR(NOMBRE,1,15)"}}},
};

bool open_core(const std::string& file, const char* alias, std::vector<Value> bags, std::vector<Value> keys) {
  runner::DbUseArgs a;
  a.file = xb::alltrim_text(file);
  a.alias = alias;
  a.bags = Value::array(std::move(bags));
  a.keys = Value::array(std::move(keys));
  return runner::DBUSE(a);
}

}  // namespace

bool ZQABRE() {
  const Value form = xb::get_var("_FORM");
  if (form.is_array())
    for (const Value& key : form.a()->items)
      if (key.is_str()) assign_or_publish("V" + xb::upper_text(xb::alltrim_text(key.s())), Value());
  dbf::workareas().close_all();
  bool all = true;
  for (const auto& t : kCoreSet) {
    std::vector<Value> bags, keys;
    for (const auto& b : t.bags) {
      if (!b.var) continue;
      bags.push_back(Value::str(company_table(b.var, b.file)));
      keys.push_back(Value::str(b.key));
    }
    all = open_core(company_table(t.path_var, t.file), t.alias, std::move(bags), std::move(keys)) && all;
  }
  // The abbreviations live in the program folder, beside the templates.
  const Value bag = xb::get_var("ZQWO09X1");
  all = open_core("ZQWOR09.ORG", "DICDAT", {Value::str(bag.is_str() && !bag.s().empty() ? bag.s() : "ZQWO09X1")},
                  {Value::str("KEY")}) &&
        all;
  // The opens' failure flag is answered by `all`; a script must not see it.
  runner::NETERROR();
  return all;
}

dbf::WorkArea* abbreviation_dictionary() {
  dbf::WorkAreas& areas = dbf::workareas();
  if (const int n = areas.find_alias("DICDAT")) return areas.area(n);
  const int caller = areas.selected();
  const Value bag_var = xb::get_var("ZQWO09X1");
  const std::string bag =
      dbf::resolve_file(bag_var.is_str() && !bag_var.s().empty() ? bag_var.s() : "ZQWO09X1", ".cdx");
  dbf::WorkArea* dictionary = nullptr;
  try {
    dbf::OpenOptions o;
    o.new_area = true;
    dictionary = &areas.open(dbf::resolve_file("ZQWOR09.ORG", ".dbf"), "DICDAT", o);
    if (std::filesystem::exists(bag)) dictionary->order_list_add(bag);
    else dictionary->order_create(bag, "KEY", "KEY", "", false);
    dictionary->set_order(1);
  } catch (const dbf::DbfError&) {
    // Without the dictionary the abbreviations read blank; nothing is lost.
    if (const int n = areas.find_alias("DICDAT")) areas.close(n);
    dictionary = nullptr;
  }
  areas.select(caller);
  return dictionary;
}

bool ZQRENTX(bool skip) {
  const std::string question = xb::get_var("MEN4").s();
  {
    const StatusText asking(question);
    ZQDECIS(question, skip);
  }
  if (xb::get_var("CONFORME").s() != "S") return false;
  const StatusText status("Reindexando archivos. Por favor espere ...");
  dbf::workareas().close_all();
  dbf::workareas().select(1);
  const std::string reindex = "ZQNTX" + xb::alltrim_text(xb::get_var("G_APL").s());
  if (xb::function_exists(reindex)) xb::call_function(reindex);
  return ZQABRE();
}

bool ZQDIR61(bool skip) { return ui::may_run("ZQDIR61") && ZQRENTX(skip); }

void ZQDIR41() {
  assign_or_publish("VZQDT", Value());
  runner::EJECUTAR("ZQdir41.ZQ");
}

void PANTALLINI() {
  if (!xb::get_var("G_FECHAINI").is_date()) assign_or_publish("G_FECHAINI", Value::date(xb::today()));
}

std::string period_caption(const std::string& period, int32_t fecha_ini) {
  const int p = std::atoi(period.c_str());
  const std::string name = period == "00" ? "Saldos Iniciales"
                           : p >= 13      ? "Cierre Ejercicio"
                                          : xb::rtrim_text(month_name(p));
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(fecha_ini ? fecha_ini : xb::today(), y, m, d);
  return name + " " + std::to_string(y) + " [" + period + "]";
}

std::string period_text() {
  PANTALLINI();
  return period_caption(xb::get_var("G_PERIODO").s(), xb::get_var("G_FECHAINI").d());
}

void ZQBOX() {
  const std::string caption = period_text();
  if (xb::function_exists("TEXTOSAYBAR"))
    xb::call_function("TEXTOSAYBAR",
                      {Value::str(" " + xb::alltrim_text(xb::get_var("G_EMPRESA").s())), Value::str(caption)});
  kit::process_events();
}

}  // namespace common
