// What older text-screen options still call: shims for the text menus
// (POPUP, MENU, HIGHLIGHT, DEHIGHLIGHT), the status line MENSAJE with its
// colour GETCOLOR, BUFFERKEY, and the text browse loop MIBROWSE with its
// key handler TECLASBR, ESTABILIZE and the memo marker MEMOBLOCK.
//
// The browse loop works on any object that answers the text browse's
// messages (Up, Down, Left, Right, PageUp, PageDown, GoTop, GoBottom, Home,
// End, PanLeft, PanRight, PanHome, PanEnd, Stabilize, ColPos, Freeze).
#pragma once

#include <string>

#include "xbase/value.h"

namespace ui {

std::string GETCOLOR();
void MENSAJE(const std::string& text);
std::string BUFFERKEY();

// The message TECLASBR sends for a navigation key; empty for others.
std::string browse_message_for_key(int key);
// TECLASBR: true when the key was handled.
bool TECLASBR(const xb::Value& browse, int key);
// EDITA1: edits the browse's current cell: a memo column (its block yields
// "MemoTexto") in a text box, any other in a field editor; the field is the
// column's cargo or heading. The value is written under the record's lock
// ("Fichero no disponible" when refused, nothing written); true when
// written.
bool EDITA1(const xb::Value& browse);
// Sends Stabilize until the browse answers .T. (at most 1000 times).
void ESTABILIZE(const xb::Value& browse);

void register_text_browse_functions();

}  // namespace ui
