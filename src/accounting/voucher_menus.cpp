#include "accounting/voucher_menus.h"

#include <filesystem>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/running_totals.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "forms/function_keys.h"
#include "forms/radio_choice.h"
#include "kit/data_grid.h"
#include "kit/work_area_source.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string text_of(const Value& v) { return v.is_str() ? v.s() : std::string(); }

// The keys a chooser switches off while it is open, put back after.
class KeysOff {
 public:
  explicit KeysOff(std::initializer_list<int> keys) {
    for (int k : keys) xb::set_key(k, Value());
  }

 private:
  xb::SetKeyGuard guard_;
};

}  // namespace

int voucher_counter(const std::string& type) {
  static const std::pair<const char*, int> kSlots[] = {{"NT", 20}, {"AJ", 21}, {"ND", 18}, {"NC", 19},
                                                       {"IN", 15}, {"EG", 16}, {"TR", 22}};
  const std::string t = xb::upper_text(xb::alltrim_text(type));
  for (const auto& [name, slot] : kSlots)
    if (t == name) return slot;
  return 0;
}

std::vector<std::pair<std::string, std::string>> voucher_types(const std::string& area) {
  const std::pair<std::string, std::string> nd{"ND Nota &Débito", "ND"}, nc{"NC Nota &Crédito", "NC"},
      other{"Ot&ro", "  "};
  if (area == "COB") return {{"&IN Ingreso", "IN"}, nd, nc, other};
  if (area == "PAG") return {{"&EG Egreso", "EG"}, nd, nc, other};
  if (area == "BAN") return {{"&TR Transferencia", "TR"}, nd, nc, other};
  return {{"&NT Nota de Contabilidad", "NT"}, {"&AJ Ajuste", "AJ"}, nd, nc,
          {"&IN Ingreso", "IN"},           {"&EG Egreso", "EG"}, other};
}

bool MENUTIPCMP(const std::string& field, const std::string& area) {
  const auto types = voucher_types(xb::upper_text(xb::alltrim_text(area)));
  common::RadioChoice c;
  c.title = "Tipo de Asiento";
  for (const auto& [label, type] : types) c.items.push_back(label);
  int choice = 0;
  {
    KeysOff off{xb::K_F3, xb::K_F4, xb::K_F7};
    choice = common::choose_item(c, false);
  }
  const std::string type = choice > 0 ? types[static_cast<size_t>(choice) - 1].second : "  ";
  common::assign_or_publish(field, Value::str(type));
  return true;
}

std::vector<std::string> document_types(const std::string& account) {
  const std::string a = xb::alltrim_text(account);
  auto begins = [&](const char* p) { return a.rfind(p, 0) == 0; };
  const std::vector<std::string> common_tail = {"CA Cancelación", "AB Abono",     "RE Retención",
                                                "DE Descuento",   "DV Devolución", "IN Interés",
                                                "ND Nota Débito", "NC Nota Crédito"};
  if (begins("1.1.05.")) return {"EC Entrada a caja", "SC Salida de caja"};
  if (begins("1.1.10.") || begins("1.1.20."))
    return {"CH Cheque",      "DP Depósito",          "ND Nota Débito",     "NC Nota Crédito",
            "AN Anulación movimiento", "AD Anulación Débito", "AC Anulación Crédito"};
  if (begins("2.") || begins("5.") || begins("6.") || begins("7.")) {
    std::vector<std::string> r = {"CC Compra crédito", "CE Compra contado"};
    r.insert(r.end(), common_tail.begin(), common_tail.end());
    return r;
  }
  if (begins("4.") || begins("1.3.") || begins("1.5.")) {
    std::vector<std::string> r = {"FC Venta crédito", "FE Venta contado"};
    r.insert(r.end(), common_tail.begin(), common_tail.end());
    return r;
  }
  return {"NC Nota de contabilidad"};
}

bool VALTIPCO(const std::string& account, const std::string& var, bool asked) {
  // Typing the type is the quick way on a long voucher: the chooser is
  // there for who does not know it.
  if (!asked && !xb::alltrim_text(text_of(xb::get_var(var))).empty()) return true;
  common::RadioChoice c;
  c.items = document_types(account);
  c.title = "Tipo Doc.";
  int choice = 0;
  {
    KeysOff off{xb::K_F2, xb::K_F3, xb::K_F4, xb::K_F5, xb::K_F6, xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F10,
                xb::K_F11, xb::K_F12};
    choice = common::choose_item(c, false);
  }
  if (choice > 0) common::assign_or_publish(var, Value::str(c.items[static_cast<size_t>(choice) - 1].substr(0, 2)));
  return true;
}

