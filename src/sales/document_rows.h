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

// A line's stored amount and discount: in VAT mode "3" the amount of a
// line with a VAT class becomes its base (amount / (1 + rate/100) rounded
// to `decimals`); with the apply-discount box cleared the line takes the
// document discount `doc_discount` (amount x (1 - it/100)).
struct StoredLine {
  double amount = 0, discount = 0;
};
StoredLine stored_line(double amount, double line_discount, double rate, bool has_class, char mode,
                       bool apply_discount, double doc_discount, int decimals);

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
// amounts of the VAT mode and the discount box. `recnos` gets each row's
// work record.
std::vector<Row> line_rows(dbf::WorkArea& work, dbf::WorkArea& pending, const std::string& number,
                           bool apply_discount, std::vector<uint32_t>& recnos);

// The order lines LISTA_PEDIDO ties to live rows of the same item: their
// supplied quantity grows by the row's, and the row is marked and, with
// `take_order_amounts`, takes the order's unit price and cost (a sale; a
// purchase keeps the cost the supplier billed).
std::vector<FieldAdd> order_links(dbf::WorkArea& orders, std::vector<Row>& rows, const std::vector<uint32_t>& recnos,
                                  bool take_order_amounts = true);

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
