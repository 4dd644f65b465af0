// The application object: one Qt application for the whole process, created
// on first use. With no display (no DISPLAY/WAYLAND_DISPLAY) or when
// QT_QPA_PLATFORM says so, it runs on Qt's offscreen platform, so dialogs,
// tests and PNG renderings work without a screen.
//
// Also here: the program folder where dialog templates and bitmaps live, the
// event pump, and the beep. Everything runs on the one GUI thread.
#pragma once

#include <string>

namespace kit {

// Creates the application when it does not exist yet. Safe to call often.
void ensure_app();

// Lets pending window events run (paints, timers, posted events) once.
void process_events();

// Folder holding "<RESOURCE>.dlg" templates and bitmap files; defaults to
// the current folder. Names are CP1252 bytes.
void set_program_folder(const std::string& folder);
const std::string& program_folder();

// A short sound; does nothing when the platform has no bell. Never fails.
void beep();
// A tone of a frequency and length; where the platform cannot play tones it
// is a beep. Never fails.
void tone(int hertz, int milliseconds);

// The primary screen's size in pixels (the offscreen platform has one too).
int screen_width();
int screen_height();

// Text metrics in pixels for a font face and height (0 = the dialogs' font).
int text_width(const std::string& text, const std::string& face = {}, int height = 0);
int text_height(const std::string& face = {}, int height = 0);

}  // namespace kit
