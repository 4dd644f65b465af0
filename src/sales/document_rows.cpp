/*
 * Builds, as name and value lists, every row a sales document's save writes, without writing any
 * of them. It reads the memory variables of the document loop, the BUFFER work table and a few
 * side tables. header_row and line_rows give the document itself. order_links turns LISTA_PEDIDO
 * into marked lines and an OrderSupply holding the supplied quantities to add. payment_rows,
 * receipt_rows and series_rows give the payments, the down payment's cash receipt and an
 * instalment series' conversion. Functions that move a work area's record pointer wrap the move in
 * an AreaSelect, and rows_of and line_rows put back the order or record they changed.
 */
#include "sales/document_rows.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "sales/conversion_rows.h"
#include "sales/document_totals.h"
#include "sales/payment_form.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string kind() { return document_kind(); }

std::string text_of(dbf::WorkArea& a, const char* field) { return common::field_value(a, field).s(); }
std::string trimmed(dbf::WorkArea& a, const char* field) { return xb::alltrim_text(text_of(a, field)); }

// A variable that exists but holds no number counts as 0. So does a variable holding NIL, because
// first_variable stops at the first name that exists.
double number_of(std::initializer_list<const char*> names) {
  const Value v = first_variable(names);
  return v.is_num() ? v.n() : 0;
}
std::string text_var(std::initializer_list<const char*> names) {
  const Value v = first_variable(names);
  return v.is_str() ? v.s() : std::string();
}

// Only the single upper-case classes "A" to "D" have a rate, read from IVA_A to IVA_D. A blank
// class, a longer string, "E" or a lower-case "a" all give 0.
double vat_rate(const std::string& cls) {
  if (cls.size() != 1 || cls[0] < 'A' || cls[0] > 'D') return 0;
  return xb::var_number("IVA_" + cls);
}

// A blank structure-typed value for a missing number or date variable, so
// that a field is written empty rather than skipped.
Value or_default(const Value& v, const Value& d) { return v.is_nil() ? d : v; }

// The header's CTA_CXC and the receivable side of the receipt and the series all read the same
// variables in the same order, so they name one account.
std::string receivable_account() { return text_var({"XCTA_CXC", "MCTA_CXC"}); }

}  // namespace

// The order of `names` decides which spelling wins. A variable that exists with a NIL value is
// still returned, and later names are not tried.
Value first_variable(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (xb::var_exists(n)) return xb::get_var(n);
  return Value();
}

std::string document_kind() { return xb::alltrim_text(xb::var_text("XTIPO")); }

// Both trimmed and upper-cased, so " fd " counts as a return.
bool is_return_kind(const std::string& k) { return xb::upper_text(xb::alltrim_text(k)) == "FD"; }

// Example in mode '3' with rate 19 and 2 decimals: an amount of 119 is stored as 119 / 1.19 = 100
// in PRECI_TOT, with 119 kept in PRECI_IVA. In any other mode, or with a blank class, the result
// is {amount, 0}.
StoredLine stored_line(double amount, double rate, bool has_class, char mode, int decimals) {
  if (mode != '3' || !has_class) return {amount, 0};
  return {xb::round_decimal(amount / (1 + rate / 100), decimals), amount};
}

// A non-zero PRECI_IVA is returned as it is. Otherwise, example with stored 100 and rate 19: VAT
// 19 is rounded to `decimals`, and the sum 119 is rounded to 2 places whatever `decimals` is. A
// with_vat of exactly 0 always falls through to the stored amount.
double typed_amount(double stored, double with_vat, double rate, bool has_class, bool vat_included, int decimals) {
  if (with_vat != 0) return with_vat;
  if (!vat_included || !has_class) return stored;
  return xb::round_decimal(stored + xb::round_decimal(stored * rate / 100, decimals), 2);
}

