#include "data/printer_setup.h"

#include <filesystem>
#include <memory>

#include "common/failure_report.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "runner/net.h"
#include "terminal/terminal_params.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace data {

namespace {

using xb::Value;

const std::vector<std::string> kPorts = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void set(const std::string& name, Value v) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_public(name, std::move(v));
}

std::string field_text(const dbf::Table& t, const std::string& image, const char* name) {
  return dbf::field_text(t.header(), image.data(), name);
}

// Characters [from, from + 4) of a text, padded with blanks.
std::string four(const std::string& s, size_t from) {
  std::string r = from < s.size() ? s.substr(from, 4) : std::string();
  r.resize(4, ' ');
  return r;
}

// The folder ZQINI51 works in: the terminal's folder in the company when it
// holds the printer table, else the program folder.
std::string printer_folder() {
  const std::string folder = xb::get_var("G_CAMINO").s() + xb::get_var("USER").s();
  return exists(xb::resolve_path(folder + "ZQins.Org")) ? folder : std::string();
}

}  // namespace

void load_terminal_printer(const std::string& folder) {
  const std::string table = xb::resolve_path(folder + "ZQins.Org");
  if (!exists(table)) return;
  const std::string ports = xb::resolve_path(folder + "PUERTO.MEM");
  if (exists(ports)) {
    for (const auto& v : common::read_expected_mem(ports, common::printer_port_vars())) set(v.name, v.value);
  } else {
    common::set_printer_port_defaults();
  }
  std::unique_ptr<dbf::Table> t;
  try {
    t = dbf::Table::open(table, true, true);
  } catch (const dbf::DbfError&) {
    return;
  }
  std::string image;
  if (t->refresh_count() == 0 || !t->read_record(1, image)) image = t->blank_record();
  const std::string impresor = field_text(*t, image, "IMPRESOR"), fac = field_text(*t, image, "IMPREFAC"),
                    let = field_text(*t, image, "IMPRELET");
  set("R1", Value::str(field_text(*t, image, "RAYA1")));
  set("R2", Value::str(field_text(*t, image, "RAYA2")));
  set("COMPRIME", Value::str(four(impresor, 0)));
  set("EXPANDE", Value::str(four(impresor, 4)));
  set("CONTROL1", Value::str(four(fac, 0)));
  set("CONTROL2", Value::str(four(fac, 4)));
  set("CONTROL3", Value::str(four(let, 0)));
  set("CONTROL4", Value::str(four(let, 4)));
}

void ZQINI51() {
  if (!ui::may_run("ZQINI51")) return;
  const std::string folder = printer_folder();
  const std::string table = dbf::resolve_file(folder + "ZQINS.ORG", ".dbf");
  const std::string ports_file = xb::resolve_path(folder + "PUERTO.MEM");
  if (exists(ports_file)) {
    for (const auto& v : common::read_expected_mem(ports_file, common::printer_port_vars())) set(v.name, v.value);
  } else {
    set("P_FAC", Value::integer(1));
    set("P_LET", Value::integer(1));
    common::set_printer_port_defaults();
  }
  std::unique_ptr<dbf::Table> t;
  if (exists(table)) {
    try {
      t = dbf::Table::open(table, true, false);
    } catch (const dbf::DbfError&) {
      t.reset();
    }
  }
  std::string image;
  if (t && (t->refresh_count() == 0 || !t->read_record(1, image))) t.reset();
  const std::string codes = t ? four(field_text(*t, image, "IMPRESOR"), 0) + four(field_text(*t, image, "IMPRESOR"), 4)
                              : std::string(8, ' ');
  // Ports as positions (from 1) in the list; codes as numbers 0..255.
  const char* port_vars[] = {"P_LIS", "P_LISPV", "P_LISCM", "P_LISDS"};
  std::vector<Value> port(4), code(8);
  for (int i = 0; i < 4; ++i) port[static_cast<size_t>(i)] = Value::integer(static_cast<long long>(xb::get_var(port_vars[i]).n()) + 1);
  for (int i = 0; i < 8; ++i) code[static_cast<size_t>(i)] = Value::num(static_cast<unsigned char>(codes[static_cast<size_t>(i)]), 3, 0);

  kit::Dialog dlg("ZQINI51", "Configuración de impresoras");
  const char* labels[] = {"Puerto de salida Impres. Normal : ", "Puerto de salida Impres. POS    : ",
                          "Puerto de salida Cajón Monedero : ", "Puerto de salida Display        : "};
  int id = 101;
  for (int i = 0; i < 4; ++i) {
    dlg.say(id++, labels[i]);
    std::vector<std::string> items(kPorts.begin(), kPorts.end() - (i == 3 ? 0 : 1));
    dlg.combo(id++, items, kit::bind_value(port[static_cast<size_t>(i)]));
  }
  auto in_range = [](const Value& v) { return v.n() >= 0 && v.n() <= 255; };
  for (int i = 0; i < 8; ++i) {
    if (i % 4 == 0)
      dlg.say(id++, i == 0 ? "Secuencia para caracteres comprimidos :" : "Secuencia para cancelar compresión :");
    Value& v = code[static_cast<size_t>(i)];
    dlg.get(id++, kit::bind_value(v)).picture("999").valid([&v, in_range] { return in_range(v); });
  }
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  if (dlg.activate() != 1) return;

  std::string seq;
  for (const Value& v : code) seq += static_cast<char>(static_cast<int>(v.n()));
  if (t) {
    const int f = t->header().field_index("IMPRESOR");
    if (f >= 0) {
      // Read again under the lock: another terminal may have written it.
      if (!runner::ACCIONRED([&] { return t->lock_record(1); }, "Bloqueo de Registro", false, table)) {
        common::report_failure("ZQINI51",
                               "No se guardaron los códigos de la impresora: se canceló la espera de " + table + ".",
                               xb::EG_LOCK);
      } else if (!t->read_record(1, image)) {
        t->unlock_record(1);
        common::report_failure("ZQINI51", "No se guardaron los códigos de la impresora: no se pudo leer " + table + ".",
                               xb::EG_READ);
      } else {
        dbf::encode_field(t->fields()[static_cast<size_t>(f)], image.data(), Value::str(seq));
        t->write_record(1, image);
        t->unlock_record(1);
      }
    }
  }
  set("COMPRIME", Value::str(seq.substr(0, 4)));
  set("EXPANDE", Value::str(seq.substr(4, 4)));
  for (int i = 0; i < 4; ++i) set(port_vars[i], Value::integer(static_cast<long long>(port[static_cast<size_t>(i)].n()) - 1));
  // The port memory holds the P_ variables by name: a mask of one-character
  // wildcards would miss the 3-letter P_LIS, the normal printer's port.
  std::vector<xb::MemVar> saved;
  for (const char* name : {"P_FAC", "P_LET", "P_CHR", "P_LIS", "P_LISPV", "P_LISCM", "P_LISDS"})
    if (xb::var_exists(name)) saved.push_back({name, xb::get_var(name)});
  xb::write_mem_file(ports_file, saved);
}

void register_printer_functions() {
  xb::register_functions({
      {"ZQINI51",
       [](xb::Args&) {
         ZQINI51();
         return Value();
       }},
  });
}

}  // namespace data
