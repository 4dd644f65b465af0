// ELTIPOIVA: the chooser of a document's VAT mode ("Aplicación del
// I.V.A."), opened from the mode field of the document's summary. Its
// four options are the modes "0" to "3"; the mode in force (XXRECARGO, else
// XRECARGO, else "1") is preselected and Esc chooses "1", prices without VAT
// with VAT added, the usual invoice.
#pragma once

#include <optional>

#include "kit/geometry.h"

namespace sales {

// The options as the chooser shows them, mode "0" first.
extern const char* const kVatModeOptions[4];

// Shows the chooser (beside `field`, a rectangle on the screen, when
// given), sets XXRECARGO and returns the mode chosen.
char ELTIPOIVA(std::optional<kit::Rect> field = std::nullopt);

void register_vat_mode_functions();

}  // namespace sales