PendingChoice MUESTRAPEND(const std::string& title) {
  dbf::WorkArea& a = *W().current();
  kit::WorkAreaSource src(a.number());
  kit::Dialog dlg("MuestraPend", title);
  dlg.default_size(460, 420);
  dlg.say(102, title).center().raised().place(12, 10, 436, 24);
  kit::DataGrid grid = dlg.data_grid(150);
  grid.place(12, 44, 436, 310);
  grid.bind(src);
  const Value bm = xb::get_var("B_M");
  if (bm.is_array()) {
    for (const Value& row : bm.a()->items) {
      if (!row.is_array() || row.a()->items.size() < 2) continue;
      const auto& r = row.a()->items;
      const int width = r.size() > 4 && r[4].is_num() ? static_cast<int>(r[4].n()) : 0;
      grid.column(kit::shown_field_column(text_of(r[1]), text_of(r[0]), width));
    }
  }
  common::assign_or_publish("RESPU", Value::integer(0));
  auto choose = [&] {
    if (a.eof()) return;
    common::assign_or_publish("LCANCSELE", Value::logical(false));
    common::assign_or_publish("LCANCTODO", Value::logical(false));
    common::ZQMODELI();
    dlg.end(1);
  };
  grid.on_enter(choose).on_double_click(choose);
  // The caller's function keys work in the list as in any wait (F4, the
  // lookup of a field, has no field here).
  grid.on_key([](int key) { return key <= xb::K_F2 && key != xb::K_F4 && xb::run_set_key(key); });
  dlg.button(200, "&Modif/Elim", choose).place(12, 368, 136, 30);
  dlg.button(201, "&Nuevo", [&] {
       common::assign_or_publish("LCANCSELE", Value::logical(true));
       common::assign_or_publish("LCANCTODO", Value::logical(false));
       dlg.end(2);
     })
      .place(162, 368, 136, 30);
  dlg.button(202, "&Cancelar", [&] {
       common::assign_or_publish("LCANCSELE", Value::logical(true));
       common::assign_or_publish("LCANCTODO", Value::logical(true));
       dlg.end(0);
     })
      .cancel()
      .place(312, 368, 136, 30);
  // Esc is Cancelar.
  common::assign_or_publish("LCANCSELE", Value::logical(true));
  common::assign_or_publish("LCANCTODO", Value::logical(true));
  switch (dlg.activate()) {
    case 1: return PendingChoice::Chosen;
    case 2: return PendingChoice::New;
    default: return PendingChoice::Leave;
  }
}

EndChoice FINASIENTO(bool has_lines) {
  struct Item {
    const char* label;
    EndChoice choice;
  };
  std::vector<Item> items;
  if (has_lines) items.push_back({"&Guardar Asiento", EndChoice::Save});
  items.push_back({"&Retomar Asiento", EndChoice::Resume});
  items.push_back({"&Cancelar Asiento", EndChoice::Drop});
  items.push_back({"Conta&bilizar", EndChoice::Post});
  common::RadioChoice c;
  c.title = "Terminar Asiento";
  for (const auto& i : items) c.items.push_back(i.label);
  const int n = common::choose_item(c, false);
  return n > 0 ? items[static_cast<size_t>(n) - 1].choice : EndChoice::Close;
}

bool ensure_voucher_formats() {
  const std::string file = common::company_table("ZQCOMPR", "ZQcompr.dbf");
  const std::string path = xb::resolve_path(file);
  try {
    if (!std::filesystem::exists(path))
      dbf::Table::create(path, {{"EGRESO", 'C', 5, 0, 0}, {"INGRESO", 'C', 5, 0, 0}, {"NOTA", 'C', 5, 0, 0}});
  } catch (const std::exception& e) {
    common::report_failure("DBCREATE", "No se pudo crear " + file + ".\n" + e.what(), xb::EG_CREATE);
    return false;
  }
  common::OpenedTable t(file, "ZQCOMPR", false);
  if (!t.ok()) return false;
  dbf::WorkArea& a = t.area();
  a.go_top();
  if (a.eof() && a.append_blank()) {
    for (const char* f : {"EGRESO", "INGRESO", "NOTA"}) common::put_field(a, f, Value::str("EGRE1"));
    a.commit();
    a.unlock_all();
  }
  return true;
}

void SELECFRMCOB() {
  std::string format;
  if (ensure_voucher_formats()) {
    common::OpenedTable t(common::company_table("ZQCOMPR", "ZQcompr.dbf"), "ZQCOMPR");
    if (t.ok()) {
      t.area().go_top();
      const bool payable = xb::alltrim_text(text_of(xb::get_var("M_APLICA"))) == "P";
      format = text_of(common::field_value(t.area(), payable ? "EGRESO" : "INGRESO"));
    }
  }
  const Value menu = xb::get_var("N_MENU"), option = xb::get_var("OPCION"), module = xb::get_var("MODULO");
  common::assign_or_publish("N_MENU", Value::integer(4));
  common::assign_or_publish("OPCION", Value::integer(2));
  common::assign_or_publish("MODULO", Value::str("ZQCON42"));
  common::assign_or_publish("CKEYINF1", Value::str("5"));
  common::assign_or_publish("CKEYINF3", Value::str(format));
  if (xb::function_exists("ZQCON42")) xb::call_function("ZQCON42");
  common::assign_or_publish("N_MENU", menu);
  common::assign_or_publish("OPCION", option);
  common::assign_or_publish("MODULO", module);
}

}  // namespace accounting
