/*
 * Adds salesperson cards (kind V) and purchasing department cards (kind D) to MAESTRO, either from
 * the card grid or from a document through NEW_DPTO, which loads the directory image and the
 * account and then runs the same add. ZQINCGES sets the card's memory variables to defaults, runs
 * the ZQGETGES dialog, passes the accepted values to add_department, and then stands MAESTRO on
 * the card. The account VALIDs look the code up in the chart while ChartInView lifts MAESTRO's
 * filter and scopes. The kind is read from M_APLICA, and any value other than D counts as a
 * salesperson.
 */
#include "cards/department_cards.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "accounting/account_validators.h"
#include "cards/card_add.h"
#include "cards/card_fields_script.h"
#include "cards/card_search_buttons.h"
#include "cards/department_add.h"
#include "cards/department_options.h"
#include "cards/directory.h"
#include "common/core_tables.h"
#include "common/f4_lookup.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "forms/layout_table.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/focused_field.h"
#include "kit/geometry.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

// While the chart is looked up, the card grid's slice of MAESTRO (its
// filter and scopes on one kind of card) would hide the accounts, which
// are cards of kind blank; the slice is put back afterwards.
class ChartInView {
 public:
  // Saves the filter block with its text and both scopes before clearing them. When no MAESTRO
  // area is open, the guard does nothing at either end.
  ChartInView() : m_(dbf::workareas().area_with_alias("MAESTRO")) {
    if (!m_) return;
    filter_ = m_->filter_block();
    filter_text_ = m_->filter_text();
    top_ = m_->scope(0);
    bottom_ = m_->scope(1);
    m_->clear_filter();
    m_->set_scope(0, Value());
    m_->set_scope(1, Value());
  }
  // Puts back the saved filter and scopes, so the slice returns however the enclosing block is
  // left.
  ~ChartInView() {
    if (!m_) return;
    m_->set_filter(filter_, filter_text_);
    m_->set_scope(0, top_);
    m_->set_scope(1, bottom_);
  }
  // Copying is barred so that one saved slice is restored exactly once.
  ChartInView(const ChartInView&) = delete;
  ChartInView& operator=(const ChartInView&) = delete;

 private:
  // The MAESTRO area found at construction, or null when it was not open.
  dbf::WorkArea* m_;
  xb::BlockPtr filter_;
  std::string filter_text_;
  Value top_, bottom_;
};

// The layout of the department card's fields.
constexpr const char* kLayout = "ZQGES.PAN";
constexpr const char* kErrorTitle = "Error.....";

// Trims and uppercases M_APLICA. Only "D" gives a purchasing department; anything else, empty or
// unset included, gives 'V'.
char department_kind() { return xb::upper_text(xb::alltrim_text(xb::var_text("M_APLICA"))) == "D" ? 'D' : 'V'; }

// Whether NEW_DPTO is among the callers: a document then gave the card's
// account, key and name.
bool called_from_a_document() {
  // Checks the procedure name at each call level from 0 up to call_depth()-1, so NEW_DPTO is found
  // however deep the add was reached below it.
  for (int level = 0; level < xb::call_depth(); ++level)
    if (xb::proc_name(level) == "NEW_DPTO") return true;
  return false;
}

}  // namespace

void bring_salesperson_files_up_to_date() {
  const std::string current = salesperson_file();
  // Drops the last two characters of the current file name to get the stem the period numbers
  // follow. The min keeps a name shorter than two characters from underflowing, so such a name
  // gives an empty stem. For a name ending in 07, the loop then tries the stem with 00 through 13.
  const std::string base = current.substr(0, current.size() - std::min<size_t>(current.size(), 2));
  for (int p = 0; p <= 13; ++p) {
    const std::string file = base + (p < 10 ? "0" : "") + std::to_string(p);
    // Only period files that already exist are rebuilt; missing periods are not created.
    if (std::filesystem::exists(dbf::resolve_file(file, ".dbf")))
      common::CREA_FIC(xb::Value::str("ZQdaagve.org"), file);
  }
}

