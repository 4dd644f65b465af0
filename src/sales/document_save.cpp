#include "sales/document_save.h"

#include <filesystem>
#include <memory>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/keyed_store.h"
#include "sales/conversion_rows.h"
#include "sales/instalments.h"
#include "sales/payment_form.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kRoutine = "ZQTPRFAC";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string text_of(dbf::WorkArea& a, const char* field) { return common::field_value(a, field).s(); }
std::string trimmed(dbf::WorkArea& a, const char* field) { return xb::alltrim_text(text_of(a, field)); }

// The first of `names` that is a variable, NIL when none is.
Value var_of(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (xb::var_exists(n)) return xb::get_var(n);
  return Value();
}
double number_of(std::initializer_list<const char*> names) {
  const Value v = var_of(names);
  return v.is_num() ? v.n() : 0;
}
std::string text_var(std::initializer_list<const char*> names) {
  const Value v = var_of(names);
  return v.is_str() ? v.s() : std::string();
}
bool flag_var(const char* name) { return xb::var_flag(name); }

std::string kind() { return xb::alltrim_text(xb::var_text("XTIPO")); }
bool is_order() { return flag_var("PEDIDO"); }
bool is_quotation() { return flag_var("COTIZ"); }
bool annulled() {
  const Value v = runner::ESTATICA("Anulada");
  return v.is_logical() && v.l();
}
int decimals() { return static_cast<int>(xb::var_number("G_REDONDEO")); }

double vat_rate(const std::string& cls) {
  if (cls.size() != 1 || cls[0] < 'A' || cls[0] > 'D') return 0;
  return xb::var_number("IVA_" + cls);
}

std::string table_path(const char* var, const char* file) { return common::company_table(var, file); }
std::string bag_path(const char* var, const char* file) {
  const std::string named = xb::alltrim_text(xb::var_text(var));
  return named.empty() ? xb::var_text("G_CAMINO") + file : named;
}

std::string pending_lines_path() { return table_path("ZQPDTGIN", "ZQPDTGIN.DBF"); }

// The rows of one kind and number in `a` (scanned whole: the pending tables
// stay small, and a save must not trust a bag another opener left stale).
std::vector<OldRow> rows_of(dbf::WorkArea& a, const char* kind_field, const std::string& kind_value,
                            const char* number_field, const std::string& number_value) {
  std::vector<OldRow> out;
  dbf::AreaSelect here(W(), a.number());
  const int order = a.order();
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    if (trimmed(a, kind_field) == xb::alltrim_text(kind_value) &&
        trimmed(a, number_field) == xb::alltrim_text(number_value))
      out.push_back({a.recno(), trimmed(a, number_field)});
  }
  a.set_order(order);
  return out;
}

// A blank structure-typed value for a missing number or date variable, so
// that a field is written empty rather than skipped.
Value or_default(const Value& v, const Value& d) { return v.is_nil() ? d : v; }

Row header_row(const std::string& number, const std::string& ges, bool down_payment) {
  const std::string k = kind();
  const bool instalments = xb::upper_text(k) == "FL";
  auto num = [](std::initializer_list<const char*> n) { return Value::num(number_of(n), 18, 2); };
  auto txt = [](std::initializer_list<const char*> n) { return Value::str(text_var(n)); };
  const char mode = text_var({"XRECARGO"}).empty() ? '1' : text_var({"XRECARGO"})[0];
  std::string user = xb::alltrim_text(xb::var_text("USER"));
  if (!user.empty() && (user.back() == '\\' || user.back() == '/')) user.pop_back();
  Row r = {
      {"TIPO", Value::str(k)},
      {"NUMERO", Value::str(number)},
      {"EMISION", or_default(var_of({"XEMISION", "MEMISION"}), Value::date(0))},
      {"VENCE", or_default(var_of({"XVENCE"}), Value::date(0))},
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
    r.push_back({"TOT_" + cls, Value::num(xb::var_number("XTOT_" + cls), 18, 2)});
    r.push_back({"REC_" + cls, Value::num(xb::var_number("XTOT_" + cls + "S"), 18, 2)});
  }
  r.push_back({"RECARGO", Value::str(std::string(1, mode))});
  for (const char* c : {"A", "B", "C", "D"})
    r.push_back({std::string("IBASE_") + c, Value::num(xb::var_number(std::string("BASE_") + c), 18, 2)});
  r.push_back({"CONSUMO", Value::num(mode == '2' ? number_of({"XCONSUMO"}) : 0, 18, 2)});
  r.push_back({"PERGIRO", Value::num(instalments ? number_of({"XPERGIRO"}) : 0, 4, 0)});
  r.push_back({"NUMGIRO", Value::num(instalments ? number_of({"XNUMGIRO"}) : 0, 4, 0)});
  r.push_back({"INTERES", Value::num(instalments ? number_of({"XINTERES"}) : 0, 6, 2)});
  r.push_back({"SERIE", Value::str(instalments ? text_var({"XSERIE"}) : "")});
  r.push_back({"COD_EFEC", Value::str(instalments ? text_var({"XCOD_EFEC"}) : "")});
  r.push_back({"CTA_EFEC", Value::str(instalments ? text_var({"XCTA_EFEC"}) : "")});
  r.push_back({"FLETE", num({"XFLETE"})});
  r.push_back({"ALBARAN", Value::logical(flag_var("HUBO_ALB"))});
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
  r.push_back({"OBSERV1", txt({"MOBSERVAC", "XOBSERV1"})});
  r.push_back({"LIMPRE", Value::logical(false)});
  r.push_back({"LRESERVA", Value::logical(false)});
  r.push_back({"TERMINAL", Value::str(user.substr(0, std::min<size_t>(12, user.size())))});
  return r;
}

