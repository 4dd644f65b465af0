/*
 * Posts the chosen pending commercial documents (sales, purchases, their orders and delivery
 * notes) in stages, and can finish a run that was killed halfway. plan reads the pending tables
 * into a PostingRecord of record numbers, which post_documents writes to disk before anything
 * changes. Carrier then works each document: check, stock script and item balance, copy of its
 * lines into the movement or order history, and voucher. After that it writes the vouchers and
 * instalment rows to the pending journal, moves headers and payments into their histories and
 * deletes the posted rows. Each step is noted through PostingNotes, and a settling run, handed the
 * record back, skips or verifies what was done and stops through damaged() when the tables no
 * longer match. hand_to_ledger posts the listed vouchers and removes the record; until then the
 * pack guard keeps its rows from being renumbered.
 */
#include "posting/commercial_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "accounting/journal_line.h"
#include "accounting/posting.h"
#include "accounting/voucher_save.h"
#include "accounting/work_files.h"
#include "cards/card_add.h"
#include "cards/commission_table.h"
#include "cards/department_add.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/archive_document.h"
#include "inventory/balance_record.h"
#include "inventory/item_tables.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "sales/work_files.h"
#include "templates/templates.h"
#include "ui/progress.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace posting {

namespace {

using accounting::Cents;
using inventory::ItemBalance;
using xb::Value;

// Aliases the run's tables are opened under; area() finds them by these names, so a table must be
// open under its alias before any stage reads it.
constexpr const char* kLines = "PENDIENTE";
constexpr const char* kTicketPayments = "PENDIENpv";
constexpr const char* kInvoicePayments = "AbonFac";
constexpr const char* kSalesHeaders = "CABFAC";
constexpr const char* kPurchaseHeaders = "CABCMP";
constexpr const char* kNoteHeaders = "CABALB";
constexpr const char* kReceipts = "PDTCRC";
constexpr const char* kConversions = "PDTFIN";
constexpr const char* kMaster = "DFAINV";
constexpr const char* kBalances = "DAAINV";
constexpr const char* kStock = "DAABOD";
constexpr const char* kMovements = "TRAINV";
constexpr const char* kOrderLines = "TRAPED";
constexpr const char* kSalespeople = "DaaVen";
constexpr const char* kJournal = "PENCON";
constexpr const char* kHistory = "HISTORIA";
constexpr const char* kScratch = "CTBLINEAS";
constexpr const char* kRoutine = "ZQGES47";
// A document key as key_of builds it: kind padded to 2 and number padded to 8, so kind "F" with
// number "123" gives "F " followed by "123" and five spaces.
constexpr size_t kKeyLength = 10;

dbf::WorkAreas& W() { return dbf::workareas(); }
// Throws EG_NOALIAS instead of returning nothing, so callers use the reference at once; every
// alias a stage touches must already be open.
dbf::WorkArea& area(const char* alias) {
  const int n = W().find_alias(alias);
  if (!n) xb::throw_error(xb::EG_NOALIAS, std::string("Alias no definido: ") + alias, kRoutine);
  return *W().area(n);
}
void close_alias(const char* alias) { inventory::close_alias(alias); }

std::string text(dbf::WorkArea& w, const char* f) { return common::field_text(w, f); }
std::string trimmed(dbf::WorkArea& w, const char* f) { return common::field_trimmed(w, f); }
// A value that is not a number reads as 0; day() likewise gives 0 for a value that is not a date.
double number(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_num() ? v.n() : 0;
}
bool flag(dbf::WorkArea& w, const char* f) { return common::field_flag(w, f); }
int32_t day(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_date() ? v.d() : 0;
}
std::string key_of(dbf::WorkArea& w, const char* kind, const char* number) {
  return xb::padr_text(text(w, kind), 2) + xb::padr_text(text(w, number), 8);
}

bool same(double a, double b) { return std::llround(a * 1000.0) == std::llround(b * 1000.0); }
int64_t milli(double v) { return std::llround(v * 1000.0); }

// Thrown when the tables no longer agree with what the record names; carry_out catches it as a
// runtime_error and reports it with the note that the rest finishes next time.
[[noreturn]] void damaged(const std::string& what) {
  throw dbf::DbfError("La contabilización interrumpida no se puede terminar: " + what +
                      ".\nNo se contabiliza nada; revise los documentos pendientes.");
}

// The company tables the run reads and writes.
std::string table(const char* var, const char* file) { return common::company_table(var, file); }
std::string lines_path() { return table("ZQPDTGIN", "ZQPDTGIN.DBF"); }
// An empty G_PERIODO counts as period "01", so every per-period file name below has a suffix.
std::string period() {
  const std::string p = xb::alltrim_text(xb::var_text("G_PERIODO"));
  return p.empty() ? "01" : p;
}
// A non-empty variable names the file outright; otherwise the name is G_CAMINO, the file and the
// period, so ZQTRAFAC in period "03" becomes G_CAMINO + "ZQTRAFAC.03".
std::string period_table(const char* var, const char* file) {
  const std::string named = xb::alltrim_text(xb::var_text(var));
  return named.empty() ? xb::var_text("G_CAMINO") + file + "." + period() : named;
}

using TableSpec = sales::CommercialTable;

TableSpec spec(const char* templ, std::string path, const char* alias,
               std::vector<std::pair<std::string, std::string>> bags) {
  TableSpec t;
  t.templ = templ;
  t.path = std::move(path);
  t.alias = alias;
  t.bags = std::move(bags);
  // With bags the first bag's tag is the controlling order (1); a table with none is read in
  // record order (0).
  t.order = t.bags.empty() ? 0 : 1;
  t.routine = kRoutine;
  return t;
}

TableSpec lines_spec() {
  // Its TIPO+NUMERO tag is the order plan sets with set_order(1), so the lines of one document
  // come together.
  return spec("ZQpdtgin.org", lines_path(), kLines, {{table("ZQPDGIX1", "ZQPDGIX1.CDX"), "TIPO+NUMERO"}});
}
TableSpec ticket_payments_spec() {
  return spec("ZQpdtptv.org", table("ZQPDTPTV", "ZQPDTPTV.DBF"), kTicketPayments,
              {{table("ZQPDTPX1", "ZQPDTPX1.CDX"), "TIPO+NUMERO"}});
}
// The invoice payments' writers keep no bag.
TableSpec invoice_payments_spec() { return spec("zqpdtabf.org", table("ZQPDTABF", "ZQPDTABF.DBF"), kInvoicePayments, {}); }

// Opens `t` (made from its template when missing) in a new area, the
// caller's area selected again; exclusively unless `shared`.
bool open_spec(TableSpec t, bool shared) {
  // Taken by value, so setting the exclusive flag here leaves the caller's spec as it was.
  t.exclusive = !shared;
  return sales::open_commercial_table(t);
}

// The histories, each with the template its rows come in.
struct History {
  // The name is also the key under which history_before and history_done are noted, so a settling
  // run recognises each history by it.
  const char* name;  // as the record's notes name it
  TableSpec spec;
};

// Sales and purchase histories and their bags are per-period files; the order, note and payment
// histories below mix per-period and single company files, as each spec shows.
History sales_history() {
  return {"ZQTRAFAC",
          spec("ZQtrafac.org", period_table("ZQTRAFAC", "ZQTRAFAC"), kHistory,
           {{period_table("ZQTRFAX1", "ZQTRFAX1"), "NUMERO+TIPO"},
            {period_table("ZQTRFAX2", "ZQTRFAX2"), "SUBSTR(DTOS(EMISION),3,6)"},
            {period_table("ZQTRFAX3", "ZQTRFAX3"), "CLIENTE+NUMERO"}})};
}
History sales_orders_history() {
  return {"ZQPEDVTA",
          spec("ZQpedvta.org", table("ZQPEDVTA", "ZQPEDVTA.DBF"), kHistory,
           {{table("ZQPEVX1", "ZQPEVX1.CDX"), "NUMERO"}, {table("ZQPEVX2", "ZQPEVX2.CDX"), "EMISION"}})};
}
History purchase_history() {
  return {"ZQTRACMP",
          spec("ZQtracmp.org", period_table("ZQTRACMP", "ZQTRACMP"), kHistory,
           {{period_table("ZQTRCPX1", "ZQTRCPX1"), "NUMERO+TIPO"},
            {period_table("ZQTRCPX2", "ZQTRCPX2"), "SUBSTR(DTOS(EMISION),3,6)"},
            {period_table("ZQTRCPX3", "ZQTRCPX3"), "PROVEEDOR+NUMERO"}})};
}
History purchase_orders_history() {
  return {"ZQPEDCP",
          spec("ZQpedcp.org", table("ZQPEDCP", "ZQPEDCP.DBF"), kHistory,
           {{table("ZQPECX1", "ZQPECX1.CDX"), "NUMERO"}, {table("ZQPECX2", "ZQPECX2.CDX"), "EMISION"}})};
}
History notes_history() {
  return {"ZQTRAALB",
          spec("ZQtraalb.org", table("ZQTRAALB", "ZQTRAALB.DBF"), kHistory,
           {{table("ZQTRALX1", "ZQTRALX1.CDX"), "NUMERO"},
            {table("ZQTRALX2", "ZQTRALX2.CDX"), "CLIENTE+NUMERO"},
            {table("ZQTRALX3", "ZQTRALX3.CDX"), "ORDEN_PROD"}})};
}
History ticket_payments_history() {
  return {"ZQTRAPTV",
          spec("ZQpdtptv.org", period_table("ZQTRAPTV", "ZQTRAPTV"), kHistory,
           {{period_table("ZQTRAPX1", "ZQTRAPX1"), "TIPO_DOC"}, {period_table("ZQTRAPX2", "ZQTRAPX2"), "CAJERO"}})};
}
History invoice_payments_history() {
  return {"ZQTRAABF",
          spec("zqpdtabf.org", period_table("ZQTRAABF", "ZQTRAABF"), kHistory,
           {{period_table("ZQTRAABX", "ZQTRAABX"), "TIPO_DOC"}})};
}

TableSpec header_spec(const char* alias) {
  // A chain of alias tests; any alias not matched falls to the conversions table, the last of the
  // five open_run_tables asks for.
  if (std::string(alias) == kSalesHeaders)
    return spec("ZQtrafac.org", table("ZQPDTFAC", "ZQPDTFAC.DBF"), kSalesHeaders,
            {{table("ZQPDFAX1", "ZQPDFAX1.CDX"), "NUMERO"}});
  if (std::string(alias) == kPurchaseHeaders)
    return spec("ZQtracmp.org", table("ZQPDTCMP", "ZQPDTCMP.DBF"), kPurchaseHeaders,
            {{table("ZQPDCPX1", "ZQPDCPX1.CDX"), "NUMERO"}, {table("ZQPDCPX2", "ZQPDCPX2.CDX"), "TIPO+NUMERO"}});
  if (std::string(alias) == kNoteHeaders)
    return spec("ZQtraalb.org", table("ZQPDTALB", "ZQPDTALB.DBF"), kNoteHeaders,
            {{table("ZQPDALX1", "ZQPDALX1.CDX"), "NUMERO"}});
  // The cash receipts' writers keep no bag.
  if (std::string(alias) == kReceipts) return spec("zqpdtcrc.org", table("ZQPDTCRC", "ZQPDTCRC.DBF"), kReceipts, {});
  return spec("ZQpdtfin.org", table("ZQPDTFIN", "ZQPDTFIN.DBF"), kConversions,
          {{table("ZQPDTFIX", "ZQPDTFIX.CDX"), "TPF+NUMFAC"}});
}

// Orders share their header table with the documents they order: purchase orders with purchases,
// sales orders with sales.
const char* header_alias(Group g) {
  switch (g) {
    case Group::Purchase:
    case Group::PurchaseOrder: return kPurchaseHeaders;
    case Group::Sale:
    case Group::SalesOrder: return kSalesHeaders;
    case Group::DeliveryNote: return kNoteHeaders;
  }
  return kSalesHeaders;
}

// Opened shared; at the first failure it returns false with the earlier tables still open, and
// both callers then call close_run_tables.
bool open_run_tables() {
  const std::string p = period();
  // The movement table's five bags, each named by its own period variable or by the default
  // per-period name.
  auto bag = [&](const char* name) { return period_table(name, name); };
  for (const char* alias : {kSalesHeaders, kPurchaseHeaders, kNoteHeaders, kReceipts, kConversions})
    if (!open_spec(header_spec(alias), true)) return false;
  if (!inventory::open_item_master() || !inventory::open_item_balances() || !inventory::open_stock()) return false;
  if (!inventory::open_table(inventory::movements_path(p), kMovements,
                             {bag("ZQTRINX1"), bag("ZQTRINX7"), bag("ZQTRINX2"), bag("ZQTRINX3"), bag("ZQTRINX4")},
                             {"TIPO+NUMERO", "TIPO+NUMERO+NO_PARTE", "NO_PARTE+SUBSTR(DTOS(FECHA_TRA),3,6)+FECHA+HORA",
                              "SUBSTR(DTOS(FECHA_TRA),3,6)+TIPO", "PROV_CLI"}))
    return false;
  if (!open_spec(spec("ZQtraped.org", table("ZQTRAPED", "ZQTRAPED.DBF"), kOrderLines,
                  {{table("ZQTRPEX2", "ZQTRPEX2.CDX"), "PROV_CLI"}}),
                 true))
    return false;
  // The salespeople table is opened with no bags, so load_salesperson and salesperson() reach its
  // rows only by record number.
  return inventory::open_table(cards::salesperson_file(), kSalespeople, {}, {});
}

void close_run_tables() {
  // Also closes the journal, history and scratch areas later stages open, so one call after a run
  // leaves none of the run's areas open.
  for (const char* alias : {kSalesHeaders, kPurchaseHeaders, kNoteHeaders, kReceipts, kConversions, kMaster, kBalances,
                            kStock, kMovements, kOrderLines, kSalespeople, kJournal, kHistory, kScratch})
    close_alias(alias);
}

// ---------------------------------------------------------------------
// Reading what the run works with.

DocumentLine read_line(dbf::WorkArea& p) {
  DocumentLine l;
  l.kind = text(p, "TIPO");
  l.item = text(p, "NO_PARTE");
  l.warehouse = text(p, "BODEGA");
  // Upper-cased here; work_line writes the upper-cased class back into the pending line when it
  // was stored otherwise.
  l.vat_class = xb::upper_text(text(p, "IVA"));
  l.third = text(p, "PROV_CLI");
  l.date = day(p, "FECHA_TRA");
  l.quantity = number(p, "CANTIDAD");
  l.cost = number(p, "COSTO_TOT");
  l.price = number(p, "PRECI_TOT");
  l.bultos = number(p, "BULTOS");
  l.marca = flag(p, "MARCA");
  return l;
}

ItemAccounts read_item(dbf::WorkArea& m) {
  ItemAccounts i;
  i.code = trimmed(m, "NO_PARTE");
  i.inventory = trimmed(m, "CODIGO");
  i.sales = trimmed(m, "CODIGO_VEN");
  i.cost = trimmed(m, "CODIGO_COS");
  i.sales_withholding = trimmed(m, "CODIGO_RET");
  i.purchase_withholding = trimmed(m, "COD_RETCMP");
  i.purchase_vat = trimmed(m, "IVA_CMP");
  i.sales_vat = trimmed(m, "IVA_VEN");
  // rfind with position 0 tests for a prefix: "+A1" marks a charge, "A+1" does not.
  i.charge = trimmed(m, "UBIC_FIS").rfind('+', 0) == 0;
  i.prices = {number(m, "PRECIO_A"), number(m, "PRECIO_B"), number(m, "PRECIO_C"), number(m, "PRECIO_D")};
  return i;
}

std::array<double, 4> four(dbf::WorkArea& h, const char* prefix) {
  std::array<double, 4> v{};
  // Reads prefix + A to D, e.g. TOT_A, TOT_B, TOT_C, TOT_D, in that order.
  for (int c = 0; c < 4; ++c) v[static_cast<size_t>(c)] = number(h, (std::string(prefix) + char('A' + c)).c_str());
  return v;
}

SalesHeader read_sales_header(dbf::WorkArea& h) {
  SalesHeader s;
  s.kind = text(h, "TIPO");
  s.number = text(h, "NUMERO");
  s.customer = text(h, "CLIENTE");
  s.receivable = trimmed(h, "CTA_CXC");
  s.sales_account = trimmed(h, "CTA_VENTA");
  s.salesperson = text(h, "DP_VENTA");
  s.vat_mode = text(h, "RECARGO");
  s.pay_kind = text(h, "TIPO_DOC");
  s.pay_number = text(h, "NUM_DOC");
  s.issued = day(h, "EMISION");
  s.due = day(h, "VENCE");
  s.discount = number(h, "DESCUENTO");
  s.total = number(h, "TOTAL_FAC");
  s.consumption = number(h, "CONSUMO");
  s.retefavor = number(h, "RETEFAVOR");
  s.reteiva = number(h, "RETEIVA");
  s.reteica = number(h, "RETEICA");
  s.vat = four(h, "TOT_");
  s.surcharge = four(h, "REC_");
  s.from_notes = flag(h, "ALBARAN");
  return s;
}

PurchaseHeader read_purchase_header(dbf::WorkArea& h) {
  PurchaseHeader s;
  s.kind = text(h, "TIPO");
  s.number = text(h, "NUMERO");
  s.supplier = text(h, "PROVEEDOR");
  s.payable = trimmed(h, "CTA_CXP");
  s.purchase_account = trimmed(h, "CTA_COMPRA");
  s.vat_mode = text(h, "RECARGO");
  s.pay_kind = text(h, "TIPO_DOC");
  s.pay_number = text(h, "NUM_DOC");
  s.issued = day(h, "EMISION");
  s.due = day(h, "VENCE");
  s.total = number(h, "TOTAL_CMP");
  s.consumption = number(h, "CONSUMO");
  s.ret_ent = number(h, "RET_ENT");
  s.ret_car = number(h, "RET_CAR");
  s.reteiva = number(h, "RETEIVA");
  s.reteica = number(h, "RETEICA");
  s.vat = four(h, "TOT_");
  return s;
}

// The live records of the area `alias` by a key of two fields, in record
// order.
std::unordered_map<std::string, std::vector<uint32_t>> rows_by_key(const char* alias, const char* kind,
                                                                    const char* number) {
  // Rows grouped under their key; a key found twice keeps both record numbers in ascending order,
  // and plan takes the first as a document's header.
  std::unordered_map<std::string, std::vector<uint32_t>> rows;
  dbf::WorkArea& w = area(alias);
  dbf::AreaSelect here(W(), w.number());
  const int order = w.order();
  // Order 0 so the scan walks raw record numbers whatever tag was active; the previous order is
  // set back afterwards.
  w.set_order(0);
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    if (!w.deleted()) rows[key_of(w, kind, number)].push_back(r);
  }
  w.set_order(order);
  return rows;
}

