/*
 * Implements the directory grid's search, read-only display and list for four tables. The tables
 * differ only in the ScreenKind chosen from the flags MPANTACF, MPANTSEG and MPANTANFI.
 * shown_table picks the table every action works on. ZQBUSDIR prompts in a loop until stand_on_key
 * lands on a live record. ZQDISDIR shows the record's layout with G_APL blanked for the duration.
 * ZQLSTDIR hands the listing to print_code_range, and ZQHLSTDIR and ZQDLSTDIR, registered by name,
 * print its heading and each line.
 */
#include "cards/directory_screens.h"

#include <memory>

#include "accounting/report_text.h"
#include "cards/code_range_listing.h"
#include "cards/directory.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "common/routine_args.h"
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

dbf::WorkAreas& W() { return dbf::workareas(); }

// What differs between the tables the directory grid serves.
struct ScreenKind {
  // The layout file ZQDISDIR shows.
  const char* layout;
  // The field that is searched and listed; it also decides whether the selected table is the one
  // shown.
  const char* key_field;
  // Prompt text of the search.
  const char* ask;
  // Title passed to the list.
  const char* list_title;
};

constexpr ScreenKind kThirdParties{"ZQDIR.PAN", "CLAVE", "Código a buscar", "FICHAS DE TERCEROS"};
constexpr ScreenKind kFixedAssets{"ZQACFIJO.PAN", "NO_PARTE", "Código del Activo a buscar", "ACTIVO FIJO"};
constexpr ScreenKind kSecurityKeys{"ZQPAS.PAN", "CLAVE", "Código a buscar", "CLAVE DE SEGURIDAD"};
constexpr ScreenKind kFinancialIndexes{"ZQANALIS.PAN", "CLAVE", "Código a buscar", "INDICE FINANCIERO"};

// A flag counts only when the variable holds a logical true; any other type counts as not raised.
bool flag_raised(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_logical() && v.l();
}

// Order matters when several flags are raised: fixed assets wins, then security keys, then
// financial indexes.
const ScreenKind& screen_kind() {
  if (flag_raised("MPANTACF")) return kFixedAssets;
  if (flag_raised("MPANTSEG")) return kSecurityKeys;
  if (flag_raised("MPANTANFI")) return kFinancialIndexes;
  return kThirdParties;
}

// The table the grid shows: the selected one when it has the kind's key
// field, else the directory (opened with the core tables when needed).
dbf::WorkArea* shown_table() {
  dbf::WorkArea* w = W().current();
  // The selected area is used only if it has the kind's key field. For example, with MPANTACF
  // raised, a selected table lacking NO_PARTE falls back to DIREC.
  if (w && w->field_index(screen_kind().key_field) >= 0) return w;
  // The core tables are opened only when DIREC is not open yet; the result can still be null.
  if (!W().area_with_alias("DIREC")) common::ZQABRE();
  return W().area_with_alias("DIREC");
}

std::string trimmed(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

// Stands `w` on the live record whose key field is `key`: through the
// first order when it finds it, else by reading the table.
bool stand_on_key(dbf::WorkArea& w, const char* field, const std::string& key) {
  dbf::AreaSelect here(W(), w.number());
  const int index = w.field_index(field);
  // The seek key is padded to the field's stored width; when the field is missing, the key's own
  // length is used.
  const int width = index >= 0 ? w.fields()[static_cast<size_t>(index)].width : static_cast<int>(key.size());
  const uint32_t was = w.recno();
  const int order = w.order();
  // The fast path needs an active order, a hit, a live record and an exact trimmed match. A
  // deleted hit, or one whose trimmed key differs, falls through to the full scan.
  if (order > 0 && w.seek(Value::str(xb::padr_text(key, width)), false) && !w.deleted() &&
      trimmed(w, field) == key)
    return true;
  // The scan runs in natural order so every record is visited. The order is then restored, and the
  // pointer goes back to where it was when nothing matched.
  w.set_order(0);
  bool found = false;
  for (w.go_top(); !w.eof(); w.skip(1))
    if (!w.deleted() && trimmed(w, field) == key) {
      found = true;
      break;
    }
  const uint32_t at = w.recno();
  w.set_order(order);
  w.go_to(found ? at : was);
  return found;
}

}  // namespace

