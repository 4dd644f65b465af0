#include "sales/vat_mode_dialog.h"

#include <string>

#include "kit/binding.h"
#include "kit/dialog.h"
#include "sales/document_totals.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace sales {

using xb::Value;

const char* const kVatModeOptions[4] = {"&0. Factura sin IVA", "&1. Total más IVA", "&2. IVA más Impto. Consumo",
                                        "&3. IVA incluído en Precios"};

namespace {

constexpr char kModeOnEscape = '1';

// XXRECARGO for the summary that opened the chooser: its own when it has
// one, else a private of the routine `level` calls below the running one.
void set_chosen_mode(char mode, int level) {
  const Value v = Value::str(std::string(1, mode));
  if (xb::var_exists("XXRECARGO")) xb::set_var("XXRECARGO", v);
  else xb::declare_private_at(level, "XXRECARGO", v);
}

char choose(std::optional<kit::Rect> field) {
  // The mode in force is preselected: Enter keeps what the summary shows.
  Value chosen = Value::integer(vat_mode_from_memvars() - '0' + 1);
  kit::Dialog dlg("ELTIPOIVA", "Aplicación del I.V.A.");
  dlg.default_size(260, 176);
  dlg.radio(101, {kVatModeOptions, kVatModeOptions + 4}, kit::bind_value(chosen)).place(12, 12, 236, 108);
  dlg.button(1, "&OK", [&] { dlg.end(1); }).default_button().place(82, 132, 96, 30);
  // Beside the mode field, so the figures it changes stay in sight.
  if (field) dlg.set_position(field->x + field->w + 8, field->y);
  if (dlg.activate() != 1) return kModeOnEscape;
  const int n = static_cast<int>(chosen.n());
  return n >= 1 && n <= 4 ? static_cast<char>('0' + n - 1) : kModeOnEscape;
}

}  // namespace

char ELTIPOIVA(std::optional<kit::Rect> field) {
  const char mode = choose(field);
  set_chosen_mode(mode, 0);
  return mode;
}

void register_vat_mode_functions() {
  xb::register_functions({
      {"ELTIPOIVA",
       [](xb::Args&) {
         const char mode = choose(std::nullopt);
         set_chosen_mode(mode, 1);
         return Value::str(std::string(1, mode));
       }},
  });
}

}  // namespace sales