// The settings every voucher of the record is worked out with.
VoucherSettings voucher_settings(const PostingRecord& r) {
  VoucherSettings s;
  s.accounts = r.accounts;
  s.perpetual = r.perpetual;
  s.vat_rates = r.vat_rates;
  s.working_date = r.working_date;
  s.rounding = r.rounding;
  s.ret_car_name = common::BUSNOM(r.accounts[Account::RetCar], " ");
  s.ret_ent_name = common::BUSNOM(r.accounts[Account::RetEnt], " ");
  // The card is sought under kind ' ' with the trimmed account padded to 20; no card leaves
  // Withholding as default-built, and the master's record pointer is put back either way.
  s.withholding = [](const std::string& account) {
    Withholding w;
    dbf::WorkArea& m = area("MAESTRO");
    dbf::AreaSelect here(W(), m.number());
    const uint32_t at = m.recno();
    if (cards::seek_card(m, ' ', xb::padr_text(xb::alltrim_text(account), 20))) {
      w.from = number(m, "VALOR");
      w.rate = number(m, "POR_RET");
    }
    m.go_to(at);
    return w;
  };
  s.third_name = [](const std::string& third) { return common::BUSNOMDI(third); };
  return s;
}

// The salesperson card and record of an invoice.
std::optional<SalespersonCard> load_salesperson(const std::string& account, const std::string& code) {
  // The 'V' card of the account and code keeps in APU_DAA the record number of the salesperson's
  // row; a negative value clamps to 0.
  dbf::WorkArea& m = area("MAESTRO");
  uint32_t record = 0;
  {
    dbf::AreaSelect here(W(), m.number());
    const uint32_t at = m.recno();
    if (cards::seek_card(m, 'V', cards::card_code(account, code)))
      record = static_cast<uint32_t>(std::max(0.0, number(m, "APU_DAA")));
    m.go_to(at);
  }
  dbf::WorkArea& g = area(kSalespeople);
  // No card, 0, or a number past the last row all give no salesperson.
  if (record < 1 || record > g.record_count()) return std::nullopt;
  dbf::AreaSelect here(W(), g.number());
  g.go_to(record);
  SalespersonCard card;
  card.record = record;
  // Stored as a percentage: 5 in CGLOB gives a rate of 0.05.
  card.global_rate = number(g, "CGLOB") / 100.0;
  card.account = trimmed(g, "CCC");
  const std::string name = trimmed(g, "TABLA");
  // The name becomes a file name: only a plain name inside the company
  // folder is read, and only its seven rates.
  if (!name.empty() && cards::is_table_name(name) &&
      std::filesystem::exists(xb::resolve_path(cards::commission_table_path(name)))) {
    card.line_commissions = true;
    card.rates = cards::read_commission_table(name);
  }
  return card;
}

