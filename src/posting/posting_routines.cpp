// The commercial posting's routines as scripts call them by name: the
// stock and cost lookups on the line and balance record in hand, the
// complementary accounts' checks, the salesperson balance helper, and the
// voucher and commission steps, which act on the document the run is
// posting (commercial_run.h) and refuse outside a run.
#include "posting/posting_routines.h"

#include "cards/card_add.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/archive_document.h"
#include "inventory/balance_record.h"
#include "inventory/cost_routines.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "posting/commercial_run.h"
#include "posting/complementary_accounts.h"
#include "posting/posting_option.h"
#include "runner/net.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace posting {

namespace {

using xb::Args;
using xb::Value;

constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

// A missing or non-text argument reads as an empty string, so a script that passes the wrong type
// gets a blank rather than a runtime error.
std::string text_arg(Args& a, size_t i) {
  const Value v = xb::arg(a, i);
  return v.is_str() ? v.s() : std::string();
}
// Likewise, a missing or non-numeric argument reads as 0.
double number_arg(Args& a, size_t i) {
  const Value v = xb::arg(a, i);
  return v.is_num() ? v.n() : 0;
}

// The document being posted; a runtime error outside a run.
ActiveDocument& active(const char* routine) {
  // The voucher and commission routines all reach the run's document through here. Outside a
  // posting run there is none, and the error names the routine that was called out of place.
  ActiveDocument* d = active_document();
  if (!d) xb::throw_error(xb::EG_ARG, "Solo durante la contabilización comercial", routine);
  return *d;
}

double BUSCAEXIST() {
  // Both the pending line (PENDIENTE) and the stock table (DAABOD) must be open; if either is
  // missing, the routine returns 0 without telling the user.
  dbf::WorkArea* p = W().area_with_alias("PENDIENTE");
  dbf::WorkArea* s = W().area_with_alias("DAABOD");
  if (!p || !s) return 0;
  const std::string item = common::field_text(*p, "NO_PARTE").substr(0, 15);
  const std::string warehouse = common::field_trimmed(*p, "BODEGA");
  // Each warehouse is a column "BOD" plus its code, so an unknown warehouse shows as a missing
  // column; for example, warehouse "03" needs a column BOD03.
  if (s->field_index("BOD" + warehouse) < 0) {
    kit::msg_stop("La bodega  " + warehouse + "  no existe.\r\n\r\nPor favor selecciones una Bodega que exista.", kTitle);
    return 0;
  }
  {
    // The seek runs with the stock table selected and on order 1, with the item padded to 15. The
    // caller's order is put back right after, whether or not the row is found.
    dbf::AreaSelect here(W(), s->number());
    const int order = s->order();
    s->set_order(1);
    const bool found = s->seek(Value::str(xb::padr_text(item, 15)), false);
    s->set_order(order);
    if (!found) {
      kit::msg_stop("Hay irregularidades", kTitle);
      return 0;
    }
  }
  // The figure returned comes from stock_cell for this item and warehouse; the seek above only
  // checks that the item has a row.
  return inventory::stock_cell(item, warehouse);
}

double GCALCOS() {
  dbf::WorkArea* b = W().area_with_alias("DAAINV");
  // Gives the average cost of the balance record DAAINV is on, or 0 when that alias is not open.
  return b ? inventory::average_cost(inventory::read_balance(*b)) : 0;
}

// The complementary accounts the dialog is editing (its variables), else
// those the settings hold.
ComplementaryAccounts accounts_in_hand() {
  // Starts from the saved settings and lets each account whose dialog variable "X" plus the field
  // name exists override it, trimmed. A variable that exists but is blank gives an empty code.
  ComplementaryAccounts a = read_complementary_accounts();
  for (size_t i = 0; i < kAccountCount; ++i) {
    const std::string var = std::string("X") + account_fields()[i];
    if (xb::var_exists(var)) a.codes[i] = xb::alltrim_text(xb::var_text(var));
  }
  return a;
}

bool VALIDCODCNTFAC_() {
  // Returns true with nothing shown when every account passes; otherwise the failed entries are
  // listed to the user and the script gets false.
  const std::vector<FailedEntry> failed = VALIDCODCNTFAC(accounts_in_hand());
  if (failed.empty()) return true;
  kit::msg_info(failed_entries_text(failed), kTitle);
  return false;
}

// ACT_SALDOS: adds `amount` to SALDO of the balance record of the card
// `kind` + `code`, in the table the public ZQDAA names; INC_TRA tells
// whether the card exists.
void ACT_SALDOS(const std::string& kind, const std::string& code, double amount) {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  uint32_t record = 0;
  // An empty kind skips the card lookup, so INC_TRA comes out false. Only the kind's first
  // character takes part in the seek, with the code trimmed and padded to 20.
  if (m && !kind.empty()) {
    dbf::AreaSelect here(W(), m->number());
    // MAESTRO's record is put back after the seek, so the caller's place among the cards is
    // unchanged.
    const uint32_t at = m->recno();
    if (cards::seek_card(*m, kind[0], xb::padr_text(xb::alltrim_text(code), 20)))
      record = static_cast<uint32_t>(std::max(0.0, common::field_value(*m, "APU_DAA").n()));
    m->go_to(at);
  }
  // INC_TRA is set before the balance is touched, so it tells only that the card was found, not
  // that SALDO was updated.
  common::assign_or_publish("INC_TRA", Value::logical(record > 0));
  if (!record) return;
  common::OpenedTable balances(xb::alltrim_text(xb::var_text("ZQDAA")), "DAASALDO");
  // A table that did not open, a record number past its end, or a refused lock below all leave
  // SALDO as it was, without a message.
  if (!balances.ok() || record > balances.area().record_count()) return;
  dbf::WorkArea& b = balances.area();
  dbf::AreaSelect here(W(), b.number());
  b.go_to(record);
  if (!runner::LOCKR()) return;
  const Value saldo = common::field_value(b, "SALDO");
  // A non-numeric SALDO counts as 0; for example, SALDO 100.00 plus an amount of 25.5 stores
  // 125.50, kept to 2 decimals.
  common::put_field(b, "SALDO", Value::num((saldo.is_num() ? saldo.n() : 0) + amount, -1, 2));
  // The write is committed while the record is still locked, and only then are the area's locks
  // released.
  b.commit();
  b.unlock_all();
}

// CALCULO_COMISION by name: the line in PENDIENTE, the rates of the
// invoice being posted (else the COMI_ publics the salesperson's header
// loaded).
double calculo_comision(double price, double quantity) {
  std::optional<ItemPrices> prices;
  // The prices come from the item's record in DFAINV, reached by record number. When the item is
  // not found or DFAINV is not open, prices stay empty and CALCULO_COMISION gets none.
  if (dbf::WorkArea* p = W().area_with_alias("PENDIENTE")) {
    const uint32_t item = inventory::find_item(common::field_text(*p, "NO_PARTE").substr(0, 15));
    if (dbf::WorkArea* m = W().area_with_alias("DFAINV"); item && m) {
      dbf::AreaSelect here(W(), m->number());
      // DFAINV's record is restored, so the caller's position there is kept.
      const uint32_t at = m->recno();
      m->go_to(item);
      prices = ItemPrices{common::field_value(*m, "PRECIO_A").n(), common::field_value(*m, "PRECIO_B").n(),
                          common::field_value(*m, "PRECIO_C").n(), common::field_value(*m, "PRECIO_D").n()};
      m->go_to(at);
    }
  }
  cards::CommissionRates rates{};
  const ActiveDocument* d = active_document();
  // During a run whose commission earns, the salesperson card's rates are used; otherwise the
  // rates come from the publics COMI_0, COMI_1 and onward, one per rate.
  if (d && d->commission && d->commission->earns()) {
    rates = d->commission->card().rates;
  } else {
    for (size_t i = 0; i < rates.size(); ++i) rates[i] = xb::var_number("COMI_" + std::to_string(i));
  }
  return CALCULO_COMISION(price, quantity, prices, rates);
}

Value IRDPTO(Args& a) {
  ActiveDocument& d = active("IRDPTO");
  // A third argument of "VTA", in any case and with blanks around it, books the amount from the
  // fourth argument against the salesperson given by the first two. Any other value adds a plain
  // line from the first and third arguments, and the second goes unused.
  if (xb::upper_text(xb::alltrim_text(text_arg(a, 2))) == "VTA")
    d.voucher->add_salesperson(text_arg(a, 0), text_arg(a, 1), number_arg(a, 3));
  else
    d.voucher->add(text_arg(a, 0), text_arg(a, 2), number_arg(a, 3));
  return Value();
}

Value GET_COMISION() {
  ActiveDocument& d = active("GET_COMISION");
  // Without a commission tracker the script gets false. A document that is not a sale begins the
  // invoice with an empty account and salesperson code.
  if (!d.commission) return Value::logical(false);
  const std::string account = d.sale ? d.sale->sales_account : "", code = d.sale ? d.sale->salesperson : "";
  return Value::logical(d.commission->begin_invoice(d.sale != nullptr, account, code));
}

Value GIRCONT(Args& a) {
  // The first two arguments and the amount from the third go to the voucher as one line.
  active("GIRCONT").voucher->add(text_arg(a, 0), text_arg(a, 1), number_arg(a, 2));
  return Value();
}

Value GTMRPLPDT(Args& a) {
  // The three texts given fill in the line most recently added to the voucher.
  active("GTMRPLPDT").voucher->complete_last(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2));
  return Value();
}