void set_field(Row& row, const std::string& name, const Value& v) {
  for (FieldValue& f : row)
    if (f.name == name) {
      f.value = v;
      return;
    }
  row.push_back({name, v});
}
Value get_field(const Row& row, const std::string& name) {
  for (const FieldValue& f : row)
    if (f.name == name) return f.value;
  return Value();
}

// The work table's lines as they are stored: the document's kind, number
// and date, the entry stamp of a line saved for the first time, the
// amounts of the VAT mode and the discount box. `recnos` gets each row's
// work record.
std::vector<Row> line_rows(dbf::WorkArea& b, dbf::WorkArea& pending, const std::string& number,
                           const SaveChoices& choices, std::vector<uint32_t>& recnos) {
  std::vector<Row> rows;
  dbf::AreaSelect here(W(), b.number());
  const char mode = text_var({"XRECARGO"}).empty() ? '1' : text_var({"XRECARGO"})[0];
  const double doc_discount = number_of({"XDESCUENTO"});
  const Value date = or_default(var_of({"XEMISION", "MEMISION"}), Value::date(0));
  const std::string today = xb::day_to_dtos(xb::today());
  const std::string now = xb::call_function("TIME").s();
  const uint32_t was = b.recno();
  for (b.go_top(); !b.eof(); b.skip(1)) {
    if (b.deleted()) continue;
    Row r;
    for (const auto& f : pending.fields())
      if (const int i = b.field_index(f.name); i >= 0) r.push_back({f.name, b.get(i)});
    set_field(r, "TIPO", Value::str(kind()));
    set_field(r, "NUMERO", Value::str(number));
    set_field(r, "FECHA_TRA", date);
    if (xb::alltrim_text(get_field(r, "FECHA").s()).empty()) {
      set_field(r, "FECHA", Value::str(today));
      set_field(r, "HORA", Value::str(now));
    }
    const std::string cls = xb::alltrim_text(get_field(r, "IVA").s());
    const StoredLine s = stored_line(get_field(r, "PRECI_TOT").n(), get_field(r, "DESC").n(), vat_rate(cls),
                                     !cls.empty(), mode, choices.apply_discount, doc_discount, decimals());
    set_field(r, "PRECI_TOT", Value::num(s.amount, 18, 2));
    set_field(r, "DESC", Value::num(s.discount, 6, 2));
    rows.push_back(std::move(r));
    recnos.push_back(b.recno());
  }
  if (was >= 1 && was <= b.record_count()) b.go_to(was);
  return rows;
}

