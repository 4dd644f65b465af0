// The vouchers of posted documents line by line, and the commission of a
// sales line by its price band. Every expected figure is worked by hand
// from the rules (VAT classes A 19 %, B 16 %; the sample's salesperson's
// rates and a 2 % global commission), never by the builder's own sums.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "posting/commission.h"
#include "posting/document_voucher.h"
#include "xbase/dates.h"

namespace {

using posting::Account;
using posting::DocumentLine;
using posting::DocumentVoucher;
using posting::ItemAccounts;
using posting::JournalLine;
using posting::PurchaseHeader;
using posting::SalesHeader;

const int32_t kIssued = xb::ymd_to_day(2026, 1, 15);
const int32_t kDue = xb::ymd_to_day(2026, 2, 14);
const int32_t kLineDay = xb::ymd_to_day(2026, 1, 16);

posting::ComplementaryAccounts accounts() {
  posting::ComplementaryAccounts a;
  a[Account::Caja] = "1.1.05.05";
  a[Account::CtoVenta] = "6.1.35.05";
  a[Account::Ventas] = "4.1.35.05";
  a[Account::DvCompra] = "6.1.35.10";
  a[Account::DvVenta] = "4.1.75.05";
  a[Account::Soportado] = "2.4.08.10";
  a[Account::Impuesto] = "2.4.08.05";
  a[Account::RetEnt] = "2.3.65.40";
  a[Account::RetVen] = "1.3.55.15";
  a[Account::RetIvac] = "2.3.67.05";
  a[Account::RetIva] = "1.3.55.17";
  a[Account::RetIcac] = "2.3.68.05";
  a[Account::RetIca] = "1.3.55.18";
  a[Account::GastoDes] = "5.3.05.05";
  a[Account::Recargo] = "2.4.08.20";
  return a;
}

posting::VoucherSettings settings(bool perpetual) {
  posting::VoucherSettings s;
  s.accounts = accounts();
  s.perpetual = perpetual;
  s.vat_rates = {19, 16, 5, 0};
  s.working_date = "31-01-2026";
  s.ret_car_name = "RETENCION OTROS CARGOS";
  s.ret_ent_name = "RETENCION COMPRAS";
  s.withholding = [](const std::string& account) {
    // Withholdings apply from 500 at 2.5 %.
    return account == "2.3.65.40" ? posting::Withholding{500, 2.5} : posting::Withholding{};
  };
  s.third_name = [](const std::string& third) { return "NOMBRE " + third; };
  return s;
}

// An item of the sample's chart.
ItemAccounts item(const std::string& code, std::array<double, 4> prices) {
  ItemAccounts i;
  i.code = code;
  i.inventory = "1.4.35.05";
  i.sales = "4.1.35.05";
  i.cost = "6.1.35.05";
  i.sales_vat = "2.4.08.05";
  i.prices = prices;
  return i;
}
const ItemAccounts kA001 = item("A001", {500, 450, 400, 350});
const ItemAccounts kM001 = item("M001", {1000, 950, 900, 850});
const ItemAccounts kD001 = item("D001", {500, 480, 460, 440});

DocumentLine line(const std::string& kind, const std::string& item, const char* vat_class, double quantity,
                  double price, double cost, const std::string& third) {
  DocumentLine l;
  l.kind = kind;
  l.item = item;
  l.warehouse = "01";
  l.vat_class = vat_class;
  l.third = third;
  l.date = kLineDay;
  l.quantity = quantity;
  l.price = price;
  l.cost = cost;
  return l;
}

SalesHeader sales_header(const std::string& kind, double total, std::array<double, 4> vat) {
  SalesHeader h;
  h.kind = kind;
  h.number = "00000012";
  h.customer = "00012";
  h.receivable = "1.3.05.05";
  h.sales_account = "5.1.05.18";
  h.salesperson = "00014";
  h.vat_mode = "1";
  h.pay_kind = "EC";
  h.pay_number = "00000001";
  h.issued = kIssued;
  h.due = kDue;
  h.total = total;
  h.vat = vat;
  return h;
}

PurchaseHeader purchase_header(const std::string& kind, double total, std::array<double, 4> vat) {
  PurchaseHeader h;
  h.kind = kind;
  h.number = "00000007";
  h.supplier = "00013";
  h.payable = "2.2.05.05";
  h.vat_mode = "1";
  h.pay_kind = "EF";
  h.pay_number = "00000009";
  h.issued = kIssued;
  h.due = kDue;
  h.total = total;
  h.vat = vat;
  return h;
}

// The sample's salesperson: 2 % global, his table's rates.
posting::CommissionState salesperson() {
  return posting::CommissionState([](const std::string&, const std::string&) {
    posting::SalespersonCard c;
    c.record = 1;
    c.global_rate = 0.02;
    c.line_commissions = true;
    c.rates = {1.5, 1, 0.8, 0.6, 0.4, 0.2, 0.5};
    c.account = "2.3.35.05";
    return std::optional(c);
  });
}

// A voucher line as the test reads it: account, amount in cents, and the
// fields a line of its kind must carry.
std::string shown(const JournalLine& l) {
  return l.code + " " + std::to_string(l.amount) + " " + l.voucher_kind + l.voucher + " " + l.kind + l.number + " " +
         l.third + " " + l.detail;
}

std::vector<std::string> shown(const std::vector<JournalLine>& lines) {
  std::vector<std::string> out;
  for (const JournalLine& l : lines) out.push_back(shown(l));
  return out;
}

accounting::Cents balance(const std::vector<JournalLine>& lines) {
  accounting::Cents s = 0;
  for (const JournalLine& l : lines) s += l.amount;
  return s;
}

TEST(CommissionTest, TheRateGoesByTheUnitPricesBand) {
  const cards::CommissionRates rates = {1.5, 1, 0.8, 0.6, 0.4, 0.2, 0.5};
  const posting::ItemPrices prices = {1000, 950, 900, 850};
  struct Case {
    double price, quantity;
    bool registered;
    double commission;
    const char* why;
  } cases[] = {
      {1000, 1, true, 10, "exactly A earns COMI_1"},
      {1000.01, 1, true, 15.00015, "a cent above A earns COMI_0"},
      {2000.02, 2, true, 30.0003, "the unit price decides, not the total"},
      {999.99, 1, true, 7.99992, "below A from B earns COMI_2"},
      {950, 1, true, 7.6, "exactly B earns COMI_2"},
      {949.99, 1, true, 5.69994, "below B from C earns COMI_3"},
      {850, 1, true, 3.4, "exactly D earns COMI_4"},
      {849.99, 1, true, 1.69998, "below D earns COMI_5"},
      {1000, 1, false, 5, "an item the master lacks earns COMI_6"},
      {1000, 0, true, 10, "a quantity of 0 counts as 1"},
      {-2000, -2, true, -20, "a return earns a negative commission"},
      {-2000, 2, true, -20, "the unit price is taken without its sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(posting::CALCULO_COMISION(c.price, c.quantity,
                                          c.registered ? std::optional(prices) : std::nullopt, rates),
                c.commission, 1e-9);
  }
}

