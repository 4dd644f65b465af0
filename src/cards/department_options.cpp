/*
 * Runs the salesperson and purchasing department options over MAESTRO. department_grid opens the
 * core tables and, for salespeople, the period's salesperson file and the commission table list;
 * it then filters MAESTRO to one APLICA kind and shows the record-card browse. The browse calls
 * the display, search and list routines registered here, which read the kind back from the
 * M_APLICA the grid declared. Each list line pulls the third party's name, zone and telephone from
 * DIREC by key, or a salesperson's commission settings through its APU_DAA record. All areas are
 * closed when the browse ends.
 */
#include "cards/department_options.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "accounting/account_validators.h"
#include "accounting/record_card.h"
#include "accounting/report_text.h"
#include "cards/card_add.h"
#include "cards/card_search.h"
#include "cards/code_range_listing.h"
#include "cards/customer_cards.h"
#include "cards/department_actions.h"
#include "cards/department_add.h"
#include "cards/department_cards.h"
#include "cards/directory.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/f4_lookup.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "forms/prompt_dialog.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kLayout = "ZQGES.PAN";
constexpr const char* kErrorTitle = "Error.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

// Opens `file` under `alias` in a new area (closing an area of that alias
// first); the caller's area stays selected. False (told) when it fails.
bool open_under(const std::string& file, const char* alias) {
  // An area already open under the alias is closed first, so the file always opens fresh under
  // that alias.
  if (const int n = W().find_alias(alias)) W().close(n);
  const int previous = W().selected();
  try {
    dbf::OpenOptions o;
    o.new_area = true;
    W().open(file, alias, o);
  } catch (const std::exception& e) {
    W().select(previous);
    kit::msg_stop("No se pudo abrir " + file + ":\n" + e.what(), kErrorTitle);
    return false;
  }
  W().select(previous);
  return true;
}

// The salespeople's tables: their file of this period and the list of
// commission tables (created from its template when the company lacks it).
bool open_salesperson_tables() {
  // The period files are rebuilt before the current one is checked, so the file opened below is
  // the rebuilt one.
  bring_salesperson_files_up_to_date();
  const std::string file = dbf::resolve_file(salesperson_file(), ".dbf");
  if (!std::filesystem::exists(file)) {
    common::ZQMENSAJ("Archivo de datos actualizables no encontrado");
    kit::msg_stop("No existe el archivo de vendedores del período:\n" + file, kErrorTitle);
    return false;
  }
  const std::string tables = common::company_table("ZQTABDPT", "ZQTABDPT.DBF");
  // A company without its commission table list gets one created from the template named in the
  // call before it is opened.
  if (!std::filesystem::exists(dbf::resolve_file(tables, ".dbf"))) common::CREA_FIC(Value::str("ZQLISBAL.ORG"), tables);
  // LISBAL is not opened when opening DAAGVE fails.
  return open_under(file, "DAAGVE") && open_under(tables, "LISBAL");
}

void department_grid(char kind) {
  if (!W().area_with_alias("MAESTRO") || !W().area_with_alias("DIREC")) common::ZQABRE();
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!m || !d) return;
  directory_image(*d, false);
  // A failure in opening the salesperson tables or in settling the actions closes every area and
  // leaves the option.
  if ((kind == 'V' && !open_salesperson_tables()) || !settle_department_actions()) {
    W().close_all();
    return;
  }
  // F4 looks up accounts and third parties in the cards' forms while the
  // option runs; the keys come back as they were when it is left.
  xb::SetKeyGuard keys;
  common::bind_lookup_key();
  xb::PrivateFrame frame(kind == 'V' ? "ZQGES31" : "ZQGES32");
  frame.declare("XAPL", Value::str("GES"));
  frame.declare("M_APLICA", Value::str(std::string(1, kind)));
  // BORDE1 and BORDE2 hold the expression ` APLICA<>"V" ` for salespeople, or the same with D for
  // departments.
  frame.declare("BORDE1", Value::str(std::string(" APLICA<>\"") + kind + "\" "));
  frame.declare("BORDE2", Value::str(std::string(" APLICA<>\"") + kind + "\" "));
  frame.declare("_MODELI", Value::logical(true));
  // The text screens' card title; the caller's comes back with the frame.
  const char* title = kind == 'V' ? "Fichas de Vendedores" : "Fichas Departamento de Compras";
  frame.declare("TITCUENTA", Value::str(title));
  m->clear_relations();
  // The filter keeps one kind in MAESTRO, as APLICA == "V" or APLICA == "D", shown in order 1 from
  // the top.
  const std::string filter = std::string("APLICA == \"") + kind + "\"";
  m->set_filter(xb::compile_block(filter), filter);
  m->set_order(1);
  W().select(m->number());
  m->go_top();
  accounting::show_record_card(
      {"BROWFICHA",
       {"Left(MAESTRO->CODIGO, Len(Trim(MAESTRO->CODIGO)) - Len(Trim(MAESTRO->APU_DIR)))", "MAESTRO->APU_DIR",
        "Left(BUSNOMDI(MAESTRO->APU_DIR), 30)"},
       {"Cuenta         ", "Código", "Nombre                        "},
       title,
       {}});
  // The filter is lifted only if MAESTRO is still open after the browse, before all areas close.
  if (dbf::WorkArea* still = W().area_with_alias("MAESTRO")) still->clear_filter();
  W().close_all();
}

// The directory's `field` of the third party `key`; the directory keeps its
// position.
std::string party_field(const std::string& key, const char* field) {
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!d) return "";
  dbf::AreaSelect here(W(), d->number());
  // The record number and order are saved and restored around the seek. A key that is not found
  // gives an empty string, as does a missing DIREC.
  const uint32_t at = d->recno();
  const int order = d->order();
  d->set_order(1);
  std::string out;
  if (d->seek(Value::str(xb::padr_text(key, 5)), false)) out = common::field_value(*d, field).s();
  d->set_order(order);
  d->go_to(at);
  return out;
}