bool ZQBUSDIR() {
  dbf::WorkArea* w = shown_table();
  if (!w) return false;
  const ScreenKind& kind = screen_kind();
  xb::PrivateFrame frame("ZQBUSDIR");
  // XCLAVE is private to this call and starts as 15 blanks.
  frame.declare("XCLAVE", Value::str(std::string(15, ' ')));
  for (;;) {
    const Value mask =
        Value::array({Value::array({Value::str(kind.ask), Value::str("XCLAVE,@!"), Value::str("G2")})});
    // Cancelling the prompt returns false, as does an empty key below.
    if (!common::LEER_DATOS(mask, "Buscar")) return false;
    // The key is trimmed and upper-cased, matching the @! picture, before it is compared with
    // trimmed field text.
    const std::string key = xb::upper_text(xb::alltrim_text(xb::var_text("XCLAVE")));
    if (key.empty()) return false;
    if (stand_on_key(*w, kind.key_field, key)) return true;
    // An unknown key is reported and the prompt is asked again.
    common::ZQMENSAJ("Cuenta (" + key + ") inexistente");
  }
}

void ZQDISDIR() {
  dbf::WorkArea* w = shown_table();
  // Nothing is shown when there is no table or it stands past its last record.
  if (!w || w->eof()) return;
  CallersImage callers;
  directory_image(*w, true);
  const std::string name = trimmed(*w, "NOMBRE");
  auto dlg = std::make_shared<kit::Dialog>("ZQDISDIR", "Ficha de:    " + name);
  // ODLGEDC holds the card's dialog while the layout is read and is emptied afterwards.
  common::PUBLICA("ODLGEDC", kit::dialog_value(dlg));
  // A card only shown has nothing to complete: no area's check applies.
  const Value area = xb::get_var("G_APL");
  common::PUBLICA("G_APL", Value::str(""));
  common::LEEPANT(screen_kind().layout, common::kCardShow);
  // The caller's G_APL is put back once the layout returns.
  common::PUBLICA("G_APL", area);
  common::PUBLICA("ODLGEDC", Value());
}

std::string directory_list_heading() {
  // Compares addresses, since screen_kind returns references to the constants themselves.
  if (&screen_kind() == &kThirdParties)
    return "Cta.  Nombre                       Zona  Teléfono        Observaciones       ";
  return "Código          Nombre";
}

namespace {

// The list's page header and its line per record (parts of the report
// runner, named after XTEMP "LSTDIR").
void ZQHLSTDIR() {
  accounting::print_report_heading();
  accounting::print_line(directory_list_heading());
  accounting::print_heading_rule();
}

void ZQDLSTDIR() {
  dbf::WorkArea* w = W().current();
  if (!w || w->eof()) return;
  using accounting::fit;
  if (&screen_kind() == &kThirdParties) {
    accounting::print_line(fit(trimmed(*w, "CLAVE"), 5) + " " + fit(trimmed(*w, "NOMBRE"), 28) + " " +
                           fit(trimmed(*w, "ZONA"), 5) + " " + fit(trimmed(*w, "TLF1"), 15) + " " +
                           fit(trimmed(*w, "OBSERVA"), 20));
    return;
  }
  // The other kinds print the key in 15 columns and the name in 40.
  accounting::print_line(fit(trimmed(*w, screen_kind().key_field), 15) + " " + fit(trimmed(*w, "NOMBRE"), 40));
}

}  // namespace

void ZQLSTDIR() {
  dbf::WorkArea* w = shown_table();
  if (!w) return;
  const ScreenKind& kind = screen_kind();
  // The range condition compares the kind's key field with FINAL, e.g. " CLAVE<=FINAL ". blanks is
  // 5 for every CLAVE table (third parties, security keys, financial indexes) and 15 for NO_PARTE.
  print_code_range(*w, {.report = "LSTDIR",
                        .title = kind.list_title,
                        .condition = std::string(" ") + kind.key_field + "<=FINAL ",
                        .blanks = kind.key_field == std::string("CLAVE") ? 5 : 15,
                        .kind = "",
                        .from_top = true});
}

void register_directory_screen_routines() {
  xb::register_functions({
      {"ZQBUSDIR", [](xb::Args&) { return Value::logical(ZQBUSDIR()); }},
      {"ZQDISDIR", [](xb::Args&) { return common::none(ZQDISDIR); }},
      {"ZQLSTDIR", [](xb::Args&) { return common::none(ZQLSTDIR); }},
      {"ZQHLSTDIR", [](xb::Args&) { return common::none(ZQHLSTDIR); }},
      {"ZQDLSTDIR", [](xb::Args&) { return common::none(ZQDLSTDIR); }},
  });
}

}  // namespace cards