TEST(CommissionTest, ASalespersonsCardIsLoadedOnceAndAMissingOneEarnsNothing) {
  int loads = 0;
  posting::CommissionState state([&](const std::string& account, const std::string& code) {
    ++loads;
    if (code == "00099") return std::optional<posting::SalespersonCard>();
    posting::SalespersonCard c;
    c.record = 1;
    c.account = account;
    return std::optional(c);
  });
  EXPECT_TRUE(state.begin_invoice(true, "5.1.05.18", "00014"));
  EXPECT_TRUE(state.begin_invoice(true, "5.1.05.18", "00014"));
  EXPECT_EQ(loads, 1) << "two invoices of one salesperson load the card once";
  EXPECT_FALSE(state.begin_invoice(true, "5.1.05.18", "00099"));
  EXPECT_FALSE(state.begin_invoice(true, "", "00015")) << "no account: no commission";
  EXPECT_FALSE(state.begin_invoice(false, "5.1.05.18", "00014")) << "no header: no commission";
  EXPECT_TRUE(state.begin_invoice(true, "5.1.05.18", "00014"));
  EXPECT_EQ(loads, 2) << "a missing card leaves the last one loaded";
}

// A credit sale of 2 M001 at 1,000 (class B) for the sample's salesperson:
// the receivable line, VAT, revenue, and the commission of 1 % of its
// price band plus 2 % of its net: 20 + 40; in kind "p" its cost too.
TEST(DocumentVoucherTest, ACreditSaleAndItsCommission) {
  for (bool perpetual : {false, true}) {
    SCOPED_TRACE(perpetual ? "p" : "P");
    const posting::VoucherSettings s = settings(perpetual);
    posting::CommissionState commission = salesperson();
    const SalesHeader h = sales_header("FC", 2320, {0, 320, 0, 0});
    ASSERT_TRUE(commission.begin_invoice(true, h.sales_account, h.salesperson));
    DocumentVoucher v(s, "FC", "00000012", "00012");
    v.sales_line(line("FC", "M001", "B", 2, 2000, 1200, "00012"), &kM001, &h, {true}, &commission);
    const auto change = v.close_sales(&h, &commission);
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->sales, 200000);
    EXPECT_EQ(change->commission, 6000);
    std::vector<std::string> expected = {
        "1.3.05.05 232000 FC00000012 FC00000012 00012 Ventas al 31-01-2026",
        "2.4.08.05 -32000 FC00000012 FC00000012 00012 NOMBRE 00012",
        "4.1.35.05 -200000 FC00000012 FC00000012 00012 INTEGRAC. FACT.:FC00000012",
    };
    if (perpetual) {
      expected.push_back("6.1.35.05 120000 FC00000012 FC00000012 00012 INTEGRAC. FACT.:FC00000012");
      expected.push_back("1.4.35.05 -120000 FC00000012 FC00000012 00012 INTEGRAC. FACT.:FC00000012");
    }
    expected.push_back("5.1.05.18 6000 FC00000012 FC00000012 00014 COMISIONES POR FACTURA:FC00000012");
    expected.push_back("2.3.35.05 -6000 FC00000012 CO00000012 00014 Comisión al 31-01-2026");
    const auto lines = v.lines();
    EXPECT_EQ(shown(lines), expected);
    EXPECT_EQ(balance(lines), 0);
    EXPECT_EQ(lines[0].date, kIssued);
    EXPECT_EQ(lines[0].due, kDue);
    EXPECT_EQ(lines[1].date, kLineDay) << "the voucher carries the date of the document's last line";
  }
}

