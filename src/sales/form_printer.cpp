/*
 * Prints a sales document through a text layout read from a mem file. The layout gives row numbers
 * and xBase expressions for the header, item, comment, filler and totals rows, and the code sets
 * private variables that those expressions read before each one is evaluated. IMPRIMIR checks the
 * layout, the BUFFER table and the printer, declares the layout's names, loads the company data
 * and lines, and drives a FormRun. FormRun prints headers and lines, breaks pages with carry rows,
 * adds an invoice's totals block and fills blank rows on filled forms. A static row shared with
 * IMP_RESTO marks where the next totals row goes.
 */
#include "sales/form_printer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/company_table.h"
#include "common/messages.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "common/variables.h"
#include "kit/msgbox.h"
#include "sales/document_totals.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/output_streams.h"
#include "xbase/paths.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

// Layout numbers: header line count, footer end, first line row, line rows per page and name
// width, as FormRun reads them.
const char* const kNumbers[] = {"F_NH", "F_NF", "F_LC", "F_NC", "F_NOM_LONG"};
// Layout expressions for the filler row, comment line, item line, and totals or carry row.
const char* const kTexts[] = {"F_FORMATO", "F_L_COM", "F_L_INV", "F_L_RESTO"};
// The values the layout's expressions read, private to one printing.
const char* const kPrinterValues[] = {"XNOM_EMP", "XDIREMP1", "XDIREMP2", "XDIREMP3", "XDIREMP4", "XTLEMP1",
                                      "XTLEMP2",  "XRIF",     "XXEMISION", "XXVENCE", "XNO_PARTE", "XNOMBRE",
                                      "XCANTIDAD", "XPRECIO", "XDESC",     "XMONTO1", "XMONTO2",  "XCAN_BUL",
                                      "XIVA",     "XCOSTO_TOT", "XTIT"};