// The rows of one kind and number in `a` (scanned whole: the pending tables
// stay small, and a save must not trust a bag another opener left stale).
std::vector<OldRow> rows_of(dbf::WorkArea& a, const char* kind_field, const std::string& kind_value,
                            const char* number_field, const std::string& number_value) {
  std::vector<OldRow> out;
  dbf::AreaSelect here(W(), a.number());
  const int order = a.order();
  // Order 0 makes go_top and skip walk the records in physical order, so no index can hide a
  // record. The caller's order is restored afterwards.
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    // Both sides are trimmed, so a padded "123     " matches "123", and the key pushed is the
    // trimmed number.
    if (trimmed(a, kind_field) == xb::alltrim_text(kind_value) &&
        trimmed(a, number_field) == xb::alltrim_text(number_value))
      out.push_back({a.recno(), trimmed(a, number_field)});
  }
  a.set_order(order);
  return out;
}

Row header_row(const std::string& number, const std::string& ges, bool down_payment) {
  const std::string k = kind();
  // Only kind "FL" (any case) fills the instalment fields below; every other kind stores them as 0
  // or blank.
  const bool instalments = xb::upper_text(k) == "FL";
  auto num = [](std::initializer_list<const char*> n) { return Value::num(number_of(n), 18, 2); };
  auto txt = [](std::initializer_list<const char*> n) { return Value::str(text_var(n)); };
  // A blank XRECARGO means VAT mode '1'. Otherwise only its first character counts.
  const char mode = text_var({"XRECARGO"}).empty() ? '1' : text_var({"XRECARGO"})[0];
  std::string user = xb::alltrim_text(xb::var_text("USER"));
  // A single trailing slash or backslash is dropped, and the name is cut to 12 characters at
  // TERMINAL.
  if (!user.empty() && (user.back() == '\\' || user.back() == '/')) user.pop_back();
  Row r = {
      {"TIPO", Value::str(k)},
      {"NUMERO", Value::str(number)},
      {"EMISION", or_default(first_variable({"XEMISION", "MEMISION"}), Value::date(0))},
      {"VENCE", or_default(first_variable({"XVENCE"}), Value::date(0))},
      {"CLIENTE", txt({"XPROV_CLI"})},
      {"PAGO", txt({"XPAGO", "MPAGO"})},
      {"DESCUENTO", num({"XDESCUENTO"})},
      {"IMPUESTO", num({"XIMPUESTO"})},
      {"CTA_CXC", txt({"XCTA_CXC", "MCTA_CXC"})},
      {"TOTAL_FAC", num({"XTOTAL_FAC"})},
      {"MOD_PRECIO", txt({"XMOD_PRECIO", "MMOD_PRECIO"})},
  };
  for (const char* c : {"A", "B", "C", "D"}) {
    const std::string cls(c);
    // REC_x comes from the variable XTOT_x + "S", not from a REC variable.
    r.push_back({"TOT_" + cls, Value::num(xb::var_number("XTOT_" + cls), 18, 2)});
    r.push_back({"REC_" + cls, Value::num(xb::var_number("XTOT_" + cls + "S"), 18, 2)});
  }
  r.push_back({"RECARGO", Value::str(std::string(1, mode))});
  // The bases come from BASE_A to BASE_D, with no "X" or "M" prefix.
  for (const char* c : {"A", "B", "C", "D"})
    r.push_back({std::string("IBASE_") + c, Value::num(xb::var_number(std::string("BASE_") + c), 18, 2)});
  // CONSUMO is stored only in mode '2'; in other modes it is 0 even when XCONSUMO holds a value.
  r.push_back({"CONSUMO", Value::num(mode == '2' ? number_of({"XCONSUMO"}) : 0, 18, 2)});
  r.push_back({"PERGIRO", Value::num(instalments ? number_of({"XPERGIRO"}) : 0, 4, 0)});
  r.push_back({"NUMGIRO", Value::num(instalments ? number_of({"XNUMGIRO"}) : 0, 4, 0)});
  r.push_back({"INTERES", Value::num(instalments ? number_of({"XINTERES"}) : 0, 6, 2)});
  r.push_back({"SERIE", Value::str(instalments ? text_var({"XSERIE"}) : "")});
  r.push_back({"COD_EFEC", Value::str(instalments ? text_var({"XCOD_EFEC"}) : "")});
  r.push_back({"CTA_EFEC", Value::str(instalments ? text_var({"XCTA_EFEC"}) : "")});
  r.push_back({"FLETE", num({"XFLETE"})});
  r.push_back({"ALBARAN", Value::logical(xb::var_flag("HUBO_ALB"))});
  r.push_back({"CTA_VENTA", txt({"XCTA_VENTA", "MCTA_VENTA"})});
  r.push_back({"DP_VENTA", txt({"XDP_VENTA", "MDP_VENTA"})});
  r.push_back({"TIPO_DOC", txt({"XTIPO_DOC", "MTIPO_DOC"})});
  r.push_back({"NUM_DOC", txt({"XNUM_DOC", "MNUM_DOC"})});
  r.push_back({"ORDEN_PROD", txt({"XORDEN_PROD", "MORDEN_PROD"})});
  r.push_back({"RETEFAVOR", num({"XRETEFAVOR"})});
  r.push_back({"RETEIVA", num({"XRETIVA"})});
  r.push_back({"RETEICA", num({"XRETICA"})});
  r.push_back({"BODEGA", txt({"XBODEGA", "MBODEGA"})});
  r.push_back({"F_PAGO", Value::str(down_payment ? "R" : "")});
  r.push_back({"GES", Value::str(ges)});
  // Unlike the other pairs, the "M" name is tried before the "X" name here.
  r.push_back({"OBSERV1", txt({"MOBSERVAC", "XOBSERV1"})});
  // Both flags are written false on every save, including a change of an existing document.
  r.push_back({"LIMPRE", Value::logical(false)});
  r.push_back({"LRESERVA", Value::logical(false)});
  r.push_back({"TERMINAL", Value::str(user.substr(0, std::min<size_t>(12, user.size())))});
  return r;
}