// A cash sale with a 10 % discount and a freight line: the discount is
// booked on the goods alone, freight keeps its price, and neither the
// goods total nor the commission base holds the freight; the salesperson's
// sales do.
TEST(DocumentVoucherTest, ACashSaleWithDiscountAndFreight) {
  const posting::VoucherSettings s = settings(false);
  posting::CommissionState commission = salesperson();
  SalesHeader h = sales_header("FE", 1190, {190, 0, 0, 0});
  h.discount = 10;
  ASSERT_TRUE(commission.begin_invoice(true, h.sales_account, h.salesperson));
  ItemAccounts freight = item("FLETES01", {0, 0, 0, 0});
  freight.sales = "4.1.35.10";
  DocumentVoucher v(s, "FE", "00000012", "00012");
  // A001 at 1,000: 900 after the discount, VAT 171; freight 100, VAT 19.
  v.sales_line(line("FE", "A001", "A", 1, 1000, 300, "00012"), &kA001, &h, {true}, &commission);
  v.sales_line(line("FE", "FLETES01", "A", 1, 100, 0, "00012"), &freight, &h, {true}, &commission);
  const auto change = v.close_sales(&h, &commission);
  ASSERT_TRUE(change.has_value());
  // Lines: 1,000 above A (500) at 1.5 % = 15, freight 100 above its A (0)
  // at 1.5 % = 1.50; global 2 % of 1,190 - 190 - 100 = 18.
  EXPECT_EQ(change->commission, 3450);
  EXPECT_EQ(change->sales, 100000) << "the sales accumulate with their freight";
  const std::vector<std::string> expected = {
      "1.1.05.05 119000 FE00000012 EC00000001 00012 INTEGRAC. FACT.:FE00000012",
      "5.3.05.05 10000 FE00000012 FE00000012 00012 INTEGRAC. FACT.:FE00000012",
      "2.4.08.05 -19000 FE00000012 FC00000012 00012 NOMBRE 00012",
      "4.1.35.05 -100000 FE00000012 FE00000012 00012 INTEGRAC. FACT.:FE00000012",
      "4.1.35.10 -10000 FE00000012 FE00000012 00012 INTEGRAC. FACT.:FE00000012",
      "5.1.05.18 3450 FE00000012 FE00000012 00014 COMISIONES POR FACTURA:FE00000012",
      "2.3.35.05 -3450 FE00000012 CO00000012 00014 Comisión al 31-01-2026",
  };
  EXPECT_EQ(shown(v.lines()), expected);
  EXPECT_EQ(balance(v.lines()), 0);
}

