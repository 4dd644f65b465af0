#include "data/company_folder_key.h"

#include "common/company_table.h"
#include "common/variables.h"
#include "data/companies.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace data {

using xb::Value;

namespace {

bool company_choice(const std::string& option) {
  const std::string o = xb::upper_text(xb::alltrim_text(option));
  return o == "ZQINI31" || o == "ZQESCOGE";
}

std::string text_of(const Value& v) { return v.is_str() ? xb::alltrim_text(v.s()) : std::string(); }

}  // namespace

std::string DIR_KEY(const std::string& option, const std::string& var) {
  const std::string name = xb::upper_text(xb::alltrim_text(var));
  const bool choosing_company = company_choice(option);
  std::string start = name.empty() || !xb::var_exists(name) ? std::string() : text_of(xb::get_var(name));
  if (start.empty() && choosing_company) start = remembered_company();

  xb::PrivateFrame frame("DIR_KEY");
  frame.declare("TIT", Value::str(choosing_company ? " Empresas " : "Cuentas del Balance Consolidado"));
  frame.declare("LSELEPESQ", Value::logical(false));
  common::OpenedTable catalogue("ZQCTL.ORG", "CONTROL");
  if (!catalogue.ok()) return {};
  dbf::WorkArea& c = catalogue.area();
  const int camino = c.field_index("CAMINO");
  if (camino < 0) return {};
  c.go_top();
  for (; !c.eof(); c.skip(1))
    if (xb::upper_text(text_of(c.get(camino))) == xb::upper_text(start)) break;
  if (c.eof()) c.go_top();
  {
    dbf::AreaSelect here(dbf::workareas(), c.number());
    runner::EJECUTAR("ZQdir_k.ZQ");
  }
  if (!xb::get_var("LSELEPESQ").l() || c.eof()) return {};
  const Value chosen = c.get(camino);
  if (!name.empty()) common::assign_or_publish(name, chosen);
  if (choosing_company) remember_company(chosen.s());
  return text_of(chosen);
}

void register_company_folder_key() {
  // DIR_KEY(option, value, variable name): the second value is the
  // caller's and plays no part in the choice.
  xb::register_functions({
      {"DIR_KEY",
       [](xb::Args& a) {
         return Value::str(DIR_KEY(text_of(xb::arg(a, 0)), text_of(xb::arg(a, 2))));
       }},
  });
}

}  // namespace data
