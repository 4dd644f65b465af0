#include "shell/startup_files.h"

#include <string>
#include <vector>

#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "shell/open_table.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"

namespace shell {

namespace {

using xb::Value;

std::string field_text(dbf::WorkArea& a, const char* name) {
  int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).s();
}

}  // namespace

void recreate_deffac() {
  const std::string path = dbf::resolve_file("ZQdeffac.org", ".dbf");
  // Another terminal working with it keeps it: the program folder is shared.
  if (xb::file_in_use(path)) return;
  try {
    dbf::Table::create(path, {{"LINEA", 'C', 250, 0}});
  } catch (const dbf::DbfError& e) {
    xb::Error err;
    err.gen_code = xb::EG_CREATE;
    err.sub_system = "DBFCDX";
    err.description = e.what();
    err.operation = "INICIO";
    err.filename = "ZQdeffac.org";
    err.os_code = e.os_code();
    err.can_default = true;
    xb::raise(err);
  }
}

Value load_printer_codes() {
  std::vector<Value> codes;
  dbf::WorkAreas& w = dbf::workareas();
  dbf::AreaSelect keep(w, w.selected());
  dbf::WorkArea* area = open_shared("CODCHAR.DBF", "CODCHAR", "INICIO");
  if (!area) return Value::array(std::move(codes));
  AreaCloser close(area->number());
  try {
    for (area->go_top(); !area->eof(); area->skip(1))
      codes.push_back(Value::array({Value::str(field_text(*area, "CODCHAR")), Value::str(field_text(*area, "TYPE"))}));
  } catch (const dbf::DbfError& e) {
    xb::throw_error(xb::EG_CORRUPTION, e.what(), "INICIO", {}, "DBFCDX");
  }
  return Value::array(std::move(codes));
}

}  // namespace shell
