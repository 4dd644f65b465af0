// Registers by name the routines of the start of a sales document: the
// pending picker, the number check, the annul box and the series tree.
#pragma once

namespace sales {

void register_picker_functions();

}  // namespace sales
