/*
 * Changes one sales price list of the item master in bulk: each undeleted record in the range gets
 * its PRECIO_ field set to the price times a factor or to a cost from the current period's
 * balances. The changed records go through a WholeFileCopy that is put in place only after the
 * whole pass. ZQINV66 asks for the list, mode and factor, then for the range through
 * ask_item_range, and calls reprice_items, which closes the work areas and turns file errors into
 * a reported failure. It ends by telling how many prices changed and which items were skipped.
 */
#include "inventory/repricing.h"

#include <algorithm>
#include <filesystem>

#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "dbf/workareas.h"
#include "inventory/balance_record.h"
#include "inventory/item_tables.h"
#include "inventory/whole_files.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "reports/criteria/report_range.h"
#include "reports/criteria/report_vars.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

// As xBase compares texts: on the length of the bound.
bool within(const std::string& code, const std::string& from_text, const std::string& to_text) {
  const std::string from = xb::rtrim_text(from_text), to = xb::rtrim_text(to_text);
  // A start bound holding * or ? is a pattern matched against the code cut to the pattern's
  // length; the end bound is then not checked at all.
  if (from.find_first_of("*?") != std::string::npos) {
    const std::string p = xb::alltrim_text(from);
    return xb::like_match(p, std::string_view(code).substr(0, std::min(code.size(), p.size())));
  }
  // Only as many characters of the code as the bound has are compared: with "12" to "15", code
  // "1599" is inside, since "15" equals the bound, and "1600" is out. An end of "\xFE" lets
  // through any code whose first character sorts below it, as std::string compares characters as
  // unsigned.
  if (!from.empty() && code.compare(0, from.size(), from) < 0) return false;
  if (!to.empty() && code.compare(0, to.size(), to) > 0) return false;
  return true;
}

// The current period's figures of the master's record `record`.
struct Costs {
  std::unique_ptr<dbf::Table> table;
  // Looks the balance up by the master's own record number, so the balances file is read as lining
  // up record for record with the master. No table, a number past its end or an unreadable record
  // give no balance, which reprice treats as a cost of 0.
  std::optional<ItemBalance> of(uint32_t record) {
    std::string image;
    if (!table || record > table->refresh_count() || !table->read_record(record, image)) return std::nullopt;
    return image_balance(*table, image);
  }
};

RepriceRun reprice(const RepriceRequest& r, const std::string& master_path) {
  RepriceRun out;
  // When another terminal has the master open, this returns with done false and nothing touched.
  HeldFile held = hold_alone(master_path);
  if (held.in_use) {
    common::tell_in_use("El maestro de artículos está en uso en otra terminal: no se cambiaron los precios.\n"
                        "Intente de nuevo cuando nadie trabaje con los artículos.");
    return out;
  }
  dbf::Table& m = *held.table;
  const dbf::Header& h = m.header();
  // The list letter picks the field ('B' gives PRECIO_B); a master without that field stops the
  // run with a DbfError, which reprice_items reports.
  const int price = h.field_index(std::string("PRECIO_") + r.price_list);
  if (price < 0) throw dbf::DbfError("El maestro de artículos no tiene el precio " + std::string(1, r.price_list));
  const dbf::FieldDesc& field = m.fields()[static_cast<size_t>(price)];
  Costs costs;
  // Only the cost modes need the balances; a missing balances file leaves costs without a table,
  // so every item in the range is skipped as costing 0.
  if (r.mode != RepriceMode::Factor) {
    const std::string path = dbf::resolve_file(balances_path(), ".dbf");
    if (std::filesystem::exists(path)) costs.table = dbf::Table::open(path, true, true);
  }
  // Records are read from the master but written only to the copy; a deleted record ('*' in its
  // flag byte) or an unreadable one is passed over.
  WholeFileCopy copy(m);
  std::string image;
  for (uint32_t n = 1, count = m.refresh_count(); n <= count; ++n) {
    if (!m.read_record(n, image) || image[0] == '*') continue;
    const std::string code = dbf::field_text(h, image.data(), "NO_PARTE");
    // The range is checked on CODIGO in factor mode and on NO_PARTE in the cost modes, the same
    // codes ask_range offered in the dialog.
    const std::string key = r.mode == RepriceMode::Factor ? dbf::field_text(h, image.data(), "CODIGO") : code;
    if (!within(key, r.from, r.to)) continue;
    const double now = dbf::decode_field(field, image.data(), nullptr).n();
    double next = now;
    if (r.mode == RepriceMode::Factor) {
      // Rounded to whole units: a price of 1234 with factor 1.15 gives 1419.1, stored as 1419.
      next = xb::round_decimal(now * r.factor, 0);
    } else {
      const auto b = costs.of(n);
      // Average reads ult_copac and LastCost reads ult_costo; a cost of 0 or less keeps the price
      // and lists the item's code.
      const double cost = !b ? 0 : r.mode == RepriceMode::Average ? b->ult_copac : b->ult_costo;
      if (cost <= 0) {
        out.skipped.push_back(xb::rtrim_text(code));
        continue;
      }
      next = cost;
    }
    // A value too wide for the field comes back from number_text with asterisks. The throw ends
    // the loop before put_in_place, so none of this run's changes take effect.
    if (dbf::number_text(next, field.width, field.dec).find('*') != std::string::npos)
      throw dbf::DbfError("El nuevo precio de " + xb::rtrim_text(code) + " no cabe en su campo");
    // An unchanged price is neither written nor counted.
    if (next == now) continue;
    dbf::encode_field(field, image.data(), Value::num(next, -1, field.dec));
    copy.write_record(n, image);
    ++out.repriced;
  }
  // Reached only after every record has been passed, making the copy the master.
  copy.put_in_place();
  out.done = true;
  return out;
}

