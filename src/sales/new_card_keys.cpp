#include "sales/new_card_keys.h"

#include <utility>
#include <vector>

#include "cards/customer_cards.h"
#include "dbf/workareas.h"
#include "inventory/item_card.h"
#include "inventory/item_tables.h"
#include "kit/dialog_object.h"
#include "kit/focused_field.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

// The document's state around a card or item add: its key bindings, its
// record-image cache and image and line variables (M and X names), the
// area it had selected and the control that had the focus, all given back
// on leaving.
class DocumentState {
 public:
  DocumentState() : area_(dbf::workareas(), dbf::workareas().selected()) {
    for (const std::string& name : xb::visible_var_names()) {
      if (name.empty() || (name[0] != 'M' && name[0] != 'X' && name != "_ME")) continue;
      vars_.emplace_back(name, xb::get_var(name));
    }
    // The add's form builds its own image of its own table.
    if (xb::var_exists("_ME")) xb::set_var("_ME", Value());
    for (int key : kFunctionKeys) (void)xb::set_key(key, Value());
  }
  ~DocumentState() {
    for (auto& [name, value] : vars_) xb::set_var(name, std::move(value));
    // The document dialog, if it is still open, has its control back.
    if (const auto dlg = kit::dialog_of(dialog_); dlg && focused_ && dlg->is_open()) dlg->item(focused_).set_focus();
  }
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;

 private:
  static constexpr int kFunctionKeys[] = {xb::K_F3, xb::K_F4, xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12};
  xb::SetKeyGuard keys_;  // declared first: the bindings come back last
  dbf::AreaSelect area_;
  xb::Value dialog_ = kit::active_dialog_value();
  int focused_ = kit::focused_control();
  std::vector<std::pair<std::string, Value>> vars_;
};

}  // namespace

std::string NEW_PROVCLI() {
  const char kind = xb::upper_text(xb::alltrim_text(xb::var_text("CTA_APLICA"))) == "P" ? 'P' : 'C';
  DocumentState keep;
  xb::PrivateFrame frame("NEW_PROVCLI");
  frame.declare("G_APL", Value::str("COB"));
  frame.declare("MODULO", Value::str(kind == 'P' ? "ZQPAG31" : "ZQCOB31"));
  frame.declare("MENUH", Value::num(1));  // the card form adds; the document's line mode stays outside
  return cards::add_card_for_document(kind, "", "", "");
}

bool NEW_PRODUCT() {
  // The item cards' right, whichever document's key asks for the card.
  if (!inventory::may_write_items("16")) return false;
  DocumentState keep;
  xb::PrivateFrame frame("NEW_PRODUCT");
  frame.declare("G_APL", Value::str("INV"));
  frame.declare("XAPL", Value::str("INV"));
  frame.declare("XTIPO_INV", Value::str("16"));
  frame.declare("TITCUENTA", Value::str("Actualizar cuentas"));
  frame.declare("MENUH", Value::num(1));  // the item form adds; the document's line mode stays outside
  if (!dbf::workareas().area_with_alias("DFAINV") && !inventory::open_item_master()) return false;
  if (!dbf::workareas().area_with_alias("DAAINV") && !inventory::open_item_balances()) return false;
  const uint32_t before = dbf::workareas().area_with_alias("DFAINV")->record_count();
  inventory::ZQINCINV();
  dbf::WorkArea* m = dbf::workareas().area_with_alias("DFAINV");
  return m && m->record_count() > before;
}

void register_new_card_functions() {
  xb::register_functions({
      {"NEW_PROVCLI", [](xb::Args&) { return Value::str(NEW_PROVCLI()); }},
      {"NEW_PRODUCT", [](xb::Args&) { return Value::logical(NEW_PRODUCT()); }},
  });
}

}  // namespace sales
