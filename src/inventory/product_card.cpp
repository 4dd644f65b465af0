/*
 * Builds and shows a read-only card for the item on DFAINV's current record: heading fields, the
 * four sale prices, the VAT class and rate, average and last cost from the balance record, stock
 * per warehouse, and the supplier purchases. PONESTOCK2 gets the stock through stock_of_item and
 * also publishes it as SUMA and AUXI, so script code sees the same rows. PONEPROVDS scans the
 * supplier price table for the item's lines. BOTONDERECHINV calls both before building the dialog.
 * Its grids read those local vectors by reference, so they are valid only while the modal dialog
 * is active.
 */
#include "inventory/product_card.h"

#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "ui/pick_list.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace inventory {

using xb::Value;

namespace {

constexpr const char* kPricePicture = "###,###,###.##";
constexpr const char* kStockPicture = "99,999,999,999.99";

dbf::WorkArea* master() { return dbf::workareas().area_with_alias("DFAINV"); }

Value field(dbf::WorkArea& w, const char* name) { return common::field_value(w, name); }

// A field that is not a string gives empty text rather than an error.
std::string text(dbf::WorkArea& w, const char* name) {
  const Value v = field(w, name);
  return v.is_str() ? xb::rtrim_text(v.s()) : std::string();
}

// A field that is not numeric counts as 0.
double number(dbf::WorkArea& w, const char* name) {
  const Value v = field(w, name);
  return v.is_num() ? v.n() : 0;
}

// Formats with two decimals through the picture, then trims the blanks the picture pads with.
std::string figure(double v, const char* picture) {
  return xb::alltrim_text(xb::transform_value(Value::num(v, -1, 2), picture));
}

// The VAT rate of a class, from the rate publics (read from IVA.MEM the
// first time they are wanted).
double vat_rate(const std::string& vat_class) {
  // The rate publics are built only when IVA_A is missing and CREA_IVA is registered. The class is
  // trimmed and upper-cased, so " a " reads IVA_A; a missing public gives 0.
  if (!xb::var_exists("IVA_A") && xb::function_exists("CREA_IVA")) xb::call_function("CREA_IVA");
  const Value v = xb::get_var("IVA_" + xb::upper_text(xb::alltrim_text(vat_class)));
  return v.is_num() ? v.n() : 0;
}

// What the card shows of the item's balance record.
struct CostFigures {
  double average = 0;   // ULT_COPAC
  double last = 0;      // ULT_COSTO
};

CostFigures cost_figures(uint32_t record) {
  CostFigures c;
  BorrowedArea balances("DAAINV", balances_path(), open_item_balances);
  // The balance file is read at the master's record number. Record 0, a record past its end, or a
  // table that failed to open leaves both costs at 0.
  if (!balances || record == 0 || record > balances.area().record_count()) return c;
  balances.area().go_to(record);
  c.average = number(balances.area(), "ULT_COPAC");
  c.last = number(balances.area(), "ULT_COSTO");
  return c;
}

}  // namespace

ItemStock PONESTOCK2() {
  const Value option = xb::get_var("CLAVPASS");
  // Only under option 48 is the line's warehouse MBODEGA blanked to two spaces, and only when that
  // variable exists.
  if (option.is_num() && option.n() == 48 && xb::var_exists("MBODEGA")) xb::set_var("MBODEGA", Value::str("  "));
  dbf::WorkArea* m = master();
  // With the master at end of file, the stock is asked for an empty code.
  const ItemStock s = m && !m->eof() ? stock_of_item(text(*m, "NO_PARTE")) : stock_of_item("");
  std::vector<Value> codes;
  for (const std::string& c : s.columns) codes.push_back(Value::str(c));
  xb::declare_public("SUMA", rows_value(s.rows, true), true);
  xb::declare_public("AUXI", Value::array(std::move(codes)), true);
  return s;
}

std::vector<SupplierPurchase> PONEPROVDS(const std::string& item) {
  std::vector<SupplierPurchase> rows;
  const std::string path = supplier_prices_path();
  // A missing supplier table gives an empty list without trying to open it.
  if (!xb::is_file(dbf::resolve_file(path, ".dbf"))) return rows;
  common::OpenedTable t(path, "PREPRV");
  if (!t.ok()) return rows;
  dbf::WorkArea& w = t.area();
  // The key is trimmed on both sides, but the field only on the right, so a code stored with
  // leading blanks does not match.
  const std::string key = xb::upper_text(xb::alltrim_text(item));
  const uint32_t count = w.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    w.go_to(r);
    if (w.deleted() || xb::upper_text(text(w, "NO_PARTE")) != key) continue;
    // The document is TIP and NUMERO joined with no separator.
    rows.push_back({text(w, "PROV_CLI"), text(w, "EMPRESA"), text(w, "TIP") + text(w, "NUMERO"), field(w, "EMISION"),
                    number(w, "CANTIDAD"), number(w, "COSTO_UNI"), number(w, "DESC")});
  }
  return rows;
}

