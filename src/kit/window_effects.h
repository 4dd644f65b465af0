// Window effects: a window that slides in or out, rolls open from its
// centre, or fades, over a given time. The flags are those the program's
// scripts pass (the same numbers the old window-animation call took), so a
// script's call keeps its meaning.
//
// The effect runs while the event loop goes on: the call returns at once
// and the window reaches its final state when the time is up (a hiding
// effect then hides it and gives it back its place and opacity). Where
// windows cannot be animated (the offscreen platform: tests, scenarios,
// printing to PNG) the window takes its final state at once, shown or
// hidden, so nothing waits for an effect and pictures show it whole.
//
// GUI thread only.
#pragma once

namespace kit {

class Dialog;

namespace effect {
constexpr unsigned kLeftToRight = 0x00001;
constexpr unsigned kRightToLeft = 0x00002;
constexpr unsigned kTopToBottom = 0x00004;
constexpr unsigned kBottomToTop = 0x00008;
constexpr unsigned kFromCentre = 0x00010;  // rolls open from (closes to) the centre
constexpr unsigned kHide = 0x10000;        // the effect hides the window
constexpr unsigned kActivate = 0x20000;    // the shown window becomes the active one
constexpr unsigned kSlide = 0x40000;       // slides (default: rolls)
constexpr unsigned kBlend = 0x80000;       // fades in or out; directions are ignored
}  // namespace effect

// True when effects are animated; false on platforms that cannot show them.
bool window_effects_animated();

// Runs the effect on the dialog's window (shown non-modally or modally,
// or about to be). False when the dialog is not open and the effect would
// show it: a dialog is shown by its owner, not by an effect.
bool animate_window(Dialog& dialog, int ms, unsigned flags);
// The same on the program's main window; false when there is none.
bool animate_main_window(int ms, unsigned flags);

}  // namespace kit