SalespersonTotals read_totals(dbf::WorkArea& g) {
  // A figure that does not convert to cents reads as 0.
  auto c = [&](const char* f) { return accounting::to_cents(number(g, f)).value_or(0); };
  return {c("ACUVTAS"), c("ACUCOM"), c("PERVTAS"), c("PERCOM")};
}

void write_totals(dbf::WorkArea& g, const SalespersonTotals& t) {
  // Each total is written as a 16-wide cents value.
  common::put_field(g, "ACUVTAS", accounting::cents_value(t.year_sales, 16));
  common::put_field(g, "ACUCOM", accounting::cents_value(t.year_commission, 16));
  common::put_field(g, "PERVTAS", accounting::cents_value(t.period_sales, 16));
  common::put_field(g, "PERCOM", accounting::cents_value(t.period_commission, 16));
}

// The identity of a history line, to find it again after a kill.
std::string line_identity(dbf::WorkArea& w) {
  // The item is cut to 15 and right-trimmed, and the quantity is kept in thousandths: 2.5 becomes
  // "2500", so quantities differing below 0.001 share an identity.
  return text(w, "TIPO") + text(w, "NUMERO") + xb::rtrim_text(text(w, "NO_PARTE").substr(0, 15)) + text(w, "FECHA") +
         text(w, "HORA") + text(w, "BODEGA") + std::to_string(milli(number(w, "CANTIDAD")));
}

// A record a killed append left as it was appended: every field blank.
bool blank_row(dbf::WorkArea& w) {
  // Only TIPO and NUMERO are tested; a field the table lacks counts as blank.
  for (const char* f : {"TIPO", "NUMERO"})
    if (w.field_index(f) >= 0 && !xb::alltrim_text(text(w, f)).empty()) return false;
  return true;
}

// The warehouse script moves a line's warehouse column by this much.
double stock_delta(Group g, const DocumentLine& l) {
  // Purchase of 3 gives +3; a sale of 3 gives -3 when BULTOS is 0 and 0 otherwise; a delivery note
  // gives -3; orders give 0.
  const double q = xb::round_decimal(l.quantity, inventory::kQuantityDecimals);
  switch (g) {
    case Group::Purchase: return q;
    case Group::Sale: return l.bultos == 0 ? -q : 0;
    case Group::DeliveryNote: return -q;
    default: return 0;
  }
}

// The document under way, read by active_document(); ActiveScope sets it for the length of one
// document.
ActiveDocument* g_active = nullptr;

// The document a run is posting, for the routines called by name.
class ActiveScope {
 public:
  // Restores the previous pointer on leaving, also on an exception, so nested scopes and a failing
  // document leave g_active as before.
  explicit ActiveScope(ActiveDocument& d) : saved_(g_active) { g_active = &d; }
  ~ActiveScope() { g_active = saved_; }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

 private:
  ActiveDocument* saved_;
};

// ---------------------------------------------------------------------
// Stage 1: the record.