// LISTA_PEDIDO: 16 characters an entry, a mark, the work record (7
// digits), a mark, the order line (7 digits). A live work line of the same
// item supplies its quantity to the order line and takes the order's unit
// price and cost.
std::vector<FieldAdd> order_links(dbf::WorkArea& orders, std::vector<Row>& rows,
                                  const std::vector<uint32_t>& recnos) {
  std::vector<FieldAdd> adds;
  const std::string list = xb::var_text("LISTA_PEDIDO");
  dbf::AreaSelect here(W(), orders.number());
  for (size_t at = 0; at + 16 <= list.size(); at += 16) {
    const auto work = static_cast<uint32_t>(std::atol(list.substr(at + 1, 7).c_str()));
    const auto line = static_cast<uint32_t>(std::atol(list.substr(at + 9, 7).c_str()));
    size_t k = 0;
    while (k < recnos.size() && recnos[k] != work) ++k;
    if (k == recnos.size() || line < 1 || line > orders.record_count()) continue;
    orders.go_to(line);
    Row& r = rows[k];
    if (trimmed(orders, "NO_PARTE") != xb::alltrim_text(get_field(r, "NO_PARTE").s())) continue;
    const double q = get_field(r, "CANTIDAD").n();
    const double oq = common::field_value(orders, "CANTIDAD").n();
    const double per = oq == 0 ? 1 : oq;
    adds.push_back({line, "SUPLIDO", q});
    set_field(r, "MARCA", Value::logical(true));
    const int d = decimals();
    set_field(r, "PRECI_TOT", Value::num(xb::round_decimal(common::field_value(orders, "PRECI_TOT").n() / per * q, d), 18, 2));
    set_field(r, "COSTO_TOT", Value::num(xb::round_decimal(common::field_value(orders, "COSTO_TOT").n() / per * q, 2), 18, 2));
  }
  return adds;
}

// The rows of the payment form's scratch table as they go to ZQPDTABF
// under `number`: all of them, or (`only_kind` not empty) those of the
// recorded document `only_kind` + `only_number` the form took out.
std::vector<Row> payment_rows(const std::string& number, const std::string& only_kind = {},
                              const std::string& only_number = {}) {
  std::vector<Row> rows;
  const std::string path = payment_scratch_path();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return rows;
  common::OpenedTable t(path, "TEMPORPG");
  if (!t.ok()) throw dbf::DbfError("No se pudo abrir " + path + ".");
  dbf::WorkArea& a = t.area();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    if (!only_kind.empty() && (trimmed(a, "TIPO") != xb::alltrim_text(only_kind) ||
                               trimmed(a, "NUMERO") != xb::alltrim_text(only_number)))
      continue;
    Row r;
    for (const auto& f : a.fields()) r.push_back({f.name, a.get(a.field_index(f.name))});
    set_field(r, "TIPO", Value::str(kind()));
    set_field(r, "NUMERO", Value::str(number));
    rows.push_back(std::move(r));
  }
  return rows;
}

// A field of the company settings (ZQWOR10), blank when unreadable.
std::string setting(const char* field) {
  common::OpenedTable s(table_path("ZQWOR10", "ZQWOR10.DBF"), "ZQVTAW10");
  if (!s.ok()) return {};
  s.area().go_top();
  return s.area().eof() ? std::string() : text_of(s.area(), field);
}

std::string receivable_account() { return text_var({"XCTA_CXC", "MCTA_CXC"}); }

// The conversion rows of the instalment series, voucher `voucher`.
std::vector<Row> series_rows(const Series& series, const std::string& number, const std::string& voucher) {
  FinancedInvoice invoice;
  invoice.kind = kind();
  invoice.number = number;
  const Value date = var_of({"XEMISION", "MEMISION"});
  invoice.date = date.is_date() ? date.d() : 0;
  invoice.customer = xb::var_text("XPROV_CLI");
  invoice.receivable_account = receivable_account();
  invoice.interest_account = setting("CTA_COBIN");
  invoice.voucher = voucher;
  std::vector<Row> rows;
  for (const ConversionRow& c : conversion_rows(invoice, series)) {
    Row r;
    for (auto& [name, value] : conversion_fields(invoice, series, c)) r.push_back({name, value});
    rows.push_back(std::move(r));
  }
  return rows;
}

// Whether the company's down payments hold rows of the document.
bool has_payment_rows(const std::string& k, const std::string& number) {
  const std::string path = table_path("ZQPDTABF", "ZQPDTABF.DBF");
  if (!xb::is_file(xb::resolve_path(path))) return false;
  common::OpenedTable t(path, "ZQVTAABF");
  return t.ok() && !rows_of(t.area(), "TIPO", k, "NUMERO", number).empty();
}

