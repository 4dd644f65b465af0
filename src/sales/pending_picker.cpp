/*
 * Runs the start of a sales document. ZQENCFAC takes the family from PEDIDO, COTIZ and NLAFAC,
 * proposes a number, and reopens PENDIENTE and CABEZA with the headers filtered to that family. It
 * then finishes any delete a kill cut short and shows the list. The choice leads to start_new, to
 * delete_pending_document, or to load_pending_header. The printed-invoice lock lives in
 * g_lock_lifted and the public LCNTRDIAN01, which set_lock keeps opposite: F12 in the list lifts
 * it, and ZQENCFAC puts it back on after each choice.
 */
#include "sales/pending_picker.h"

#include <filesystem>

#include "accounting/voucher_menus.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "sales/pending_delete.h"
#include "sales/picker_routine.h"
#include "sales/picker_steps.h"
#include "sales/series_tree.h"
#include "ui/alert.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// The lock of printed invoices: on unless a supervisor lifted it for the
// next choice.
bool g_lock_lifted = false;

// Keeps the two views of the lock in step: set_lock(true) makes g_lock_lifted false and
// LCNTRDIAN01 .T.
void set_lock(bool on) {
  g_lock_lifted = !on;
  set_var("LCNTRDIAN01", Value::logical(on));
}

// A pending table as reopen needs it: its alias, the publics naming its file and bag (with the
// default names), and its index key, resolved through company_table.
struct PendingTable {
  const char* alias;
  const char* file_var;
  const char* file;
  const char* bag_var;
  const char* bag;
  const char* key;
};
constexpr PendingTable kLines{"PENDIENTE", "ZQPDTGIN", "ZQPDTGIN.DBF", "ZQPDGIX1", "ZQPDGIX1.CDX", "TIPO+NUMERO"};
constexpr PendingTable kHeaders{"CABEZA", "ZQPDTFAC", "ZQPDTFAC.DBF", "ZQPDFAX1", "ZQPDFAX1.CDX", "NUMERO"};

// True when this process could have the table alone for a moment: then no
// other terminal reads its bag, and the bag may be built anew.
bool held_by_nobody(const std::string& file) {
  // The previous selection is restored whether or not the probe open throws.
  const int previous = W().selected();
  bool alone = false;
  try {
    W().select(0);
    // Any exception from this open counts as another terminal holding the table; a probe that
    // succeeds is closed at once, so only the answer is kept.
    dbf::WorkArea& w = W().open(file, "PDTALONE", {true, false, false});
    W().close(w.number());
    alone = true;
  } catch (const std::exception&) {
  }
  W().select(previous);
  return alone;
}

bool reopen(const PendingTable& t) {
  return reopen_pending_table(t.alias, common::company_table(t.file_var, t.file),
                              common::company_table(t.bag_var, t.bag), t.key);
}

// New document: with several invoice series the user picks one.
bool start_new(const PendingFamily& family, bool& leave) {
  const bool invoices = !xb::var_flag("PEDIDO");
  const auto series = series_texts(xb::get_var("AMULTIFAC"));
  // The series is asked only for invoices with LPARMMLFAC on and more than one series. For
  // example, with three series the user picks 2, NLAFAC becomes 2 and the number comes from series
  // 2's counter; picking nothing (0) leaves the picker.
  if (invoices && xb::var_flag("LPARMMLFAC") && series.size() > 1) {
    const int item = ARBOL1(series);
    if (item == 0) return leave_picker(leave);
    set_var("NLAFAC", Value::integer(item));
    propose_number(series_counter(item));
  } else {
    propose_number(family.counter);
  }
  return start_new_document();
}

Value header(dbf::WorkArea& h, const char* field) { return common::field_value(h, field); }

}  // namespace

bool reopen_pending_table(const std::string& alias, const std::string& file, const std::string& bag,
                          const std::string& key) {
  // The alias is closed first, so the probe and any rebuild see the table without this process's
  // own open.
  if (const int n = W().find_alias(alias)) W().close(n);
  // A bag another terminal has open stays as it is: it is current, since
  // that terminal keeps it so.
  W().select(0);  // the build opens the table in the selected area
  if (held_by_nobody(file)) (void)runner::INDEXAU(file, bag, key);
  // A free area is selected again after the build, since DBUSE opens in the selected area.
  W().select(0);
  runner::DbUseArgs a;
  a.file = file;
  a.alias = alias;
  a.bags = Value::str(bag);
  a.keys = Value::str(key);
  a.shared = true;
  if (!runner::DBUSE(a)) return false;
  // Order 1 is the bag's only key: TIPO+NUMERO for the lines, NUMERO for the headers.
  W().current()->set_order(1);
  return true;
}