PostingRecord plan(const std::vector<std::string>& keys, const ComplementaryAccounts& accounts) {
  PostingRecord r;
  r.period = period();
  r.lines = xb::resolve_path(dbf::resolve_file(lines_path(), ".dbf"));
  r.balances = inventory::balances_path();
  r.stock = inventory::stock_path();
  r.movements = inventory::movements_path(r.period);
  r.orders = table("ZQTRAPED", "ZQTRAPED.DBF");
  r.journal = accounting::pending_journal_path();
  // Record counts before any change; a settling run reads only what lies past them when looking
  // for lines the killed run already copied.
  r.movements_before = area(kMovements).record_count();
  r.orders_before = area(kOrderLines).record_count();
  r.accounts = accounts;
  // Perpetual inventory only when G_TIPINV is exactly "p".
  r.perpetual = xb::var_text("G_TIPINV") == "p";
  for (int c = 0; c < 4; ++c) r.vat_rates[static_cast<size_t>(c)] = xb::var_number(std::string("IVA_") + char('A' + c));
  r.working_date = xb::var_text("G_FECHA");
  r.rounding = static_cast<int>(xb::var_number("G_REDONDEO"));

  // The chosen keys as a set of 10-character keys, never as one text a
  // key could be found inside across two others.
  std::set<std::string> chosen;
  // Keys of the wrong length or of a kind group_of does not know are dropped; a key given twice
  // yields one document.
  for (const std::string& k : keys)
    if (k.size() == kKeyLength && group_of(k.substr(0, 2))) chosen.insert(k);
  // The documents in the pending lines' order.
  dbf::WorkArea& p = area(kLines);
  {
    dbf::AreaSelect here(W(), p.number());
    // TIPO+NUMERO order, so the documents come out in key order and each one's lines in index
    // order.
    p.set_order(1);
    std::map<std::string, size_t> at;
    for (p.go_top(); !p.eof(); p.skip(1)) {
      if (p.deleted()) continue;
      const std::string key = key_of(p, "TIPO", "NUMERO");
      if (!chosen.count(key)) continue;
      // The first line of a key creates the document and stores its position; later lines add
      // their record numbers to it.
      auto [it, fresh] = at.emplace(key, r.documents.size());
      if (fresh) r.documents.push_back({key.substr(0, 2), key.substr(2), {}, 0, {}, {}, {}, {}});
      r.documents[it->second].lines.push_back(p.recno());
    }
  }
  // Keyed by the alias pointer itself; header_alias returns the same constants, so the lookup at
  // the document matches.
  std::map<const char*, std::unordered_map<std::string, std::vector<uint32_t>>> headers;
  for (const char* alias : {kSalesHeaders, kPurchaseHeaders, kNoteHeaders})
    headers[alias] = rows_by_key(alias, "TIPO", "NUMERO");
  const auto tickets = rows_by_key(kTicketPayments, "TIPO", "NUMERO");
  const auto paid = rows_by_key(kInvoicePayments, "TIPO", "NUMERO");
  // Receipts are keyed by TF+NUMERO and conversions by TPF+NUMFAC, unlike the TIPO+NUMERO of the
  // other tables.
  const auto receipts = rows_by_key(kReceipts, "TF", "NUMERO");
  const auto conversions = rows_by_key(kConversions, "TPF", "NUMFAC");
  auto of = [](const auto& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? std::vector<uint32_t>{} : it->second;
  };
  for (PlannedDocument& d : r.documents) {
    const std::string key = d.key();
    const auto h = of(headers[header_alias(*group_of(d.kind))], key);
    // The first live header row with the key, or 0 when none; a missing header does not stop
    // planning.
    d.header = h.empty() ? 0 : h.front();
    d.ticket_payments = of(tickets, key);
    d.invoice_payments = of(paid, key);
    d.receipts = of(receipts, key);
    d.conversions = of(conversions, key);
  }
  return r;
}

// ---------------------------------------------------------------------
// Stages 2 to 4.

class Carrier {
 public:
  // Holds the record by reference, so the record must outlive the Carrier; carry_out keeps both in
  // one scope.
  Carrier(const PostingRecord& r, bool settling, const std::string& path)
      : r_(r),
        settling_(settling),
        notes_(path),
        settings_(voucher_settings(r)),
        commission_(load_salesperson) {}

  RunOutcome run() {
    RunOutcome out;
    // The script text is read afresh each run; text that trims to empty becomes an empty Value.
    runner::forget_cached_script("ZQinbod");
    script_ = Value::str(runner::library_script_text("ZQinbod"));
    if (xb::alltrim_text(script_.s()).empty()) script_ = Value();
    // Built once, so each history append reuses the field matching between the pending lines and
    // the history.
    movement_copier_.emplace(area(kLines), area(kMovements));
    order_copier_.emplace(area(kLines), area(kOrderLines));
    // Only a settling run looks for rows the killed run already appended; a fresh run starts with
    // empty multisets.
    if (settling_) {
      appended_movements_ = appended(kMovements, r_.movements_before);
      appended_orders_ = appended(kOrderLines, r_.orders_before);
    }
    std::shared_ptr<ui::TVMeter> meter = ui::MSGMETER3();
    ui::meter3_text("Archivando movimientos.....");
    // At least 1, so an empty run still gives the meter a non-zero total.
    if (meter) meter->SetTotal(static_cast<double>(std::max<size_t>(r_.documents.size(), 1)));
    // Closes the meter on every exit, an exception included.
    struct CloseBox {
      ~CloseBox() { ui::FINMETER3(); }
    } close_box;
    common::StatusText status("Archivando movimientos ...");
    size_t first = 0;
    for (size_t d = 0; d < r_.documents.size(); ++d) {
      const PlannedDocument& doc = r_.documents[d];
      ui::meter3_text("Procesando Documento:  " + doc.kind + doc.number);
      if (meter) meter->Set(static_cast<double>(d));
      work_document(d, first, out);
      first += doc.lines.size();
    }
    // The order is fixed: the journal needs every document's voucher, and deletion comes last so
    // every row is still readable by the stages before it.
    write_journal(out);
    move_to_histories();
    delete_posted();
    out.complete = true;
    return out;
  }

 private:
  // Records appended after `before` to the history `alias`, by identity;
  // a record a killed append left blank is taken out.
  std::multiset<std::string> appended(const char* alias, uint32_t before) {
    // Scans only rows past `before`; each non-deleted, non-blank row adds its identity once, so
    // identical lines count several times.
    std::multiset<std::string> keys;
    dbf::WorkArea& t = area(alias);
    dbf::AreaSelect here(W(), t.number());
    for (uint32_t n = before + 1; n <= t.record_count(); ++n) {
      t.go_to(n);
      if (t.deleted()) continue;
      if (blank_row(t)) {
        // A blank row is deleted under a record lock, so it is neither counted nor moved to a
        // history.
        runner::lock_record_waiting(t, n);
        t.delete_record();
        t.unlock_all();
        continue;
      }
      keys.insert(line_identity(t));
    }
    return keys;
  }

  // Accepted in this run or noted as accepted in the record; either way the check is not repeated.
  bool accepted(size_t d) const { return accepted_.count(d) || r_.accepted.count(d); }

  // The check of a document before anything of it changes; the reason it
  // is refused, or nothing.
  std::optional<Refusal> check(const PlannedDocument& doc, Group g, const PurchaseHeader* purchase,
                               const SalesHeader* sale) {
    dbf::WorkArea& p = area(kLines);
    dbf::WorkArea& s = area(kStock);
    // Running quantities per item master record, so two lines of one item are checked against the
    // stock together.
    std::map<uint32_t, double> running, delivered;
    size_t n = 0;
    for (uint32_t recno : doc.lines) {
      // The user may go on working while a long document is checked.
      if (++n % 20 == 0) kit::process_events();
      p.go_to(recno);
      const DocumentLine l = read_line(p);
      const uint32_t item = inventory::find_item(l.item.substr(0, 15));
      if (!item) {
        // Refuses a purchase only when the item is not in the master, the line has a cost, the
        // header names no purchase account and the complementary cost-of-sales account is empty as
        // well.
        const bool unaccounted = g == Group::Purchase && l.cost != 0 &&
                                 (!purchase || purchase->purchase_account.empty()) &&
                                 r_.accounts[Account::CtoVenta].empty();
        if (unaccounted)
          return Refusal{doc.key(), xb::rtrim_text(l.item), l.warehouse, l.quantity, 0,
                         "El artículo " + xb::alltrim_text(l.item) +
                             " no está en el maestro y no hay cuenta donde cargar su costo: la compra no nombra "
                             "departamento de compras y falta \"Costo de Ventas (Compras)\" en los códigos "
                             "complementarios."};
        continue;
      }
      // Orders move no stock, so warehouse and availability are not checked for them.
      if (is_order(g)) continue;
      const std::string warehouse = xb::alltrim_text(l.warehouse);
      // Each warehouse is a BOD<name> column of the stock table; a warehouse with no column
      // refuses the document.
      if (s.field_index("BOD" + warehouse) < 0)
        return Refusal{doc.key(), xb::rtrim_text(l.item), l.warehouse, l.quantity, 0,
                       "La bodega  " + warehouse + "  no existe.\r\n\r\nPor favor selecciones una Bodega que exista."};
      if (g != Group::Sale && g != Group::DeliveryNote) continue;
      if (l.bultos != 0) delivered[item] += l.quantity;
      running[item] += l.quantity;
      // A sale made from delivery notes also counts the quantity of its lines with BULTOS as
      // available. Example: stock 5, two lines of 4 give a running 8 over 5 and the document is
      // refused on the second line.
      const double available =
          inventory::stock_cell(l.item.substr(0, 15), warehouse) + (sale && sale->from_notes ? delivered[item] : 0);
      if (milli(running[item]) > milli(available))
        return Refusal{doc.key(), xb::rtrim_text(l.item), l.warehouse, l.quantity, available, ""};
    }
    return std::nullopt;
  }