// A sales return: revenue on the returns account, VAT and, in kind "p",
// the cost coming back; its receivable line credits the customer.
TEST(DocumentVoucherTest, ASalesReturn) {
  for (bool perpetual : {false, true}) {
    SCOPED_TRACE(perpetual ? "p" : "P");
    const posting::VoucherSettings s = settings(perpetual);
    SalesHeader h = sales_header("FD", -595, {-95, 0, 0, 0});
    h.sales_account.clear();
    h.salesperson.clear();
    DocumentVoucher v(s, "FD", "00000012", "00012");
    v.sales_line(line("FD", "D001", "A", -1, -500, -300, "00012"), &kD001, &h, {true}, nullptr);
    EXPECT_FALSE(v.close_sales(&h, nullptr).has_value());
    std::vector<std::string> expected = {
        "1.3.05.05 -59500 FD00000012 FD00000012 00012 Ventas al 31-01-2026",
        "2.4.08.05 9500 FD00000012 FC00000012 00012 NOMBRE 00012",
        "4.1.75.05 50000 FD00000012 FD00000012 00012 INTEGRAC. FACT.:FD00000012",
    };
    if (perpetual) {
      expected.push_back("6.1.35.05 -30000 FD00000012 FD00000012 00012 INTEGRAC. FACT.:FD00000012");
      expected.push_back("1.4.35.05 30000 FD00000012 FD00000012 00012 INTEGRAC. FACT.:FD00000012");
    }
    EXPECT_EQ(shown(v.lines()), expected);
    EXPECT_EQ(balance(v.lines()), 0);
  }
}

// An invoice made from delivery notes: its lines taken from a note book no
// cost of sales and no inventory credit, which the note booked.
TEST(DocumentVoucherTest, AnInvoiceFromDeliveryNotesBooksNoCostForItsNoteLines) {
  const posting::VoucherSettings s = settings(true);
  SalesHeader h = sales_header("FC", 1160, {0, 160, 0, 0});
  h.from_notes = true;
  h.sales_account.clear();
  DocumentLine l = line("FC", "M001", "B", 1, 1000, 600, "00012");
  l.bultos = 1;
  DocumentVoucher v(s, "FC", "00000012", "00012");
  v.sales_line(l, &kM001, &h, {true}, nullptr);
  v.close_sales(&h, nullptr);
  const std::vector<std::string> expected = {
      "1.3.05.05 116000 FC00000012 FC00000012 00012 Ventas al 31-01-2026",
      "2.4.08.05 -16000 FC00000012 FC00000012 00012 NOMBRE 00012",
      "4.1.35.05 -100000 FC00000012 FC00000012 00012 INTEGRAC. FACT.:FC00000012",
  };
  EXPECT_EQ(shown(v.lines()), expected);
}