bool ZQGETGES(const std::string& title) {
  // The dialog is held by a shared pointer placed in ODLGEDC for the frame's life, so the layout
  // code reached through ZQGETPER can find it.
  auto dlg = std::make_shared<kit::Dialog>("ZQGETGES", title);
  xb::PrivateFrame frame("ZQGETGES");
  frame.declare("ODLGEDC", kit::dialog_value(dlg));
  const common::LoadedLayout layout = common::load_layout(kLayout, 1);
  const bool seller = department_kind() == 'V';
  // Controls 801 and 802 search the account and the third party. Control 803, for the linked
  // payable account, is added only for a salesperson.
  search_button(*dlg, 801, layout.rows, "CODCONT", "G1", "Buscar código contable", [] { EVALGES2("MCODCONT"); });
  search_button(*dlg, 802, layout.rows, "CLAVE", "G3", "Buscar código de tercero",
                [] { xb::call_function("TOMATERCOB"); });
  if (seller)
    search_button(*dlg, 803, layout.rows, "CCC", "G1", "Buscar código Contrapartida Contable",
                  [] { EVALGES2("MCCC"); });
  // The caller's area code is kept and restored after the dialog, so G_APL is as it was
  // afterwards.
  const Value apl = xb::get_var("G_APL");
  common::PUBLICA("G_APL", Value::str("GES"));
  const bool accepted = ZQGETPER(kLayout);
  common::PUBLICA("G_APL", apl);
  return accepted;
}

bool ZQINCGES() {
  if (!may_write_departments()) return false;
  // The core tables are opened when either MAESTRO or DIREC is missing, and both are then fetched
  // again. If either is still absent, nothing is added.
  if (!dbf::workareas().area_with_alias("MAESTRO") || !dbf::workareas().area_with_alias("DIREC")) common::ZQABRE();
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  if (!m || !d) return false;
  const char kind = department_kind();
  if (kind == 'V') bring_salesperson_files_up_to_date();
  const bool from_document = called_from_a_document();
  std::string account = xb::alltrim_text(xb::var_text("XCODIGO"));
  // Outside a document, the account from XCODIGO is dropped and the directory image is blanked.
  // From NEW_DPTO, both are kept as it set them.
  if (!from_document) {
    account.clear();
    directory_image(*d, false);
  }
  // Every field the dialog edits gets a default at its width: account and payable account as 15
  // characters, the table as 8 blanks, and the global commission as the number 0 with width 5 and
  // 2 decimals.
  common::PUBLICA("MCODCONT", Value::str(xb::padr_text(account, 15)));
  common::PUBLICA("XCODIGO", Value::str(xb::padr_text(account, 15)));
  common::PUBLICA("MTABLA", Value::str(std::string(8, ' ')));
  common::PUBLICA("MCGLOB", Value::num(0, 5, 2));
  common::PUBLICA("MCCC", Value::str(std::string(15, ' ')));
  if (!ZQGETGES("Creación de Ficha")) return false;
  NewDepartment card;
  card.kind = kind;
  // The card is built from the variables the dialog left, not from the defaults above. Account and
  // key are trimmed at both ends, while name and NIT keep their leading spaces.
  card.account = xb::alltrim_text(xb::var_text("XCODIGO"));
  card.key = xb::alltrim_text(xb::var_text("MCLAVE"));
  card.name = xb::rtrim_text(xb::var_text("MNOMBRE"));
  card.nit = xb::rtrim_text(xb::var_text("MDIREC4"));
  card.table = xb::alltrim_text(xb::var_text("MTABLA"));
  // A non-numeric MCGLOB counts as 0.
  card.global = xb::get_var("MCGLOB").is_num() ? xb::get_var("MCGLOB").n() : 0;
  card.payable = xb::upper_text(xb::alltrim_text(xb::var_text("MCCC")));
  const Value buyer = xb::get_var("XAPU_DAA");
  // Only a purchasing department takes a buyer record, and only from a positive numeric XAPU_DAA;
  // every other case stores 0. NEW_DPTO declares XAPU_DAA as 0.
  card.buyer_record = kind == 'D' && buyer.is_num() && buyer.n() > 0 ? static_cast<uint32_t>(buyer.n()) : 0;
  const DepartmentAdd added = add_department(card);
  // The grid returns to the card, or to the start of the kind.
  dbf::AreaSelect here(dbf::workareas(), m->number());
  m->set_order(1);
  // A salesperson with account A and key K is sought as "V" followed by card_code(A, K).
  if (!m->seek(Value::str(std::string(1, kind) + card_code(card.account, card.key)), false)) m->go_top();
  return added != DepartmentAdd::kFailed;
}

