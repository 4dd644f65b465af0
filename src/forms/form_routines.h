// The entry-form routines by name: record images, layout cards, the prompt
// dialog, the picker, the field finders and the function-key handlers.
#pragma once

namespace common {

void register_form_routines();

}  // namespace common
