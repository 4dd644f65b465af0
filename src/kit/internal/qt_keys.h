// Conversion between xBase key codes and Qt key events.
#pragma once

#include <QKeyEvent>
#include <memory>

namespace kit::detail {

// The xBase code of a typed key, or 0 when it has none (a bare modifier).
int xbase_key(const QKeyEvent& e);

// A key press event that types the xBase key.
std::unique_ptr<QKeyEvent> qt_key_press(int xbase_key);
std::unique_ptr<QKeyEvent> qt_key_release(int xbase_key);

// True for F2..F12 (the keys SET KEY handlers take).
bool is_function_key(int xbase_key);
// The keys a get hands to their SET KEY handlers: F2..F12 and Alt+F1.
bool is_get_hot_key(int xbase_key);

}  // namespace kit::detail
