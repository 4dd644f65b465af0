/*
 * Binds the function keys of the commercial document dialogs. running_option works out which
 * document routine is on the call stack, and PUTLASFTECL binds the keys for that option. Most of
 * those keys run routines found by name only when pressed; release_function_keys clears them. F4
 * in the sales dialogs goes through KEYS_VENTAS, which routes by the focused variable to the
 * customer picker, the salesperson picker F4CODVENV or the generic lookup. g_customer_pick is
 * raised only while the customer picker runs, and LISTTECLFAC shows the key help of the running
 * option.
 */
#include "sales/function_keys.h"

#include <utility>

#include "cards/commercial_validators.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/f4_lookup.h"
#include "common/field_reads.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "runner/keyed_store.h"
#include "sales/header_checks.h"
#include "sales/invoice_dialog.h"
#include "ui/missing_routine.h"
#include "ui/pick_list.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/routine_stack.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;
using xb::var_text;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Set only for the span of the F4CODGES call in pick_customer and read through
// customer_pick_running.
bool g_customer_pick = false;

// The key runs a routine another part of the program brings, by name.
Value routine_key(const char* option, const char* routine) {
  // The block captures the two name pointers, and the shown callers pass string literals. The
  // routine is looked up only when the key is pressed.
  return xb::native_block([option, routine](xb::Args&) {
    ui::call_or_tell_missing(option, routine);
    return Value();
  });
}

void bind(int key, Value handler) { xb::set_key(key, std::move(handler)); }

// The focused variable arrives as the third argument of a key handler. Anything else gives an
// empty name, which KEYS_VENTAS hands to the generic lookup.
std::string read_var_of(const xb::Args& a) { return a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : ""; }

// The receivable account and customer the F4 picker chose, taken as if the
// user had typed them.
void pick_customer() {
  // The flag is lowered as soon as the picker returns, whether or not something was chosen.
  g_customer_pick = true;
  const bool chosen = cards::F4CODGES("COB");
  g_customer_pick = false;
  if (!chosen) return;
  // The picker leaves its choice in MCODIGO (account) and MCTA_DIR (party key). Both are trimmed
  // and re-padded to the entry widths 15 and 5 before being assigned.
  common::assign_or_publish("MCTA_CXC", Value::str(xb::padr_text(xb::alltrim_text(var_text("MCODIGO")), 15)));
  common::assign_or_publish("XPROV_CLI", Value::str(xb::padr_text(xb::alltrim_text(var_text("MCTA_DIR")), 5)));
  // take_customer validates the pair and loads the customer's data; the header is redrawn only
  // when it accepts.
  if (take_customer()) show_header_in_dialog();
}

}  // namespace

DocumentOption running_option() {
  // Longer names first: ZQGES42A must not read as ZQGES42.
  static const std::pair<const char*, DocumentOption> kOptions[] = {
      {"ZQGES42A", DocumentOption::PointOfSale}, {"ZQGES45A", DocumentOption::Quotation},
      {"ZQGES4H", DocumentOption::Quotation},     {"ZQGES42", DocumentOption::SalesInvoice},
      {"ZQGES45", DocumentOption::SalesOrder},    {"ZQGES43", DocumentOption::DeliveryNote},
      {"ZQGES41", DocumentOption::Purchase},      {"ZQGES44", DocumentOption::PurchaseOrder}};
  // The first entry in table order that is found among the callers decides the option; None when
  // no listed routine is running.
  for (const auto& [name, option] : kOptions)
    if (xb::routine_among_callers(name, 0)) return option;
  return DocumentOption::None;
}

