/*
 * Exposes the directory routines to callers that invoke them by name. Each registered lambda
 * converts script arguments, calls the C++ routine and wraps its result as a script value.
 * VALIDADV01 chooses the table with directory_for_pass, runs the cleaning pass and turns a
 * cancelled pass into a message. PUTOTRSDLG receives its pick list as a script array, which
 * codes_of turns into IdentityCode pairs before the dialog opens.
 */
#include "cards/directory_routines.h"

#include <string>
#include <vector>

#include "cards/directory.h"
#include "cards/directory_cleaning.h"
#include "cards/identity_fields.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"

namespace cards {

namespace {

using xb::Value;

// The codes of a pick list given by name: an array of {code, text} pairs.
// `texts` keeps the strings the codes point into.
std::vector<IdentityCode> codes_of(const Value& list, std::vector<std::string>& texts) {
  std::vector<IdentityCode> codes;
  if (!list.is_array()) return codes;
  const auto& items = list.a()->items;
  texts.reserve(items.size() * 2);
  for (const Value& pair : items) {
    // An item that is not an array of at least two elements is skipped. A code or text that is not
    // a string becomes empty, so each kept pair adds exactly two strings.
    if (!pair.is_array() || pair.a()->items.size() < 2) continue;
    const Value& code = pair.a()->items[0];
    const Value& text = pair.a()->items[1];
    texts.push_back(code.is_str() ? code.s() : std::string());
    texts.push_back(text.is_str() ? text.s() : std::string());
  }
  // Pointers are taken only after every push, so growth of texts in the first loop cannot leave
  // them dangling. They stay valid as long as texts lives unchanged.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) codes.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  return codes;
}

}  // namespace

dbf::WorkArea* directory_for_pass() {
  // DIRECTMP wins when both areas are open.
  if (dbf::WorkArea* d = dbf::workareas().area_with_alias("DIRECTMP")) return d;
  return dbf::workareas().area_with_alias("DIREC");
}

long VALIDADV01() {
  dbf::WorkArea* d = directory_for_pass();
  if (!d) {
    kit::msg_stop("No hay un directorio de terceros abierto para validar.", "Atención.....");
    // Returns -1 so the caller can tell "no directory" apart from a pass that changed nothing.
    return -1;
  }
  const CleaningOutcome outcome = clean_directory(*d);
  if (outcome.cancelled)
    kit::msg_alert("La validación se detuvo en un tercero que otra terminal tiene en uso.\n"
                   "Los terceros revisados quedaron corregidos; repita la validación para terminarla.",
                   "Atención.....");
  return outcome.changed;
}

void register_directory_routines_by_name() {
  using common::text_arg;
  xb::register_functions({
      {"ZQGETDIR", [](xb::Args& a) { return Value::logical(ZQGETDIR(text_arg(a, 0))); }},
      {"PUTOTRSDLG",
       [](xb::Args& a) {
         // Declared inside the lambda so the strings behind codes outlive the dialog call.
         std::vector<std::string> texts;
         const std::vector<IdentityCode> codes = codes_of(xb::arg(a, 1), texts);
         const auto chosen = PUTOTRSDLG(text_arg(a, 0), codes, text_arg(a, 2));
         // Returns an empty value when the user closed the list without choosing.
         return chosen ? Value::str(*chosen) : Value();
       }},
      {"VALIDADV01", [](xb::Args&) { return Value::integer(VALIDADV01()); }},
  });
}

}  // namespace cards