// A two-digit index for the numbered layout names; e.g. 7 gives "07", hence F_L07 and F_P07.
std::string two_digits(int n) {
  char b[4];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

int layout_number(const char* name) { return static_cast<int>(xb::var_number(name)); }

// The row IMP_RESTO prints at next; -1 when no printing placed it.
int& total_row() {
  // Static so it survives between IMP_RESTO calls made from the layout. IMPRIMIR sets it back to
  // -1 at the end.
  static int row = -1;
  return row;
}

void put(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

Value amount(double x) { return Value::num(x, 18, 2); }

// Evaluates a layout expression and prints its text at the row.
void print_expression(int row, const std::string& expression) {
  // A blank expression prints nothing and leaves the device position as it was.
  if (xb::alltrim_text(expression).empty()) return;
  const Value v = xb::eval(expression);
  xb::devpos(row, 0);
  // Strings print as they are; any other value prints as its printed text.
  xb::devout(v.is_str() ? v.s() : xb::printed_text(v));
}

enum class Family { invoice, order, delivery };

// A delivery note when WFORMA is ALB or XTIPO is FA. An order when WFORMA is PVE or CMP, or XTIPO
// is nonempty and unchanged by lower-casing, e.g. "pv". Otherwise an invoice.
Family document_family() {
  const std::string form = xb::upper_text(xb::alltrim_text(xb::var_text("WFORMA")));
  const std::string kind = xb::alltrim_text(xb::var_text("XTIPO"));
  if (form == "ALB" || xb::upper_text(kind) == "FA") return Family::delivery;
  if (form == "PVE" || form == "CMP" || (!kind.empty() && kind == xb::lower_text(kind))) return Family::order;
  return Family::invoice;
}

// The company's own directory record "00000" through the core alias DIREC.
void load_company() {
  const char* fields[][2] = {{"XNOM_EMP", "NOMBRE"}, {"XDIREMP1", "DIREC1"}, {"XDIREMP2", "DIREC2"},
                             {"XDIREMP3", "DIREC3"}, {"XDIREMP4", "OBSERVA"}, {"XTLEMP1", "TLF1"},
                             {"XTLEMP2", "TLF2"},   {"XRIF", "DIREC4"}};
  // All eight company variables are blanked first, so a missing DIREC area or record "00000"
  // prints empty fields.
  for (const auto& f : fields) put(f[0], Value::str(""));
  dbf::WorkAreas& w = dbf::workareas();
  const int n = w.find_alias("DIREC");
  if (n == 0) return;
  dbf::AreaSelect here(w, n);
  dbf::WorkArea& d = *w.area(n);
  const uint32_t at = d.recno();
  // A linear scan that skips deleted records and stops at the first CLAVE "00000". The record
  // pointer is put back afterwards.
  for (d.go_top(); !d.eof(); d.skip(1)) {
    if (d.deleted() || xb::alltrim_text(common::field_value(d, "CLAVE").s()) != "00000") continue;
    for (const auto& f : fields) put(f[0], Value::str(common::field_value(d, f[1]).s()));
    break;
  }
  d.go_to(at);
}

std::string date_text(const char* name) {
  const Value v = xb::get_var(name);
  // A date prints in its printed form and a text value passes through; anything else prints blank.
  return v.is_date() ? xb::printed_text(v) : v.is_str() ? v.s() : std::string();
}

struct Line {
  std::string code, name;
  char vat = ' ';
  double quantity = 0, amount = 0, discount = 0, cost = 0, boxes = 0;
};

// The live lines of the work table, in record order.
std::vector<Line> work_lines(dbf::WorkArea& b) {
  std::vector<Line> out;
  const uint32_t at = b.recno();
  for (b.go_top(); !b.eof(); b.skip(1)) {
    if (b.deleted()) continue;
    Line l;
    const std::string text = common::field_value(b, "NO_PARTE").s();
    // The first 15 characters of NO_PARTE serve as the item code. The whole text is kept as the
    // name for comment lines and unknown items.
    l.code = text.substr(0, std::min<size_t>(15, text.size()));
    l.name = text;
    const std::string vat = xb::alltrim_text(common::field_value(b, "IVA").s());
    // A blank IVA marks a comment line.
    l.vat = vat.empty() ? ' ' : vat[0];
    l.quantity = common::field_value(b, "CANTIDAD").n();
    l.amount = common::field_value(b, "PRECI_TOT").n();
    l.discount = common::field_value(b, "DESC").n();
    l.cost = common::field_value(b, "COSTO_TOT").n();
    l.boxes = common::field_value(b, "BULTOS").n();
    out.push_back(std::move(l));
  }
  b.go_to(at);
  return out;
}

// A division that gives 0 for a zero divisor, so a zero quantity or a 100% discount prints a price
// of 0.
double per(double x, double y) { return y == 0 ? 0 : x / y; }

// A percentage as "16.00", at least 5 characters.
std::string rate_text(double rate) {
  // E.g. 16 gives "16.00", and 5 gives " 5.00", padded on the left to 5 characters.
  const xb::DecimalText d = xb::to_decimal_text(rate, 2);
  return xb::padl_text((d.negative ? "-" : "") + d.int_digits + "." + d.dec_digits, 5);
}

struct TotalLine {
  std::string title;
  double amount1 = 0, amount2 = 0;
};

// The totals block of an invoice from the document's totals.
std::vector<TotalLine> invoice_totals(const std::vector<Line>& lines) {
  std::vector<TotalsLine> tl;
  // The lines go in with no consumption tax, and both withholding and discount are on, over the
  // memory-variable parameters.
  for (const Line& l : lines) tl.push_back({l.code, l.vat, l.amount, 0, l.quantity});
  const TotalsParams p = totals_params_from_memvars(true, true);
  const DocumentTotals t = compute_totals(tl, p);
  const LineSums s = sum_lines(tl, p.rates, p.decimals);
  std::vector<TotalLine> out;
  // Freight leaves the subtotal and prints last as OTROS CARGOS; e.g. gross 1000 with freight 50
  // gives SUBTOTAL 950.
  const double subtotal = xb::round_decimal(t.gross - s.freight, p.decimals);
  out.push_back({"SUBTOTAL", 0, subtotal});
  // The discount row carries the subtotal as amount1 and the negative discount as amount2,
  // followed by the discounted subtotal.
  if (t.discount_amount != 0) {
    out.push_back({"DESCUENTO/TOTAL FACTURA " + rate_text(p.discount), subtotal, -t.discount_amount});
    out.push_back({"SUBTOTAL", 0, xb::round_decimal(subtotal - t.discount_amount, p.decimals)});
  }
  // In mode "3" the prices include VAT, so no base, VAT or surcharge rows print.
  if (p.mode != '3') {
    for (size_t c = 0; c < 4; ++c) {
      // A class prints only when both its rate and its VAT are nonzero. Its surcharge row is taken
      // on the same base.
      if (p.rates.vat[c] != 0 && t.vat[c] != 0) {
        out.push_back({"BASE IMP.    " + rate_text(p.rates.vat[c]) + " %", 0, t.base[c]});
        out.push_back({"CUOTA I.V.A. " + rate_text(p.rates.vat[c]) + " %", t.base[c], t.vat[c]});
      }
      if (p.rates.surcharge[c] != 0 && t.surcharge[c] != 0)
        out.push_back({"RECARGO      " + rate_text(p.rates.surcharge[c]) + " %", t.base[c], t.surcharge[c]});
    }
  }
  out.push_back({"OTROS CARGOS", 0, s.freight});
  return out;
}

// One printing of the form over the lines.
class FormRun {
 public:
  FormRun(Family family, bool filled) : family_(family), filled_(filled) {
    header_lines_ = layout_number("F_NH");
    footer_end_ = layout_number("F_NF");
    first_row_ = layout_number("F_LC");
    // Line rows run from F_LC to F_LC + F_NC - 1; e.g. F_LC 10 and F_NC 20 give rows 10 to 29.
    last_row_ = first_row_ + layout_number("F_NC") - 1;
    name_width_ = std::max(0, layout_number("F_NOM_LONG"));
    row_ = first_row_;
  }

  void print(const std::vector<Line>& lines) {
    const std::vector<TotalLine> totals = family_ == Family::invoice ? invoice_totals(lines) : std::vector<TotalLine>{};
    int totals_rows = 0;
    // Only rows with a nonzero amount count, as IMP_RESTO prints nothing for the others.
    for (const TotalLine& t : totals)
      if (t.amount1 != 0 || t.amount2 != 0) ++totals_rows;
    ENCABEZADO(1, header_lines_);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The last row of a page carries "Suma y Sigue" when anything is to follow.
      const bool anything_after = i + 1 < lines.size() || totals_rows > 0;
      // A page breaks before a line once the last row is reached and something still follows, but
      // never while on the first line row.
      if (row_ >= last_row_ && anything_after && row_ > first_row_) new_page();
      print_line(lines[i]);
    }
    // The totals block sits at the page bottom. E.g. last row 29 with 4 totals rows starts at 26,
    // and a next free row past 26 forces a new page.
    const int totals_start = last_row_ - totals_rows + 1;
    if (totals_rows > 0 && row_ > totals_start) new_page();
    // Filled forms print filler rows up to the totals block, or to the page end when there is no
    // block.
    if (filled_) fill_to(totals_rows > 0 ? totals_start : last_row_ + 1);
    // IMP_RESTO prints at the shared row, so it is set to the current row first and read back
    // after.
    total_row() = row_;
    for (const TotalLine& t : totals) IMP_RESTO(t.title, t.amount1, t.amount2);
    row_ = total_row();
    if (filled_) fill_to(last_row_ + 1);
    carry_values();
    ENCABEZADO(header_lines_ + 1, footer_end_);
  }

 private:
  // Delivery notes carry their box and unit counts. Others carry the running sum of whole invoice
  // amounts in XMONTO2, which stays 0 for orders.
  void carry_values() {
    if (family_ == Family::delivery) {
      put("XMONTO1", amount(boxes_));
      put("XMONTO2", amount(units_));
    } else {
      put("XMONTO1", amount(0));
      put("XMONTO2", amount(sum_));
    }
  }

  void carry_line(const char* title) {
    carry_values();
    put("XTIT", Value::str(title));
    print_expression(row_++, xb::var_text("F_L_RESTO"));
  }

  void fill_to(int end) {
    while (row_ < end) print_expression(row_++, xb::var_text("F_FORMATO"));
  }

  void new_page() {
    // The footer must print before the eject and the next header after it. The new page opens with
    // a Suma Anterior row carrying the same running values.
    carry_line("Suma y Sigue");
    if (filled_) fill_to(last_row_ + 1);
    ENCABEZADO(header_lines_ + 1, footer_end_);
    xb::eject();
    ENCABEZADO(1, header_lines_);
    row_ = first_row_;
    carry_line("Suma Anterior");
  }

  void print_line(const Line& l) {
    put("XIVA", Value::str(std::string(1, l.vat)));
    put("XCOSTO_TOT", amount(l.cost));
    // A comment line prints only its text through F_L_COM; it sets no code or amounts and adds to
    // no sum.
    if (l.vat == ' ') {
      put("XNO_PARTE", Value::str(""));
      put("XNOMBRE", Value::str(cut(xb::rtrim_text(l.name))));
      print_expression(row_++, xb::var_text("F_L_COM"));
      return;
    }
    // The master's name, when found, replaces the line text. An unknown item prints a blank code
    // and the line's own text.
    const std::string name = inventory::item_name(l.code);
    const bool known = !name.empty();
    put("XNO_PARTE", Value::str(known ? l.code : std::string(15, ' ')));
    put("XNOMBRE", Value::str(cut(known ? name : xb::rtrim_text(l.name))));
    put("XCANTIDAD", Value::num(l.quantity, 14, 2));
    put("XDESC", Value::num(l.discount, 6, 2));
    const int decimals = rounding_decimals();
    if (family_ == Family::invoice) {
      // The unit price is rebuilt from the discounted amount. E.g. 90 at 10% over 3 units gives
      // 100 before discount and a price of 33.33 at 2 decimals.
      const double before_discount = per(l.amount, 1 - l.discount / 100);
      put("XPRECIO", amount(xb::round_decimal(per(before_discount, l.quantity), decimals)));
      // The line amount prints and is summed rounded to whole units; e.g. 90.6 becomes 91.
      const double whole = xb::round_decimal(l.amount, 0);
      put("XMONTO1", amount(whole));
      sum_ += whole;
    } else if (family_ == Family::delivery) {
      // A box count of zero or less counts as 0. Units per box is quantity over boxes, which
      // prints 0 when there are no boxes.
      const double boxes = l.boxes > 0 ? l.boxes : 0;
      put("XCAN_BUL", Value::num(per(l.quantity, boxes), 14, 2));
      put("XMONTO1", amount(boxes));
      put("XPRECIO", amount(xb::round_decimal(per(l.amount, l.quantity), decimals)));
      boxes_ += boxes;
      units_ += l.quantity;
    }
    print_expression(row_++, xb::var_text("F_L_INV"));
  }

  // Names are cut to F_NOM_LONG characters; a width of 0 prints none of the name.
  std::string cut(const std::string& s) const { return s.substr(0, std::min<size_t>(s.size(), static_cast<size_t>(name_width_))); }

  Family family_;
  bool filled_;
  int header_lines_ = 0, footer_end_ = 0, first_row_ = 0, last_row_ = 0, name_width_ = 0, row_ = 0;
  double sum_ = 0, boxes_ = 0, units_ = 0;
};

// The device back on the screen however the printing ends.
struct PrinterDevice {
  // The device goes to PRINTER on construction and to SCREEN on destruction, even when the
  // printing throws.
  PrinterDevice() : before(xb::stream_set(xb::_SET_DEVICE)) { xb::change_stream_set(xb::_SET_DEVICE, Value::str("PRINTER")); }
  ~PrinterDevice() { xb::change_stream_set(xb::_SET_DEVICE, Value::str("SCREEN")); }
  Value before;
};

// The item master as DFAINV for one printing: the names come from it; a
// printing that had to open it closes it.
struct ItemMaster {
  // Opens the item master only when no DFAINV area exists, and closes it only in that case.
  ItemMaster() : opened(dbf::workareas().find_alias("DFAINV") == 0 && inventory::open_item_master()) {}
  ~ItemMaster() {
    if (opened) inventory::close_alias("DFAINV");
  }
  bool opened;
};

}  // namespace