bool NEW_DPTO(const std::string& account, const std::string& key, const std::string& name,
              const std::string& kind) {
  // The right checked follows the kind given: ZQGES32 for "D", ZQGES31 for anything else.
  if (!ui::may_run(xb::upper_text(xb::alltrim_text(kind)) == "D" ? "ZQGES32" : "ZQGES31")) return false;
  if (!dbf::workareas().area_with_alias("MAESTRO") || !dbf::workareas().area_with_alias("DIREC")) common::ZQABRE();
  dbf::WorkArea* d = dbf::workareas().area_with_alias("DIREC");
  if (!d) return false;
  // The document's own record image comes back when the card is done.
  CallersImage callers;
  // The selected area is remembered and reselected after the add, since ZQINCGES leaves MAESTRO
  // selected.
  const int previous = dbf::workareas().selected();
  // A buyer's card added from a document has no salesperson record.
  xb::PrivateFrame frame("NEW_DPTO");
  // Declaring M_APLICA private to this frame lets ZQINCGES and the dialog see the document's kind.
  // The caller's value returns when the frame ends.
  frame.declare("M_APLICA", Value::str(xb::upper_text(xb::alltrim_text(kind))));
  frame.declare("XAPU_DAA", Value::integer(0));
  // A third party the directory holds is reused; another key starts a
  // blank record with the key and name the document gave.
  const std::string k = xb::alltrim_text(key);
  bool held = false;
  {
    // The seek runs in its own block so that DIREC is selected only for it. An empty key is never
    // sought and leads to a blank image.
    dbf::AreaSelect here(dbf::workareas(), d->number());
    d->set_order(1);
    held = !k.empty() && d->seek(Value::str(xb::padr_text(k, 5)), false);
  }
  directory_image(*d, held);
  common::PUBLICA("XCODIGO", Value::str(xb::padr_text(xb::alltrim_text(account), 15)));
  common::PUBLICA("MCLAVE", Value::str(xb::padr_text(k, 5)));
  // The name is padded to the width of MNOMBRE in the blank image, so the dialog's field keeps its
  // length. A held record keeps the directory's own name.
  if (!held) common::PUBLICA("MNOMBRE", Value::str(xb::padr_text(name, xb::var_text("MNOMBRE").size())));
  // ZQINCGES finds NEW_DPTO among its callers, so it keeps XCODIGO and the image loaded here
  // instead of blanking them.
  const bool written = ZQINCGES();
  dbf::workareas().select(previous);
  return written;
}

bool EVALGES() {
  // The code is uppercased and right-trimmed. A code that is blank after trimming is rejected
  // without a lookup.
  const std::string code = xb::upper_text(xb::rtrim_text(xb::var_text("MCODCONT")));
  if (xb::alltrim_text(code).empty()) return false;
  bool valid = false;
  {
    ChartInView chart;
    // The chart lookup runs in its own block, so ChartInView restores MAESTRO's slice before
    // XCODIGO is written.
    valid = accounting::VALIDCODCONT(code);
  }
  if (valid) common::PUBLICA("XCODIGO", Value::str(xb::padr_text(xb::alltrim_text(code), 15)));
  return valid;
}

bool EVALGES2(const std::string& var) {
  const std::string code = xb::upper_text(xb::rtrim_text(xb::var_text(var)));
  if (xb::alltrim_text(code).empty()) return false;
  // A code ending in a dot is refused before any lookup, with MEN10's text when it holds one and a
  // fixed message otherwise. For example, 1105. is stopped here, while 1105 goes on to the chart.
  if (code.back() == '.') {
    const std::string men10 = xb::var_text("MEN10");
    kit::msg_stop(men10.empty() ? "Código inválido. Debe ser una cuenta de detalle." : men10, kErrorTitle);
    return false;
  }
  bool valid = false;
  {
    ChartInView chart;
    valid = accounting::VALIDCODCONT(code);
  }
  if (!valid) return false;
  // The checked variable gets back the trimmed code padded to 15 characters. Only MCODCONT is also
  // copied into XCODIGO, which becomes the card's account.
  common::PUBLICA(var, Value::str(xb::padr_text(xb::alltrim_text(code), 15)));
  if (var == "MCODCONT") common::PUBLICA("XCODIGO", Value::str(xb::padr_text(xb::alltrim_text(code), 15)));
  return true;
}

int TOMAELGET1() { return kit::field_of_var("MCLAVE").id; }

void register_department_card_routines() {
  using common::text_arg;
  xb::register_functions({
      {"NEW_DPTO",
       [](xb::Args& a) {
         return Value::logical(NEW_DPTO(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3)));
       }},
      {"EVALGES", [](xb::Args&) { return Value::logical(EVALGES()); }},
      {"EVALGES2",
       [](xb::Args& a) {
         // The variable name is trimmed and uppercased. With a blank or missing argument, MCODCONT
         // is checked.
         const std::string var = xb::upper_text(xb::alltrim_text(text_arg(a, 0)));
         return Value::logical(EVALGES2(var.empty() ? "MCODCONT" : var));
       }},
      {"ZQINCGES", [](xb::Args&) { return Value::logical(ZQINCGES()); }},
      {"TOMAELGET1", [](xb::Args&) { return Value::integer(TOMAELGET1()); }},
  });
}

}  // namespace cards
