// CALCULDIGVERIF: the check-digit dialog (DLG_DIGVERIF), a menu option that
// shows the check digit of the number typed.
#pragma once

namespace cards {

void CALCULDIGVERIF();

}  // namespace cards