// Replaces the value of the first field with that name, keeping its position. A new name is
// appended at the end.
void set_field(Row& row, const std::string& name, const Value& v) {
  for (FieldValue& f : row)
    if (f.name == name) {
      f.value = v;
      return;
    }
  row.push_back({name, v});
}
// Returns NIL when the row has no such field.
Value get_field(const Row& row, const std::string& name) {
  for (const FieldValue& f : row)
    if (f.name == name) return f.value;
  return Value();
}

// The work table's lines as they are stored: the document's kind, number
// and date, the entry stamp of a line saved for the first time, the
// amounts of the VAT mode and the discount box. `recnos` gets each row's
// work record.
std::vector<Row> line_rows(dbf::WorkArea& b, dbf::WorkArea& pending, const std::string& number, char mode,
                           std::vector<uint32_t>& recnos) {
  std::vector<Row> rows;
  dbf::AreaSelect here(W(), b.number());
  // A pending table not yet brought to its template has no PRECI_IVA.
  const bool keeps_typed = pending.field_index("PRECI_IVA") >= 0;
  const Value date = or_default(first_variable({"XEMISION", "MEMISION"}), Value::date(0));
  const std::string today = xb::day_to_dtos(xb::today());
  const std::string now = xb::call_function("TIME").s();
  const uint32_t was = b.recno();
  // `rows` and `recnos` grow together, so rows[k] belongs to work record recnos[k]. order_links
  // depends on this to find a line by its work record.
  for (b.go_top(); !b.eof(); b.skip(1)) {
    if (b.deleted()) continue;
    Row r;
    // Only fields present in both tables are copied, in the pending table's field order. Work-only
    // fields are dropped, and pending-only fields get their values from the set_field calls below
    // or not at all.
    for (const auto& f : pending.fields())
      if (const int i = b.field_index(f.name); i >= 0) r.push_back({f.name, b.get(i)});
    set_field(r, "TIPO", Value::str(kind()));
    set_field(r, "NUMERO", Value::str(number));
    set_field(r, "FECHA_TRA", date);
    // A line saved before keeps its FECHA and HORA. Only a line with a blank FECHA is stamped with
    // today's date (as DTOS) and TIME.
    if (xb::alltrim_text(get_field(r, "FECHA").s()).empty()) {
      set_field(r, "FECHA", Value::str(today));
      set_field(r, "HORA", Value::str(now));
    }
    const std::string cls = xb::alltrim_text(get_field(r, "IVA").s());
    const StoredLine s = stored_line(get_field(r, "PRECI_TOT").n(), vat_rate(cls), !cls.empty(), mode, rounding_decimals());
    set_field(r, "PRECI_TOT", Value::num(s.amount, 18, 2));
    if (keeps_typed) set_field(r, "PRECI_IVA", Value::num(s.with_vat, 18, 2));
    rows.push_back(std::move(r));
    recnos.push_back(b.recno());
  }
  // A record pointer left at end of file (past the last record) is not restored.
  if (was >= 1 && was <= b.record_count()) b.go_to(was);
  return rows;
}

