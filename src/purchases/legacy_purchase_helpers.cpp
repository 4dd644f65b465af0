/*
 * Moves a purchase line between the work table BUFFER and the screen's M variables, checks what is
 * typed, and registers the routines for the scripts. The field and variable pairs in kEntryFields
 * drive the line routines. ZQTASCMP copies the current line into the variables, ZQTDFCMP blanks
 * them for a new line, and ZQTRPCMP appends a line from them. ZQTDECMP prints the line on the row
 * CONTLIN names. typed_cost turns the typed cost into a checked total, which COSTO_CMP stores in
 * MCOSTO_TOT. When BUFFER is not open, the line routines do nothing or return false.
 */
#include "purchases/legacy_purchase_helpers.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "sales/line_entry.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/output_streams.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

constexpr double kMaxLineTotal = 9999999999.99;

std::string upper_trimmed(const std::string& s) { return xb::upper_text(xb::alltrim_text(s)); }

void put(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// Null when BUFFER is not open; each line routine then does nothing or returns false.
dbf::WorkArea* work_table() { return dbf::workareas().area_with_alias("BUFFER"); }

// The line's field `name` as its entry variable "M" + name.
struct EntryField {
  const char* field;
  const char* var;
};
// ZQTASCMP, ZQTDFCMP and ZQTRPCMP all walk these pairs, so a pair added here is loaded, blanked
// and written together; ZQTDECMP lays out its own fields.
constexpr EntryField kEntryFields[] = {{"NO_PARTE", "MNO_PARTE"},
                                       {"CANTIDAD", "MCANTIDAD"},
                                       {"IVA", "MIVA"},
                                       {"COSTO_TOT", "MCOSTO_TOT"},
                                       {"BODEGA", "MBODEGA"}};

// Formats the value through the TRANSFORM function with the given picture.
std::string shown(const Value& v, const char* picture) {
  return xb::call_function("TRANSFORM", {v, Value::str(picture)}).s();
}

}  // namespace

bool is_purchase_kind(const std::string& kind) {
  const std::string k = upper_trimmed(kind);
  return k == "CC" || k == "CE" || k == "CD";
}

bool VALTIPCMP() { return is_purchase_kind(xb::var_text("MTIPO")); }

std::optional<double> typed_cost(const std::string& text, double quantity, bool registered) {
  std::string t = xb::alltrim_text(text);
  // The X or * marker counts only for a registered item; for an unregistered one, "X12" stays as
  // typed and then fails as a number below.
  const bool unit_cost = registered && !t.empty() && (t[0] == 'X' || t[0] == 'x' || t[0] == '*');
  if (unit_cost) t = xb::alltrim_text(t.substr(1));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double typed = std::strtod(t.c_str(), &end);
  // The whole text must be a number: "12abc" leaves characters after the figure and is refused.
  if (*end != '\0') return std::nullopt;
  // The product is rounded to cents; for example, "X12.5" with quantity 3 gives 37.50.
  const double total = xb::round_decimal(unit_cost ? typed * quantity : typed, 2);
  // A return's total is negative: its size is what the field must hold.
  if (std::fabs(total) >= kMaxLineTotal || quantity * total < 0) return std::nullopt;
  return total;
}

bool COSTO_CMP(const std::string& text, double quantity, bool registered) {
  const std::optional<double> total = typed_cost(text, quantity, registered);
  if (!total) return false;
  common::assign_or_publish("MCOSTO_TOT", Value::num(*total, 18, 2));
  return true;
}

bool VTIPO_DOC(const std::string& kind, const std::vector<std::string>& kinds, int last_key) {
  // After the Up key the field passes unchecked, even when empty.
  if (last_key == xb::K_UP) return true;
  const std::string k = upper_trimmed(kind);
  if (k.empty()) return false;
  for (const std::string& list : kinds) {
    std::istringstream in(list);
    std::string one;
    // Each list is split at commas and each part is trimmed and upper-cased, so "fc, FE" accepts
    // both "FE" and "FC".
    while (std::getline(in, one, ','))
      if (upper_trimmed(one) == k) return true;
  }
  return false;
}

void ZQTDECMP() {
  dbf::WorkArea* b = work_table();
  if (!b || b->eof()) return;
  const int row = static_cast<int>(xb::var_number("CONTLIN"));
  // Builds one fixed-width row from column 1: the item padded to 15, the quantity and cost through
  // their pictures, and the VAT class cut to one character, each separated by a space.
  const std::string text = xb::padr_text(common::field_text(*b, "NO_PARTE"), 15) + " " +
                           shown(common::field_value(*b, "CANTIDAD"), "9,999,999.99") + " " +
                           xb::padr_text(common::field_text(*b, "IVA"), 1) + " " +
                           shown(common::field_value(*b, "COSTO_TOT"), "99,999,999,999.99");
  xb::devpos(row, 1);
  xb::devout(text);
}

void ZQTASCMP() {
  dbf::WorkArea* b = work_table();
  if (!b || b->eof()) return;
  // At end of file nothing is loaded, and the variables keep what they held.
  for (const EntryField& f : kEntryFields) put(f.var, common::field_value(*b, f.field));
}

void ZQTDFCMP() {
  dbf::WorkArea* b = work_table();
  for (const EntryField& f : kEntryFields) {
    // A text variable gets as many blanks as its field is wide, or 15 when the table or field is
    // missing; the two figures get 0 with 2 decimals.
    const int width = b && b->field_index(f.field) >= 0 ? b->fields()[b->field_index(f.field)].width : 15;
    const bool figure = std::string(f.field) == "CANTIDAD" || std::string(f.field) == "COSTO_TOT";
    put(f.var, figure ? Value::num(0, 18, 2) : Value::str(std::string(static_cast<size_t>(width), ' ')));
  }
}

bool ZQTRPCMP() {
  dbf::WorkArea* b = work_table();
  if (!b) return false;
  return sales::write_work_line(
      *b, 0,
      [](dbf::WorkArea& line) {
        // Each variable is written into the new line's field of the same pair.
        for (const EntryField& f : kEntryFields) common::put_field(line, f.field, xb::get_var(f.var));
      },
      "ZQTRPCMP", "la línea de la compra");
}

void register_legacy_purchase_functions() {
  xb::register_functions({
      {"ZQTDECMP", [](xb::Args&) { ZQTDECMP(); return Value(); }},
      {"ZQTASCMP", [](xb::Args&) { ZQTASCMP(); return Value(); }},
      {"ZQTDFCMP", [](xb::Args&) { ZQTDFCMP(); return Value(); }},
      {"ZQTRPCMP", [](xb::Args&) { return Value::logical(ZQTRPCMP()); }},
      {"VALTIPCMP", [](xb::Args&) { return Value::logical(VALTIPCMP()); }},
      {"COSTO_CMP",
       [](xb::Args& a) {
         // Without a numeric second argument the quantity is MCANTIDAD; the third argument
         // defaults to true, a registered item.
         const double quantity = xb::arg(a, 1).is_num() ? xb::arg(a, 1).n() : xb::var_number("MCANTIDAD");
         return Value::logical(COSTO_CMP(common::text_arg(a, 0), quantity, common::log_arg(a, 2, true)));
       }},
      {"VTIPO_DOC",
       [](xb::Args& a) {
         std::vector<std::string> kinds;
         // Only text arguments are taken as kinds; any others are skipped.
         for (size_t i = 0; i < a.size(); ++i)
           if (a[i].is_str()) kinds.push_back(a[i].s());
         return Value::logical(VTIPO_DOC(xb::var_text("MTIPO_DOC"), kinds, xb::last_key()));
       }},
  });
}

}  // namespace purchases