void PUTLASFTECL() {
  const DocumentOption option = running_option();
  // F4 is rebound only for the sales-side options; the purchase options keep whatever F4 handler
  // they already had.
  const bool sales_dialog = option == DocumentOption::SalesInvoice || option == DocumentOption::SalesOrder ||
                            option == DocumentOption::Quotation || option == DocumentOption::DeliveryNote ||
                            option == DocumentOption::PointOfSale;
  if (sales_dialog)
    bind(xb::K_F4, xb::native_block([](xb::Args& a) {
           KEYS_VENTAS(read_var_of(a));
           return Value();
         }));
  // These three handlers are built once and shared by every case below that binds them.
  const Value free_text = routine_key("Texto adicional", "REG_BLANCO");
  const Value new_customer = routine_key("Crear nuevo Cliente", "NEW_PROVCLI");
  const Value new_item = routine_key("Crear nuevo Producto", "NEW_PRODUCT");
  // A key that a case does not bind keeps its earlier handler; release_function_keys clears all
  // six keys in one go.
  switch (option) {
    case DocumentOption::SalesInvoice:
      bind(xb::K_F7, routine_key("Consultar Pedidos Pendientes", "REC_PEDIDO"));
      bind(xb::K_F8, routine_key("Consultar Remisiones Pendientes", "REC_ALB"));
      bind(xb::K_F9, free_text);
      bind(xb::K_F11, new_customer);
      bind(xb::K_F12, new_item);
      break;
    case DocumentOption::SalesOrder:
    case DocumentOption::Quotation:
      bind(xb::K_F9, free_text);
      bind(xb::K_F11, new_customer);
      break;
    case DocumentOption::DeliveryNote:
      bind(xb::K_F7, routine_key("Consultar Pedidos Pendientes", "REC_PEDIDO"));
      bind(xb::K_F9, free_text);
      bind(xb::K_F11, new_customer);
      break;
    case DocumentOption::Purchase:
      bind(xb::K_F7, routine_key("Consultar Pedidos Pendientes", "REC_PEDIDO"));
      bind(xb::K_F9, free_text);
      bind(xb::K_F11, routine_key("Crear nuevo Proveedor", "NEW_PROVCLI"));
      bind(xb::K_F12, new_item);
      break;
    case DocumentOption::PurchaseOrder:
      bind(xb::K_F9, free_text);
      bind(xb::K_F11, routine_key("Crear nuevo Proveedor", "NEW_PROVCLI"));
      bind(xb::K_F12, new_item);
      break;
    case DocumentOption::PointOfSale:
      bind(xb::K_F8, routine_key("Consulta de Precios", "CONSPRECIO"));
      break;
    case DocumentOption::None:
      break;
  }
}

void release_function_keys() {
  // An empty Value leaves the key with no handler, as REG_BLANCO uses it; handlers bound before
  // PUTLASFTECL are not brought back.
  for (int key : {xb::K_F4, xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12}) xb::set_key(key, Value());
}

bool customer_pick_running() { return g_customer_pick; }

void KEYS_VENTAS(const std::string& read_var) {
  const std::string var = xb::upper_text(read_var);
  // The date, kind, term and payment-document fields have no F4 lookup, so the key does nothing
  // there.
  if (var == "MEMISION" || var == "MTIPO" || var == "MTIPO_DOC" || var == "MNUM_DOC") return;
  if (var == "MCTA_CXC" || var == "XPROV_CLI") {
    pick_customer();
    return;
  }
  if (var == "MCTA_VENTA" || var == "MDP_VENTA") {
    if (F4CODVENV()) {
      show_header_in_dialog();
      focus_item_field();
    }
    return;
  }
  // Any other field goes to the general lookup dispatcher with no group, keyed by the variable's
  // name.
  common::ZQCONTRA("", var);
}

