#include "shell/startup_files.h"

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace shell {

namespace {

using xb::Value;

// A table opened for the length of a read: closed, and the area that was
// selected selected again, when the scope ends.
class OpenTable {
 public:
  OpenTable(const std::string& file, const std::string& alias) : before_(dbf::workareas().selected()) {
    area_ = open_shared_table(file, alias);
  }
  ~OpenTable() {
    if (area_) dbf::workareas().close(area_);
    dbf::workareas().select(before_);
  }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  dbf::WorkArea& area() const { return *dbf::workareas().area(area_); }
  dbf::WorkArea* operator->() const { return &area(); }
  explicit operator bool() const { return area_ != 0; }

 private:
  int before_;
  int area_ = 0;
};

// The text of field `name` in the current record; empty when the table has
// no such field.
std::string field_text(dbf::WorkArea& a, const char* name) {
  int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).s();
}

// Characters from..from+3 of a text, padded with blanks to 4.
std::string four(const std::string& s, size_t from) {
  std::string part = from < s.size() ? s.substr(from, 4) : std::string();
  part.resize(4, ' ');
  return part;
}

// Creates a table unless another process has a file of that name open;
// false when it was not made.
bool create_table(const std::string& name, const std::vector<dbf::FieldDesc>& fields) {
  std::string path = dbf::resolve_file(name, ".dbf");
  if (xb::file_in_use(path)) return false;
  try {
    dbf::Table::create(path, fields);
    return true;
  } catch (const std::exception& e) {
    xb::Error err;
    err.gen_code = xb::EG_CREATE;
    err.sub_system = "DBFCDX";
    err.description = e.what();
    err.operation = "DBCREATE";
    err.filename = name;
    err.can_default = true;
    xb::raise(err);
    return false;
  }
}

}  // namespace

int open_shared_table(const std::string& file, const std::string& alias) {
  // Without the table engine (tests of the publics alone) nothing opens.
  if (!xb::function_exists("DBUSEAREA")) return 0;
  for (;;) {
    try {
      xb::call_function("DBUSEAREA", {Value::logical(true), Value(), Value::str(file), Value::str(alias),
                                      Value::logical(true), Value::logical(false)});
      return dbf::workareas().find_alias(alias);
    } catch (const xb::XbError& e) {
      if (xb::raise(*e.error()) != xb::ErrorAction::Retry) return 0;
    }
  }
}

void recreate_deffac() { create_table("ZQdeffac.org", {{"LINEA", 'C', 250, 0}}); }

std::vector<ClienteRow> read_special_customers() {
  if (!xb::find_file("zqTpClie.dbf"))
    create_table("zqTpClie.dbf", {{"CLIENTE", 'C', 40, 0}, {"ACTIVO", 'L', 1, 0}, {"LADLL", 'C', 12, 0}});
  std::vector<ClienteRow> rows;
  OpenTable t("zqTpClie.dbf", "ZQTPCLIE");
  if (!t) return rows;
  const int cliente = t->field_index("CLIENTE"), activo = t->field_index("ACTIVO"), ladll = t->field_index("LADLL");
  for (t->go_top(); !t->eof(); t->skip(1)) {
    ClienteRow r;
    if (cliente >= 0) r.cliente = t->get(cliente).s();
    if (activo >= 0) r.activo = t->get(activo).l();
    if (ladll >= 0) r.ladll = t->get(ladll).s();
    rows.push_back(std::move(r));
  }
  return rows;
}

Value load_printer_codes() {
  std::vector<Value> codes;
  OpenTable t("CODCHAR.DBF", "CODCHAR");
  if (t) {
    for (t->go_top(); !t->eof(); t->skip(1))
      codes.push_back(Value::array({Value::str(field_text(t.area(), "CODCHAR")),
                                    Value::str(field_text(t.area(), "TYPE"))}));
  }
  return Value::array(std::move(codes));
}

void open_company_catalogue() {
  if (dbf::workareas().find_alias("CONTROL")) return;
  int before = dbf::workareas().selected();
  open_shared_table("ZQCTL.ORG", "CONTROL");
  dbf::workareas().select(before);
}

void read_printer_table(const std::string& folder) {
  std::string file = folder + "ZQINS.ORG";
  if (!xb::find_file(file)) return;
  OpenTable t(file, "ZQINS");
  if (!t) return;
  dbf::WorkArea& a = t.area();
  a.go_top();
  if (a.field_index("RAYA1") >= 0) xb::set_var("R1", a.get(a.field_index("RAYA1")));
  if (a.field_index("RAYA2") >= 0) xb::set_var("R2", a.get(a.field_index("RAYA2")));
  const std::string impresor = field_text(a, "IMPRESOR"), imprefac = field_text(a, "IMPREFAC"),
                    imprelet = field_text(a, "IMPRELET");
  xb::set_var("COMPRIME", Value::str(four(impresor, 0)));
  xb::set_var("EXPANDE", Value::str(four(impresor, 4)));
  xb::set_var("CONTROL1", Value::str(four(imprefac, 0)));
  xb::set_var("CONTROL2", Value::str(four(imprefac, 4)));
  xb::set_var("CONTROL3", Value::str(four(imprelet, 0)));
  xb::set_var("CONTROL4", Value::str(four(imprelet, 4)));
}

}  // namespace shell