bool ask_request(RepriceRequest& r) {
  Value list = Value::str("A");
  Value mode = Value::num(1);
  Value factor = Value::num(0, 4, 2);
  kit::Dialog dlg("CAMBIOPRECIO", "Cambio de Precios");
  dlg.say(10, "Modalidad del Precio [A,B,C,D]:");
  // The list must be empty or one of A to D; an empty list then cancels the run once the dialog
  // closes.
  dlg.get(11, kit::bind_value(list)).picture("@K! A").valid([&] {
    const std::string t = xb::alltrim_text(list.s());
    return t.empty() || std::string("ABCD").find(t) != std::string::npos;
  });
  kit::Get factor_get;
  // Changing the mode refreshes the factor field, whose when clause allows editing it only in
  // factor mode (radio value 1).
  dlg.radio(12, {"&Factor", "Costo &Promedio", "&Ultimo Costo"}, kit::bind_value(mode)).on_change([&] {
    factor_get.refresh();
  });
  dlg.say(13, "Factor: ");
  factor_get = dlg.get(14, kit::bind_value(factor)).picture("@K 9.99").when([&] { return mode.n() == 1; });
  bool accepted = false;
  dlg.button(1, "&Aceptar", [&] {
    // Accept is refused in factor mode while the factor is 0; the picture keeps it at no more than
    // 9.99.
    if (mode.n() == 1 && factor.n() <= 0) {
      kit::msg_alert("El factor debe ser mayor que cero.", kTitle);
      return;
    }
    accepted = true;
    dlg.end(1);
  });
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  const std::string t = xb::alltrim_text(list.s());
  if (!accepted || t.empty()) return false;
  r.price_list = t[0];
  // Radio values 1 to 3 map to Factor, Average and LastCost in their declared order.
  r.mode = static_cast<RepriceMode>(static_cast<int>(mode.n()) - 1);
  r.factor = factor.n();
  return true;
}

// The range: "Códigos Contables" over the master in account order, or
// "Códigos de Articulos" in item-code order.
bool ask_range(RepriceRequest& r) {
  const bool accounts = r.mode == RepriceMode::Factor;
  return ask_item_range(accounts, accounts ? "Códigos Contables" : "Códigos de Articulos", r.from, r.to);
}

}  // namespace

// The bounds are copied from INICIO and FINAL even when ZQRANGO returns false, and DFAINV is
// closed either way. The result is also false when the master cannot be opened.
bool ask_item_range(bool by_account, const std::string& objects, std::string& from, std::string& to) {
  if (!open_item_master()) return false;
  dbf::WorkArea& m = *W().area(W().find_alias("DFAINV"));
  W().select(m.number());
  m.set_order(by_account ? 2 : 1);
  m.go_top();
  reports::set_text("OBJETOS", objects);
  reports::set_number("BLANCOS", by_account ? 20 : 15);
  reports::set_text("PREFIJO", "");
  reports::set_flag("RGO_FECHA", false);
  const bool ok = reports::ZQRANGO();
  from = reports::text("INICIO");
  to = reports::text("FINAL");
  close_alias("DFAINV");
  return ok;
}

RepriceRun reprice_items(const RepriceRequest& request) {
  RepriceRun out;
  // Every work area is closed first, because reprice must hold the master alone.
  W().close_all();
  const common::StatusText status("Repreciación en proceso ...");
  try {
    out = reprice(request, dbf::resolve_file(item_master_path(), ".dbf"));
  } catch (const dbf::DbfError& e) {
    common::report_failure("ZQINV66", std::string("No se cambiaron los precios: ") + e.what());
    out = RepriceRun();
  } catch (const std::filesystem::filesystem_error& e) {
    common::report_failure("ZQINV66", std::string("No se cambiaron los precios: ") + e.what());
    out = RepriceRun();
  }
  return out;
}

void ZQINV66() {
  if (!ui::may_run("ZQINV66")) return;
  xb::PrivateFrame frame("ZQINV66");
  RepriceRequest r;
  if (!ask_request(r) || !ask_range(r)) return;
  const RepriceRun run = reprice_items(r);
  common::ZQABRE();
  if (!run.done) return;
  std::string text = "Se cambió el precio de " + std::to_string(run.repriced) + " artículos.";
  if (!run.skipped.empty()) {
    text += "\nNo se cambió el de estos, cuyo costo es cero o negativo:";
    // Up to 20 skipped codes are shown, five per line: with 23 skipped, four lines of five follow
    // and then "y 3 más.".
    for (size_t i = 0; i < run.skipped.size() && i < 20; ++i) text += (i % 5 ? ", " : "\n") + run.skipped[i];
    if (run.skipped.size() > 20) text += "\ny " + std::to_string(run.skipped.size() - 20) + " más.";
  }
  kit::msg_info(text, kTitle);
}

void register_repricing_functions() {
  // Makes ZQINV66 callable from scripts; it returns an empty value.
  xb::register_functions({
      {"ZQINV66", [](xb::Args&) { return ZQINV66(), Value(); }},
  });
}

}  // namespace inventory