// The cash receipt of a down payment: cash in, receivable out.
std::vector<Row> receipt_rows(const std::string& receipt, const std::string& number, double amount) {
  const Value date = or_default(var_of({"XEMISION", "MEMISION"}), Value::date(0));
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
  return {row(setting("CAJA"), amount, "B"), row(receivable_account(), -amount, "C")};
}

void tell_not_saved(const std::string& why) {
  common::report_failure(kRoutine, "El documento no se registró; nada se grabó." + (why.empty() ? "" : "\n" + why));
}

}  // namespace

int document_counter(const std::string& k, bool order, bool quotation, int series) {
  const std::string upper = xb::upper_text(xb::alltrim_text(k));
  if (upper == "FD") return 0;
  if (order || (!k.empty() && k != upper)) return quotation ? 4 : 3;
  return series <= 1 ? 1 : 21 + series;
}

StoredLine stored_line(double amount, double line_discount, double rate, bool has_class, char mode,
                       bool apply_discount, double doc_discount, int decimals) {
  StoredLine s{amount, line_discount};
  if (mode == '3' && has_class) s.amount = xb::round_decimal(s.amount / (1 + rate / 100), decimals);
  if (!apply_discount) {
    s.discount = doc_discount;
    s.amount = xb::round_decimal(s.amount * (1 - doc_discount / 100), decimals);
  }
  return s;
}