// The list's page header and its line per card (parts of the report
// runner, named after XTEMP "LSTGES").
void ZQHLSTGES() {
  accounting::print_report_heading();
  // The header text follows the kind: zone and telephone for departments, global commission and
  // commission account for salespeople.
  accounting::print_line(department_card_kind() == 'D'
                             ? "Codigo contable Cta.  Departamento de Compras         Zona Teléfono"
                             : "Codigo contable Cta.  Departamento de Ventas         Com.Glob. C.cont.comis.");
  accounting::print_heading_rule();
}

void ZQDLSTGES() {
  // Prints one line per call from the current area, and nothing at end of file.
  dbf::WorkArea* m = W().current();
  if (!m || m->eof()) return;
  using accounting::fit;
  const std::string key = common::field_trimmed(*m, "APU_DIR");
  // Columns are fixed by fit: account 15, key 5 and name 30 characters, each followed by a space.
  std::string line = fit(card_account(*m), 15) + " " + fit(key, 5) + " " +
                     fit(xb::alltrim_text(party_field(key, "NOMBRE")), 30) + " ";
  if (department_card_kind() == 'D') {
    line += fit(xb::alltrim_text(party_field(key, "ZONA")), 4) + " " + xb::alltrim_text(party_field(key, "TLF1"));
  } else {
    // The salesperson's settings are read through the record number stored in APU_DAA. The global
    // commission prints with 2 decimals.
    const SalespersonSettings s = salesperson_settings(static_cast<uint32_t>(common::field_value(*m, "APU_DAA").n()));
    line += "   " + xb::format_number_plain(s.global, 2) + " " + s.payable;
  }
  accounting::print_line(line);
}

}  // namespace

char department_card_kind() {
  // After trimming and uppercasing, anything but "D" in M_APLICA means salespeople.
  return xb::upper_text(xb::alltrim_text(xb::var_text("M_APLICA"))) == "D" ? 'D' : 'V';
}

bool may_write_departments() { return ui::may_run(department_card_kind() == 'D' ? "ZQGES32" : "ZQGES31"); }

void ZQGES31() {
  if (ui::may_run("ZQGES31")) department_grid('V');
}

void ZQGES32() {
  if (ui::may_run("ZQGES32")) department_grid('D');
}

void ZQDISGES() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m || m->eof()) return;
  load_department_image(*m);
  const char kind = department_card_kind();
  // The title names the role and the card's name, which load_department_image has just put in
  // MNOMBRE.
  auto dlg = std::make_shared<kit::Dialog>(
      "ZQDISGES", std::string(kind == 'D' ? "COMPRADOR:   " : "VENDEDOR:    ") + xb::rtrim_text(xb::var_text("MNOMBRE")));
  xb::PrivateFrame frame("ZQDISGES");
  frame.declare("ODLGEDC", kit::dialog_value(dlg));
  // A card only shown has nothing to complete: no area's check applies.
  frame.declare("G_APL", Value::str(""));
  // LEEPANT runs inside the frame, so ODLGEDC and the blank G_APL last only while the card is
  // shown.
  common::LEEPANT(kLayout, common::kCardShow);
}

bool ZQBUSGES() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return false;
  // Each row of the mask holds a prompt, a variable with its picture, and a group.
  const Value mask =
      Value::array({Value::array({Value::str("Código contable"), Value::str("XCUENTA,@K"), Value::str("G1")}),
                    Value::array({Value::str("Código de tercero"), Value::str("XCLAVE,@K!"), Value::str("G3")})});
  // A valid account alone finds the first card under it: the code is
  // sought as far as it was typed.
  return search_card(*m, department_card_kind(), "ZQBUSGES", mask,
                     [](const std::string& typed, const std::string& key) -> std::optional<std::string> {
                       const std::string account = xb::upper_text(typed);
                       // When a key is typed, the account is not checked against the chart. With
                       // no key, an account that is blank or not in the chart gives no code.
                       if (key.empty() && (account.empty() || !accounting::VALIDCODCONT(account))) return std::nullopt;
                       // The code is card_code of the account and key, trimmed at both ends.
                       return xb::alltrim_text(card_code(account, key));
                     });
}

void ZQLSTGES() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return;
  const std::string k(1, department_card_kind());
  // The condition keeps the kind's cards whose CODIGO is at most FINAL.
  print_code_range(*m, {.report = "LSTGES",
                        .title = k == "D" ? "DEPARTAMENTOS DE COMPRAS" : "VENDEDORES",
                        .condition = " APLICA == \"" + k + "\" .AND. CODIGO<=FINAL ",
                        .blanks = 20,
                        .kind = k});
}

void register_department_option_routines() {
  xb::register_functions({
      {"ZQGES31", [](xb::Args&) { ZQGES31(); return Value(); }},
      {"ZQGES32", [](xb::Args&) { ZQGES32(); return Value(); }},
      {"ZQDISGES", [](xb::Args&) { ZQDISGES(); return Value(); }},
      {"ZQBUSGES", [](xb::Args&) { return Value::logical(ZQBUSGES()); }},
      {"ZQLSTGES", [](xb::Args&) { ZQLSTGES(); return Value(); }},
      {"ZQHLSTGES", [](xb::Args&) { ZQHLSTGES(); return Value(); }},
      {"ZQDLSTGES", [](xb::Args&) { ZQDLSTGES(); return Value(); }},
  });
}

}  // namespace cards