bool F4CODVENV() {
  // Without the card master open there is nothing to list, and false is returned without a beep.
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return false;
  std::vector<std::vector<Value>> rows;
  std::vector<std::pair<std::string, std::string>> cards;  // account, key
  {
    // The area selection is scoped to this block; order and record are put back explicitly after
    // the scan.
    dbf::AreaSelect here(W(), m->number());
    const uint32_t was = m->recno();
    const int order = m->order();
    m->set_order(1);
    // Order 1 is sought for "V", and the loop stops at the first card of another group, so only
    // the contiguous V block is listed.
    for (bool found = m->seek(Value::str("V"), true); found && !m->eof(); m->skip(1)) {
      if (common::field_text(*m, "APLICA") != "V") break;
      // Deleted cards are skipped but do not end the scan.
      if (m->deleted()) continue;
      const std::string key = common::field_trimmed(*m, "APU_DIR");
      // CODCXC takes no arguments and is called with each card current, inside the selected area.
      const std::string account = xb::alltrim_text(common::CODCXC());
      rows.push_back({Value::str(account), Value::str(key), Value::str(xb::rtrim_text(common::BUSNOMDI(key))),
                      Value::str(xb::rtrim_text(common::BUSNOMNIT(key)))});
      // The raw account and key are kept beside the display rows in the same order, so the picked
      // position maps straight back without parsing display text.
      cards.emplace_back(account, key);
    }
    m->set_order(order);
    m->go_to(was);
  }
  if (rows.empty()) {
    // An empty salesperson group beeps and reports that no choice was made.
    kit::beep();
    return false;
  }
  ui::ArrayPickSource source(rows);
  const Value picked =
      ui::BROWSAUX1(source, Value(), {"Código", "Clave", "Nombre", "Nit o CC"}, "Vendedores");
  // current() is 1-based: picking the third row gives 3 and reads cards[2]. A nil pick or a
  // position of 0 counts as cancelled.
  if (picked.is_nil() || source.current() < 1) return false;
  const auto& [account, key] = cards[static_cast<size_t>(source.current() - 1)];
  common::assign_or_publish("MCTA_VENTA", Value::str(xb::padr_text(account, 15)));
  common::assign_or_publish("MDP_VENTA", Value::str(xb::padr_text(key, 5)));
  common::assign_or_publish("XNOM_DPTO", Value::str(common::BUSNOMDI(key)));
  // The key is kept in the session store under mCodVend, which ZQ1ENCFAC proposes again for the
  // next new document.
  runner::ESTATICA("mCodVend", Value::str(xb::padr_text(key, 5)));
  return true;
}

std::string key_help_title(DocumentOption option) {
  switch (option) {
    case DocumentOption::PointOfSale: return "Teclas Auxiliares en Facturación POS";
    case DocumentOption::Purchase: return "Teclas Auxiliares en Compras";
    case DocumentOption::PurchaseOrder: return "Teclas Auxiliares en Pedidos de Compras";
    default: return "Teclas Auxiliares en Facturación";
  }
}

std::vector<std::string> key_help_lines(DocumentOption option) {
  const std::string f7 = "F7   - Consultar Pedidos Pendientes", f8 = "F8   - Consultar Remisiones Pendientes",
                    f9 = "F9   - Incluír texto en registro", f11 = "F11 - Crear nuevo Cliente",
                    f12 = "F12 - Crear nuevo Producto";
  // Any option not listed here, SalesInvoice and None among them, gets the full five-line invoice
  // set.
  switch (option) {
    case DocumentOption::SalesOrder:
    case DocumentOption::Quotation:
      return {f9, f11};
    case DocumentOption::DeliveryNote:
      return {f7, f9, f11};
    case DocumentOption::Purchase:
      return {f7, f9, "F11 - Crear nuevo Proveedor", f12};
    case DocumentOption::PurchaseOrder:
      return {f9, "F11 - Crear nuevo Proveedor", f12};
    case DocumentOption::PointOfSale:
      return {"F8  - Consulta de Precios", "F11 - Captura Código/Cantid/Peso manual", "ó cambia Precio de Venta",
              "F12 - Captura peso de Balanza Electrónica"};
    default:
      return {f7, f8, f9, f11, f12};
  }
}

void LISTTECLFAC() {
  const DocumentOption option = running_option();
  const std::vector<std::string> lines = key_help_lines(option);
  kit::Dialog dlg("LISTTECLFAC", key_help_title(option));
  // The window has five fixed text slots. A shorter list blanks the remaining slots, and any line
  // past the fifth is not shown.
  for (size_t i = 0; i < 5; ++i) dlg.say(101 + static_cast<int>(i), i < lines.size() ? lines[i] : "");
  dlg.button(201, "&Salir", [&] { dlg.end(1); }).default_button().cancel();
  xb::SetKeyGuard keys;
  dlg.activate();
}

void register_function_key_routines() {
  xb::register_functions({
      {"PUTLASFTECL", [](xb::Args&) { PUTLASFTECL(); return Value(); }},
      {"KEYS_VENTAS", [](xb::Args& a) { KEYS_VENTAS(read_var_of(a)); return Value(); }},
      {"F4CODVENV", [](xb::Args&) { return Value::logical(F4CODVENV()); }},
      {"LISTTECLFAC", [](xb::Args&) { LISTTECLFAC(); return Value(); }},
  });
}

}  // namespace sales