// LISTA_PEDIDO: 16 characters an entry, a mark, the work record (7
// digits), a mark, the order line (7 digits). A live work line of the same
// item supplies its quantity to the order line and takes the order's unit
// price and cost.
double OrderSupply::open(dbf::WorkArea& orders, uint32_t recno) const {
  dbf::AreaSelect here(W(), orders.number());
  orders.go_to(recno);
  // Counts in hundredths, so repeated adds do not drift. Example: CANTIDAD 10, SUPLIDO 3.5 and an
  // earlier add of 2 give 1000 - 350 - 200 = 450, that is 4.5 open.
  int64_t hundredths = std::llround(common::field_value(orders, "CANTIDAD").n() * 100) -
                       std::llround(common::field_value(orders, "SUPLIDO").n() * 100);
  for (const FieldAdd& a : adds)
    if (a.recno == recno) hundredths -= std::llround(a.add * 100);
  return static_cast<double>(hundredths) / 100;
}

bool OrderSupply::add(dbf::WorkArea& orders, uint32_t recno, double quantity) {
  const double left = open(orders, recno);
  const double ordered = common::field_value(orders, "CANTIDAD").n();
  const int64_t q = std::llround(quantity * 100);
  // Taking: no more than is open. Giving back: no more than was supplied.
  if (q > std::llround(left * 100) || -q > std::llround((ordered - left) * 100)) {
    // open() left the orders area on `recno`, so NO_PARTE and NUMERO are that line's.
    refusal = "La cantidad sobrepasa el pedido remanente (" + xb::alltrim_text(xb::format_number(left, 8, 2)) +
              ") de este artículo: " + trimmed(orders, "NO_PARTE") + " del pedido " + trimmed(orders, "NUMERO") + ".";
    return false;
  }
  // A zero quantity passes without recording an add.
  if (q != 0) adds.push_back({recno, "SUPLIDO", static_cast<double>(q) / 100});
  return true;
}

bool order_links(dbf::WorkArea& orders, std::vector<Row>& rows, const std::vector<uint32_t>& recnos,
                 OrderSupply& supply, bool take_order_amounts) {
  const std::string list = xb::var_text("LISTA_PEDIDO");
  dbf::AreaSelect here(W(), orders.number());
  // Each whole 16-character entry is read, and a shorter tail is ignored. atol of a non-numeric
  // slice gives 0, which matches no work record and no order line.
  for (size_t at = 0; at + 16 <= list.size(); at += 16) {
    const auto work = static_cast<uint32_t>(std::atol(list.substr(at + 1, 7).c_str()));
    const auto line = static_cast<uint32_t>(std::atol(list.substr(at + 9, 7).c_str()));
    size_t k = 0;
    while (k < recnos.size() && recnos[k] != work) ++k;
    // Skipped entries include a work record that is deleted or not in BUFFER, and an order line
    // outside the table.
    if (k == recnos.size() || line < 1 || line > orders.record_count()) continue;
    orders.go_to(line);
    Row& r = rows[k];
    // An order line of another item is skipped without a message.
    if (trimmed(orders, "NO_PARTE") != xb::alltrim_text(get_field(r, "NO_PARTE").s())) continue;
    const double q = get_field(r, "CANTIDAD").n();
    const double oq = common::field_value(orders, "CANTIDAD").n();
    // An order line with CANTIDAD 0 divides by 1, so the line takes its full price and cost per
    // unit.
    const double per = oq == 0 ? 1 : oq;
    // The first refusal stops the loop, and OrderSupply::refusal holds its message.
    if (!supply.add(orders, line, q)) return false;
    orders.go_to(line);
    set_field(r, "MARCA", Value::logical(true));
    if (!take_order_amounts) continue;
    const int d = rounding_decimals();
    // Example: an order line of 10 units at PRECI_TOT 500, with a work line of 4, gives 500 / 10 ×
    // 4 = 200. The price is rounded to rounding_decimals() and the cost always to 2.
    set_field(r, "PRECI_TOT", Value::num(xb::round_decimal(common::field_value(orders, "PRECI_TOT").n() / per * q, d), 18, 2));
    set_field(r, "COSTO_TOT", Value::num(xb::round_decimal(common::field_value(orders, "COSTO_TOT").n() / per * q, 2), 18, 2));
  }
  return true;
}

