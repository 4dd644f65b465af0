/*
 * Asks the caller's mask for an account and key, turns them into a code through the caller's
 * function, and seeks the kind's letter plus that code in MAESTRO's first order. The loop repeats
 * until a live card is found, the form is left, or no code is given.
 */
#include "cards/card_search.h"

#include <cstdint>

#include "common/messages.h"
#include "dbf/workareas.h"
#include "forms/prompt_dialog.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

bool search_card(dbf::WorkArea& m, char kind, const char* routine, const xb::Value& mask, const SearchCode& code_of) {
  xb::PrivateFrame frame(routine);
  // Both answers start as blanks of the field widths (15 and 5), private to the caller's routine.
  frame.declare("XCUENTA", xb::Value::str(std::string(15, ' ')));
  frame.declare("XCLAVE", xb::Value::str(std::string(5, ' ')));
  for (;;) {
    if (!common::LEER_DATOS(mask, "Buscar")) return false;
    const auto code = code_of(xb::alltrim_text(xb::var_text("XCUENTA")), xb::alltrim_text(xb::var_text("XCLAVE")));
    if (!code) return false;
    dbf::AreaSelect here(dbf::workareas(), m.number());
    const uint32_t was = m.recno();
    m.set_order(1);
    // A deleted record that the seek lands on counts as no card, so the user is asked again.
    if (m.seek(xb::Value::str(std::string(1, kind) + *code), false) && !m.deleted()) return true;
    m.go_to(was);
    common::ZQMENSAJ("Cuenta (" + xb::alltrim_text(*code) + ") inexistente");
  }
}

}  // namespace cards