  // Cached by master record; unordered_map keeps element references valid through insertions, so
  // the returned reference outlives later lookups.
  const ItemAccounts& item_accounts(uint32_t recno) {
    auto it = items_.find(recno);
    if (it != items_.end()) return it->second;
    dbf::WorkArea& m = area(kMaster);
    m.go_to(recno);
    return items_.emplace(recno, read_item(m)).first->second;
  }

  void work_document(size_t d, size_t first, RunOutcome& out) {
    const PlannedDocument& doc = r_.documents[d];
    // Refused in the killed run: reported again and nothing of it is touched.
    if (const auto it = r_.refused.find(d); it != r_.refused.end()) {
      out.refused.push_back(it->second);
      return;
    }
    const Group g = *group_of(doc.kind);
    // Its voucher is in the record: only counted and collected, none of its steps run again.
    if (const auto v = r_.vouchers.find(d); v != r_.vouchers.end()) {
      // Worked whole by the run that died.
      finished(d, v->second, out);
      return;
    }
    // The header, which must still be the document's.
    std::optional<SalesHeader> sale;
    std::optional<PurchaseHeader> purchase;
    if (doc.header) {
      dbf::WorkArea& h = area(header_alias(g));
      h.go_to(doc.header);
      // A header moved or deleted since planning means the record names other rows, and the run
      // stops.
      if (h.deleted() || key_of(h, "TIPO", "NUMERO") != doc.key()) damaged("el encabezado de " + doc.key() + " cambió");
      if (g == Group::Sale || g == Group::SalesOrder) sale = read_sales_header(h);
      if (g == Group::Purchase || g == Group::PurchaseOrder) purchase = read_purchase_header(h);
    }
    dbf::WorkArea& p = area(kLines);
    // Every line must still be live and keyed to the document before any of them changes.
    for (uint32_t recno : doc.lines) {
      p.go_to(recno);
      if (p.deleted() || key_of(p, "TIPO", "NUMERO") != doc.key()) damaged("una línea de " + doc.key() + " cambió");
    }
    // The check runs once; acceptance is noted before stock moves, so a settling run does not
    // refuse a document whose stock it already took.
    if (!accepted(d)) {
      if (auto refusal = check(doc, g, purchase ? &*purchase : nullptr, sale ? &*sale : nullptr)) {
        notes_.refused(d, *refusal);
        out.refused.push_back(*refusal);
        return;
      }
      notes_.accepted(d);
      accepted_.insert(d);
    }
    p.go_to(doc.lines.front());
    // The voucher's third party is that of the document's first line.
    DocumentVoucher voucher(settings_, doc.kind, doc.number, text(p, "PROV_CLI"));
    if (g == Group::Sale) commission_.begin_invoice(sale.has_value(), sale ? sale->sales_account : "",
                                                    sale ? sale->salesperson : "");
    if (!sale && (g == Group::Sale))
      common::ZQMENSAJ("Falta encabezado de la factura " + doc.kind + doc.number);
    // Set up for routines called by name while the document is worked; close_document runs at most
    // once on it, whether a script or this method calls it.
    ActiveDocument active;
    active.group = g;
    active.kind = doc.kind;
    active.number = doc.number;
    active.voucher = &voucher;
    active.commission = g == Group::Sale ? &commission_ : nullptr;
    active.sale = sale ? &*sale : nullptr;
    active.purchase = purchase ? &*purchase : nullptr;
    ActiveScope scope(active);
    // Per document, so delivered quantities never carry over between documents.
    std::map<uint32_t, double> delivered;
    for (size_t k = 0; k < doc.lines.size(); ++k)
      work_line(first + k, doc.lines[k], g, sale ? &*sale : nullptr, purchase ? &*purchase : nullptr, delivered,
                voucher);
    // Closing fills active.change for a sale with a commission, applied to the salesperson's
    // totals next.
    close_document(active);
    if (active.change) salesperson(d, *active.change);
    // Orders post no journal lines; an empty voucher is still noted, so a settling run counts the
    // order as finished.
    const std::vector<JournalLine> lines = is_order(g) ? std::vector<JournalLine>{} : voucher.lines();
    notes_.voucher(d, lines);
    finished(d, lines, out);
  }

  // A document whose voucher is worked out.
  void finished(size_t d, const std::vector<JournalLine>& lines, RunOutcome& out) {
    // Voucher keys are gathered once each, in the order first seen, for write_journal and the
    // ledger.
    ++out.posted;
    vouchers_[d] = lines;
    for (const JournalLine& l : lines) {
      const std::string key = xb::padr_text(l.voucher_kind, 2) + xb::padr_text(l.voucher, 8);
      if (std::find(out.vouchers.begin(), out.vouchers.end(), key) == out.vouchers.end()) out.vouchers.push_back(key);
    }
  }

  void work_line(size_t i, uint32_t recno, Group g, const SalesHeader* sale, const PurchaseHeader* purchase,
                 std::map<uint32_t, double>& delivered, DocumentVoucher& voucher) {
    dbf::WorkArea& p = area(kLines);
    p.go_to(recno);
    const DocumentLine l = read_line(p);
    const uint32_t item = inventory::find_item(l.item.substr(0, 15));
    const ItemAccounts* accounts = item ? &item_accounts(item) : nullptr;
    const std::string identity = line_identity(p);
    PostingRecord::BalanceNote note;
    note.cost_before = l.cost;
    note.cost_after = l.cost;
    if (item) {
      if (l.bultos != 0) delivered[item] += l.quantity;
      // The balance step may change the line's cost: for sales and delivery notes its cost_after
      // is the cost worked out from the balance.
      note = balance_step(i, recno, item, g, l, sale, delivered[item]);
      // The pending line as its history keeps it: the VAT class upper-cased,
      // a sale's cost as its stock step left it.
      p.go_to(recno);
      // Writes only when the cost or the VAT class differs, so the history copy below takes the
      // line as posted.
      if (!same(number(p, "COSTO_TOT"), note.cost_after) || text(p, "IVA") != l.vat_class) {
        common::put_field(p, "COSTO_TOT", Value::num(note.cost_after, 16, inventory::kValueDecimals));
        common::put_field(p, "IVA", Value::str(l.vat_class));
        p.flush_record();
      }
    }
    if (!r_.moved.count(i)) {
      const bool order = is_order(g);
      auto& appended = order ? appended_orders_ : appended_movements_;
      auto& seen = order ? seen_orders_ : seen_movements_;
      // The n-th line with a given identity is skipped when the killed run appended more than n
      // such rows. Two identical lines with one already appended: the first sees 1 > 0 and is
      // skipped, the second sees 1 > 1 false and is copied.
      const size_t earlier = seen[identity]++;
      p.go_to(recno);
      if (!(settling_ && appended.count(identity) > earlier)) {
        dbf::WorkArea& history = area(order ? kOrderLines : kMovements);
        dbf::AreaSelect here(W(), history.number());
        (order ? order_copier_ : movement_copier_)->append_current();
        // A shared append: its record lock goes with it.
        history.unlock_all();
      }
      notes_.moved(i);
    }
    // The voucher reads the line as it was before its stock step.
    DocumentLine before = l;
    before.cost = note.cost_before;
    switch (g) {
      case Group::Purchase: voucher.purchase_line(before, accounts, purchase); break;
      // The flag passed with the line is true unless the balance step found a shortage.
      case Group::Sale: voucher.sales_line(before, accounts, sale, {!note.shortage}, &commission_); break;
      case Group::DeliveryNote:
        // A delivery note line is voucherised only for an item in the master.
        if (accounts) voucher.delivery_line(before, *accounts, note.cost_after);
        break;
      default: break;
    }
  }