void set_pending_list_columns() {
  auto col = [](const char* title, const char* field, int width) {
    return Value::array({Value::str(title), Value::str(field), Value(), Value(), Value::integer(width)});
  };
  // Each column is {title, field, nil, nil, width}.
  set_var("B_M", Value::array({col("Número", "NUMERO", 13), col("Tipo", "TIPO", 6), col("Fec.Emis.", "EMISION", 13)}));
}

void propose_number(int counter) {
  std::string number = common::INICIDOC(counter);
  // A blank counter result becomes "00000001"; MNUMERO and XNUMERO both get it padded to 8.
  if (xb::alltrim_text(number).empty()) number = "00000001";
  set_var("MNUMERO", Value::str(xb::padr_text(number, 8)));
  set_var("XNUMERO", Value::str(xb::padr_text(number, 8)));
}

PendingFamily pending_family() {
  PendingFamily f;
  // COTIZ wins over PEDIDO. Quotations use counter 4, orders use counter 3, and invoices use the
  // counter of the NLAFAC series.
  if (xb::var_flag("COTIZ")) {
    f = {4, "Cotizaciones en el Pendiente", 'f', "COT"};
  } else if (xb::var_flag("PEDIDO")) {
    f = {3, "Pedidos de Ventas en el Pendiente", 'f', "PED"};
  } else {
    f = {series_counter(static_cast<int>(xb::var_number("NLAFAC"))), "Ventas en el Pendiente", 'F', "FVT"};
  }
  return f;
}

bool reopen_pending_tables(const PendingFamily& family) {
  const int previous = W().selected();
  // The headers are reopened only when the lines were.
  const bool ok = reopen(kLines) && reopen(kHeaders);
  if (ok) {
    dbf::WorkArea& h = *W().area_with_alias(kHeaders.alias);
    // For invoices this gives LEFT(TIPO,1)=="F" .AND. GES=="FVT".
    const std::string filter =
        std::string("LEFT(TIPO,1)==\"") + family.kind_start + "\" .AND. GES==\"" + family.ges + "\"";
    h.set_filter(xb::compile_block(filter), filter);
    h.go_top();
  }
  // The caller's selected area is left as it was.
  W().select(previous);
  return ok;
}

void load_pending_header() {
  dbf::WorkArea& h = *W().area_with_alias(kHeaders.alias);
  struct Pair {
    const char* var;
    const char* field;
  };
  // By field name: the header's value lists fill by type, but a reader
  // must not depend on that order.
  static const Pair kPairs[] = {
      {"XTIPO", "TIPO"},           {"XNUMERO", "NUMERO"},         {"XPROV_CLI", "CLIENTE"},
      {"XEMISION", "EMISION"},     {"XFECHA_TRA", "EMISION"},     {"XTIPO_DOC", "TIPO_DOC"},
      {"XNUM_DOC", "NUM_DOC"},     {"XVENCE", "VENCE"},           {"XCTA_VENTA", "CTA_VENTA"},
      {"XDP_VENTA", "DP_VENTA"},   {"XORDEN_PROD", "ORDEN_PROD"}, {"XBODEGA", "BODEGA"},
      {"XRETEFAVOR", "RETEFAVOR"}, {"XRETIVA", "RETEIVA"},        {"XRETICA", "RETEICA"},
      {"XPAGO", "PAGO"},           {"XDESCUENTO", "DESCUENTO"},   {"XFLETE", "FLETE"},
      {"XIMPUESTO", "IMPUESTO"},   {"XCTA_CXC", "CTA_CXC"},       {"XMOD_PRECIO", "MOD_PRECIO"},
      {"XMODCLI", "MOD_PRECIO"},   {"XRECARGO", "RECARGO"},       {"XPERGIRO", "PERGIRO"},
      {"XNUMGIRO", "NUMGIRO"},     {"XINTERES", "INTERES"},       {"XSERIE", "SERIE"},
      {"XCOD_EFEC", "COD_EFEC"},   {"XCTA_EFEC", "CTA_EFEC"},     {"XTOTAL_FAC", "TOTAL_FAC"},
  };
  for (const Pair& p : kPairs) {
    const Value v = header(h, p.field);
    // A nil value leaves the variable as it was.
    if (!v.is_nil()) set_var(p.var, v);
  }
  set_var("VTIPO", header(h, "TIPO"));
  set_var("VNUMERO", header(h, "NUMERO"));
  set_var("MODIFICA", Value::logical(true));
  set_var("LMODIFDOCM", Value::logical(true));
  double vat = 0;
  // The four TOT_ fields are summed and then rounded, e.g. 1.111 + 2.222 = 3.333 gives 3.33.
  for (const char* f : {"TOT_A", "TOT_B", "TOT_C", "TOT_D"}) vat += header(h, f).n();
  set_var("NSUMIVAT", Value::num(xb::round_decimal(vat, 2), 18, 2));
  set_var("NSUMGTOT", Value::num(header(h, "TOTAL_FAC").n(), 18, 2));
  set_var("HUBO_ALB", Value::logical(common::field_flag(h, "ALBARAN")));
  set_var("MOBSERVAC", Value::str(common::field_text(h, "OBSERV1")));
  // TFACVEN runs only after the X variables are set.
  xb::call_function("TFACVEN");
}

