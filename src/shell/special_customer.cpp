#include "shell/special_customer.h"

#include "dbf/engine_error.h"
#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "runner/open_table.h"
#include "runner/tpublic.h"
#include "shell/addons.h"
#include "shell/fatal_start.h"
#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

ClienteReader& reader() {
  static ClienteReader r;
  return r;
}

const std::string kCrLf = "\r\n";

}  // namespace

std::vector<ClienteRow> read_cliente_table() {
  std::vector<ClienteRow> rows;
  std::string file = dbf::resolve_file("zqTpClie.dbf", ".dbf");
  try {
    if (!xb::find_file(file)) dbf::Table::create(file, {{"CLIENTE", 'C', 40}, {"ACTIVO", 'L', 1}, {"LADLL", 'C', 12}});
    dbf::WorkAreas& w = dbf::workareas();
    dbf::AreaSelect keep(w, w.selected());
    dbf::WorkArea* area = runner::open_shared(file, "ZQTPCLIE", "CHECKCLIESP");
    if (!area) return rows;
    runner::AreaCloser close(area->number());
    int cliente = area->field_index("CLIENTE"), activo = area->field_index("ACTIVO"), ladll = area->field_index("LADLL");
    for (area->go_top(); !area->eof(); area->skip(1))
      rows.push_back(ClienteRow{cliente >= 0 ? area->get(cliente).s() : std::string(),
                                activo >= 0 && area->get(activo).l(), ladll >= 0 ? area->get(ladll).s() : std::string()});
  } catch (const dbf::DbfError& e) {
    dbf::throw_runtime_error(e, xb::EG_CORRUPTION, "CHECKCLIESP");
  }
  return rows;
}

ClienteCheck check_special_customer(const std::vector<ClienteRow>& rows, std::string_view el_cliente,
                                    const std::function<bool(std::string_view)>& dll_exists) {
  ClienteCheck c;
  int active = 0;
  for (const auto& r : rows) active += r.activo ? 1 : 0;
  if (active > 1) return ClienteCheck{1, false, {}};
  if (active == 0) return c;
  if (xb::alltrim_text(el_cliente).empty()) return ClienteCheck{2, false, {}};
  // CLIENTE "equals" the name as xBase "=" compares texts: it begins with it.
  std::string wanted = xb::upper_text(el_cliente);
  const ClienteRow* row = nullptr;
  for (const auto& r : rows) {
    if (xb::upper_text(r.cliente).starts_with(wanted)) {
      row = &r;
      break;
    }
  }
  if (!row) return ClienteCheck{3, false, {}};
  if (!row->activo) return ClienteCheck{4, false, {}};
  c.dll = xb::alltrim_text(row->ladll);
  if (c.dll.empty()) return ClienteCheck{5, false, c.dll};
  // The name comes from data: only a plain file of the program folder.
  if (!xb::is_plain_file_name(c.dll) || !dll_exists(c.dll)) return ClienteCheck{6, false, c.dll};
  c.load = true;
  return c;
}

std::string special_customer_message(int n, std::string_view dll) {
  std::string detail;
  switch (n) {
    case 1: detail = "No puede haber más de uno definido al mismo tiempo." + kCrLf + "Por favor corrija el archivo \"zqTpClie.dbf\""; break;
    case 2: detail = "Verifique consistencia entre archivos \"zqTpClie.dbf\" y \"zqInici.zq\""; break;
    case 3: detail = "Verifique que el Nombre del Cliente coincida en archivos \"zqTpClie.dbf\" y \"zqInici.zq\""; break;
    case 4: detail = "Verifique que el Cliente definido en \"zqInici.zq\" esté activo en \"zqTpClie.dbf\"."; break;
    case 5: detail = "Verifique que la correspondiente DLL esté definida en el archivo \"zqTpClie.dbf\"."; break;
    case 6: detail = "La librería \"" + xb::alltrim_text(dll) + "\" no existe."; break;
    default: break;
  }
  return "Error en la definición de Clientes Especiales." + kCrLf + detail;
}

void set_cliente_reader(ClienteReader r) { reader() = std::move(r); }

void CHECKCLIESP() {
  auto ext = runner::public_container("OAEXT1");
  if (!ext) ext = runner::create_public_container("OAEXT1");
  ext->add("lHayCliEsp", xb::Value::logical(false));
  ext->add("cDllClie", xb::Value::str(""));
  std::vector<ClienteRow> rows = reader() ? reader()() : read_cliente_table();
  // A script that never named a customer leaves the member out: no name.
  std::string el_cliente = ext->has("ElCliente") ? ext->get("ElCliente").s() : std::string();
  ClienteCheck c = check_special_customer(rows, el_cliente, [](std::string_view name) {
    return xb::find_file(name).has_value();
  });
  if (c.error == 5 || c.error == 6 || c.load) ext->set("cDllClie", xb::Value::str(c.dll));
  if (c.error) ERROCLIENTE(special_customer_message(c.error, c.dll));
  if (!c.load) return;
  AddonLoad r = load_addon(c.dll);
  // A library that is there but does not load would leave the customer's
  // routines missing behind a flag saying they are present: stop instead.
  if (!r.ok)
    ERROCLIENTE("Error en la definición de Clientes Especiales." + kCrLf + "La librería \"" + c.dll +
                "\" no pudo cargarse: " + r.error);
  ext->set("lHayCliEsp", xb::Value::logical(true));
}

void ERROCLIENTE(std::string_view text) {
  release_addon("QLVDLL1.DLL");
  release_addon("QLVDLL2.DLL");
  end_start("MSGSTOP", {xb::Value::str(std::string(text)), xb::Value::str("Atención.....")});
}

}  // namespace shell