  // The stock script and the balance record of a registered item's line;
  // what the line did.
  PostingRecord::BalanceNote balance_step(size_t i, uint32_t recno, uint32_t item, Group g, const DocumentLine& l,
                                          const SalesHeader* sale, double delivered) {
    // The balance table's record number is the master's record of the item; it is locked for the
    // whole step, script included.
    dbf::WorkArea& b = area(kBalances);
    W().select(b.number());
    b.go_to(item);
    runner::lock_record_waiting(b, item);
    // Purchases and sales run the stock script before the balance changes; the other groups run it
    // afterwards.
    const bool script_first = g == Group::Purchase || g == Group::Sale;
    if (script_first) run_stock_script(i, recno, g, l);
    PostingRecord::BalanceNote note;
    const ItemBalance now = inventory::read_balance(b);
    if (const auto noted = r_.balance.find(i); noted != r_.balance.end()) {
      note = noted->second;
      // On replay: a balance still at `before` gets `after` written; one already at `after` is
      // left; anything else means another change and the run stops.
      if (inventory::same_balance(now, note.before))
        inventory::write_balance(b, note.after);
      else if (!inventory::same_balance(now, note.after))
        damaged("el saldo de " + xb::rtrim_text(l.item) + " cambió");
    } else {
      inventory::CostLine c;
      c.kind = xb::rtrim_text(l.kind);
      c.quantity = l.quantity;
      c.cost = l.cost;
      c.price = l.price;
      c.bultos = l.bultos;
      c.marca = l.marca;
      c.from_delivery_note = g == Group::Sale && sale && sale->from_notes;
      c.delivered = c.from_delivery_note ? delivered : 0;
      note.before = now;
      note.after = now;
      note.cost_before = l.cost;
      const inventory::CostResult res =
          inventory::apply_cost_line(inventory::CostWriter::CommercialPosting, note.after, c);
      // A result past the balance fields' capacity stops the run before anything is written.
      if (!res.within_limits)
        throw dbf::DbfError("El saldo de " + xb::rtrim_text(l.item) + " pasaría la capacidad de sus campos");
      note.shortage = res.shortage;
      // Sales and delivery notes take the cost worked out from the balance; purchases keep their
      // own.
      note.cost_after = g == Group::Sale || g == Group::DeliveryNote ? res.line_cost : l.cost;
      notes_.balance(i, note);
      inventory::write_balance(b, note.after);
    }
    if (!script_first) run_stock_script(i, recno, g, l);
    W().select(b.number());
    b.unlock_all();
    return note;
  }

  // The warehouse script for line `i`, once, checked against what it
  // should have done.
  void run_stock_script(size_t i, uint32_t recno, Group g, const DocumentLine& l) {
    // Skipped for orders, for a line whose script run is noted, and for a line already copied to
    // its history.
    if (is_order(g) || r_.script_ran.count(i) || r_.moved.count(i)) return;
    const std::string item = l.item.substr(0, 15), warehouse = xb::alltrim_text(l.warehouse);
    const double delta = stock_delta(g, l);
    const double now = inventory::stock_cell(item, warehouse);
    double before = now;
    bool run = true;
    if (const auto noted = r_.stock_before.find(i); noted != r_.stock_before.end()) {
      before = noted->second;
      // Noted before: the cell at before + delta means the killed run's script already ran; the
      // cell still at before means run it; anything else is damage. With a delta of 0 only the
      // second case applies.
      if (delta != 0 && same(now, before + delta))
        run = false;
      else if (!same(now, before))
        damaged("la existencia por bodega de " + xb::rtrim_text(item) + " cambió");
    } else {
      notes_.stock_before(i, now);
    }
    if (run) {
      dbf::WorkArea& p = area(kLines);
      W().select(p.number());
      p.go_to(recno);
      // Runs with the pending line selected and positioned, then the warehouse cell is checked to
      // have moved by exactly delta.
      runner::EJECUTAR("ZQinbod", script_);
      if (!same(inventory::stock_cell(item, warehouse), before + delta))
        throw dbf::DbfError("La existencia de " + xb::rtrim_text(item) + " en la bodega " + warehouse +
                            " no quedó como debía: revise el guión \"ZQinbod\"");
    }
    // Noted after the check, so a script whose result was wrong is not marked as run.
    notes_.script_ran(i);
  }

  // The salesperson record of an invoice's commission.
  void salesperson(size_t d, const SalespersonChange& c) {
    dbf::WorkArea& g = area(kSalespeople);
    dbf::AreaSelect here(W(), g.number());
    // A record number out of range leaves the totals untouched.
    if (c.record < 1 || c.record > g.record_count()) return;
    g.go_to(c.record);
    runner::lock_record_waiting(g, c.record);
    const SalespersonTotals now = read_totals(g);
    if (const auto noted = r_.salesperson.find(d); noted != r_.salesperson.end()) {
      if (now == noted->second.before)
        write_totals(g, noted->second.after);
      else if (!(now == noted->second.after))
        damaged("los acumulados del vendedor cambiaron");
    } else {
      PostingRecord::SalespersonNote note{c.record, now, now};
      // Sales go into the year and period sales totals, the commission into the year and period
      // commission totals; any sum past the cents range stops the run before anything is written.
      for (auto [field, add] : {std::pair{&SalespersonTotals::year_sales, c.sales},
                                {&SalespersonTotals::period_sales, c.sales},
                                {&SalespersonTotals::year_commission, c.commission},
                                {&SalespersonTotals::period_commission, c.commission}}) {
        const auto sum = accounting::add_cents(note.after.*field, add);
        if (!sum) throw dbf::DbfError("Los acumulados del vendedor pasarían la capacidad de sus campos");
        note.after.*field = *sum;
      }
      notes_.salesperson(d, note);
      write_totals(g, note.after);
    }
    g.flush_record();
    g.unlock_all();
  }

  // Stage 3: the vouchers and the instalment rows into the pending journal.
  void write_journal(RunOutcome& out) {
    std::vector<JournalLine> lines;
    std::vector<std::pair<const char*, uint32_t>> handed;
    // vouchers_ is ordered by document index, so the journal lines follow the run's document
    // order.
    for (const auto& [d, v] : vouchers_) lines.insert(lines.end(), v.begin(), v.end());
    for (size_t d = 0; d < r_.documents.size(); ++d) {
      if (!vouchers_.count(d)) continue;
      // Instalment rows go in only for documents whose voucher was worked out.
      for (uint32_t n : r_.documents[d].receipts) handed.emplace_back(kReceipts, n);
      for (uint32_t n : r_.documents[d].conversions) handed.emplace_back(kConversions, n);
    }
    for (const auto& [alias, n] : handed) {
      dbf::WorkArea& t = area(alias);
      t.go_to(n);
      // Once in the journal its rows may be gone from the pending table
      // already; a deleted row still reads, and names the voucher to post.
      if (t.deleted() && !r_.journal_done) damaged("una fila de las cuotas cambió");
      // The row names the voucher it belongs to; that voucher is added to the list the ledger
      // posts.
      const std::string key = key_of(t, "TIPO_COMP", "COMPROBA");
      if (std::find(out.vouchers.begin(), out.vouchers.end(), key) == out.vouchers.end()) out.vouchers.push_back(key);
    }
    // Journal already written by the killed run: the voucher list above is still completed,
    // nothing is written again.
    if (r_.journal_done) return;
    open_journal();
    dbf::WorkArea& j = area(kJournal);
    // The whole journal file stays locked while old lines are taken back and the new ones written.
    accounting::FileLockHold hold(&j);
    if (!hold.lock()) throw dbf::DbfError("No se pudo bloquear el pendiente de contabilidad");
    accounting::tell_settled(accounting::settle_save(j));
    // On replay, lines the killed run appended are taken back; otherwise the journal's size is
    // noted first, so a later replay knows where this run's lines begin.
    if (r_.journal_before) take_back(j, *r_.journal_before, out.vouchers);
    else notes_.journal_before(j.record_count());
    if (!lines.empty() || !handed.empty()) {
      // Lines go through a scratch table that write_voucher then copies into the journal.
      dbf::WorkArea& s = scratch();
      {
        dbf::AreaSelect here(W(), s.number());
        for (const JournalLine& l : lines) put_journal_line(s, l);
        for (const auto& [alias, n] : handed) {
          dbf::WorkArea& t = area(alias);
          t.go_to(n);
          accounting::RowCopier(t, s).append_current();
        }
      }
      accounting::write_voucher(j, &s, {}, nullptr, 0);
      // The scratch table is removed once its lines are in the journal.
      drop_scratch();
    }
    notes_.journal_done();
  }

