/*
 * Gathers checks and line loaders that scripts call by name, all working on memory variables. The
 * checks (dates, kind, VAT class, price level, boxes, payment issuer) return a logical and may
 * normalise the variable they test. ZQTASFAC and ZQTASALB copy the current BUFFER record into the
 * line variables, and ZQTDFALB resets them. CONVPRE turns a typed price into a line total and a
 * unit price. OKEMISOR matches the payment issuer against the issuers table and otherwise offers a
 * pick list of that kind's issuers. register_legacy_helper_functions binds each routine to its
 * name.
 */
#include "sales/legacy_helpers.h"

#include <cstdlib>
#include <vector>

#include "common/company_table.h"
#include "common/messages.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "data/read_only_table.h"
#include "dbf/workareas.h"
#include "inventory/item_card.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "sales/new_card_keys.h"
#include "sales/payment_issuers.h"
#include "ui/pick_list.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

// The largest line total CONVPRE accepts, the same as its message states.
constexpr double kMaxLineTotal = 9999999999.99;

void put(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }
Value amount(double x) { return Value::num(x, 18, 2); }
std::string upper_trimmed(const char* name) { return xb::upper_text(xb::alltrim_text(xb::var_text(name))); }
// A zero divisor gives 0, so an empty quantity or box count yields a price of 0 instead of a
// division by zero.
double per(double x, double y) { return y == 0 ? 0 : x / y; }

bool in_list(const std::string& value, const std::string& list) {
  // Wrapping in commas stops "F" from matching inside "FE"; an empty value never matches.
  return !value.empty() && ("," + list + ",").find("," + value + ",") != std::string::npos;
}

// Exactly one letter from A to D, upper case only; callers upper-case first.
bool is_price_level(const std::string& s) { return s.size() == 1 && s[0] >= 'A' && s[0] <= 'D'; }

// The current line of the work table; nullptr when it is not open or at its end.
dbf::WorkArea* buffer_line() {
  dbf::WorkArea* b = dbf::workareas().area_with_alias("BUFFER");
  return b && !b->eof() ? b : nullptr;
}

double number_of(dbf::WorkArea& w, const char* field) { return common::field_value(w, field).n(); }

}  // namespace

bool TVALVENC() {
  const Value issued = xb::get_var("XEMISION"), due = xb::get_var("XVENCE");
  // The check applies only when both are dates and the due date is nonzero, so an empty due date
  // passes.
  if (issued.is_date() && due.is_date() && due.d() != 0 && issued.d() > due.d()) {
    common::ZQMENSAJ("Fecha de emisión mayor que fecha de vencimiento");
    return false;
  }
  return true;
}

bool VALTIP() {
  const std::string kind = upper_trimmed("XTIPO");
  // XTIPO is stored upper-cased even when it is rejected. Under PEDIDO the list lacks FL.
  put("XTIPO", Value::str(xb::upper_text(xb::var_text("XTIPO"))));
  return in_list(kind, xb::var_flag("PEDIDO") ? "FE,FH,FC,FT,FD" : "FE,FH,FC,FT,FL,FD");
}

bool VALIVA() {
  const std::string vat = upper_trimmed("XIVA");
  // A line without a VAT class carries no cost and passes.
  if (vat.empty()) {
    put("XCOSTO_TOT", amount(0));
    return true;
  }
  // Otherwise the VAT class must also be one of A to D.
  return is_price_level(vat);
}

bool TFACMOD() {
  std::string level = upper_trimmed("XMODCLI");
  // A blank price level becomes A and passes.
  if (level.empty()) level = "A";
  put("XMODCLI", Value::str(level));
  return is_price_level(level);
}

std::optional<TypedPrice> typed_price(const std::string& text, double quantity) {
  std::string t = xb::alltrim_text(text);
  // A leading X, x or * means the figure is a unit price. With quantity 4, "x 12.5" gives a total
  // of 50.00 and a unit of 12.50; without the mark the figure is the total.
  const bool unit_price = !t.empty() && (t[0] == 'X' || t[0] == 'x' || t[0] == '*');
  if (unit_price) t = xb::alltrim_text(t.substr(1));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double typed = std::strtod(t.c_str(), &end);
  // Anything left after the number rejects the text, so "12,5" fails at the comma.
  if (*end != '\0') return std::nullopt;
  const double total = xb::round_decimal(unit_price ? typed * quantity : typed, 2);
  // The range is checked after rounding, so a negative unit price is rejected too.
  if (total < 0 || total > kMaxLineTotal) return std::nullopt;
  return TypedPrice{total, per(total, quantity)};
}

bool CONVPRE(const std::string& text, double quantity) {
  const std::optional<TypedPrice> p = typed_price(text, quantity);
  if (!p) {
    kit::msg_stop("Valor no válido: el total de la línea debe estar entre 0 y 9,999,999,999.99", "Error.....");
    return false;
  }
  put("XPRECI_TOT", amount(p->total));
  // The unit price keeps four decimals.
  put("XPRECIO", Value::num(p->unit, 18, 4));
  return true;
}

