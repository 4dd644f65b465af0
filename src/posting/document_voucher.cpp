/*
 * Accumulates one commercial document's voucher in exact cents. The run calls a line step
 * (purchase_line, sales_line or delivery_line) for each line. The step adds amounts to the eight
 * per-account lists or to the scalar sums. One closing step, close_sales or close_purchase, then
 * copies the header and stores the header-level sums plus the receivable or payable line. lines()
 * reads that state without changing it and lays the journal out in a fixed order. add,
 * add_salesperson and complete_last let the run adjust entries from outside, and reset clears the
 * sums for a new pass.
 */
#include "posting/document_voucher.h"

#include <stdexcept>

#include "xbase/std_strings.h"

namespace posting {

namespace {

using accounting::Cents;

constexpr size_t kAccountKey = 20;

// An amount once rounded to the cent; one past the largest amount is no
// figure a voucher may carry.
Cents cents(double v) {
  const auto c = accounting::to_cents(v);
  // to_cents gives no value when the amount cannot be held in cents; the throw stops the whole
  // document rather than posting a wrong figure.
  if (!c) throw std::runtime_error("Un importe del documento pasa la capacidad de un importe.");
  return *c;
}

// Cents rounded to whole units, half away from zero.
Cents units(Cents c) { return c >= 0 ? (c + 50) / 100 * 100 : -((-c + 50) / 100 * 100); }

// Cents rounded to `decimals` (0 to 2) decimals.
Cents rounded(Cents c, int decimals) {
  if (decimals >= 2) return c;
  // Whole units: 150 cents gives 200, -150 gives -200, 149 gives 100.
  if (decimals <= 0) return units(c);
  // One decimal rounds to tens of cents: 1234 gives 1230, 1235 gives 1240, -1235 gives -1240.
  return c >= 0 ? (c + 5) / 10 * 10 : -((-c + 5) / 10 * 10);
}

Cents sum(const std::array<double, 4>& v) {
  Cents s = 0;
  // Each of the four amounts is rounded to the cent before it is added, so the sum can differ by a
  // cent from rounding the plain total.
  for (double x : v) s += cents(x);
  return s;
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }
// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool begins(const std::string& s, const char* what) { return s.rfind(what, 0) == 0; }

}  // namespace

std::optional<Group> group_of(const std::string& kind) {
  // Kinds are compared after trailing blanks are cut, and case matters. Uppercase kinds are
  // documents and the same kinds in lowercase are their orders, so "fc " is a SalesOrder; "FA" is
  // a delivery note.
  const std::string k = xb::rtrim_text(kind);
  if (k == "CC" || k == "CE" || k == "CD") return Group::Purchase;
  if (k == "FE" || k == "FH" || k == "FL" || k == "FC" || k == "FT" || k == "FD") return Group::Sale;
  if (k == "FA") return Group::DeliveryNote;
  if (k == "cc" || k == "ce" || k == "cd") return Group::PurchaseOrder;
  if (k == "fe" || k == "fh" || k == "fl" || k == "fc" || k == "ft" || k == "fd") return Group::SalesOrder;
  return std::nullopt;
}

bool is_order(Group g) { return g == Group::PurchaseOrder || g == Group::SalesOrder; }

DocumentVoucher::DocumentVoucher(const VoucherSettings& settings, std::string kind, std::string number,
                                 std::string third)
    : s_(settings), kind_(std::move(kind)), number_(std::move(number)), third_(std::move(third)) {}

void DocumentVoucher::reset() {
  // Clears the eight lists, every sum, both stored headers, the payment fields and the closing
  // line. The settings, kind, number and third party stay as constructed.
  for (Entries* e : {&cmp_, &iva_, &ret_, &ivv_, &ven_, &cos_, &fac_, &vta_}) e->clear();
  cash_ = discount_ = withheld_ = ret_iva_ = ret_ica_ = surcharge_ = 0;
  cash_cost_ = cash_vat_ = cash_ret_ent_ = cash_ret_car_ = 0;
  freight_ = goods_ = commission_ = 0;
  charge_ = false;
  ccc_.clear();
  purchase_.reset();
  sale_.reset();
  pay_kind_.clear();
  pay_number_.clear();
  closing_.clear();
}

DocumentVoucher::Entries& DocumentVoucher::kind_entries(const std::string& kind) {
  // Delegates to the const overload so the name table exists once; the const_cast removes only the
  // const added for that call.
  return const_cast<Entries&>(static_cast<const DocumentVoucher*>(this)->kind_entries(kind));
}

const DocumentVoucher::Entries& DocumentVoucher::kind_entries(const std::string& kind) const {
  // The name is trimmed and uppercased, so " vta" selects vta_. Any name outside the eight throws
  // and nothing is added.
  const std::string k = xb::upper_text(xb::alltrim_text(kind));
  if (k == "CMP") return cmp_;
  if (k == "IVA") return iva_;
  if (k == "RET") return ret_;
  if (k == "IVV") return ivv_;
  if (k == "VEN") return ven_;
  if (k == "COS") return cos_;
  if (k == "FAC") return fac_;
  if (k == "VTA") return vta_;
  throw std::runtime_error("Clase de acumulado desconocida: " + k);
}

void DocumentVoucher::add_cents(Entries& e, const std::string& account, Cents amount) {
  // A zero amount never creates an entry, so a list holds only accounts that moved.
  if (amount == 0) return;
  // Keys are padded and cut to 20 characters, so codes that differ only in trailing blanks or
  // beyond 20 characters share one entry. The linear search keeps first-appearance order, which is
  // the order lines() writes.
  const std::string key = xb::padr_text(account, kAccountKey);
  for (Entry& x : e)
    if (x.account == key) {
      const auto s = accounting::add_cents(x.total, amount);
      if (!s) throw std::runtime_error("Un total del documento pasa la capacidad de un importe.");
      x.total = *s;
      return;
    }
  e.push_back({key, amount});
}

void DocumentVoucher::add(const std::string& account, const std::string& kind, double amount) {
  add_cents(kind_entries(kind), account, cents(amount));
}

void DocumentVoucher::add_salesperson(const std::string& account, const std::string& code, double amount) {
  // "4135" and "07" give the key "4135$07". close_sales keys the salesperson's sales entry the
  // same way.
  add_cents(vta_, xb::alltrim_text(account) + "$" + xb::alltrim_text(code), cents(amount));
}

double DocumentVoucher::vat_rate(const std::string& vat_class) const {
  const std::string c = xb::upper_text(xb::alltrim_text(vat_class));
  // Only a single letter A to D names a rate: "b" reads vat_rates[1]. A blank or any other class
  // gets 0, so the line has no VAT.
  if (c.size() != 1 || c[0] < 'A' || c[0] > 'D') return 0;
  return s_.vat_rates[static_cast<size_t>(c[0] - 'A')];
}

void DocumentVoucher::common_values(const DocumentLine& l, const ItemAccounts* item) {
  // date_ ends up as the last line's date, and it is the date lines() and complete_last put on the
  // voucher.
  date_ = l.date;
  // Freight (an item code starting with FLETES) is kept apart in cents. Every other line goes into
  // goods_, rounded to whole units per line, so 10.49 adds 10.00. goods_ later serves as the
  // discount base and as the salesperson's sales.
  if (item && begins(xb::upper_text(xb::alltrim_text(item->code)), "FLETES"))
    freight_ += cents(l.price);
  else
    goods_ += units(cents(l.price));
  // charge_ stays true once any charge item is seen; lines() then writes no header RET_CAR line.
  if (item && item->charge) charge_ = true;
}

void DocumentVoucher::purchase_line(const DocumentLine& l, const ItemAccounts* item, const PurchaseHeader* h) {
  common_values(l, item);
  const auto& a = s_.accounts;
  const double cost = l.cost;
  // Item withholding needs the item's account and a header withholding of the matching sort:
  // ret_ent for ordinary items, ret_car for charge items. It is credited as a negative amount once
  // the header total reaches the card's VALOR: cost 1000.00 at 2.5% gives -25.00. Without a
  // withholding callback the rate is 0 and nothing is added.
  if (item && !item->purchase_withholding.empty() && h && (h->ret_ent != 0 || h->ret_car != 0)) {
    const Withholding w = s_.withholding ? s_.withholding(item->purchase_withholding) : Withholding{};
    const double amount = h->total >= w.from ? -(cost * w.rate / 100.0) : 0;
    if ((!item->charge && h->ret_ent != 0) || (item->charge && h->ret_car != 0))
      add_cents(ret_, item->purchase_withholding, cents(amount));
  }
  // VAT mode "0" removes all VAT from the line. Otherwise VAT is the cost times the class rate,
  // posted to the item's VAT account or to SOPORTADO.
  const bool no_vat = h && xb::alltrim_text(h->vat_mode) == "0";
  const Cents vat = no_vat ? 0 : cents(cost * vat_rate(l.vat_class) / 100.0);
  if (vat != 0) add_cents(iva_, item && !item->purchase_vat.empty() ? item->purchase_vat : a[Account::Soportado], vat);
  if (!item || !item->charge) {
    // An item the master lacks is debited once: on the purchasing
    // department's account when the header names one, else on the cost of
    // sales (the run refuses a document where both are empty).
    const std::string account =
        item ? item->inventory : (h && !h->purchase_account.empty() ? h->purchase_account : a[Account::CtoVenta]);
    // A positive cost, or any non-zero cost under perpetual inventory, is debited to that account.
    // Otherwise a negative cost goes to DV_COMPRA when it is set. Charge items never reach this
    // step.
    if (!account.empty() && (cost > 0 || s_.perpetual))
      add_cents(cmp_, account, cents(cost));
    else if (!a[Account::DvCompra].empty() && cost < 0)
      add_cents(cmp_, a[Account::DvCompra], cents(cost));
  }
  // Cash purchase lines ("CE") sum their cost for the cash credit that lines() writes.
  if (xb::rtrim_text(l.kind) == "CE") cash_cost_ += cents(cost);
}

void DocumentVoucher::sales_line(const DocumentLine& l, const ItemAccounts* item, const SalesHeader* h,
                                 SaleOutcome stock, const CommissionState* commission) {
  common_values(l, item);
  const auto& a = s_.accounts;
  const double price = l.price, cost = l.cost;
  const double discount = h ? h->discount : 0;
  // Lines whose item field contains FLETES take no header discount. Other lines are discounted for
  // the VAT and withholding bases: 200.00 at 10% gives 180.00. Revenue stays at the gross price,
  // and close_sales posts the discount separately.
  const double discounted = contains(xb::upper_text(l.item), "FLETES") ? price : price * (1 - discount / 100.0);
  if (item) {
    // A positive price credits the item's sales account or VENTAS. A negative price credits
    // DV_VENTA, only when that account is set. A price of 0 posts no revenue.
    if (price > 0) {
      const std::string& account = item->sales.empty() ? a[Account::Ventas] : item->sales;
      if (!account.empty()) add_cents(ven_, account, cents(price));
    } else if (price < 0 && !a[Account::DvVenta].empty()) {
      add_cents(ven_, a[Account::DvVenta], cents(price));
    }
    // Cost of sales is posted only for lines with bultos 0; a cost that is not positive is posted
    // only under perpetual inventory.
    if (l.bultos == 0 && (cost > 0 || s_.perpetual))
      add_cents(cos_, item->cost.empty() ? a[Account::CtoVenta] : item->cost, cents(cost));
    // Sales withholding needs a non-zero header retefavor. Its rate applies to the discounted
    // price, and the amount is 0 while the header total is below VALOR.
    if (!item->sales_withholding.empty() && h && h->retefavor != 0) {
      const Withholding w = s_.withholding ? s_.withholding(item->sales_withholding) : Withholding{};
      add_cents(ret_, item->sales_withholding, cents(h->total >= w.from ? discounted * w.rate / 100.0 : 0));
    }
  }
  const Cents vat = cents(discounted * vat_rate(l.vat_class) / 100.0);
  if (vat != 0 && !(h && xb::alltrim_text(h->vat_mode) == "0"))
    add_cents(ivv_, item && !item->sales_vat.empty() ? item->sales_vat : a[Account::Impuesto], vat);
  // The inventory credit of a sale the stock covered, at the cost the line
  // carried before its stock step rewrote it.
  if (item && stock.sufficient && l.bultos == 0) add_cents(fac_, item->inventory, cents(cost));
  // An item missing from the master posts revenue on VENTAS and cost on CTO_VENTA, whatever their
  // sign.
  if (!item) {
    add_cents(ven_, a[Account::Ventas], cents(price));
    add_cents(cos_, a[Account::CtoVenta], cents(cost));
  }
  // Line commission applies only when the salesperson earns and has a table. A missing item passes
  // no prices, so CALCULO_COMISION takes COMI_6.
  if (commission && commission->earns() && commission->card().line_commissions)
    commission_ += cents(CALCULO_COMISION(price, l.quantity, item ? std::optional(item->prices) : std::nullopt,
                                          commission->card().rates));
}

void DocumentVoucher::delivery_line(const DocumentLine& l, const ItemAccounts& item, double cost) {
  common_values(l, &item);
  // Without perpetual inventory, a delivery note moves only goods_, freight_ and the date. With
  // it, the cost is debited on the item's cost account and credited on inventory, since lines()
  // negates fac_.
  if (!s_.perpetual) return;
  add_cents(cos_, item.cost, cents(cost));
  add_cents(fac_, item.inventory, cents(cost));
}

std::optional<SalespersonChange> DocumentVoucher::close_sales(const SalesHeader* h, const CommissionState* commission) {
  if (!h) return std::nullopt;
  const std::string kind = xb::rtrim_text(h->kind);
  // A lowercase kind is an order: the voucher stays as its lines made it, and no salesperson
  // record changes.
  if (kind != xb::upper_text(kind)) return std::nullopt;  // orders end here
  sale_ = *h;
  const Cents vat = sum(h->vat);
  const Cents surcharge = sum(h->surcharge) + cents(h->consumption);
  // The header discount is taken on goods_: goods of 1000.00 at 5% add 50.00, and the running
  // discount is rounded to units.
  discount_ = units(discount_ + cents(static_cast<double>(goods_) / 100.0 * h->discount / 100.0));
  // Header surcharges and consumption tax are credited, so they are subtracted here.
  surcharge_ -= surcharge;
  std::optional<SalespersonChange> change;
  if (!xb::alltrim_text(h->sales_account).empty()) {
    if (commission && commission->earns()) {
      // The commission base leaves out VAT, surcharges and freight. A total of 1190.00 with VAT
      // 190.00 and nothing else gives a base of 1000.00. A global rate of 0.03 adds 30.00, rounded
      // to G_REDONDEO decimals, on top of the line commissions.
      const Cents base = cents(h->total) - vat - surcharge - freight_;
      commission_ += rounded(cents(static_cast<double>(base) / 100.0 * commission->card().global_rate), s_.rounding);
      // The record change and the commission account are set only when the invoice's commission is
      // non-zero. The change's sales figure keeps the freight that the base excluded.
      if (commission_ != 0) {
        ccc_ = commission->card().account;
        change = SalespersonChange{commission->card().record, cents(h->total) - vat - surcharge, commission_};
      }
    }
    // The salesperson's sales entry is added whether or not any commission was earned.
    add_cents(vta_, xb::alltrim_text(h->sales_account) + "$" + xb::alltrim_text(h->salesperson), goods_);
  }
  ret_iva_ = cents(h->reteiva);
  ret_ica_ = cents(h->reteica);
  withheld_ += cents(h->retefavor);
  // net is total less retereiva, reteica and retefavor. FE and FH add net to the cash debit. Other
  // kinds store a receivable debit for net, with the header's issue and due dates.
  const Cents net = cents(h->total) - ret_iva_ - ret_ica_ - cents(h->retefavor);
  if (kind == "FE" || kind == "FH") {
    cash_ += net;
  } else {
    closing_.push_back({h->receivable, h->kind, h->number, h->kind, h->number, h->customer,
                        "Ventas al " + s_.working_date, h->issued, h->due, net});
  }
  // The payment kind and number label the cash line in lines().
  pay_kind_ = h->pay_kind;
  pay_number_ = h->pay_number;
  return change;
}

void DocumentVoucher::close_purchase(const PurchaseHeader* h) {
  if (!h) return;
  const std::string kind = xb::rtrim_text(h->kind);
  if (kind != xb::upper_text(kind)) return;  // orders end here
  // The header is kept so that lines() can write the header withholdings.
  purchase_ = *h;
  const Cents vat = sum(h->vat);
  // Consumption tax is assigned, not added, and lines() debits it on RECARGO.
  surcharge_ = cents(h->consumption);
  const Cents ret_ent = cents(h->ret_ent), ret_car = cents(h->ret_car), reteiva = cents(h->reteiva),
              reteica = cents(h->reteica);
  // CC and CD store a payable credit: the total less all four withholdings, negated. Other kinds,
  // such as CE, add VAT net of reteiva and reteica, plus the two withholdings, to the sums of the
  // cash credit.
  if (kind == "CC" || kind == "CD") {
    closing_.push_back({h->payable, h->kind, h->number, h->kind, h->number, h->supplier,
                        "Compras al " + s_.working_date, h->issued, h->due,
                        -(cents(h->total) - ret_ent - reteiva - reteica - ret_car)});
  } else {
    cash_vat_ += vat - reteiva - reteica;
    cash_ret_ent_ += ret_ent;
    cash_ret_car_ += ret_car;
  }
  pay_kind_ = h->pay_kind;
  pay_number_ = h->pay_number;
}

void DocumentVoucher::complete_last(const std::string& kind, const std::string& detail, const std::string& number) {
  // A document with no closing line (cash sale, order or missing header) is left unchanged.
  if (closing_.empty()) return;
  JournalLine& l = closing_.back();
  l.kind = kind;
  l.detail = detail;
  l.voucher = number;
  l.date = date_;
}

std::vector<JournalLine> DocumentVoucher::lines() const {
  std::vector<JournalLine> out = closing_;
  const auto& a = s_.accounts;
  const std::string detail = "INTEGRAC. FACT.:" + kind_ + number_;
  // Every line starts with the document's kind, number, third party, detail and date. The returned
  // reference is used before the next line is added, because a push_back can move the vector.
  auto line = [&](const std::string& code, Cents amount) -> JournalLine& {
    out.push_back({xb::rtrim_text(code), kind_, number_, kind_, number_, third_, detail, date_, 0, amount});
    return out.back();
  };
  // A single line is written only when its amount is not 0 and it has an
  // account; a per-account line only when its total is not 0.
  auto single = [&](Account acc, Cents amount) -> JournalLine* {
    if (amount == 0 || a[acc].empty()) return nullptr;
    return &line(a[acc], amount);
  };
  // Each list says how its totals are rounded and signed. kind overrides the line's kind, and
  // named puts the third party's name in the detail.
  auto each = [&](const Entries& e, Cents (*amount)(Cents), const char* kind, bool named) {
    for (const Entry& x : e) {
      const Cents v = amount(x.total);
      if (v == 0) continue;
      JournalLine& l = line(x.account, v);
      if (kind) l.kind = kind;
      if (named) l.detail = s_.third_name ? s_.third_name(third_) : std::string();
    }
  };
  // These captureless lambdas convert to the function pointer that each() takes.
  const auto as_is = [](Cents c) { return c; };
  const auto negated = [](Cents c) { return -c; };
  const auto in_units = [](Cents c) { return units(c); };
  const auto negated_units = [](Cents c) { return -units(c); };

  // The cash sale debit carries the payment kind and number.
  if (JournalLine* l = single(Account::Caja, cash_)) {
    l->kind = pay_kind_;
    l->number = pay_number_;
  }
  single(Account::GastoDes, discount_);
  // Item withholdings are rounded to units with kind RE. When their raw total is 0, the header
  // retefavor sum goes to RET_VEN instead.
  each(ret_, in_units, "RE", false);
  Cents withheld = 0;
  for (const Entry& x : ret_) withheld += x.total;
  if (withheld == 0) {
    if (JournalLine* l = single(Account::RetVen, withheld_)) l->kind = "RE";
  }
  if (JournalLine* l = single(Account::RetIva, ret_iva_)) l->kind = "RE";
  if (JournalLine* l = single(Account::RetIca, ret_ica_)) l->kind = "RE";
  // Sales VAT is credited in units with kind FC and the third party's name; revenue is credited in
  // cents.
  each(ivv_, negated_units, "FC", true);
  single(Account::Recargo, surcharge_);
  each(ven_, negated, nullptr, false);
  // Cost debits and inventory credits are written only under perpetual inventory.
  if (s_.perpetual) {
    each(cos_, as_is, nullptr, false);
    each(fac_, negated, nullptr, false);
  }
  // The commission pair is written only for a closed sale with a sales account and a non-zero
  // commission. The debit goes on the sales account under the salesperson. The credit goes on the
  // salesperson's account with kind CO, dated at issue, with no due date.
  if (!vta_.empty() && sale_ && !xb::alltrim_text(sale_->sales_account).empty() && commission_ != 0) {
    JournalLine& debit = line(sale_->sales_account, commission_);
    debit.third = sale_->salesperson;
    debit.detail = "COMISIONES POR FACTURA:" + kind_ + number_;
    out.push_back({ccc_, sale_->kind, sale_->number, "CO", sale_->number, sale_->salesperson,
                   "Comisión al " + s_.working_date, sale_->issued, 0, -commission_});
  }
  each(cmp_, as_is, nullptr, false);
  if (purchase_) {
    const PurchaseHeader& h = *purchase_;
    auto withholding = [&](Account acc, double amount, const std::string& name) {
      const Cents c = -cents(amount);
      if (c == 0) return;
      JournalLine& l = line(a[acc], c);
      l.kind = "RE";
      l.third = h.supplier;
      l.detail = name;
    };
    // Header withholdings are credited to the supplier as negative amounts. RET_CAR is written
    // only when no charge item was posted, and RET_ENT only when no item withholding was gathered.
    if (!charge_) withholding(Account::RetCar, h.ret_car, s_.ret_car_name);
    if (ret_.empty()) withholding(Account::RetEnt, h.ret_ent, s_.ret_ent_name);
    withholding(Account::RetIvac, h.reteiva, s_.ret_ent_name);
    withholding(Account::RetIcac, h.reteica, s_.ret_ent_name);
  }
  // The cash purchase credit is written when there is cash cost: cost 1000.00, VAT 190.00 and
  // ret_ent 25.00 give -1165.00.
  if (cash_cost_ != 0 && !a[Account::Caja].empty()) {
    JournalLine& l = line(a[Account::Caja], -(cash_cost_ + cash_vat_ - cash_ret_ent_ - cash_ret_car_));
    l.kind = pay_kind_;
    l.number = pay_number_;
  }
  // Purchase VAT comes last, in units, with kind FC and the third party's name.
  each(iva_, in_units, "FC", true);
  return out;
}

}  // namespace posting
