// ADMONUSERS: "Control de Terminales", the active state of each terminal in
// the current company's registry, switched by a double click or Enter (a
// terminal that ended abruptly stays active until someone switches it off).
#include <filesystem>

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "shell/rights.h"
#include "shell/users.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

// The registry's path variable when the table catalogue has set it, else
// the registry's name in the company's folder; empty when there is none.
std::string registry_path() {
  const std::string folder = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  const xb::Value var = xb::get_var("ZQUSERS");
  std::string name = var.is_str() ? xb::alltrim_text(var.s()) : std::string();
  if (name.empty() && !folder.empty()) name = folder + "\\ZQusers.dbf";
  const std::string path = name.empty() ? std::string() : xb::resolve_path(name);
  return !path.empty() && std::filesystem::exists(path) ? path : std::string();
}

}  // namespace

void ADMONUSERS() {
  if (!ui::may_run("ADMONUSERS")) return;
  const std::string path = registry_path();
  if (path.empty()) {
    kit::msg_stop("No hay una empresa seleccionada.", "Atención.....");
    return;
  }
  dbf::WorkAreas areas;
  dbf::WorkArea* wa = nullptr;
  try {
    wa = &areas.open(path, "USR", {false, true, false});
  } catch (const std::exception&) {
    kit::msg_stop("No se pudo abrir el registro de terminales.", "Atención.....");
    return;
  }
  const int term = wa->field_index("TERMINAL"), active = wa->field_index("ACTIVO");
  if (term < 0 || active < 0) return;
  struct Row {
    uint32_t recno;
    std::string terminal, state;
  };
  std::vector<Row> rows;
  auto read_rows = [&] {
    rows.clear();
    for (wa->go_top(); !wa->eof(); wa->skip(1))
      rows.push_back({wa->recno(), xb::alltrim_text(wa->get(term).s()),
                      xb::alltrim_text(wa->get(active).s()) == "S" ? "Si" : "No"});
  };
  read_rows();
  kit::Dialog dlg("DLG_TERMINALES", "Control de Terminales");
  kit::Grid grid = dlg.grid(101);
  auto show_rows = [&] {
    grid.source(static_cast<int>(rows.size()), [&](int row, int col) {
      if (row < 1 || row > static_cast<int>(rows.size())) return std::string();
      return col == 1 ? rows[row - 1].terminal : rows[row - 1].state;
    });
  };
  dlg.say(102, "Doble Click o ENTER");
  dlg.say(103, "para cambiar estado");
  grid.on_activate([&] {
    const int n = grid.current();
    if (n < 1 || n > static_cast<int>(rows.size())) return;
    const uint32_t recno = rows[n - 1].recno;
    wa->go_to(recno);
    if (!wa->lock_record()) {
      kit::msg_stop("El registro está en uso en otra terminal.", "Atención.....");
      return;
    }
    wa->put(active, xb::Value::str(xb::alltrim_text(wa->get(active).s()) == "S" ? "N" : "S"));
    wa->commit();
    wa->unlock_record(recno);
    read_rows();
    show_rows();
    grid.set_current(n);
  });
  dlg.button(1, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.on_init([&] {
    grid.columns({"Terminal", "Activo"}, {std::max(60, grid.geometry().w - 120)});
    show_rows();
    if (!rows.empty()) grid.set_current(1);
  });
  dlg.activate();
}

}  // namespace shell