void ZQTASFAC() {
  dbf::WorkArea* b = buffer_line();
  if (!b) return;
  const double quantity = number_of(*b, "CANTIDAD"), discount = number_of(*b, "DESC"), total = number_of(*b, "PRECI_TOT");
  put("XNO_PARTE", Value::str(common::field_value(*b, "NO_PARTE").s()));
  put("XCANTIDAD", Value::num(quantity, 14, 2));
  put("XDESC", Value::num(discount, 6, 2));
  put("XPRECI_TOT", amount(total));
  // The discount is taken back off the total before dividing by quantity. Total 90, discount 10
  // and quantity 10 give 100 / 10 = 10.0000; a 100% discount gives 0.
  put("XPRECIO", Value::num(per(per(total, 1 - discount / 100), quantity), 18, 4));
  put("XIVA", Value::str(common::field_value(*b, "IVA").s()));
  put("XCOSTO_TOT", amount(number_of(*b, "COSTO_TOT")));
  put("XBODEGA", Value::str(common::field_value(*b, "BODEGA").s()));
}

void ZQTDFALB() {
  // XNO_PARTE keeps a 40-character width.
  put("XNO_PARTE", Value::str(std::string(40, ' ')));
  for (const char* n : {"XCANTIDAD", "XCAN_BUL", "XBULTOS"}) put(n, Value::num(0, 14, 2));
  put("XPRECIO", Value::num(0, 18, 4));
  put("XPRECI_TOT", amount(0));
  put("XIVA", Value::str(" "));
}

void ZQTASALB() {
  dbf::WorkArea* b = buffer_line();
  if (!b) return;
  const double units = number_of(*b, "CANTIDAD"), stored = number_of(*b, "BULTOS");
  // -1 marks a line entered in units only: no boxes.
  const double boxes = stored > 0 ? stored : 0;
  put("XNO_PARTE", Value::str(common::field_value(*b, "NO_PARTE").s()));
  put("XCANTIDAD", Value::num(units, 14, 2));
  put("XBULTOS", Value::num(boxes, 14, 2));
  // Units per box, 0 when the line has no boxes.
  put("XCAN_BUL", Value::num(per(units, boxes), 14, 2));
  put("XPRECI_TOT", amount(number_of(*b, "PRECI_TOT")));
  put("XPRECIO", Value::num(per(number_of(*b, "PRECI_TOT"), units), 18, 4));
  put("XIVA", Value::str(common::field_value(*b, "IVA").s()));
}

bool TVALBUL() {
  // The quantity is written even when the stock check then rejects it.
  const double units = xb::var_number("XCAN_BUL") * xb::var_number("XBULTOS");
  put("XCANTIDAD", Value::num(units, 14, 2));
  // Under NO_IN_INV there is no stock check; otherwise the quantity may not exceed XEXACT.
  if (!xb::var_flag("NO_IN_INV") && units > xb::var_number("XEXACT")) {
    common::ZQMENSAJ("PRECAUCION: Cantidad mayor que la existencia actual");
    return false;
  }
  return true;
}

void DISCLI() {
  const std::string key = xb::var_text("XPROV_CLI");
  std::vector<std::string> shown = {"Cliente: " + key};
  if (dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC")) {
    // AreaSelect restores the selected area, and the record pointer is put back after the scan.
    dbf::AreaSelect here(dbf::workareas(), d->number());
    const uint32_t at = d->recno();
    for (d->go_top(); !d->eof(); d->skip(1)) {
      // Deleted records are skipped, and the first record whose trimmed CLAVE matches is used.
      if (d->deleted() || xb::alltrim_text(common::field_value(*d, "CLAVE").s()) != xb::alltrim_text(key)) continue;
      shown[0] += "  " + xb::rtrim_text(common::field_value(*d, "NOMBRE").s());
      for (const char* f : {"DIREC1", "DIREC2", "DIREC3"}) shown.push_back(xb::rtrim_text(common::field_value(*d, f).s()));
      shown.push_back("Teléfonos: " + xb::rtrim_text(common::field_value(*d, "TLF1").s()) + "  " +
                      xb::rtrim_text(common::field_value(*d, "TLF2").s()));
      break;
    }
    d->go_to(at);
  }
  // The header line alone means no address record matched.
  if (shown.size() == 1) shown[0] += "  ** NO REGISTRADO **";
  kit::TextScreen& s = kit::text_screen();
  const kit::TextColor colour = kit::parse_text_color("W+/B");
  // The scan adds at most four lines under the header, so rows 2 to 6 are written inside the
  // cleared block of rows 2 to 7.
  s.fill(2, 1, 7, 78, U' ', colour);
  for (size_t i = 0; i < shown.size(); ++i) s.write_text(2 + static_cast<int>(i), 2, shown[i], colour);
  s.show();
}

