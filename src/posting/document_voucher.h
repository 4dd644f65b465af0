// The accounting voucher of one posted commercial document: while its lines
// are posted their amounts are summed per kind and account, the sales
// invoice's commission is worked out, and after its last line the closing
// step (VERFAC, VERCMP) adds the receivable or payable line and the voucher
// (COMPROBANTE) is laid out in its fixed order. Orders give no voucher.
//
// Pure computation over the document, its header, its items' accounts and
// the run's settings: the run (commercial_run.h) reads them from the
// tables and writes what this gives.
//
// Every sum is kept in exact cents: an amount is rounded once to the cent
// (half away from zero) as it is added, and a voucher line takes its kind's
// total rounded as the kind says (units for VAT and withholdings, cents
// for the rest). A kind keeps its accounts in order of first appearance,
// by the first 20 characters of the code; an amount of 0 adds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounting/cents.h"
#include "posting/commission.h"
#include "posting/complementary_accounts.h"

namespace posting {

// The groups of document kinds the posting takes.
enum class Group { Purchase, Sale, DeliveryNote, PurchaseOrder, SalesOrder };
// The group of a stored kind ("CC", "fc", "FA"...); nullopt for a kind in
// none.
std::optional<Group> group_of(const std::string& kind);
bool is_order(Group g);

// An item of the master as the voucher reads it.
struct ItemAccounts {
  std::string code;                  // NO_PARTE
  std::string inventory;             // CODIGO
  std::string sales;                 // CODIGO_VEN
  std::string cost;                  // CODIGO_COS
  std::string sales_withholding;     // CODIGO_RET
  std::string purchase_withholding;  // COD_RETCMP
  std::string purchase_vat;          // IVA_CMP
  std::string sales_vat;             // IVA_VEN
  bool charge = false;               // UBIC_FIS begins "+": other charges of a purchase
  ItemPrices prices{};               // PRECIO_A .. PRECIO_D
};

// A withholding account's card: the document total it applies from
// (VALOR) and its percentage (POR_RET).
struct Withholding {
  double from = 0;
  double rate = 0;
};

// One pending line.
struct DocumentLine {
  std::string kind, item, warehouse, vat_class, third;
  int32_t date = 0;  // FECHA_TRA
  double quantity = 0;
  double cost = 0;   // COSTO_TOT as stored before the line is posted
  double price = 0;  // PRECI_TOT
  double bultos = 0;
  bool marca = false;
};

// A sales document's header (ZQPDTFAC) as the voucher reads it.
struct SalesHeader {
  std::string kind, number, customer, receivable, sales_account, salesperson, vat_mode, pay_kind, pay_number;
  int32_t issued = 0, due = 0;
  double discount = 0, total = 0, consumption = 0, retefavor = 0, reteiva = 0, reteica = 0;
  std::array<double, 4> vat{}, surcharge{};  // TOT_A.., REC_A..
  bool from_notes = false;                   // ALBARAN
};

// A purchase document's header (ZQPDTCMP).
struct PurchaseHeader {
  std::string kind, number, supplier, payable, purchase_account, vat_mode, pay_kind, pay_number;
  int32_t issued = 0, due = 0;
  double total = 0, consumption = 0, ret_ent = 0, ret_car = 0, reteiva = 0, reteica = 0;
  std::array<double, 4> vat{};
};

// What the run's settings give every voucher.
struct VoucherSettings {
  ComplementaryAccounts accounts;
  bool perpetual = false;        // TIP_INV "p" (compared case-sensitively)
  std::array<double, 4> vat_rates{};  // IVA_A .. IVA_D
  std::string working_date;      // G_FECHA as text
  int rounding = 0;              // G_REDONDEO
  std::string ret_car_name, ret_ent_name;  // names of RET_CAR and RET_ENT, read once a run
  // The withholding card of an account; the name of a third party.
  std::function<Withholding(const std::string& account)> withholding;
  std::function<std::string(const std::string& third)> third_name;
};

// A line of the pending journal.
struct JournalLine {
  std::string code, voucher_kind, voucher, kind, number, third, detail;
  int32_t date = 0;  // FECHA_COM
  int32_t due = 0;   // VENCE
  accounting::Cents amount = 0;
  bool operator==(const JournalLine&) const = default;
};

// The salesperson record's change an invoice brings.
struct SalespersonChange {
  uint32_t record = 0;
  accounting::Cents sales = 0, commission = 0;
};

// What the stock step told of a sales line.
struct SaleOutcome {
  bool sufficient = true;  // the stock covered it
};

class DocumentVoucher {
 public:
  // INICIALIZAR: an empty voucher for the document `kind` + `number` of
  // third party `third` (its first line's PROV_CLI).
  DocumentVoucher(const VoucherSettings& settings, std::string kind, std::string number, std::string third);

