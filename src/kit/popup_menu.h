// PopupMenu: a pop-up menu of its own, built from plain item data, shown at
// a point of the screen and painted by a MenuLook (the program's owner-drawn
// menus) or by the platform. Unlike the frame's menus it belongs to no
// window, so code that builds menus at run time (scripts) can show one
// anywhere.
//
// While open it is a kit window named "MENU" (title: "Menú"): the scripted
// user chooses an item with menu("Nuevo") or, through sub-menus,
// menu("Archivo/Nuevo"), and the transcript records it. exec() returns the
// id of the chosen item once the menu has closed, so the caller runs the
// item's action outside the menu. Texts are CP1252. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kit {

class MenuLook;

struct PopupItem {
  int id = 0;              // handed back by exec() when chosen; 0 = none
  std::string text;        // "&" marks the accelerator, "\t" starts the key text
  std::string message;     // shown as the status tip
  std::string bitmap;      // image file of the program folder
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  bool submenu = false;    // opens `items`
  std::vector<PopupItem> items;
};

namespace detail {
class PopupMenuImpl;
}

class PopupMenu {
 public:
  explicit PopupMenu(std::vector<PopupItem> items, std::shared_ptr<MenuLook> look = nullptr);
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // Shows the menu with its top-left corner at (x, y) of the screen and
  // waits until it closes. Returns the chosen item's id, 0 when none.
  int exec(int x, int y);
  // Opens it without waiting (for pictures); close() closes it.
  void open(int x, int y);
  void close();
  bool is_open() const;
  // The open menu drawn to a PNG file.
  bool save_png(const std::string& file);

 private:
  std::unique_ptr<detail::PopupMenuImpl> impl_;
};

}  // namespace kit