bool NEW_ARTICULO() {
  if (!inventory::may_write_items("16")) return false;
  // The code is trimmed, cut to 15 characters and upper-cased before the duplicate check.
  const std::string code = xb::upper_text(xb::alltrim_text(xb::var_text("XNO_PARTE")).substr(0, 15));
  // The item master is opened when it is not already open; failure stops here.
  if (!dbf::workareas().area_with_alias("DFAINV") && !inventory::open_item_master()) return false;
  if (!code.empty() && inventory::find_item(code) != 0) {
    kit::msg_stop("Este artículo ya existe en el Inventario, NO puede ser incluido", "Atención.....");
    return false;
  }
  return NEW_PRODUCT();
}

bool OKEMISOR() {
  const std::string kind = upper_trimmed("XTIPO_DOC");
  // Cash and credit need no issuer, and any kind without an issuer class below passes as well.
  if (kind == "CD" || kind == "FC") return true;
  // Cheque kinds (CH, FH) look among banks (BC), and card kinds (TC, FT) among cards (TC).
  const std::string issuer_kind = kind == "CH" || kind == "FH" ? "BC" : kind == "TC" || kind == "FT" ? "TC" : "";
  if (issuer_kind.empty()) return true;
  const std::string wanted = upper_trimmed("XEMISOR");
  std::vector<std::string> issuers;
  data::ReadOnlyTable t = data::open_read_only(xb::resolve_path(issuers_table()));
  if (t.state == data::ReadOnlyTable::State::Open) {
    std::string image;
    for (uint32_t r = 1; r <= t.table->refresh_count(); ++r) {
      // Records marked '*' are deleted in the dBASE format and are skipped.
      if (!t.table->read_record(r, image) || image[0] == '*') continue;
      if (xb::alltrim_text(dbf::field_text(t.table->header(), image.data(), "TIPO")) != issuer_kind) continue;
      const std::string issuer = xb::alltrim_text(dbf::field_text(t.table->header(), image.data(), "EMISOR"));
      // A matching issuer passes at once. An empty XEMISOR never matches, so it always reaches the
      // pick list.
      if (xb::upper_text(issuer) == wanted && !wanted.empty()) return true;
      issuers.push_back(issuer);
    }
  }
  // This also covers a table that could not be opened.
  if (issuers.empty()) {
    kit::msg_stop("No hay emisores de tipo " + issuer_kind + " en \"Emisores de Pago\"", "Atención.....");
    return false;
  }
  std::vector<Value> items;
  for (const std::string& i : issuers) items.push_back(Value::str(i));
  ui::MsgListOptions o;
  o.title = issuer_kind == "BC" ? "Bancos" : "Tarjetas de Crédito";
  o.close_text = "&Aceptar";
  const int chosen = ui::MSGLIST(Value::array(items), o);
  // MSGLIST counts from 1; anything outside 1 to the issuer count, such as closing the list,
  // rejects.
  if (chosen < 1 || chosen > static_cast<int>(issuers.size())) return false;
  // The chosen issuer is stored padded to 12 characters.
  put("XEMISOR", Value::str(xb::padr_text(issuers[static_cast<size_t>(chosen - 1)], 12)));
  return true;
}

void register_legacy_helper_functions() {
  using common::none;
  xb::register_functions({
      {"TVALVENC", [](xb::Args&) { return Value::logical(TVALVENC()); }},
      {"VALTIP", [](xb::Args&) { return Value::logical(VALTIP()); }},
      {"VALIVA", [](xb::Args&) { return Value::logical(VALIVA()); }},
      {"TFACMOD", [](xb::Args&) { return Value::logical(TFACMOD()); }},
      {"CONVPRE",
       [](xb::Args& a) {
         // The quantity comes from the second argument when it is numeric, else from XCANTIDAD.
         const double quantity = xb::arg(a, 1).is_num() ? xb::arg(a, 1).n() : xb::var_number("XCANTIDAD");
         return Value::logical(CONVPRE(common::text_arg(a, 0), quantity));
       }},
      {"ZQTASFAC", [](xb::Args&) { return none(ZQTASFAC); }},
      {"ZQTDFALB", [](xb::Args&) { return none(ZQTDFALB); }},
      {"ZQTASALB", [](xb::Args&) { return none(ZQTASALB); }},
      {"TVALBUL", [](xb::Args&) { return Value::logical(TVALBUL()); }},
      {"DISCLI", [](xb::Args&) { return none(DISCLI); }},
      {"NEW_ARTICULO", [](xb::Args&) { return Value::logical(NEW_ARTICULO()); }},
      {"OKEMISOR", [](xb::Args&) { return Value::logical(OKEMISOR()); }},
  });
}

}  // namespace sales
