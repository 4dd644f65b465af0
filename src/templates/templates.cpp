#include "templates/templates.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

// Texts at least this long are evaluated one descriptor at a time (the
// evaluator's historical limit on one macro text).
constexpr size_t kWholeTextLimit = 498;

[[noreturn]] void bad_structure(const std::string& what) {
  xb::throw_error(xb::EG_ARG, "Estructura de tabla no válida: " + what, "CREARDBF");
}

dbf::FieldDesc descriptor_from(const Value& d) {
  if (!d.is_array() || d.a()->items.size() < 4) bad_structure("se esperaba {nombre, tipo, ancho, decimales}");
  const auto& it = d.a()->items;
  if (!it[0].is_str() || !it[1].is_str() || it[1].s().empty() || !it[2].is_num() || !it[3].is_num())
    bad_structure("descriptor con tipos incorrectos");
  dbf::FieldDesc f;
  f.name = xb::upper_name(it[0].s());
  f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(it[1].s()[0])));
  f.width = static_cast<int>(it[2].n());
  f.dec = static_cast<int>(it[3].n());
  return f;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

struct TemplateInfo {
  Structure fields;
  bool from_dictionary = false;
};

// The dictionary row's text for an upper-case name, if any.
bool dictionary_text(const std::string& name, std::string& text) {
  std::string path = dbf::resolve_file(kDictionary, ".dbf");
  if (!xb::is_file(path)) return false;
  std::unique_ptr<dbf::Table> t;
  try {
    t = dbf::Table::open(path, true, true);
  } catch (const dbf::DbfError& e) {
    xb::throw_error(xb::EG_OPEN, std::string("No se puede abrir el diccionario de tablas: ") + e.what(), "CREARDBF");
  }
  int ia = t->header().field_index("ARCHIVO"), ie = t->header().field_index("ESTRUCTURA");
  if (ia < 0 || ie < 0) xb::throw_error(xb::EG_CORRUPTION, "El diccionario de tablas no tiene ARCHIVO y ESTRUCTURA", "CREARDBF");
  const auto& fa = t->fields()[static_cast<size_t>(ia)];
  const auto& fe = t->fields()[static_cast<size_t>(ie)];
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image)) break;
    if (image[0] == '*') continue;  // a removed row describes nothing
    if (xb::upper_text(rtrim(dbf::decode_field(fa, image.data(), nullptr).s())) != name) continue;
    text = rtrim(dbf::decode_field(fe, image.data(), t->memo()).s());
    return true;
  }
  return false;
}

std::string template_path(const std::string& name) { return dbf::resolve_file(name, ".dbf"); }

}  // namespace

Structure structure_from_value(const Value& v) {
  if (!v.is_array()) bad_structure("no es una lista de campos");
  Structure s;
  for (const Value& d : v.a()->items) s.push_back(descriptor_from(d));
  if (s.empty()) bad_structure("no tiene campos");
  return s;
}

Value structure_value(const Structure& s) {
  std::vector<Value> rows;
  for (const auto& f : s)
    rows.push_back(Value::array({Value::str(f.name), Value::str(std::string(1, f.type)), Value::integer(f.width),
                                 Value::integer(f.dec)}));
  return Value::array(std::move(rows));
}

Structure parse_structure_text(const std::string& raw) {
  std::string text = rtrim(raw);
  if (text.size() < kWholeTextLimit) return structure_from_value(xb::eval(text));
  // Each descriptor runs from the character after the outer "{" or the ","
  // between descriptors up to its own "}" (no descriptor holds a "}").
  Structure s;
  std::string rest = text;
  while (!rest.empty() && rest[0] != '}') {
    size_t close = rest.find('}');
    if (close == std::string::npos || close < 1) bad_structure("texto sin cerrar");
    s.push_back(descriptor_from(xb::eval(rest.substr(1, close))));
    rest = rest.substr(close + 1);
  }
  if (s.empty()) bad_structure("no tiene campos");
  return s;
}

std::string structure_text(const Structure& s) {
  std::string t = "{";
  for (size_t i = 0; i < s.size(); ++i) {
    if (i) t += ",";
    t += "{\"" + s[i].name + "\",\"" + std::string(1, s[i].type) + "\"," + std::to_string(s[i].width) + "," +
         std::to_string(s[i].dec) + "}";
  }
  return t + "}";
}

Structure normalise(const Structure& s) {
  try {
    return dbf::make_header(s).fields;
  } catch (const dbf::DbfError& e) {
    bad_structure(e.what());
  }
}

bool same_structure(const Structure& a, const Structure& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (xb::upper_text(a[i].name) != xb::upper_text(b[i].name) || a[i].type != b[i].type || a[i].width != b[i].width ||
        a[i].dec != b[i].dec)
      return false;
  }
  return true;
}

Structure CREARDBF(const std::string& template_name, bool refresh_template) {
  const std::string name = xb::upper_text(rtrim(template_name));
  std::string text;
  if (dictionary_text(name, text)) {
    Structure s = normalise(parse_structure_text(text));
    if (refresh_template) {
      // The template table follows its row, but only while it is empty: a
      // template that holds records (installation data) is never emptied.
      std::string path = template_path(template_name);
      bool write = !xb::is_file(path);
      if (!write) {
        try {
          auto t = dbf::Table::open(path, true, true);
          write = t->refresh_count() == 0 && !same_structure(t->fields(), s);
        } catch (const dbf::DbfError&) {
          write = false;  // in use or unreadable: leave it to whoever holds it
        }
      }
      if (write) {
        try {
          dbf::Table::create(path, s);
        } catch (const dbf::DbfError&) {
          // Another terminal has it open; the structure is known anyway.
        }
      }
    }
    return s;
  }
  std::string path = template_path(template_name);
  if (!xb::is_file(path))
    xb::throw_error(xb::EG_OPEN, "No existe la plantilla " + template_name, "CREARDBF", {Value::str(template_name)});
  try {
    return dbf::Table::open(path, true, true)->fields();
  } catch (const dbf::DbfError& e) {
    xb::throw_error(xb::EG_OPEN, std::string("No se puede abrir la plantilla ") + template_name + ": " + e.what(),
                    "CREARDBF", {Value::str(template_name)});
  }
}

bool IGUALEST(const Value& a, const Value& b) {
  if (!a.is_array() || !b.is_array()) return false;
  return same_structure(structure_from_value(a), structure_from_value(b));
}

void register_template_functions() {
  xb::register_functions({
      {"CREARDBF",
       [](xb::Args& a) { return structure_value(CREARDBF(xb::arg(a, 0).s(), a.size() < 2)); }},
  });
}

}  // namespace common