void BOTONDERECHINV() {
  dbf::WorkArea* m = master();
  if (!m || m->eof()) return;
  const std::string code = text(*m, "NO_PARTE");
  const std::string vat_class = text(*m, "IVA");
  const CostFigures costs = cost_figures(m->recno());
  const ItemStock stock = PONESTOCK2();
  // The alert does not stop the card; the stock grid just stays empty.
  if (stock.rows.empty()) kit::msg_alert("No se han definido Bodegas para la Empresa", "Atención.....");
  const std::vector<SupplierPurchase> purchases = PONEPROVDS(code);

  kit::Dialog dlg("FichaProducto", "Ficha del producto");
  dlg.default_size(760, 560);
  const std::pair<const char*, std::string> heading[] = {
      {"Producto: ", text(*m, "NOMBRE")},
      {"Código: ", code},
      {"Cód.Barras: ", text(*m, "CODBRR")},
      {"Unidad: ", text(*m, "UNIDAD")},
      {"Línea:", xb::alltrim_text(text(*m, "GRUPFAM") + "  " + text(*m, "NOMBFAM"))},
  };
  // Name on a row of its own; code and barcode, unit and line side by side.
  const int places[][2] = {{12, 12}, {12, 40}, {380, 40}, {12, 66}, {380, 66}};
  // Each heading takes two consecutive ids from 101: its label, then its value.
  int id = 101;
  for (size_t i = 0; i < std::size(heading); ++i) {
    const int x = places[i][0], y = places[i][1];
    // The name has a row of its own, so its value gets the wide box.
    const int width = i == 0 ? 640 : 260;
    dlg.say(id++, heading[i].first).place(x, y, 96, 22);
    dlg.say(id++, heading[i].second).place(x + 98, y, width, 22);
  }

  kit::Folder folder = dlg.folder(200, {"&Precios/Existencia", "Provee&dores"});
  folder.place(12, 98, 736, 404);

  kit::Controls prices = folder.page(1);
  std::vector<std::pair<std::string, std::string>> figures;
  // Reads PRECIO_A through PRECIO_D in turn.
  for (const char* list : {"A", "B", "C", "D"})
    figures.push_back({std::string("Precio ") + list + ":", figure(number(*m, (std::string("PRECIO_") + list).c_str()), kPricePicture)});
  figures.push_back({"IVA:", vat_class + "   " + figure(vat_rate(vat_class), "999.99") + " %"});
  figures.push_back({"Costo Promedio:", figure(costs.average, kPricePicture)});
  figures.push_back({"Ultimo Precio Compra:", figure(costs.last, kPricePicture)});
  // Each label and value pair takes ids from 210 on and goes 30 pixels below the previous one.
  int y = 14;
  id = 210;
  for (const auto& [label, value] : figures) {
    prices.say(id++, label).place(10, y, 150, 22);
    prices.say(id++, value).right().place(160, y, 110, 22);
    y += 30;
  }
  kit::Grid stock_grid = prices.grid(240);
  stock_grid.place(300, 14, 416, 300);
  stock_grid.columns({"Bod", "Existencia"}, {280, 130}).right_aligned({2});
  // Grid rows count from 1, hence row - 1. The lambda holds `stock` by reference, which stays
  // alive until activate returns.
  stock_grid.source(static_cast<int>(stock.rows.size()), [&stock](int row, int col) {
    const WarehouseRow& r = stock.rows[static_cast<size_t>(row - 1)];
    // Column 1 joins the code and name; any other column shows the quantity.
    return col == 1 ? xb::rtrim_text(xb::rtrim_text(r.code) + " " + xb::rtrim_text(r.name)) : figure(r.quantity, kStockPicture);
  });
  prices.say(241, "Total Existencia:").right().place(300, 324, 262, 22);
  prices.say(242, figure(stock.total, kStockPicture)).right().place(566, 324, 150, 22);

  kit::Controls suppliers = folder.page(2);
  kit::Grid supplier_grid = suppliers.grid(250);
  supplier_grid.place(10, 14, 706, 340);
  supplier_grid
      .columns({"Cód.Prov", "Proveedor", "Docum.", "Emisión", "Cantidad", "Costo Unit.", "Descto."},
               {70, 210, 100, 90, 80, 90, 60})
      .right_aligned({5, 6, 7});
  supplier_grid.source(static_cast<int>(purchases.size()), [&purchases](int row, int col) {
    const SupplierPurchase& p = purchases[static_cast<size_t>(row - 1)];
    switch (col) {
      case 1: return p.supplier;
      case 2: return p.name;
      case 3: return p.document;
      case 4: return ui::shown_text(p.issued);
      case 5: return figure(p.quantity, kStockPicture);
      case 6: return figure(p.unit_cost, kPricePicture);
      // Any column past 6 is the discount.
      default: return figure(p.discount, "999.99");
    }
  });

  dlg.button(1, "&Salir", [&] { dlg.end(0); }).cancel().default_button().place(648, 514, 100, 30);
  dlg.activate();
}

void register_product_card_functions() {
  xb::register_functions({
      {"BOTONDERECHINV", [](xb::Args&) { BOTONDERECHINV(); return Value(); }},
      {"PONESTOCK2", [](xb::Args&) { return Value::logical(!PONESTOCK2().rows.empty()); }},
      {"PONEPROVDS", [](xb::Args& a) {
         std::vector<Value> rows;
         // The item comes from a string argument, or else from MNO_PARTE.
         for (const SupplierPurchase& p : PONEPROVDS(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : var_text("MNO_PARTE")))
           rows.push_back(Value::array({Value::str(p.supplier), Value::str(p.name), Value::str(p.document), p.issued,
                                        Value::num(p.quantity, -1, 2), Value::num(p.unit_cost, -1, 2),
                                        Value::num(p.discount, -1, 2)}));
         return Value::array(std::move(rows));
       }},
  });
}

}  // namespace inventory
