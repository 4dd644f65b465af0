#include "accounting/counters_dialog.h"

#include <filesystem>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr size_t kCaptionWidth = 45;
constexpr int kFixedSlots = 22;

bool parameter_on(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_logical() && v.l();
}

// Writes the caption (and the point-of-sale mark) of record `slot`,
// appending blank records up to it when the table is shorter.
bool write_slot(dbf::WorkArea& w, const CounterSlot& s) {
  while (w.record_count() < static_cast<uint32_t>(s.slot)) {
    if (!runner::APPENDLOCK()) return false;
    w.commit();
    w.unlock_all();
  }
  w.go_to(static_cast<uint32_t>(s.slot));
  if (!runner::LOCKR()) return false;
  common::put_field(w, "TEXTO", Value::str(s.caption));
  common::put_field(w, "USO_POS", Value::logical(s.pos));
  w.commit();
  w.unlock_all();
  return true;
}

}  // namespace

std::string counter_caption(const std::string& text) {
  std::string t = xb::rtrim_text(text);
  if (t.size() < kCaptionWidth) t += std::string(kCaptionWidth - t.size(), '.');
  return t.substr(0, kCaptionWidth);
}

const std::vector<std::string>& fixed_counter_captions() {
  static const std::vector<std::string> captions = [] {
    std::vector<std::string> c;
    for (const char* t :
         {"FACTURA DE VENTA", "FACTURA PUNTO DE VENTA......(Hasta 7 dígitos)", "PEDIDO DE VENTA", "COTIZACION",
          "REMISION", "COMPRA", "PEDIDO DE COMPRA", "ENTRADA INVENTARIO", "SALIDA INVENTARIO",
          "AJUSTE INVENTARIO...........(Hasta 7 dígitos)", "TRANSFERENCIA DE INVENTARIO.(Hasta 7 dígitos)",
          "ORDEN DE PRODUCCION.........(Hasta 6 dígitos)", "PRODUCCION..................(Hasta 6 dígitos)",
          "AJUSTE A LA PRODUCCION......(Hasta 5 dígitos)", "INGRESO DE CAJA", "EGRESO DE CAJA",
          "CONVERSION DOCUMENTOS - LT..(Hasta 7 dígitos)", "NOTA DEBITO", "NOTA CREDITO", "NOTA CONTABILIDAD",
          "AJUSTE CONTABLE", "TRANSFERENCIAS DE TESORERIA"})
      c.push_back(counter_caption(t));
    return c;
  }();
  return captions;
}

bool multi_origin_slots(std::vector<CounterSlot>& slots) {
  const bool sales = parameter_on("LPARMMLFAC"), pos = parameter_on("LPARMMLFAP");
  if (!sales && !pos) return true;
  std::vector<std::string> sales_series, pos_series;
  const std::string file = common::company_table("MULTIFAC", "MultiFac.dbf");
  if (std::filesystem::exists(dbf::resolve_file(file, ".dbf"))) {
    common::OpenedTable t(file, "MULTIFAC");
    if (t.ok()) {
      dbf::WorkArea& w = t.area();
      for (w.go_top(); !w.eof(); w.skip(1)) {
        if (w.deleted()) continue;
        const std::string text = xb::alltrim_text(common::field_value(w, "TEXTO").s());
        if (common::field_value(w, "USO_POS").l()) pos_series.push_back(counter_caption("POS - " + text));
        else sales_series.push_back(counter_caption(text));
      }
    }
  }
  if (sales_series.empty() && pos_series.empty()) {
    kit::msg_stop("Debe ingresar datos a la base \"MultiFac.dbf\"", "Atención.....");
    return false;
  }
  int next = kFixedSlots + 1;
  auto add = [&](const std::vector<std::string>& series, int first_slot, bool on, bool is_pos) {
    if (!on || series.size() < 2) return;
    slots.push_back({first_slot, series[0], is_pos});
    for (size_t i = 1; i < series.size(); ++i) slots.push_back({next++, series[i], is_pos});
  };
  add(sales_series, 1, sales, false);
  add(pos_series, 2, pos, true);
  return true;
}

void CONSECUTIVOS() {
  if (!ui::may_run("CONSECUTIVOS")) return;
  std::vector<CounterSlot> series;
  if (!multi_origin_slots(series)) return;
  const std::string file = common::company_table("ZQDOCUM", "ZQDOCUM.DBF");
  common::OpenedTable t(file, "ZQDOC");
  if (!t.ok()) return;
  dbf::WorkArea& w = t.area();
  const auto& fixed = fixed_counter_captions();
  for (size_t i = 0; i < fixed.size(); ++i) {
    CounterSlot s{static_cast<int>(i + 1), fixed[i], false};
    if (!write_slot(w, s)) return;
  }
  for (const auto& s : series)
    if (!write_slot(w, s)) return;
  w.go_top();

  kit::WorkAreaSource source(w.number(), true);
  kit::Dialog dlg("CONSECUTIVOS", "Consecutivos de Documentos");
  kit::DataGrid grid = dlg.data_grid(101);
  kit::GridColumn caption = kit::field_column("TEXTO", "DOCUMENTO");
  kit::GridColumn number = kit::field_column("NUM_INI", "PROX.NUM.");
  caption.width = 50;  // the dotted captions whole
  number.width = 10;
  number.editable = true;
  number.valid = [](const Value& v) { return v.is_str() && !xb::alltrim_text(v.s()).empty(); };
  grid.bind(source).column(caption).column(number);
  grid.set_focused_column(1);
  dlg.button(1, "&Salir", [&] { dlg.end(0); });
  dlg.activate();
}

}  // namespace accounting