// A delivery note books its cost only in kind "p", at the cost its stock
// step gave.
TEST(DocumentVoucherTest, ADeliveryNoteBooksItsCostInKindPOnly) {
  for (bool perpetual : {false, true}) {
    const posting::VoucherSettings s = settings(perpetual);
    DocumentVoucher v(s, "FA", "00000003", "00012");
    v.delivery_line(line("FA", "M001", "B", 1, 1000, 0, "00012"), kM001, 600);
    const std::vector<std::string> expected =
        perpetual ? std::vector<std::string>{"6.1.35.05 60000 FA00000003 FA00000003 00012 INTEGRAC. FACT.:FA00000003",
                                             "1.4.35.05 -60000 FA00000003 FA00000003 00012 INTEGRAC. FACT.:FA00000003"}
                  : std::vector<std::string>{};
    EXPECT_EQ(shown(v.lines()), expected) << (perpetual ? "p" : "P");
  }
}

// Purchases: the payable line, cost, VAT, withholdings; the cash purchase
// credits cash with cost plus VAT less every withholding and writes no
// payable line; a return credits the returns account outside kind "p".
TEST(DocumentVoucherTest, PurchasesLineByLine) {
  struct Case {
    const char* name;
    bool perpetual;
    PurchaseHeader header;
    std::vector<DocumentLine> lines;
    std::vector<ItemAccounts> items;
    std::vector<std::string> expected;
  };
  ItemAccounts withheld = kA001;
  withheld.purchase_withholding = "2.3.65.40";
  PurchaseHeader cc = purchase_header("CC", 1190, {190, 0, 0, 0});
  PurchaseHeader cc_withheld = cc;
  cc_withheld.ret_ent = 25;
  PurchaseHeader ce = purchase_header("CE", 238, {38, 0, 0, 0});
  ce.ret_ent = 5;
  ce.reteiva = 5.70;
  PurchaseHeader cd = purchase_header("CD", -238, {-38, 0, 0, 0});
  const std::vector<Case> cases = {
      {"credit", false, cc, {line("CC", "A001", "A", 10, 0, 1000, "00013")}, {kA001},
       {"2.2.05.05 -119000 CC00000007 CC00000007 00013 Compras al 31-01-2026",
        "1.4.35.05 100000 CC00000007 CC00000007 00013 INTEGRAC. FACT.:CC00000007",
        "2.4.08.10 19000 CC00000007 FC00000007 00013 NOMBRE 00013"}},
      // 2.5 % of 1,000 withheld by the item's account: the header's own
      // income withholding gets no line.
      {"item withholding", false, cc_withheld, {line("CC", "A001", "A", 10, 0, 1000, "00013")}, {withheld},
       {"2.2.05.05 -116500 CC00000007 CC00000007 00013 Compras al 31-01-2026",
        "2.3.65.40 -2500 CC00000007 RE00000007 00013 INTEGRAC. FACT.:CC00000007",
        "1.4.35.05 100000 CC00000007 CC00000007 00013 INTEGRAC. FACT.:CC00000007",
        "2.4.08.10 19000 CC00000007 FC00000007 00013 NOMBRE 00013"}},
      // 200 + 38 VAT - 5 income - 5.70 VAT withheld = 227.30 from cash.
      {"cash", false, ce, {line("CE", "A002", "A", 5, 0, 200, "00013")}, {item("A002", {300, 280, 260, 240})},
       {"1.4.35.05 20000 CE00000007 CE00000007 00013 INTEGRAC. FACT.:CE00000007",
        "2.3.65.40 -500 CE00000007 RE00000007 00013 RETENCION COMPRAS",
        "2.3.67.05 -570 CE00000007 RE00000007 00013 RETENCION COMPRAS",
        "1.1.05.05 -22730 CE00000007 EF00000009 00013 INTEGRAC. FACT.:CE00000007",
        "2.4.08.10 3800 CE00000007 FC00000007 00013 NOMBRE 00013"}},
      {"return P", false, cd, {line("CD", "A001", "A", -2, 0, -200, "00013")}, {kA001},
       {"2.2.05.05 23800 CD00000007 CD00000007 00013 Compras al 31-01-2026",
        "6.1.35.10 -20000 CD00000007 CD00000007 00013 INTEGRAC. FACT.:CD00000007",
        "2.4.08.10 -3800 CD00000007 FC00000007 00013 NOMBRE 00013"}},
      {"return p", true, cd, {line("CD", "A001", "A", -2, 0, -200, "00013")}, {kA001},
       {"2.2.05.05 23800 CD00000007 CD00000007 00013 Compras al 31-01-2026",
        "1.4.35.05 -20000 CD00000007 CD00000007 00013 INTEGRAC. FACT.:CD00000007",
        "2.4.08.10 -3800 CD00000007 FC00000007 00013 NOMBRE 00013"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const posting::VoucherSettings s = settings(c.perpetual);
    DocumentVoucher v(s, c.header.kind, c.header.number, "00013");
    for (size_t i = 0; i < c.lines.size(); ++i) v.purchase_line(c.lines[i], &c.items[i], &c.header);
    v.close_purchase(&c.header);
    EXPECT_EQ(shown(v.lines()), c.expected);
    EXPECT_EQ(balance(v.lines()), 0);
  }
}

// An item the master lacks is debited once: on the purchasing
// department's account when the purchase names one, else on the cost of
// sales.
TEST(DocumentVoucherTest, AnUnregisteredPurchaseItemIsDebitedOnce) {
  const posting::VoucherSettings s = settings(false);
  for (const char* department : {"1.4.35.10", ""}) {
    SCOPED_TRACE(department);
    PurchaseHeader h = purchase_header("CC", 500, {0, 0, 0, 0});
    h.purchase_account = department;
    DocumentVoucher v(s, "CC", "00000007", "00013");
    v.purchase_line(line("CC", "X999", "D", 1, 0, 500, "00013"), nullptr, &h);
    v.close_purchase(&h);
    const std::string debited = *department ? department : "6.1.35.05";
    const std::vector<std::string> expected = {
        "2.2.05.05 -50000 CC00000007 CC00000007 00013 Compras al 31-01-2026",
        debited + " 50000 CC00000007 CC00000007 00013 INTEGRAC. FACT.:CC00000007"};
    EXPECT_EQ(shown(v.lines()), expected);
  }
}

// Without its header a voucher is written from its lines alone: no
// receivable line and no commission.
TEST(DocumentVoucherTest, AMissingHeaderLeavesTheLinesAlone) {
  const posting::VoucherSettings s = settings(false);
  posting::CommissionState commission = salesperson();
  EXPECT_FALSE(commission.begin_invoice(false, "", ""));
  DocumentVoucher v(s, "FC", "00000012", "00012");
  v.sales_line(line("FC", "M001", "B", 1, 1000, 600, "00012"), &kM001, nullptr, {true}, &commission);
  EXPECT_FALSE(v.close_sales(nullptr, &commission).has_value());
  const std::vector<std::string> expected = {
      "2.4.08.05 -16000 FC00000012 FC00000012 00012 NOMBRE 00012",
      "4.1.35.05 -100000 FC00000012 FC00000012 00012 INTEGRAC. FACT.:FC00000012"};
  EXPECT_EQ(shown(v.lines()), expected);
}

}  // namespace