std::vector<common::ExpectedVar> form_layout_vars() {
  std::vector<common::ExpectedVar> vars;
  for (const char* n : kNumbers) vars.push_back({n, "N"});
  for (const char* n : kTexts) vars.push_back({n, "C"});
  // F_L00 to F_L99 are the header and footer expressions and F_P00 to F_P99 their rows: 200 names
  // besides the fixed ones.
  for (int i = 0; i < 100; ++i) {
    vars.push_back({"F_L" + two_digits(i), "C"});
    vars.push_back({"F_P" + two_digits(i), "N"});
  }
  return vars;
}

bool is_filled_form(const std::string& layout) {
  const std::string name = std::filesystem::path(layout).filename().string();
  // Characters 6 to 8 of the file name decide; e.g. "FACT_NOR.MEM" is a filled form.
  return name.size() >= 8 && xb::upper_text(name.substr(5, 3)) == "NOR";
}

bool IMPRIMIR(const std::string& layout) {
  xb::PrivateFrame frame("IMPRIMIR");
  // The layout name is mapped to its mem file and resolved to a path before its existence is
  // checked.
  const std::string file = xb::resolve_path(xb::mem_file_name(layout));
  if (!std::filesystem::is_regular_file(file)) {
    kit::msg_stop("No existe el formato de impresión " + layout, "Atención.....");
    return false;
  }
  dbf::WorkArea* buffer = dbf::workareas().area_with_alias("BUFFER");
  if (!buffer) {
    kit::msg_stop("No hay documento que imprimir", "Atención.....");
    return false;
  }
  if (!xb::isprinter()) {
    kit::msg_stop("La impresora no está lista", "Atención.....");
    return false;
  }
  // Only the layout's own names, as privates of this printing.
  for (const common::ExpectedVar& v : form_layout_vars()) frame.declare(v.name, v.types == "N" ? Value::num(0) : Value::str(""));
  for (const xb::MemVar& v : common::read_expected_mem(file, form_layout_vars())) frame.declare(v.name, v.value);
  for (const char* n : kPrinterValues) frame.declare(n, Value::str(""));
  // These printer values were declared as text, so they are turned into zero amounts here.
  for (const char* n : {"XCANTIDAD", "XPRECIO", "XDESC", "XMONTO1", "XMONTO2", "XCAN_BUL", "XCOSTO_TOT"})
    put(n, amount(0));
  load_company();
  put("XXEMISION", Value::str(date_text("XEMISION")));
  put("XXVENCE", Value::str(date_text("XVENCE")));
  const std::vector<Line> lines = work_lines(*buffer);
  // Held for the whole printing so print_line can look up item names.
  const ItemMaster master;

  common::StatusText status("Listado en proceso ...");
  PrinterDevice device;
  xb::devpos(0, 0);
  // Control and compression codes go out at row 0, then the printer position is reset so layout
  // rows count from 0.
  xb::devout(xb::var_text("CONTROL1") + xb::var_text("COMPRIME"));
  xb::setprc(0, 0);
  FormRun(document_family(), is_filled_form(layout)).print(lines);
  xb::eject();
  xb::devout(xb::var_text("CONTROL2"));
  xb::setprc(0, 0);
  // Reset so a later IMP_RESTO outside a printing starts below the printer's current row.
  total_row() = -1;
  return true;
}