  static void open_journal() {
    if (!open_spec(spec("ZQtracon.org", accounting::pending_journal_path(), kJournal,
                        {{accounting::pending_index_path(), accounting::kPendingKey}}),
                   true))
      throw dbf::DbfError("No se pudo abrir el pendiente de contabilidad");
  }

  // The lines of `keys` a killed run appended to the journal after `before`.
  static void take_back(dbf::WorkArea& j, uint32_t before, const std::vector<std::string>& keys) {
    // Deletes only live rows past `before` whose voucher key belongs to this run, and commits the
    // deletions.
    const std::set<std::string> ours(keys.begin(), keys.end());
    dbf::AreaSelect here(W(), j.number());
    for (uint32_t n = before + 1; n <= j.record_count(); ++n) {
      j.go_to(n);
      if (!j.deleted() && ours.count(key_of(j, "TIPO_COMP", "COMPROBA"))) j.delete_record();
    }
    j.commit();
  }

  dbf::WorkArea& scratch() {
    // Any earlier scratch table is dropped first, so each run starts from an empty table with the
    // journal's structure.
    drop_scratch();
    const std::string path = accounting::terminal_file("ZQCTBCON.DBF");
    dbf::Table::create(path, common::structure_from_value(accounting::journal_structure()));
    const int previous = W().selected();
    dbf::WorkArea& s = W().open(path, kScratch, {true, false, false});
    // Opening the scratch table selects it; the previous area is selected again when it still
    // exists.
    if (W().area(previous)) W().select(previous);
    return s;
  }
  static void drop_scratch() {
    close_alias(kScratch);
    accounting::remove_work_table(accounting::terminal_file("ZQCTBCON.DBF"));
  }

  static void put_journal_line(dbf::WorkArea& s, const JournalLine& l) {
    common::append_record(s);
    // DPTO is set to "CON" on every line; APLICA and TF are left empty.
    common::put_field(s, "CODIGO", Value::str(l.code));
    common::put_field(s, "TIPO_COMP", Value::str(l.voucher_kind));
    common::put_field(s, "COMPROBA", Value::str(l.voucher));
    common::put_field(s, "FECHA_COM", Value::date(l.date));
    common::put_field(s, "TIPO", Value::str(l.kind));
    common::put_field(s, "NUMERO", Value::str(l.number));
    common::put_field(s, "CTA_DIR", Value::str(l.third));
    common::put_field(s, "DETALLE", Value::str(l.detail));
    common::put_field(s, "MONTO", accounting::cents_value(l.amount));
    common::put_field(s, "VENCE", Value::date(l.due));
    common::put_field(s, "APLICA", Value::str(""));
    common::put_field(s, "TF", Value::str(""));
    common::put_field(s, "DPTO", Value::str("CON"));
    s.flush_record();
  }

  // Stage 4: the headers and payments into their histories.
  struct Move {
    // Each move names its history, the pending table its rows come from, the groups it takes and
    // how a document yields its rows.
    History history;
    const char* from;
    bool (*takes)(Group);
    std::vector<uint32_t> (*rows)(const PlannedDocument&);
  };

  static std::vector<uint32_t> header_row(const PlannedDocument& d) {
    return d.header ? std::vector<uint32_t>{d.header} : std::vector<uint32_t>{};
  }

  void move_to_histories() {
    // Payment tables move for every group; one header table feeds two histories, chosen by group,
    // e.g. sales headers go to sales or to sales orders.
    const std::vector<Move> moves = {
        {ticket_payments_history(), kTicketPayments, [](Group) { return true; },
         [](const PlannedDocument& d) { return d.ticket_payments; }},
        {invoice_payments_history(), kInvoicePayments, [](Group) { return true; },
         [](const PlannedDocument& d) { return d.invoice_payments; }},
        {sales_history(), kSalesHeaders, [](Group g) { return g == Group::Sale; }, header_row},
        {sales_orders_history(), kSalesHeaders, [](Group g) { return g == Group::SalesOrder; }, header_row},
        {purchase_history(), kPurchaseHeaders, [](Group g) { return g == Group::Purchase; }, header_row},
        {purchase_orders_history(), kPurchaseHeaders, [](Group g) { return g == Group::PurchaseOrder; }, header_row},
        {notes_history(), kNoteHeaders, [](Group g) { return g == Group::DeliveryNote; }, header_row},
    };
    for (const Move& m : moves) {
      // A history already done in the killed run is skipped whole.
      if (r_.history_done.count(m.history.name)) continue;
      std::vector<uint32_t> rows;
      std::set<std::string> keys;
      for (size_t d = 0; d < r_.documents.size(); ++d) {
        if (!vouchers_.count(d)) continue;
        const PlannedDocument& doc = r_.documents[d];
        if (!m.takes(*group_of(doc.kind))) continue;
        for (uint32_t n : m.rows(doc)) rows.push_back(n);
        keys.insert(doc.key());
      }
      // A history with no rows is not opened but is still noted as done.
      if (!rows.empty()) append_history(m, rows, keys);
      notes_.history_done(m.history.name);
    }
  }

  // The rows of `m.from` appended to its history, under the history's file
  // lock; what a killed run appended of them is taken back first.
  void append_history(const Move& m, const std::vector<uint32_t>& rows, const std::set<std::string>& keys) {
    if (!open_spec(m.history.spec, true)) throw dbf::DbfError("No se pudo abrir " + m.history.spec.path);
    {
      dbf::WorkArea& h = area(kHistory);
      accounting::FileLockHold hold(&h);
      if (!hold.lock()) throw dbf::DbfError("No se pudo bloquear " + m.history.spec.path);
      // On replay the killed run's rows are taken back; otherwise the history's size is noted
      // before the first append.
      if (const auto before = r_.history_before.find(m.history.name); before != r_.history_before.end())
        take_back(h, before->second, keys, "TIPO", "NUMERO");
      else
        notes_.history_before(m.history.name, h.record_count());
      dbf::WorkArea& from = area(m.from);
      // A delivery note's header names the period whose movements hold its
      // lines.
      const bool note = m.from == std::string(kNoteHeaders);
      dbf::AreaSelect here(W(), h.number());
      accounting::RowCopier copier(from, h);
      for (uint32_t n : rows) {
        from.go_to(n);
        copier.append_current();
        if (note) {
          common::put_field(h, "ALBPER", Value::str(r_.period));
          h.flush_record();
        }
      }
      h.commit();
    }
    // Closed after each move, because every history opens under the same alias.
    close_alias(kHistory);
  }

  static void take_back(dbf::WorkArea& h, uint32_t before, const std::set<std::string>& keys, const char* kind,
                        const char* number) {
    dbf::AreaSelect here(W(), h.number());
    for (uint32_t n = before + 1; n <= h.record_count(); ++n) {
      h.go_to(n);
      // Also deletes blank rows past `before`, which a killed append may have left.
      if (!h.deleted() && (keys.count(key_of(h, kind, number)) || blank_row(h))) h.delete_record();
    }
  }