bool save_sales_document(const SaveChoices& choices) {
  const double total = number_of({"XTOTAL_FAC"});
  if (total == 0 && !annulled()) {
    kit::msg_alert("El total del documento es cero: no se registra.\nAgregue sus líneas o anúlelo.", kTitle);
    return false;
  }
  const int buffer_area = W().find_alias("BUFFER");
  if (!buffer_area) {
    tell_not_saved("No está abierta el área de trabajo del documento.");
    return false;
  }
  dbf::WorkArea& buffer = *W().area(buffer_area);
  const int previous = W().selected();
  const bool changing = flag_var("MODIFICA");
  const std::string old_kind = changing ? xb::var_text("VTIPO") : kind();
  const std::string old_number = changing ? xb::var_text("VNUMERO") : std::string();
  const bool instalments = flag_var("LVTAPLAZOS");
  const double down = instalments ? number_of({"NCUOTAINIC"}) : 0;

  // The pending lines' lock first: saves of every terminal queue on it, and
  // a save another one left cut short is settled before this one.
  HeldTable lines(pending_lines_path(), bag_path("ZQPDGIX1", "ZQPDGIX1.CDX"));
  if (!lines.ok()) {
    tell_not_saved(lines.why());
    return false;
  }
  const DocumentSettleResult before = settle_document_save(pending_lines_path());
  tell_document_settled(before);
  if (before.what == DocumentSettled::Failed) return false;
  HeldTable headers(table_path("ZQPDTFAC", "ZQPDTFAC.DBF"), bag_path("ZQPDFAX1", "ZQPDFAX1.CDX"));
  if (!headers.ok()) {
    tell_not_saved(headers.why());
    return false;
  }
  const Series series = instalments && flag_var("LHAYSERIE") ? current_series() : Series{};
  std::unique_ptr<HeldTable> orders, payments, receipts, conversions;
  if (!xb::alltrim_text(xb::var_text("LISTA_PEDIDO")).empty()) {
    orders = std::make_unique<HeldTable>(table_path("ZQTRAPED", "ZQTRAPED.DBF"), std::string());
    if (!orders->ok()) {
      tell_not_saved(orders->why());
      return false;
    }
  }
  // The payment rows: the down payment's, or the recorded ones of a changed
  // document the payment form took out before its plan was dropped.
  std::vector<Row> paid;
  try {
    paid = down > 0 ? payment_rows(xb::padr_text(xb::var_text("XNUMERO"), 8))
                    : changing ? payment_rows(xb::padr_text(old_number, 8), old_kind, old_number)
                               : std::vector<Row>{};
  } catch (const std::exception& e) {
    tell_not_saved(e.what());
    return false;
  }
  if (!paid.empty()) payments = std::make_unique<HeldTable>(table_path("ZQPDTABF", "ZQPDTABF.DBF"), std::string());
  if (down > 0) receipts = std::make_unique<HeldTable>(table_path("ZQPDTCRC", "ZQPDTCRC.DBF"), std::string());
  for (HeldTable* t : {payments.get(), receipts.get()})
    if (t && !t->ok()) {
      tell_not_saved(t->why());
      return false;
    }

  if (!series.empty()) {
    conversions = std::make_unique<HeldTable>(table_path("ZQPDTFIN", "ZQPDTFIN.DBF"), bag_path("ZQPDTFIX", "ZQPDTFIX.CDX"));
    if (!conversions->ok()) {
      tell_not_saved(conversions->why());
      return false;
    }
  }

  // The numbers, under their counters' locks until the document is in.
  const int slot = document_counter(kind(), is_order(), is_quotation(), static_cast<int>(number_of({"NLAFAC"})));
  std::vector<std::unique_ptr<common::NumberClaim>> claims;
  std::vector<CounterMove> moves;
  auto claim = [&](int counter) -> const common::NumberClaim* {
    claims.push_back(std::make_unique<common::NumberClaim>(counter));
    const common::NumberClaim& c = *claims.back();
    if (!c.ok()) return nullptr;
    if (c.advances()) moves.push_back({counter, c.counter(), c.next()});
    return &c;
  };
  std::string number = xb::var_text("XNUMERO");
  if (slot) {
    const common::NumberClaim* c = claim(slot);
    if (!c) {
      W().select(previous);
      tell_not_saved("No se pudo tomar el número del consecutivo.");
      return false;
    }
    if (c->advances()) number = c->number();
  }
  number = xb::padr_text(number, 8);
  if (xb::alltrim_text(number).empty()) {
    W().select(previous);
    tell_not_saved("El documento no tiene número.");
    return false;
  }
  common::StatusText status("Grabando Factura No. " + number);

  const std::string ges = is_order() ? (is_quotation() ? "COT" : "PED") : "FVT";
  DocumentWrite doc;
  doc.name = kind() + " " + xb::alltrim_text(number);
  std::vector<uint32_t> recnos;
  TableWrite line_write{&lines.area(), "NUMERO", number, {}, {}, {}};
  line_write.rows = line_rows(buffer, lines.area(), number, choices, recnos);
  if (changing) line_write.old = rows_of(lines.area(), "TIPO", old_kind, "NUMERO", old_number);
  // A changed document whose recorded down payment the user left alone
  // keeps its mark: the payment rows are still there.
  const bool paid_before = changing && down <= 0 && has_payment_rows(old_kind, old_number);
  TableWrite header_write{
      &headers.area(), "NUMERO", number, {header_row(number, ges, down > 0 || !paid.empty() || paid_before)}, {}, {}};
  if (changing) header_write.old = rows_of(headers.area(), "TIPO", old_kind, "NUMERO", old_number);
  if (orders) {
    TableWrite t{&orders->area(), "NUMERO", number, {}, {}, {}};
    t.adds = order_links(orders->area(), line_write.rows, recnos);
    doc.tables.push_back(std::move(t));
  }
  doc.tables.insert(doc.tables.begin(), std::move(header_write));
  doc.tables.insert(doc.tables.begin(), std::move(line_write));
  for (Row& r : paid) {
    set_field(r, "TIPO", Value::str(kind()));
    set_field(r, "NUMERO", Value::str(number));
  }
  if (payments) doc.tables.push_back({&payments->area(), "NUMERO", number, paid, {}, {}});
  try {
    if (down > 0) {
      // The receipt a changed document already has keeps its number.
      std::string receipt;
      for (const OldRow& r : rows_of(receipts->area(), "TIPO", "EC", "NUMERO", old_number.empty() ? number : old_number)) {
        receipts->area().go_to(r.recno);
        receipt = text_of(receipts->area(), "COMPROBA");
        break;
      }
      if (receipt.empty() || !changing) {
        const common::NumberClaim* c = claim(15);
        if (!c) {
          W().select(previous);
          tell_not_saved("No se pudo tomar el número del recibo de caja.");
          return false;
        }
        receipt = c->number();
      }
      TableWrite rec{&receipts->area(), "NUMERO", number, receipt_rows(receipt, number, down), {}, {}};
      for (const OldRow& r : rows_of(receipts->area(), "TIPO_COMP", "IN", "COMPROBA", receipt)) {
        receipts->area().go_to(r.recno);
        rec.old.push_back({r.recno, trimmed(receipts->area(), "NUMERO")});
      }
      doc.tables.push_back(std::move(rec));
    }
    if (conversions) {
      // A changed document's conversion keeps its voucher number.
      dbf::WorkArea& fin = conversions->area();
      const std::vector<OldRow> old =
          changing ? rows_of(fin, "TPF", old_kind, "NUMFAC", old_number) : std::vector<OldRow>{};
      std::string voucher;
      if (!old.empty()) {
        dbf::AreaSelect here(W(), fin.number());
        fin.go_to(old.front().recno);
        voucher = text_of(fin, "COMPROBA");
      } else {
        const common::NumberClaim* c = claim(17);
        if (!c) {
          W().select(previous);
          tell_not_saved("No se pudo tomar el número de la conversión de documentos.");
          return false;
        }
        voucher = c->number();
      }
      doc.tables.push_back({&fin, "NUMFAC", number, series_rows(series, number, voucher), old, {}});
    }
  } catch (const std::exception& e) {
    W().select(previous);
    tell_not_saved(e.what());
    return false;
  }
  doc.counters = moves;
  if (!changing) {
    doc.memory_file = text_var({"XFNUMFAC"});
    doc.memory_number = number;
  }

  bool saved = false;
  try {
    write_document(pending_lines_path(), doc, [&] {
      for (auto& c : claims)
        if (c->advances()) c->advance();
    });
    saved = true;
  } catch (const std::exception& e) {
    // The counters' locks go back first: finishing moves them through
    // locks of its own.
    claims.clear();
    const DocumentSettleResult r = settle_document_save(pending_lines_path());
    if (r.what == DocumentSettled::Failed) tell_document_settled(r);
    saved = r.what == DocumentSettled::Finished;
    if (saved)
      common::report_failure(kRoutine, std::string("Falló una escritura al grabar el documento:\n") + e.what() +
                                           "\nEl documento se terminó de grabar.");
    else
      tell_not_saved(e.what());
  }
  claims.clear();
  W().select(previous);
  if (!saved) return false;
  common::assign_or_publish("XNUMERO", Value::str(number));
  if (!changing) common::assign_or_publish("VNUMERO", Value::str(number));
  discard_payment_scratch();
  return true;
}