void refuse_printed(const std::string& kind, const std::string& number, bool deleting) {
  const std::string text = "\r\nLa Factura  " + kind + " " + number +
                           "  ya fue impresa, por lo que, conforme a\r\nrequerimientos de la DIAN, no puede ser " +
                           (deleting ? "eliminada." : "modificada.") + "\r\n\r\n";
  kit::msg_info(text, deleting ? "Atención, no se puede eliminar factura....."
                               : "Atención, no se puede modificar factura.....");
}

bool printed_lock_lifted() { return g_lock_lifted; }

void lift_printed_lock() {
  // The supervisor approval is "10"; when it is refused, the lock stays on and nothing is shown.
  if (!xb::call_function("LGETPASSUPP", {Value::str("10")}).l()) return;
  set_lock(false);
  kit::msg_info("Ha habilitado temporalmente la edición de Factura ya impresa.", "Atención...");
}

// Returns true to show the list again and false once a pending header is loaded for change;
// start_new and leave_picker decide the other ways out.
bool ZQENCFAC(bool& leave) {
  leave = false;
  const PendingFamily family = pending_family();
  propose_number(family.counter);
  set_var("MODIFICA", Value::logical(false));
  if (!reopen_pending_tables(family)) return leave_picker(leave);
  (void)settle_pending_delete();
  dbf::WorkArea& h = *W().area_with_alias(kHeaders.alias);
  h.go_top();
  if (!xb::var_flag("LMUESTRAPEND") || h.eof()) return start_new(family, leave);
  set_pending_list_columns();
  // The lock is on when the list opens; only F12 inside the list can lift it.
  set_lock(true);
  accounting::PendingChoice choice;
  {
    xb::SetKeyGuard keys;
    xb::set_key(xb::K_F12, xb::native_block([](xb::Args&) {
                  lift_printed_lock();
                  return Value();
                }));
    dbf::AreaSelect here(W(), h.number());
    choice = accounting::MUESTRAPEND(family.title);
  }
  // Read before set_lock(true) restores the lock, so a lift counts for this one choice.
  const bool lifted = printed_lock_lifted();
  set_lock(true);
  switch (choice) {
    case accounting::PendingChoice::Leave: return leave_picker(leave);
    case accounting::PendingChoice::New: return start_new(family, leave);
    case accounting::PendingChoice::Chosen: break;
  }
  const int respu = static_cast<int>(xb::get_var("RESPU").n());
  // RESPU 1 changes the document and 2 deletes it; any other value shows the list again.
  if (respu != 1 && respu != 2) return true;
  const std::string kind = common::field_text(h, "TIPO"), number = common::field_text(h, "NUMERO");
  // A printed document is refused for both change and delete unless the lock was lifted.
  if (common::field_flag(h, "LIMPRE") && !lifted) {
    refuse_printed(kind, number, respu == 2);
    return true;
  }
  if (respu == 2) {
    (void)delete_pending_document(kind, number);
    return true;
  }
  // Returning false tells the dialog the document is decided.
  load_pending_header();
  return false;
}

void register_pending_picker_functions() {
  xb::register_functions({
      {"ZQENCFAC", picker_routine(ZQENCFAC)},
  });
}

}  // namespace sales
