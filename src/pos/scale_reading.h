// The electronic scale (F12 on the quantity of a ticket line). The port and
// the conversation with the scale are the scripts' ("AbrePto2.ZQ" opens the
// port into OAP99:nHandlB, "Balanza.zq" makes one try: it asks for the
// weight and leaves what came in OAP99:nComCount and OAP99:nCantiBlz,
// "CierPto2.ZQ" releases the port); this routine repeats the try until a
// weight comes, the cashier presses Esc, or the scale stays silent for
// kScaleTries tries.
#pragma once

namespace pos {

constexpr int kScaleTries = 500;
// The pause between two tries, in which Esc is looked for.
constexpr double kScaleTryPause = 0.005;  // seconds
// From this try on the status bar tells that the scale is awaited.
constexpr int kScaleTriesShown = 10;

// LEEPESO: the weight read (0 when none, the cashier gave up, no scale is
// configured, or the focus is not on the quantity). A weight read goes into
// the ticket's quantity.
double read_scale();

// Registers LEEPESO and CMD_BALANZA(cText): the bytes of a scale command
// text (LPARMENQBZ, LPARMCD1BZ), an empty text when it is not one.
void register_scale_functions();

}  // namespace pos
