// The rows a sales document's save writes, built from the work table
// BUFFER and the memory variables of the document loop: the header in the
// order of the sales headers' structure, the lines as stored, the order
// lines' supplied quantities, the down payment's rows and cash receipt, the
// conversion rows of an instalment series. Variables the loop may hold
// under either name are read as "X" + field, else "M" + field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sales/document_save_record.h"
#include "sales/instalments.h"

namespace dbf {
class WorkArea;
}

namespace sales {

// The value of the first of `names` that is a variable (the loops hold a
// header field as "X" + field or "M" + field); NIL when none is.
xb::Value first_variable(std::initializer_list<const char*> names);

// XTIPO, trimmed.
std::string document_kind();
// True for a sales return ("FD", "fd"): it keeps the number the user typed
// and takes no counter.
bool is_return_kind(const std::string& kind);

// A line's stored amounts: in VAT mode "3" a line with a VAT class keeps
// its base (amount / (1 + rate/100) rounded to `decimals`) in PRECI_TOT and
// the amount with its VAT, as typed, in PRECI_IVA, so a document opened
// again comes back to the amounts typed; otherwise PRECI_TOT is the amount
// and PRECI_IVA 0. The line's own discount stays as typed: the document
// discount lives in the header only.
struct StoredLine {
  double amount = 0, with_vat = 0;
};
StoredLine stored_line(double amount, double rate, bool has_class, char mode, int decimals);

// The amount a stored line stood for as typed: its PRECI_IVA when it has
// one, else (a line stored before PRECI_IVA, or without it) in VAT mode "3"
// its base raised back by its VAT, else its PRECI_TOT.
double typed_amount(double stored, double with_vat, double rate, bool has_class, bool vat_included, int decimals);

// The live rows of `a` whose `kind_field` and `number_field` hold the
// values (scanned whole: the pending tables stay small, and a save must not
// trust a bag another opener left stale); each with its number as key.
std::vector<OldRow> rows_of(dbf::WorkArea& a, const char* kind_field, const std::string& kind_value,
                            const char* number_field, const std::string& number_value);

void set_field(Row& row, const std::string& name, const xb::Value& v);
xb::Value get_field(const Row& row, const std::string& name);

// The sales header of the document under `number`, family `ges` ("FVT",
// "PED", "COT"); F_PAGO "R" with a down payment.
Row header_row(const std::string& number, const std::string& ges, bool down_payment);

// The work table's lines as they are stored: the document's kind, number
// and date, the entry stamp of a line saved for the first time, the
// amounts of the VAT mode `mode` (stored_line). `recnos` gets each row's
// work record.
std::vector<Row> line_rows(dbf::WorkArea& work, dbf::WorkArea& pending, const std::string& number, char mode,
                           std::vector<uint32_t>& recnos);

// What a save adds to the supplied quantities (SUPLIDO) of order lines,
// each read and checked under the orders' file lock the save holds: a line
// may take no more than it still has open (CANTIDAD - SUPLIDO, less what
// this save already adds to it), and give back no more than it supplied.
// So two terminals that took the same open quantity cannot both receive
// it: the second save is refused.
struct OrderSupply {
  std::vector<FieldAdd> adds;
  // The first quantity refused, told as the line entry tells it.
  std::string refusal;
  // Adds `quantity` (negative: gives it back) to order line `recno` of
  // `orders`; false, with `refusal`, when the line cannot take it.
  bool add(dbf::WorkArea& orders, uint32_t recno, double quantity);
  // What the line still has open, counting this save's additions.
  double open(dbf::WorkArea& orders, uint32_t recno) const;
};

// The order lines LISTA_PEDIDO ties to live rows of the same item: their
// supplied quantity grows by the row's (through `supply`, which refuses
// more than a line still has open), and the row is marked and, with
// `take_order_amounts`, takes the order's unit price and cost (a sale; a
// purchase keeps the cost the supplier billed). False when `supply`
// refused a quantity.
bool order_links(dbf::WorkArea& orders, std::vector<Row>& rows, const std::vector<uint32_t>& recnos,
                 OrderSupply& supply, bool take_order_amounts = true);

// The rows of the payment form's scratch table as they go to ZQPDTABF
// under `number`; none when the form did not run (no scratch table).
// Throws when the table cannot be read.
std::optional<std::vector<Row>> payment_rows(const std::string& number);

// Every field of the current record of `a`.
Row row_at(dbf::WorkArea& a);

// The cash receipt `receipt` of a down payment of `amount`: cash (the
// settings' CAJA) in, the receivable out.
std::vector<Row> receipt_rows(const std::string& receipt, const std::string& number, double amount);

// The conversion rows of the instalment series under voucher `voucher`.
std::vector<Row> series_rows(const Series& series, const std::string& number, const std::string& voucher);

// A field of the company settings (ZQWOR10), blank when unreadable.
std::string company_setting(const char* field);

}  // namespace sales
