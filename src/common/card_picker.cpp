#include "common/card_picker.h"

#include <filesystem>

#include "common/account_lookups.h"
#include "common/area_snapshot.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/focused_field.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

std::string text_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

std::string company_file(const char* public_name, const char* file) {
  const std::string given = text_var(public_name);
  return given.empty() ? text_var("G_CAMINO") + file : given;
}

Value column(const char* heading, const char* expr, int width, const char* picture = "@K") {
  return Value::array({Value::str(heading), Value::str(expr), Value::str(".T."), Value::str(picture),
                       Value::integer(width)});
}

Value texts(std::initializer_list<const char*> items) {
  std::vector<Value> v;
  for (const char* i : items) v.push_back(Value::str(i));
  return Value::array(v);
}

}  // namespace

int open_card_lookup_table(bool shared) {
  const std::string table = dbf::resolve_file(company_file("F4DIREC", "F4DIREC.DBF"), ".dbf");
  const std::string bag = dbf::resolve_file(company_file("F4DIRECX1", "F4DIRECX1.CDX"), ".cdx");
  try {
    if (!std::filesystem::exists(table))
      dbf::Table::create(table, {{"APLICA", 'C', 1}, {"CODCONT", 'C', 20}, {"CLAVE", 'C', 5}, {"NOMBRE", 'C', 40},
                                 {"NIT", 'C', 25}, {"SALDO", 'N', 15, 2}});
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = shared;
    dbf::WorkArea& w = dbf::workareas().open(table, "F4DIREC", o);
    // The bag only indexes the table: one left unusable (a terminal killed
    // while making it) is made again.
    bool have_bag = false;
    if (std::filesystem::exists(bag)) {
      try {
        w.order_list_add(bag);
        have_bag = true;
      } catch (const std::exception&) {
        std::filesystem::remove(bag);
      }
    }
    if (!have_bag) {
      w.order_create(bag, "CODCONT", "APLICA+CODCONT+CLAVE", "!DELETED()", false);
      w.order_create(bag, "CLAVE", "CLAVE", "!DELETED()", false);
      w.order_create(bag, "NOMBRE", "NOMBRE", "!DELETED()", false);
      w.order_create(bag, "NIT", "NIT", "!DELETED()", false);
      w.set_order(1);
    }
    return w.number();
  } catch (const xb::XbError&) {
    throw;
  } catch (const std::exception& e) {
    xb::throw_error(xb::EG_OPEN, "No se pudo abrir la tabla de tarjetas " + table + ": " + e.what(), "ZQDETG4");
  }
}

Value card_lookup_columns() {
  return Value::array({column("C\xA2" "d.Contable", "F4DIREC->CODCONT", 13), column("Clave", "F4DIREC->CLAVE", 8),
                       column("Nombre", "OEMTOANSI(F4DIREC->NOMBRE)", 30), column("NIT/CC", "F4DIREC->NIT", 13),
                       column("Saldo", "F4DIREC->SALDO", 15, "@( 999,999,999.99")});
}

bool ZQDETG4(const std::string& area) {
  if (kit::focused_field().id == 0) return false;
  const std::string kind = area == "PAG" ? "P" : "C";
  xb::SetKeyGuard keys;
  for (int k : {xb::K_F3, xb::K_F4, xb::K_F7}) xb::set_key(k, Value());

  // The typed text: a card code, control account then directory key.
  const Value typed = xb::get_var("BBKEY");
  const std::string text = typed.is_str() ? xb::alltrim_text(typed.s()) : std::string();
  std::string control, key;
  if (text.size() > 1 && dbf::workareas().find_alias("MAESTRO") > 0) {
    dbf::WorkArea& m = *dbf::workareas().area(dbf::workareas().find_alias("MAESTRO"));
    dbf::AreaSelect here(dbf::workareas(), m.number());
    if (m.seek(Value::str(text), false)) {
      control = CODCXC();
      key = xb::rtrim_text(m.get(m.field_index("APU_DIR")).s());
    }
  }
  // The caller's area is selected again once the table is closed.
  const int caller = dbf::workareas().selected();
  const int table = open_card_lookup_table();
  dbf::WorkArea& w = *dbf::workareas().area(table);
  bool chosen = false;
  struct CloseTable {
    int area, caller;
    ~CloseTable() {
      dbf::workareas().close(area);
      dbf::workareas().select(caller);
    }
  } close_table{table, caller};
  {
    dbf::workareas().select(table);
    const std::string filter = "APLICA == \"" + kind + "\"";
    w.set_filter(xb::compile_block(filter), filter);
    w.set_order(1);
    std::string place = xb::rtrim_text(control);
    place.resize(20, ' ');
    if (control.empty() || !w.seek(Value::str(kind + place + key), false)) w.go_top();
    if (!key.empty()) assign_or_publish("CCLVNEWEDVS", Value::str(key));
    PUBLICA("B_M", card_lookup_columns());
    const Value order = xb::get_var("NORDEDITVSDIR");
    xb::call_function("EDITORVSDIR", {Value::logical(false), texts({"Cód.Contable", "Clave", "Nombre", "NIT"}),
                                      texts({"CODCONT", "CLAVE", "NOMBRE", "NIT"}), Value::str(kind),
                                      order.is_num() ? order : Value::integer(1)});
    const Value tecla = xb::get_var("TECLA"), salida = xb::get_var("SALIDA");
    chosen = tecla.is_str() && salida.is_str() && tecla.s() == salida.s() && !w.eof();
    if (chosen) {
      const std::string party = w.get(w.field_index("CLAVE")).s();
      const std::string code = kind + xb::rtrim_text(w.get(w.field_index("CODCONT")).s()) + party;
      assign_or_publish("CCLVNEWEDVS", Value::str(party));
      if (const int m = dbf::workareas().find_alias("MAESTRO"); m > 0)
        dbf::workareas().area(m)->seek(Value::str(code), false);
    }
  }
  return chosen;
}

void register_card_picker() {
  xb::register_functions({
      {"ZQDETG4", [](xb::Args& a) { return Value::logical(ZQDETG4(text_arg(a, 0))); }},
  });
}

}  // namespace common
