// Frame: the program's main window. A menu bar and pop-up menus built at run
// time, a button bar with bitmaps and tooltips, a message bar with clickable
// items, and an MDI area whose children are kit dialogs shown inside it.
//
// The frame is a kit window ("MAIN" unless named otherwise): the transcript
// records it and a scenario can choose its menu items ("menu" step, path
// "Archivo/Salir", accelerator marks ignored) and press its buttons (by
// tooltip). Texts are CP1252. GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/binding.h"
#include "kit/button_look.h"
#include "kit/color.h"
#include "kit/geometry.h"

namespace kit {

class Dialog;
class MenuLook;

namespace detail {
class FrameImpl;
struct MenuNode;
}  // namespace detail

class MenuItem {
 public:
  MenuItem() = default;
  void enable(bool on = true);
  bool enabled() const;
  std::string text() const;
  void set_text(const std::string& text);
  // A key that runs the item while its window is active, written as
  // "Ctrl+Shift+F5" or "Alt+X" ("" removes it); shortcut() gives it back in
  // the same form.
  void set_shortcut(const std::string& keys);
  std::string shortcut() const;

 private:
  explicit MenuItem(detail::MenuNode* n) : n_(n) {}
  detail::MenuNode* n_ = nullptr;
  friend class Menu;
};

class Menu {
 public:
  Menu() = default;
  // A sub-menu (on the menu bar: a column).
  Menu popup(const std::string& text);
  // `message` shows on the message bar while the item is highlighted;
  // `bitmap` is an image file of the program folder.
  MenuItem item(const std::string& text, Action action, const std::string& message = {},
                const std::string& bitmap = {});
  void separator();
  void enable(bool on = true);
  std::vector<MenuItem> items() const;
  // Shows a stand-alone pop-up menu under the mouse or at (x, y) of the
  // frame, without waiting: a chosen item runs its action after the menu
  // closes, as menu-bar items do.
  void pop_up(int x = -1, int y = -1);
  // Where the pop-up lies in frame coordinates while it is shown; empty
  // otherwise.
  Rect geometry() const;

 private:
  explicit Menu(detail::MenuNode* n) : n_(n) {}
  detail::MenuNode* n_ = nullptr;
  friend class Frame;
};

class Frame {
 public:
  explicit Frame(const std::string& title, const std::string& resource = "MAIN");
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Menu menu_bar();
  Menu new_popup();  // a pop-up menu not on the bar (button menus)
  // Disables (or enables) the menu bar and the button bar together.
  void lock(bool locked);
  // The program paints the menus (see menu_look.h); nullptr: the platform.
  // A look and set_menu_colors are alternatives: the last one set applies.
  void set_menu_look(std::shared_ptr<MenuLook> look);
  // Opens the pop-up at `path` ("Archivo" or "Archivo/Informes") without
  // waiting, its first enabled item highlighted, so that a picture shows it
  // (save_png draws the open pop-ups over the frame). False when there is
  // no such pop-up.
  bool open_menu(const std::string& path);
  // Colours of every pop-up menu: background, text, the selected item's
  // gradient (start to end) and text, and its border.
  void set_menu_colors(Color background, Color text, Color selection_start, Color selection_end,
                       Color selected_text, Color border);

  // Button bar. The button number (from 1) is returned for enable_button.
  // A width and height (pixels) fix the size of a button whose bitmap was
  // found; 0 leaves it to the bitmap.
  int add_button(const std::string& bitmap, const std::string& tooltip, Action action, int width = 0,
                 int height = 0);
  void add_button_separator();
  void enable_button(int number, bool on);
  bool button_enabled(int number) const;
  // Where a bar button is, in frame coordinates (a pop-up opens below it).
  Rect button_rect(int number) const;
  // How a bar button is drawn (kit/button_look.h).
  using ButtonLook = kit::ButtonLook;
  void set_button_look(int number, const ButtonLook& look);
  // The look last set on the button; empty when none was set.
  std::optional<ButtonLook> button_look(int number) const;
  // A text block on the button bar, right of the buttons ("\n" breaks
  // lines, each centred; blanks around a line only centre it). It takes
  // the bar's remaining width.
  void set_bar_text(const std::string& text, Color text_color, Color background);
  std::string bar_text() const;

  // The MDI area's background image (tiled) and the window's icon, image
  // files of the program folder.
  void set_background(const std::string& image_file);
  void set_icon(const std::string& image_file);
  // A picture drawn over the background, centred and moved by (dx, dy)
  // pixels, at `opacity` (0 to 1), wherever the MDI area is repainted.
  void set_logo(const std::string& image_file, int dx, int dy, double opacity);

  // Message bar: the main text and extra items at its right, in the order
  // added unless `leftmost` puts one before the others. Items are numbered
  // from 1 in the order added.
  void set_message(const std::string& text);
  std::string message() const;
  int add_message_item(const std::string& text, int width, Action on_click = {}, bool leftmost = false);
  void set_message_item(int number, const std::string& text);
  // A disabled item shows its text greyed (an indicator that is off).
  void enable_message_item(int number, bool on);
  // When the bar has no room for every item whole (a small screen), the
  // items marked here are hidden, the first marked first, until the others
  // fit; they show again when the room comes back.
  void let_message_item_give_way(int number);

  // MDI children: a kit dialog shown (non-modal) inside the frame.
  void add_child(Dialog& dialog);
  void tile();
  void cascade();
  std::vector<std::string> child_titles() const;

  // Asked when the user closes the frame; false keeps it open.
  void on_close(Check ask);
  void on_first_show(Action action);

  // Shows the frame maximized and runs until it closes.
  void run();
  void close();  // closes without asking
  // Closes as the user's close box would: on_close is asked first. Returns
  // false when the frame stays open.
  bool request_close();
  bool is_open() const;
  bool save_png(const std::string& file);
  Rect geometry() const;  // on the screen

 private:
  std::unique_ptr<detail::FrameImpl> impl_;
};

// What the scripted user and the transcript read of the frame (its
// WindowView) is what a user sees: the message bar, its items and the
// button bar's text, each only while its widget is shown, and a text too
// wide for its widget cut with "..." as the screen shows it.

// The frame created last and still alive (the program's main window), or
// nullptr: helpers that write on the message bar reach it here.
Frame* main_frame();

// Waits, keeping events flowing, while the dialog stays open (MDI children
// and non-modal boxes).
void wait_while_open(const Dialog& dialog);

}  // namespace kit