  // The line steps, each after the line's stock step. `item` is null for an
  // item the master lacks.
  void purchase_line(const DocumentLine& l, const ItemAccounts* item, const PurchaseHeader* h);
  void sales_line(const DocumentLine& l, const ItemAccounts* item, const SalesHeader* h, SaleOutcome stock,
                  const CommissionState* commission);
  // A delivery note's line of a registered item at the cost its stock step
  // gave.
  void delivery_line(const DocumentLine& l, const ItemAccounts& item, double cost);

  // VERFAC and VERCMP: null header when it is missing (the voucher is then
  // written from the lines alone). VERFAC gives the salesperson record's
  // change when the invoice earned a commission.
  std::optional<SalespersonChange> close_sales(const SalesHeader* h, const CommissionState* commission);
  void close_purchase(const PurchaseHeader* h);

  // COMPROBANTE: the voucher's lines in their order, the closing step's
  // receivable or payable line first.
  std::vector<JournalLine> lines() const;

  // INICIALIZAR again: every sum and total back to 0.
  void reset();

  // GIRCONT and IRDPTO: `amount` added to `kind`'s entry of the account
  // (for "VTA" the account + "$" + the salesperson code).
  void add(const std::string& account, const std::string& kind, double amount);
  void add_salesperson(const std::string& account, const std::string& code, double amount);
  // GTMRPLPDT: completes the line the closing step appended last.
  void complete_last(const std::string& kind, const std::string& detail, const std::string& number);

  // The invoice's commission so far (XCOMISION_FAC).
  accounting::Cents commission() const { return commission_; }
  int32_t date() const { return date_; }

 private:
  struct Entry {
    std::string account;  // the first 20 characters
    accounting::Cents total = 0;
  };
  using Entries = std::vector<Entry>;
  Entries& kind_entries(const std::string& kind);
  const Entries& kind_entries(const std::string& kind) const;
  void add_cents(Entries& e, const std::string& account, accounting::Cents amount);
  void common_values(const DocumentLine& l, const ItemAccounts* item);
  double vat_rate(const std::string& vat_class) const;

  const VoucherSettings& s_;
  std::string kind_, number_, third_;
  int32_t date_ = 0;
  Entries cmp_, iva_, ret_, ivv_, ven_, cos_, fac_, vta_;
  accounting::Cents cash_ = 0, discount_ = 0, withheld_ = 0, ret_iva_ = 0, ret_ica_ = 0, surcharge_ = 0;
  accounting::Cents cash_cost_ = 0, cash_vat_ = 0, cash_ret_ent_ = 0, cash_ret_car_ = 0;
  accounting::Cents freight_ = 0, goods_ = 0, commission_ = 0;
  bool charge_ = false;
  std::string ccc_;  // the salesperson's commission account
  std::optional<PurchaseHeader> purchase_;  // for the header-based lines
  std::optional<SalesHeader> sale_;
  std::string pay_kind_, pay_number_;
  std::vector<JournalLine> closing_;  // the receivable or payable line
};

}  // namespace posting