// Returns the number of lines the voucher holds so far, as an integer.
Value COMPROBANTE() { return Value::integer(static_cast<long long>(active("COMPROBANTE").voucher->lines().size())); }

// Amounts go back to the scripts with 2 decimals.
Value money(double v) { return Value::num(v, -1, 2); }

}  // namespace

void register_posting_routines() {
  // ACT_SALDOS takes its kind, code and amount from the second to fourth arguments and ignores the
  // first. VERFAC and VERCMP both close the run's document and always answer true.
  xb::register_functions({
      {"ZQGES47", [](Args&) { ZQGES47(); return Value(); }},
      {"BUSCAEXIST", [](Args&) { return money(BUSCAEXIST()); }},
      {"GCALCOS", [](Args&) { return money(GCALCOS()); }},
      {"GVVALIN", [](Args& a) { return Value::logical(inventory::VVALIN(text_arg(a, 0))); }},
      {"CHEZQWOR10", [](Args&) { return Value::logical(CHEZQWOR10(read_complementary_accounts())); }},
      {"VALIDCODCNTFAC", [](Args&) { return Value::logical(VALIDCODCNTFAC_()); }},
      {"VALIDCODCNTFAC2", [](Args& a) { return Value::logical(VALIDCODCNTFAC2(text_arg(a, 0))); }},
      {"ACT_SALDOS", [](Args& a) { ACT_SALDOS(text_arg(a, 1), text_arg(a, 2), number_arg(a, 3)); return Value(); }},
      {"CALCULO_COMISION", [](Args& a) { return money(calculo_comision(number_arg(a, 0), number_arg(a, 1))); }},
      {"INICIALIZAR", [](Args&) { active("INICIALIZAR").voucher->reset(); return Value(); }},
      {"GIRCONT", GIRCONT},
      {"IRDPTO", IRDPTO},
      {"GET_COMISION", [](Args&) { return GET_COMISION(); }},
      {"VERFAC", [](Args&) { close_document(active("VERFAC")); return Value::logical(true); }},
      {"VERCMP", [](Args&) { close_document(active("VERCMP")); return Value::logical(true); }},
      {"COMPROBANTE", [](Args&) { return COMPROBANTE(); }},
      {"GTMRPLPDT", GTMRPLPDT},
  });
}

}  // namespace posting
