// Non-modal waiting boxes: the message box with two animated bitmaps
// (MIMENSAJ, kept in the public ODLGMSG1), its variant with an animation
// (MIMENSAJ2) and the small "processing" box at the bottom left of the main
// window (DLGMENGAU, kept in ODLGMSG2), whose five bitmaps light one after
// the other. Each stays open until its owner closes it (object:Close() or
// close_processing_box); its animation timers die with it.
//
// The animation frames are the images "BOMBI1" and "BOMBI2" of the program
// folder; where they are missing a drawn frame takes their place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/objects.h"

namespace ui {

// Where MIMENSAJ puts a box given a position: on a screen 1024 pixels wide
// or more the row and column are scaled by 1.28 and moved by 40 rows and 70
// columns. Returns {x, y}.
std::pair<int, int> mimensaj_position(int row, int column, int screen_width);

// Puts a box `from_bottom` pixels above the bottom of the main window,
// `from_left` pixels from its left edge (negative: centred on it). Without
// a main window the box stays centred on the screen.
void place_above_main_bottom(kit::Dialog& box, int from_bottom, int from_left = -1);

std::shared_ptr<Box> DLGMENSAJ(const std::string& text, std::optional<int> row = {},
                               std::optional<int> column = {}, bool animation = false);
// Opens the box, keeps it in ODLGMSG1 and lets the window system repaint.
std::shared_ptr<Box> MIMENSAJ(const std::string& text, std::optional<int> row = {},
                              std::optional<int> column = {});
std::shared_ptr<Box> MIMENSAJ2(const std::string& text, std::optional<int> row = {},
                               std::optional<int> column = {});

// The processing box, kept in ODLGMSG2. Opening it twice keeps one box.
std::shared_ptr<Box> DLGMENGAU();
void close_processing_box();
bool processing_box_open();

// The animation of a box: frames `prefix`1, `prefix`2... swapped every
// `interval_ms` on its bitmaps; ANIMSTOP ends the running ones.
void ANIMSTOP();

}  // namespace ui
