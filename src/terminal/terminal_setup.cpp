#include "terminal/terminal_setup.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/company_table.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/printers.h"
#include "migration/migration.h"
#include "runner/net.h"
#include "terminal/port_map.h"
#include "terminal/scale_command.h"
#include "terminal/terminal_params.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

const char* const kSave = "Grabar parámetros";
const char* const kLeave = "Salir sin grabar parámetros";

Value var(const char* name) { return xb::get_var(name); }

// The printers of the machine followed by the serial ports.
std::vector<std::string> printer_choices() {
  std::vector<std::string> items = kit::printer_names();
  for (int i = 1; i <= 6; ++i) items.push_back("COM" + std::to_string(i));
  return items;
}

// A text binding for a combo box: an unknown stored name shows as no choice
// and is kept until the user picks one.
kit::Binding text_of(Value& v) {
  return kit::bind([&v] { return Value::str(xb::alltrim_text(v.s())); }, [&v](const Value& n) { v = n; });
}

// The warehouse's name, empty when there is no such warehouse.
std::optional<std::string> warehouse_name(const std::string& code) {
  OpenedTable t(company_table("ZQBOD", "ZQBOD.DBF"), "Bod");
  if (!t.ok()) return std::nullopt;
  dbf::WorkArea& w = t.area();
  for (w.go_top(); !w.eof(); w.skip(1))
    if (!w.deleted() && field_value(w, "CODBOD").s() == code) return xb::alltrim_text(field_value(w, "NOMBOD").s());
  return std::nullopt;
}

// The warehouse into AUTORIZA of the company's own directory record.
void store_company_warehouse(const std::string& code) {
  OpenedTable t(company_table("ZQDIR", "ZQDIR.DBF"), "DirPar");
  if (!t.ok()) return;
  dbf::WorkArea& w = t.area();
  for (w.go_top(); !w.eof(); w.skip(1)) {
    if (w.deleted() || field_value(w, "CLAVE").s() != "00000") continue;
    if (!runner::LOCKR()) return;
    put_field(w, "AUTORIZA", Value::str(code));
    w.unlock_record(w.recno());
    return;
  }
}

struct Device {
  const char* label;
  const char* present;  // LPARMLIMxx
  const char* port;     // LPARMPTOxx or LPARMIMPPS
  const char* serial;   // PARMPTOSER's device, or null
};
constexpr Device kDevices[] = {
    {"Impresora P.O.S.:", "LPARMLIMPS", "LPARMIMPPS", nullptr},
    {"Cajón monedero:", "LPARMLIMCJ", "LPARMPTOCJ", nullptr},
    {"Display cliente:", "LPARMLIMDS", "LPARMPTODS", nullptr},
    {"Balanza:", "LPARMLIMBZ", "LPARMPTOBZ", "BALANZA"},
    {"Lector de barras:", "LPARMLIMLB", "LPARMPTOLB", "SCANNER"},
};

}  // namespace

int parity_code(const std::string& choice) {
  if (choice == "Ninguna") return 0;
  if (choice == "Impar-Odd") return 1;
  if (choice == "Mark") return 2;
  return 3;
}

bool PARMPTOSER(const std::string& device) {
  const bool scale = xb::upper_text(device) == "BALANZA";
  const std::string sfx = scale ? "BZ" : "LB";
  auto name = [&](const char* stem) { return "LPARM" + std::string(stem) + sfx; };
  Value port = var(name("PTO").c_str());
  Value speed = Value::str(std::to_string(static_cast<int>(var(name("BPS").c_str()).n())));
  Value bits = Value::str(std::to_string(static_cast<int>(var(name("BDD").c_str()).n())));
  const char* const parities[] = {"Ninguna", "Impar-Odd", "Mark", "Par-Even"};
  const int pcode = static_cast<int>(var(name("PRD").c_str()).n());
  Value parity = Value::str(parities[pcode >= 0 && pcode <= 3 ? pcode : 3]);
  const double stop_now = var(name("BDP").c_str()).n();
  Value stop = Value::str(stop_now == 1.5 ? "1.5" : stop_now >= 2 ? "2" : "1");
  Value enq = scale ? var("LPARMENQBZ") : Value::str(std::string(15, ' '));
  Value cd1 = scale ? var("LPARMCD1BZ") : Value::str(std::string(15, ' '));

  kit::Dialog dlg("DLG_PTOSERIAL",
                  scale ? "Configuración Puerto Serial Balanza" : "Configuración Puerto Serial Scanner");
  dlg.combo(102, printer_choices(), text_of(port));
  dlg.combo(104, {"1200", "2400", "4800", "9600", "19200", "38400"}, text_of(speed));
  dlg.combo(106, {"4", "5", "6", "7", "8"}, text_of(bits));
  dlg.combo(108, {"Par-Even", "Impar-Odd", "Ninguna", "Mark"}, text_of(parity));
  dlg.combo(110, {"1", "1.5", "2"}, text_of(stop));
  auto command_ok = [](const Value& v) {
    if (scale_command_bytes(v.s())) return true;
    kit::msg_stop("El comando sólo puede tener CHR(n) y textos entre comillas unidos con +", "Atención.....");
    return false;
  };
  kit::Get enq_get = dlg.get(112, kit::bind_value(enq)).picture("@!S15").valid([&] { return command_ok(enq); });
  kit::Get cd1_get = dlg.get(114, kit::bind_value(cd1)).picture("@!S15").valid([&] { return command_ok(cd1); });
  dlg.on_init([&] {
    enq_get.enable(scale);
    cd1_get.enable(scale);
  });
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).set_tooltip(kSave);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().set_tooltip(kLeave);
  if (dlg.activate() != 1) return false;
  if (scale && (!scale_command_bytes(enq.s()) || !scale_command_bytes(cd1.s()))) return false;

  xb::set_var(name("PTO"), Value::str(xb::alltrim_text(port.s())));
  xb::set_var(name("BPS"), Value::num(std::atof(speed.s().c_str())));
  xb::set_var(name("BDD"), Value::num(std::atof(bits.s().c_str())));
  xb::set_var(name("PRD"), Value::num(parity_code(xb::alltrim_text(parity.s()))));
  xb::set_var(name("BDP"), Value::num(std::atof(stop.s().c_str()), -1, 1));
  if (scale) {
    xb::set_var("LPARMENQBZ", enq);
    xb::set_var("LPARMCD1BZ", cd1);
  }
  return true;
}

