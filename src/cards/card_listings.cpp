#include "cards/card_listings.h"

#include <memory>

#include "cards/card_add.h"
#include "cards/customer_cards.h"
#include "common/company_table.h"
#include "common/messages.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "forms/prompt_dialog.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "ui/paged_list.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kLayout = "ZQCOB.PAN";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string column(const std::string& text, size_t width) {
  std::string t = text.substr(0, width);
  t.resize(width, ' ');
  return t;
}

std::string grid_title(char k) { return k == 'P' ? "Fichas de Acreedores" : "Fichas de Deudores"; }

// The directory's `field` of the third party `key`; the directory keeps its
// position.
std::string party_field(const std::string& key, const char* field) {
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!d) return "";
  dbf::AreaSelect here(W(), d->number());
  const uint32_t at = d->recno();
  const int order = d->order();
  d->set_order(1);
  std::string out;
  if (d->seek(Value::str(xb::padr_text(key, 5)), false)) out = common::field_value(*d, field).s();
  d->set_order(order);
  d->go_to(at);
  return out;
}

}  // namespace

void ZQMASCOB() { common::LEEPANT(kLayout, common::kCardNone); }

void ZQDISCOB() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m || m->eof()) return;
  load_card_image(*m);
  auto dlg = std::make_shared<kit::Dialog>(
      "ZQDISCOB", std::string(card_kind() == 'P' ? "ACREEDOR" : "DEUDOR") + ":    " +
                      xb::rtrim_text(xb::var_text("MNOMBRE")));
  xb::PrivateFrame frame("ZQDISCOB");
  frame.declare("ODLGEDC", kit::dialog_value(dlg));
  common::LEEPANT(kLayout, common::kCardShow);
}

bool ZQBUSCOB() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return false;
  const char k = card_kind();
  xb::PrivateFrame frame("ZQBUSCOB");
  frame.declare("XCUENTA", Value::str(std::string(15, ' ')));
  frame.declare("XCLAVE", Value::str(std::string(5, ' ')));
  for (;;) {
    const Value mask =
        Value::array({Value::array({Value::str("Código contable"), Value::str("XCUENTA,@!"), Value::str("")}),
                      Value::array({Value::str("Código de tercero"), Value::str("XCLAVE,@!"), Value::str("G3")})});
    if (!common::LEER_DATOS(mask, "Buscar")) return false;
    const std::string account = xb::alltrim_text(xb::var_text("XCUENTA"));
    const std::string key = xb::alltrim_text(xb::var_text("XCLAVE"));
    if (account.empty() && key.empty()) return false;
    const std::string code = card_code(account, key);
    dbf::AreaSelect here(W(), m->number());
    const uint32_t was = m->recno();
    m->set_order(1);
    if (m->seek(Value::str(std::string(1, k) + code), false) && !m->deleted()) return true;
    m->go_to(was);
    common::ZQMENSAJ("Cuenta (" + xb::alltrim_text(code) + ") inexistente");
  }
}

void ZQLSTCOB() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return;
  const char k = card_kind();
  std::vector<std::string> lines;
  {
    dbf::AreaSelect here(W(), m->number());
    const uint32_t was = m->recno();
    for (m->go_top(); !m->eof(); m->skip(1)) {
      if (common::field_value(*m, "APLICA").s() != std::string(1, k)) continue;
      const std::string key = xb::alltrim_text(common::field_value(*m, "APU_DIR").s());
      lines.push_back(xb::rtrim_text(column(card_account(*m), 15) + " " + column(key, 5) + " " +
                                     column(party_field(key, "NOMBRE"), 32) + " " +
                                     column(party_field(key, "ZONA"), 4) + " " + party_field(key, "TLF1")));
    }
    m->go_to(was);
  }
  ui::show_pages(grid_title(k), "Codigo contable Cta.  Nombre                          Zona Teléfono", lines, 14);
}

void register_card_listing_routines() {
  xb::register_functions({
      {"ZQMASCOB", [](xb::Args&) { ZQMASCOB(); return Value(); }},
      {"ZQDISCOB", [](xb::Args&) { ZQDISCOB(); return Value(); }},
      {"ZQBUSCOB", [](xb::Args&) { return Value::logical(ZQBUSCOB()); }},
      {"ZQLSTCOB", [](xb::Args&) { ZQLSTCOB(); return Value(); }},
  });
}

}  // namespace cards