  // Every posted row out of the pending tables.
  void delete_posted() {
    // The deletion is done once; a replay after it skips this stage.
    if (r_.deleted) return;
    std::map<const char*, std::vector<uint32_t>> rows;
    for (size_t d = 0; d < r_.documents.size(); ++d) {
      if (!vouchers_.count(d)) continue;
      const PlannedDocument& doc = r_.documents[d];
      auto& add = rows;
      add[kLines].insert(add[kLines].end(), doc.lines.begin(), doc.lines.end());
      add[kTicketPayments].insert(add[kTicketPayments].end(), doc.ticket_payments.begin(), doc.ticket_payments.end());
      add[kInvoicePayments].insert(add[kInvoicePayments].end(), doc.invoice_payments.begin(),
                                   doc.invoice_payments.end());
      add[kReceipts].insert(add[kReceipts].end(), doc.receipts.begin(), doc.receipts.end());
      add[kConversions].insert(add[kConversions].end(), doc.conversions.begin(), doc.conversions.end());
      // Headers are deleted from the table their group uses.
      if (doc.header) add[header_alias(*group_of(doc.kind))].push_back(doc.header);
    }
    for (auto& [alias, list] : rows) {
      if (list.empty()) continue;
      dbf::WorkArea& t = area(alias);
      dbf::AreaSelect here(W(), t.number());
      // The pending lines and payments are held exclusively; the others
      // are file-locked for their deletions.
      accounting::FileLockHold hold(&t);
      // These three were opened exclusively by open_pending_tables, so no file lock is taken for
      // them.
      const bool exclusive = alias == std::string(kLines) || alias == std::string(kTicketPayments) ||
                             alias == std::string(kInvoicePayments);
      if (!exclusive && !hold.lock()) throw dbf::DbfError("No se pudo bloquear " + t.table().path());
      for (uint32_t n : list) {
        t.go_to(n);
        // Rows already deleted are left, so a replayed deletion does not fail.
        if (!t.deleted()) t.delete_record();
      }
      t.commit();
    }
    notes_.deleted();
  }

  const PostingRecord& r_;
  bool settling_;
  PostingNotes notes_;
  VoucherSettings settings_;
  CommissionState commission_;
  Value script_;
  std::set<size_t> accepted_;
  // The voucher of each finished document, its key the document's index; write_journal,
  // move_to_histories and delete_posted take only documents found here.
  std::map<size_t, std::vector<JournalLine>> vouchers_;
  std::unordered_map<uint32_t, ItemAccounts> items_;
  // Identities of history rows the killed run appended, matched against seen_ counts in work_line.
  std::multiset<std::string> appended_movements_, appended_orders_;
  // The pending lines copied into their histories, fields matched once.
  std::optional<accounting::RowCopier> movement_copier_, order_copier_;
  // How many lines of each identity this run has met, for the same match.
  std::map<std::string, size_t> seen_movements_, seen_orders_;
};

// Runs stages 2 to 4 of `r`, telling a failure.
RunOutcome carry_out(const PostingRecord& r, bool settling) {
  RunOutcome out;
  try {
    Carrier c(r, settling, run_record_path());
    // Only a full run assigns out, so after a failure complete stays as default-built.
    out = c.run();
  } catch (const xb::XbError& e) {
    // An xbase error is raised again through the xbase error system.
    xb::raise(*e.error());
  } catch (const std::runtime_error& e) {
    // A table write that failed (dbf::DbfError), damage, or a figure past
    // the largest amount.
    common::report_failure(kRoutine, std::string(e.what()) +
                                         "\nLo que se alcanzó a contabilizar se terminará en la próxima "
                                         "contabilización.");
  }
  return out;
}

}  // namespace

// The record's path follows from the pending lines' file.
std::string run_record_path() { return posting_record_path(lines_path()); }

std::string pending_lines_file() { return lines_path(); }

ActiveDocument* active_document() { return g_active; }

// The voucher is closed once; a missing header is reported, and the voucher is closed anyway.
void close_document(ActiveDocument& d) {
  if (d.closed) return;
  d.closed = true;
  const Group g = d.group;
  if (g == Group::Sale || g == Group::SalesOrder) {
    if (!d.sale) common::ZQMENSAJ(" Falta el encabezado de la factura emitida " + d.kind + d.number);
    d.change = d.voucher->close_sales(d.sale, d.commission);
  } else if (g == Group::Purchase || g == Group::PurchaseOrder) {
    if (!d.purchase) common::ZQMENSAJ(" Falta el encabezado de la compra " + d.kind + d.number + ". Reorganize o modifique.");
    d.voucher->close_purchase(d.purchase);
  }
}

bool open_pending_tables() {
  // The core tables first: opening them closes every other.
  if (!W().find_alias("MAESTRO") && !common::ZQABRE()) return false;
  return open_spec(lines_spec(), false) && open_spec(ticket_payments_spec(), false) &&
         open_spec(invoice_payments_spec(), false);
}

void close_pending_tables() {
  for (const char* alias : {kLines, kTicketPayments, kInvoicePayments}) close_alias(alias);
}

RunOutcome post_documents(const std::vector<std::string>& keys, const ComplementaryAccounts& accounts) {
  RunOutcome out;
  // Nothing changed yet, so failing to open only closes what did open.
  if (!open_run_tables()) {
    close_run_tables();
    return out;
  }
  const PostingRecord r = plan(keys, accounts);
  // No chosen document: complete with no record written.
  if (r.documents.empty()) {
    out.complete = true;
    return out;
  }
  // The record is on disk before the first change, so a run killed after this point is finished
  // from it.
  if (!write_posting_record(run_record_path(), r)) {
    common::report_failure(kRoutine, "No se pudo escribir el registro de contabilización " + run_record_path() +
                                         ".\nNo se contabilizó nada.");
    close_run_tables();
    return out;
  }
  return carry_out(r, false);
}

RunOutcome settle_interrupted_run() {
  RunOutcome out;
  const std::string path = run_record_path();
  bool broken = false;
  const auto r = read_posting_record(path, broken);
  // A damaged record stops everything: nothing is posted.
  if (broken) {
    common::report_failure(kRoutine,
                           "El registro de la contabilización interrumpida (" + path +
                               ") está dañado.\nNo se contabiliza nada; revise los documentos pendientes.",
                           xb::EG_READ);
    return out;
  }
  // No record means no run was interrupted.
  if (!r) {
    out.complete = true;
    return out;
  }
  // The record's rows belong to another period's tables, so it is finished only from that period.
  if (r->period != period()) {
    common::report_failure(kRoutine,
                           "Una contabilización comercial del período " + r->period +
                               " quedó interrumpida.\nEntre a ese período y contabilice de nuevo para terminarla.",
                           xb::EG_READ);
    return out;
  }
  if (!open_run_tables()) {
    close_run_tables();
    return out;
  }
  common::StatusText status("Terminando la contabilización interrumpida");
  return carry_out(*r, true);
}

void hand_to_ledger(const std::vector<std::string>& vouchers) {
  // Closing everything first, then ZQABRE reopens the core tables for the ZQcuadr script and again
  // after it.
  close_run_tables();
  close_pending_tables();
  common::ZQABRE();
  runner::forget_cached_script("ZQcuadr");
  runner::EJECUTAR("ZQcuadr");
  common::ZQABRE();
  if (!vouchers.empty()) {
    // What the ledger's hooks read while the run posts.
    common::assign_or_publish("G_APL", Value::str("GES"));
    common::assign_or_publish("_FORMA", Value::str(" "));
    common::assign_or_publish("LFROMCONTAB", Value::logical(true));
    // The run tells what stayed pending.
    (void)accounting::post_pending({"GES", accounting::PostingTake::Listed, vouchers});
    common::assign_or_publish("LFROMCONTAB", Value::logical(false));
    common::assign_or_publish("G_APL", Value::str("GES"));
  }
  // Removed after the ledger step, so until then packing stays blocked and an interrupted run can
  // still be settled.
  remove_posting_record(run_record_path());
}

void register_run_guards() {
  // The guard is added once per process, however often this is called.
  static bool done = false;
  if (done) return;
  done = true;
  // Packing renumbers the rows the record names: never while it is there.
  runner::add_pack_guard([](dbf::WorkArea& t) {
    const std::string path = run_record_path();
    if (!accounting::record_file_exists(path)) return true;
    std::error_code ec;
    for (const char* alias : {"ZQPDTGIN", "ZQPDTPTV", "ZQPDTABF", "ZQPDTFAC", "ZQPDTCMP", "ZQPDTALB", "ZQPDTCRC",
                              "ZQPDTFIN"}) {
      const std::string file = xb::resolve_path(dbf::resolve_file(table(alias, (std::string(alias) + ".DBF").c_str()), ".dbf"));
      // Compares real files, so another path to one of the eight pending tables is refused too;
      // the error_code keeps a missing file from throwing.
      if (std::filesystem::equivalent(file, t.table().path(), ec)) return false;
    }
    return true;
  });
}

}  // namespace posting