bool abandon_sales_document() {
  // The payment form took a changed document's recorded rows out to edit
  // them: they go back as they were recorded.
  std::vector<Row> rows;
  const std::string k = xb::var_text("VTIPO"), number = xb::padr_text(xb::var_text("VNUMERO"), 8);
  try {
    if (flag_var("MODIFICA")) rows = payment_rows(number, k, number);
  } catch (const std::exception& e) {
    common::report_failure(kRoutine, std::string("No se pudieron devolver los abonos del documento:\n") + e.what());
    return false;
  }
  if (!rows.empty()) {
    for (Row& r : rows) set_field(r, "TIPO", Value::str(xb::alltrim_text(k)));
    HeldTable lines(pending_lines_path(), bag_path("ZQPDGIX1", "ZQPDGIX1.CDX"));
    HeldTable payments(table_path("ZQPDTABF", "ZQPDTABF.DBF"), std::string());
    for (const HeldTable* t : {&lines, &payments})
      if (!t->ok()) {
        common::report_failure(kRoutine, "No se pudieron devolver los abonos del documento:\n" + t->why());
        return false;
      }
    DocumentWrite doc;
    doc.name = xb::alltrim_text(k) + " " + xb::alltrim_text(number);
    doc.tables.push_back({&payments.area(), "NUMERO", number, rows, {}, {}});
    try {
      write_document(pending_lines_path(), doc, {});
    } catch (const std::exception& e) {
      const DocumentSettleResult r = settle_document_save(pending_lines_path());
      if (r.what != DocumentSettled::Finished) {
        if (r.what == DocumentSettled::Failed) tell_document_settled(r);
        common::report_failure(kRoutine, std::string("No se pudieron devolver los abonos del documento:\n") + e.what());
        return false;
      }
    }
  }
  // A new document's payments and series go with it: left, they would join
  // whichever document takes that number next.
  discard_payment_scratch();
  if (flag_var("LVTAPLAZOS") || flag_var("LHAYSERIE")) publish_series({});
  common::assign_or_publish("NCUOTAINIC", Value::num(0));
  return true;
}

}  // namespace sales