// Prints layout lines from..to, each at the row its F_Pnn gives. 1..F_NH is the header and
// F_NH+1..F_NF the footer.
void ENCABEZADO(int from, int to) {
  for (int i = from; i <= to; ++i)
    print_expression(layout_number(("F_P" + two_digits(i)).c_str()), xb::var_text("F_L" + two_digits(i)));
}

bool IMP_RESTO(const std::string& title, double amount1, double amount2) {
  if (amount1 == 0 && amount2 == 0) return false;
  // With no row placed by a printing, totals go on the row after the printer's current one.
  if (total_row() < 0) total_row() = xb::prow() + 1;
  put("XTIT", Value::str(title));
  put("XMONTO1", amount(amount1));
  put("XMONTO2", amount(amount2));
  print_expression(total_row()++, xb::var_text("F_L_RESTO"));
  return true;
}

void register_form_printer_functions() {
  xb::register_functions({
      {"IMPRIMIR", [](xb::Args& a) { return Value::logical(IMPRIMIR(common::text_arg(a, 0))); }},
      {"ENCABEZADO",
       [](xb::Args& a) {
         // With the defaults 1 and 0, a call without bounds prints nothing, since from exceeds to.
         ENCABEZADO(common::int_arg(a, 0, 1), common::int_arg(a, 1, 0));
         return Value();
       }},
      {"IMP_RESTO",
       [](xb::Args& a) {
         // Non-numeric amounts count as 0, so a row whose two amounts are both non-numeric prints
         // nothing.
         const auto num = [&a](size_t i) { return xb::arg(a, i).is_num() ? xb::arg(a, i).n() : 0.0; };
         return Value::logical(IMP_RESTO(common::text_arg(a, 0), num(1), num(2)));
       }},
  });
}

}  // namespace sales