Row row_at(dbf::WorkArea& a) {
  Row r;
  for (const auto& f : a.fields()) r.push_back({f.name, a.get(a.field_index(f.name))});
  return r;
}

std::optional<std::vector<Row>> payment_rows(const std::string& number) {
  const std::string path = payment_scratch_path();
  std::error_code ec;
  // An error while checking existence counts as "no scratch table". An existing table with only
  // deleted records gives an empty list, not nullopt, and the caller treats the two differently.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::vector<Row> rows;
  common::OpenedTable t(path, "TEMPORPG");
  if (!t.ok()) throw dbf::DbfError("No se pudo abrir " + path + ".");
  dbf::WorkArea& a = t.area();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    Row r = row_at(a);
    // Whatever TIPO and NUMERO the form wrote are replaced by the current kind and `number`.
    set_field(r, "TIPO", Value::str(kind()));
    set_field(r, "NUMERO", Value::str(number));
    rows.push_back(std::move(r));
  }
  return rows;
}

// A field of the company settings (ZQWOR10), blank when unreadable.
std::string company_setting(const char* field) {
  common::OpenedTable s(common::company_table("ZQWOR10", "ZQWOR10.DBF"), "ZQVTAW10");
  if (!s.ok()) return {};
  // Only the first record of the settings table is read.
  s.area().go_top();
  return s.area().eof() ? std::string() : text_of(s.area(), field);
}

// The conversion rows of the instalment series, voucher `voucher`.
std::vector<Row> series_rows(const Series& series, const std::string& number, const std::string& voucher) {
  FinancedInvoice invoice;
  invoice.kind = kind();
  invoice.number = number;
  const Value date = first_variable({"XEMISION", "MEMISION"});
  // Unlike the other dates, a missing or non-date emission becomes day 0 here, not a blank date
  // value.
  invoice.date = date.is_date() ? date.d() : 0;
  invoice.customer = xb::var_text("XPROV_CLI");
  invoice.receivable_account = receivable_account();
  invoice.interest_account = company_setting("CTA_COBIN");
  invoice.voucher = voucher;
  std::vector<Row> rows;
  for (const ConversionRow& c : conversion_rows(invoice, series)) {
    Row r;
    for (auto& [name, value] : conversion_fields(invoice, series, c)) r.push_back({name, value});
    rows.push_back(std::move(r));
  }
  return rows;
}

// The cash receipt of a down payment: cash in, receivable out.
std::vector<Row> receipt_rows(const std::string& receipt, const std::string& number, double amount) {
  const Value date = or_default(first_variable({"XEMISION", "MEMISION"}), Value::date(0));
  const std::string detail = "Abono inicial F:" + kind() + number;
  auto row = [&](const std::string& account, double monto, const char* aplica) {
    return Row{{"CODIGO", Value::str(account)},  {"TIPO_COMP", Value::str("IN")},
               {"COMPROBA", Value::str(receipt)}, {"FECHA_COM", date},
               {"TIPO", Value::str("EC")},        {"NUMERO", Value::str(number)},
               {"CTA_DIR", Value::str(xb::var_text("XPROV_CLI"))},
               {"DETALLE", Value::str(detail)},   {"MONTO", Value::num(monto, 18, 2)},
               {"VENCE", date},                   {"APLICA", Value::str(aplica)},
               {"TF", Value::str(kind())},        {"DPTO", Value::str("CON")}};
  };
  // The two rows cancel out: a down payment of 300 gives CAJA +300 (APLICA "B") and the receivable
  // -300 (APLICA "C"). Both are dated on the emission date, with VENCE equal to it.
  return {row(company_setting("CAJA"), amount, "B"), row(receivable_account(), -amount, "C")};
}

}  // namespace sales