namespace {

// The parameter file of this terminal and the tables the dialog needs,
// made when missing, and the defaults of the parameters left empty.
// Returns the parameter file's path.
std::string prepare_parameters() {
  // The ports of page 2 lead where the port maps say: faulty lines first.
  warn_port_map_faults(true);
  const std::string multifac = company_table("MULTIFAC", "MultiFac.dbf");
  std::error_code ec;
  if (!std::filesystem::exists(dbf::resolve_file(multifac, ".dbf"), ec)) CREA_FIC(Value::str("MultiFac.org"), multifac);
  const std::string params = terminal_param_file();
  if (!std::filesystem::exists(params, ec)) reset_terminal_params(true);
  if (xb::alltrim_text(var("LPARMIMPNR").s()).empty()) xb::set_var("LPARMIMPNR", Value::str(kit::default_printer_name()));
  if (xb::alltrim_text(var("LPARMCCCJP").s()).empty()) xb::set_var("LPARMCCCJP", Value::str(xb::padr_text("1.1.05.05", 15)));
  if (!var("LPARMLASER").is_num()) xb::set_var("LPARMLASER", Value::num(1));
  return params;
}

// The copies of the terminal's parameters the dialog edits; "&Grabar"
// stores them.
class ParameterEdits {
 public:
  ParameterEdits() {
    for (const auto& p : terminal_params()) edits_.emplace_back(p.name, var(p.name));
  }
  Value& operator[](const std::string& name) {
    for (auto& e : edits_)
      if (e.first == name) return e.second;
    return edits_.front().second;
  }
  // Into the memory variables, but for the serial settings: those belong
  // to PARMPTOSER, which stores them itself.
  void store() const {
    const std::string serial = " LPARMPTOBZ LPARMBPSBZ LPARMBDDBZ LPARMPRDBZ LPARMBDPBZ LPARMENQBZ LPARMCD1BZ"
                               " LPARMPTOLB LPARMBPSLB LPARMBDDLB LPARMPRDLB LPARMBDPLB ";
    for (const auto& e : edits_)
      if (serial.find(" " + e.first + " ") == std::string::npos) xb::set_var(e.first, e.second);
  }

