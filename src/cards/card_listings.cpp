/*
 * Runs the card grid's "COB" routines against the MAESTRO area. The frame and the display both
 * pass the layout ZQCOB.PAN to LEEPANT. Before that, the display loads the current card into
 * memory and declares a private dialog and an empty G_APL. The search hands a two-prompt mask to
 * search_card, which turns account and key into the card's code. The listing runs the report
 * runner over a range of codes filtered by kind. All six routines are registered by name.
 */
#include "cards/card_listings.h"

#include <memory>
#include <optional>
#include <string>

#include "accounting/report_text.h"
#include "cards/card_add.h"
#include "cards/card_search.h"
#include "cards/code_range_listing.h"
#include "cards/customer_cards.h"
#include "common/company_table.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "forms/prompt_dialog.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

// Both the frame and the display read the card from this layout; no other layout is used here.
constexpr const char* kLayout = "ZQCOB.PAN";

dbf::WorkAreas& W() { return dbf::workareas(); }

// The directory's `field` of the third party `key`; the directory keeps its
// position.
std::string party_field(const std::string& key, const char* field) {
  // When there is no DIREC area the field comes back empty, so the listing prints blanks for that
  // party.
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!d) return "";
  dbf::AreaSelect here(W(), d->number());
  // The record number and order are saved before the seek and put back after it, so a caller
  // moving through DIREC keeps its place. A key not found leaves the result empty.
  const uint32_t at = d->recno();
  const int order = d->order();
  d->set_order(1);
  std::string out;
  // The seek runs on order 1 with the key padded to five characters, so "G3" is sought as "G3"
  // followed by three blanks.
  if (d->seek(Value::str(xb::padr_text(key, 5)), false)) out = common::field_value(*d, field).s();
  d->set_order(order);
  d->go_to(at);
  return out;
}

}  // namespace

void ZQMASCOB() { common::LEEPANT(kLayout, common::kCardNone); }

void ZQDISCOB() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  // With no MAESTRO area, or the grid past its last card, nothing is shown.
  if (!m || m->eof()) return;
  load_card_image(*m);
  // The title is built from MNOMBRE after load_card_image. For kind 'P' it reads "ACREEDOR:    "
  // followed by the trimmed name; for any other kind it reads "DEUDOR:    ".
  auto dlg = std::make_shared<kit::Dialog>(
      "ZQDISCOB", std::string(card_kind() == 'P' ? "ACREEDOR" : "DEUDOR") + ":    " +
                      xb::rtrim_text(xb::var_text("MNOMBRE")));
  // The frame keeps ODLGEDC and G_APL declared only while LEEPANT runs; the layout's script
  // reaches the dialog through ODLGEDC.
  xb::PrivateFrame frame("ZQDISCOB");
  frame.declare("ODLGEDC", kit::dialog_value(dlg));
  // A card only shown has nothing to complete: no area's check applies.
  frame.declare("G_APL", Value::str(""));
  common::LEEPANT(kLayout, common::kCardShow);
}

bool ZQBUSCOB() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return false;
  // Two prompts: the account goes into XCUENTA and the key into XCLAVE, both upper-cased by the
  // "@!" picture.
  const Value mask =
      Value::array({Value::array({Value::str("Código contable"), Value::str("XCUENTA,@!"), Value::str("")}),
                    Value::array({Value::str("Código de tercero"), Value::str("XCLAVE,@!"), Value::str("G3")})});
  // The whole code, account and key: the card asked for and no other.
  return search_card(*m, card_kind(), "ZQBUSCOB", mask,
                     [](const std::string& account, const std::string& key) -> std::optional<std::string> {
                       // Only when both are blank is no code given. If just one is blank, the code
                       // is still composed from both.
                       if (account.empty() && key.empty()) return std::nullopt;
                       return card_code(account, key);
                     });
}

namespace {

// The list's page header and its line per card (parts of the report
// runner, named after XTEMP "LSTCOB").
void ZQHLSTCOB() {
  accounting::print_report_heading();
  accounting::print_line("Codigo contable Cta.  Nombre                          Zona Teléfono");
  accounting::print_heading_rule();
}

void ZQDLSTCOB() {
  dbf::WorkArea* m = W().current();
  if (!m || m->eof()) return;
  using accounting::fit;
  // The trimmed APU_DIR key drives three separate DIREC seeks, one each for name, zone and
  // telephone.
  const std::string key = xb::alltrim_text(common::field_value(*m, "APU_DIR").s());
  // The column widths 15, 5, 32 and 4, with one blank between columns, line up under the header's
  // columns; the telephone is printed at its own length.
  accounting::print_line(fit(card_account(*m), 15) + " " + fit(key, 5) + " " +
                         fit(xb::alltrim_text(party_field(key, "NOMBRE")), 32) + " " +
                         fit(xb::alltrim_text(party_field(key, "ZONA")), 4) + " " +
                         xb::alltrim_text(party_field(key, "TLF1")));
}

}  // namespace

void ZQLSTCOB() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return;
  const std::string k(1, card_kind());
  // For kind "C" the condition becomes APLICA == "C" .AND. CODIGO<=FINAL, so cards of the other
  // kind and codes past FINAL fail it.
  print_code_range(*m, {.report = "LSTCOB",
                        .title = k == "P" ? "FICHAS DE ACREEDORES" : "FICHAS DE DEUDORES",
                        .condition = " APLICA == \"" + k + "\" .AND. CODIGO<=FINAL ",
                        .blanks = 20,
                        .kind = k});
}

void register_card_listing_routines() {
  xb::register_functions({
      {"ZQMASCOB", [](xb::Args&) { ZQMASCOB(); return Value(); }},
      {"ZQDISCOB", [](xb::Args&) { ZQDISCOB(); return Value(); }},
      {"ZQBUSCOB", [](xb::Args&) { return Value::logical(ZQBUSCOB()); }},
      {"ZQLSTCOB", [](xb::Args&) { ZQLSTCOB(); return Value(); }},
      {"ZQHLSTCOB", [](xb::Args&) { ZQHLSTCOB(); return Value(); }},
      {"ZQDLSTCOB", [](xb::Args&) { ZQDLSTCOB(); return Value(); }},
  });
}

}  // namespace cards
