/*
 * Supplies the VALIDs of the three identity memvars and the pick list they fall back on. Each
 * VALID normalises its variable. When the value is not one of the field's codes, it opens
 * PUTOTRSDLG and passes or fails by whether a code was chosen. PUTOTRSDLG sizes a grid dialog from
 * the longest text and the number of codes, and places it under the field's entry. The chosen code
 * is written back padded to the variable's earlier width.
 */
#include "cards/identity_fields.h"

#include <algorithm>

#include "kit/desktop.h"
#include "kit/dialog.h"
#include "kit/focused_field.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

constexpr kit::Color kPopupText = kit::rgb(0, 0, 0);
constexpr kit::Color kPopupBack = kit::rgb(255, 255, 225);

using xb::var_text;

// Stores `text` in the variable, padded to the width it had (the form's
// entry field keeps its width).
void set_var_text(const std::string& name, const std::string& text) {
  const xb::Value old = xb::get_var(name);
  // Width is the longer of the old and new texts. For example, old "J   " (4) and new "N" give "N
  // ". A non-text old value gives the new text unpadded.
  const size_t width = old.is_str() ? std::max(old.s().size(), text.size()) : text.size();
  xb::set_var(name, xb::Value::str(xb::padr_text(text, static_cast<long long>(width))));
}

// The pop-up's place: under the field bound to `var` in the window that
// asked, kept inside the screen's width; centred when there is no field.
std::optional<kit::Point> place_under_field(const std::string& var, int width) {
  kit::Dialog* owner = kit::Dialog::active();
  const kit::FieldRef field = kit::field_of_var(var);
  // Both an active dialog and a bound field are needed; field id 0 means no field.
  if (!owner || field.id == 0) return std::nullopt;
  const kit::Rect dlg = owner->geometry();
  const kit::Rect at = owner->item(field.id).geometry();
  const kit::DesktopArea screen = kit::desktop_area();
  int x = dlg.x + at.x;
  // The pop-up is shifted left to keep its right edge on screen, but never past the left edge. For
  // example, right 1024, width 300 and x 900 give 724.
  if (x + width > screen.right) x = std::max(screen.left, screen.right - width);
  return kit::Point{x, dlg.y + at.y + at.h};
}

}  // namespace

std::optional<std::string> PUTOTRSDLG(const std::string& title, const std::vector<IdentityCode>& codes,
                                      const std::string& var) {
  int text_width = 0;
  for (const IdentityCode& c : codes) text_width = std::max(text_width, static_cast<int>(std::string(c.text).size()));
  // Width is the largest of 300, the code column plus 7 pixels per text character, and 8 pixels
  // per title character. For example, a 40-character text gives 60+280+40 = 380.
  const int width = std::max({300, 60 + text_width * 7 + 40, static_cast<int>(title.size()) * 8 + 24});
  // The grid has a 26-pixel header, 22 pixels per row and 6 spare. For example, 3 codes give 98,
  // and the dialog then becomes 8+20+6+98+8+28+10 = 178 high.
  const int grid_h = 26 + 22 * static_cast<int>(codes.size()) + 6;
  const int height = 8 + 20 + 6 + grid_h + 8 + 28 + 10;

  kit::Dialog dlg("PUTOTRSDLG", title);
  dlg.default_size(width, height);
  dlg.set_colors(kPopupText, kPopupBack);
  if (auto at = place_under_field(var, width)) dlg.set_position(at->x, at->y);
  dlg.say(10, title).place(8, 8, width - 16, 20);
  kit::Grid grid = dlg.grid(11);
  grid.columns({"Código", "Descripción"}, {60, width - 16 - 60 - 22});
  // Grid rows arrive 1-based, hence row - 1; column 1 is the code, and any other column is the
  // text.
  grid.source(static_cast<int>(codes.size()), [&codes](int row, int col) {
    const IdentityCode& c = codes[static_cast<size_t>(row - 1)];
    return std::string(col == 1 ? c.code : c.text);
  });
  grid.place(8, 34, width - 16, grid_h);
  std::optional<std::string> chosen;
  auto take = [&] {
    const int row = grid.current();
    // With no current row, or one outside the list, the dialog stays open with nothing chosen.
    if (row < 1 || row > static_cast<int>(codes.size())) return;
    chosen = codes[static_cast<size_t>(row - 1)].code;
    dlg.end(1);
  };
  grid.on_activate(take);
  dlg.button(1, "OK", take).default_button().place(width / 2 - 40, 34 + grid_h + 8, 80, 28);
  dlg.activate();
  // The variable is left untouched when the list was closed without a choice.
  if (chosen) set_var_text(var, *chosen);
  return chosen;
}

bool MISUPERTOOLTIP01() { return PUTOTRSDLG("Digite o seleccione:", person_types(), "MTP_P").has_value(); }

bool MISUPERTOOLTIP02() {
  return PUTOTRSDLG("Si el tercero es Persona Natural digite o seleccione:", name_structures(), "MESTR_NOMB")
      .has_value();
}

bool MISUPERTOOLTIP03() { return PUTOTRSDLG("Digite o seleccione:", document_types(), "MTP_N").has_value(); }

bool VALIDTIPPERS() {
  // An accepted type is stored trimmed and upper-cased, e.g. " n" becomes "N" padded to the old
  // width.
  const std::string type = xb::upper_text(xb::alltrim_text(var_text("MTP_P")));
  if (is_code_of(person_types(), type)) {
    set_var_text("MTP_P", type);
    return true;
  }
  return MISUPERTOOLTIP01();
}

bool VALIDESTRNOMB() {
  const std::string type = xb::upper_text(xb::alltrim_text(var_text("MTP_P")));
  // The structure can be forced from the person type before it is checked, and the result is
  // stored whether it is valid or not.
  const std::string structure = forced_name_structure(type, var_text("MESTR_NOMB"));
  set_var_text("MESTR_NOMB", structure);
  // "0000" passes even if it is not among name_structures(). Any other invalid structure fails
  // without a list unless the person is natural.
  if (xb::alltrim_text(structure) == "0000" || is_code_of(name_structures(), structure)) return true;
  // Only a natural person chooses among the structures.
  return type == "N" && MISUPERTOOLTIP02();
}

bool VALIDTIPNIT() {
  // The document type is checked as stored, with no trimming or upper-casing here.
  if (is_code_of(document_types(), var_text("MTP_N"))) return true;
  return MISUPERTOOLTIP03();
}

}  // namespace cards