 private:
  std::vector<std::pair<std::string, Value>> edits_;
};

// Page 1: the switches, the POS's VAT type, warehouse and base price list,
// and the cash account (edited in MCODIGO, which the caller declares).
void add_general_page(kit::Controls p1, ParameterEdits& edit) {
  const char* const checks[][2] = {
      {"LPARMPRFCH", "Parámetro reservado"},
      {"LPARMEDPRP", "Editar precio en P.O.S."},
      {"LPARMMLFAC", "Varias series de facturas"},
      {"LPARMMLFAP", "Varias series de facturas P.O.S."},
      {"LPARMACBTP", "Aceleradores en botones P.O.S."},
      {"LPARMPASLI", "Grabar línea P.O.S. desde el último campo"},
      {"LPARMINPOS", "Vender en P.O.S. sin existencia"},
      {"LPARMINFAC", "Facturar sin existencia"},
      {"LPARMEXCUP", "El guión de líneas puede rechazar una línea"},
  };
  int id = 101;
  for (const auto& c : checks) p1.check(id++, c[1], kit::bind_value(edit[c[0]]));
  p1.say(120, "Tipo de IVA P.O.S.:");
  p1.get(121, kit::bind_value(edit["LPARMTPIVP"])).picture("#").valid([&edit] {
    const std::string v = xb::alltrim_text(edit["LPARMTPIVP"].s());
    if (v == "1" || v == "3") return true;
    kit::msg_alert("Tipo de IVA debe ser 1 ó 3", "Atención.....");
    return false;
  });
  p1.say(122, "Bodega P.O.S.:");
  kit::Say bod_name = p1.say(124, "");
  p1.get(123, kit::bind_value(edit["LPARMBDPOS"])).picture("@!").valid([&edit, bod_name]() mutable {
    const std::string code = edit["LPARMBDPOS"].s();
    if (xb::alltrim_text(code).empty()) return true;
    auto found = warehouse_name(code);
    if (!found) {
      kit::msg_stop("Bodega no existe", "Atención.....");
      return false;
    }
    bod_name.set_text(*found);
    return true;
  });
  p1.say(125, "Lista de precio base:");
  p1.get(126, kit::bind_value(edit["LPARMPRBSP"])).picture("!").valid([&edit] {
    const std::string v = xb::alltrim_text(edit["LPARMPRBSP"].s());
    if (v.size() == 1 && v[0] >= 'A' && v[0] <= 'D') return true;
    kit::msg_alert("Precio debe ser A,B,C ó D", "Atención.....");
    return false;
  });
  p1.say(127, "Cuenta de caja:");
  p1.get(128, kit::bind_var("MCODIGO")).picture("@!");
}

// Page 2: the printers, and each device with its port or its serial
// settings, the port enabled only while the device is present.
void add_devices_page(kit::Controls p2, ParameterEdits& edit) {
  const auto printers = printer_choices();
  p2.say(201, "Impresora normal:");
  p2.combo(202, printers, text_of(edit["LPARMIMPNR"]));
  p2.say(203, "Tipo de impresora:");
  p2.radio(204, {"Gráfica (por el controlador)", "Texto (matriz de puntos)"}, kit::bind_value(edit["LPARMLASER"]));
  int id = 210;
  for (const Device& d : kDevices) {
    p2.say(id, d.label);
    Value& present = edit[d.present];
    kit::RadioGroup radio = p2.radio(id + 1, {"Sí", "No"}, kit::bind_value(present));
    kit::Control port;
    if (d.serial) {
      const std::string dev = d.serial;
      port = p2.button(id + 2, "Configurar", [dev] { PARMPTOSER(dev); });
    } else {
      port = p2.combo(id + 2, printers, text_of(edit[d.port]));
    }
    port.enable(present.n() == 1);
    radio.on_change([port, radio]() mutable { port.enable(radio.selected() == 1); });
    id += 3;
  }
}

}  // namespace

void PARAMETRIZA() {
  if (!ui::may_run("PARAMETRIZA")) return;
  const std::string params = prepare_parameters();
  // The core tables open as for any option of the company (the warehouse
  // is looked up when typed).
  ZQABRE();

  ParameterEdits edit;
  kit::Dialog dlg("FOLD_PARAMET", "Configuración del Sistema");
  kit::Folder folder = dlg.folder(100, {"&1. Parámetros Generales", "&2. Periféricos       "});
  // The cash account is edited in MCODIGO, the chart's lookup variable, so
  // F4 there opens the chart and writes the chosen account into it.
  xb::PrivateFrame lookup_vars("PARAMETRIZA");
  lookup_vars.declare("MCODIGO", edit["LPARMCCCJP"]);
  add_general_page(folder.page(1), edit);
  xb::SetKeyGuard keys;
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args&) {
    if (xb::function_exists("ZQCONTRA")) xb::call_function("ZQCONTRA");
    return Value();
  }));
  add_devices_page(folder.page(2), edit);

  dlg.button(1, "&Grabar", [&] { dlg.end(1); }).set_tooltip(kSave);
  dlg.button(2, "&Salir", [&] { dlg.end(0); }).cancel().set_tooltip(kLeave);
  const int result = dlg.activate();
  edit["LPARMCCCJP"] = xb::get_var("MCODIGO");
  if (result == 1) {
    edit.store();
    store_company_warehouse(edit["LPARMBDPOS"].s());
  }
  dbf::workareas().close_all();
  // A terminal that never worked in this company has no folder there yet.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(params).parent_path(), ec);
  save_terminal_params(params);
}

void register_terminal_setup_functions() {
  xb::register_functions({
      {"PARAMETRIZA", [](xb::Args&) { PARAMETRIZA(); return Value(); }},
      {"PARMPTOSER", [](xb::Args& a) { return Value::logical(PARMPTOSER(xb::arg(a, 0).s())); }},
  });
}

}  // namespace common
