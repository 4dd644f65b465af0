// WindowView: what the scripted user and the transcript see of an open kit
// window (a dialog, a message box, the main frame), without Qt types.
#pragma once

#include <string>
#include <vector>

#include "kit/geometry.h"

namespace kit {

struct ControlView {
  int id = 0;
  std::string kind;   // as in templates: say, get, button, ...
  std::string text;   // caption or shown text (CP1252)
  std::string value;  // the value as text for value-holding controls
  bool enabled = true;
  // A user can see it: not hidden, and on the folder page shown.
  bool visible = true;
};

// A grid column: its heading, the width the heading needs, the column's width,
// and the widest text its rows in view show with the width that text needs.
struct ColumnLayout {
  std::string heading;
  int need = 0;
  int width = 0;
  std::string widest_cell;
  int cell_need = 0;
};

// Where a control lies and what its text needs, for the layout checker
// (layout_check.h). Pixels.
struct ControlLayout {
  int id = 0;
  std::string kind;
  std::string text;        // caption as declared (with its "&" marks)
  Rect rect;               // relative to its container (the window or its page)
  Size container;          // the container's inner size
  bool visible = true;     // not hidden (a control on a page not shown counts)
  int folder = 0, page = 0;  // the folder page it sits on, 0 = the window
  int need_w = 0, need_h = 0;  // size its text needs at its font; 0 = unchecked
  std::vector<std::string> accelerated;  // texts whose "&" answers Alt+key
  std::vector<ColumnLayout> columns;     // grids
  bool scrolls = false;  // a text box whose text can be read only by scrolling
};

// What the layout checker sees of the window itself: its width, the width
// its title bar needs to show the title whole, and whether it is a message
// box (whose text must show whole, without scrolling). Pixels.
struct WindowLayout {
  std::string title;
  int width = 0;
  int title_need = 0;  // 0 = unchecked
  bool message_box = false;
};

// What a user does to a data grid besides choosing a row (set_control).
enum class GridAct { EditCell, ClickHeader, DoubleClick, RightClick, Top, End };

class WindowView {
 public:
  virtual ~WindowView() = default;
  virtual std::string resource() const = 0;
  virtual std::string title() const = 0;
  virtual std::vector<ControlView> controls() const = 0;
  virtual int focused_id() const = 0;  // 0 when no control has the focus
  virtual bool is_open() const = 0;

  // The scripted user's hands. Each returns false with `error` (Spanish)
  // when the control or button does not exist or cannot take the action.
  // set_control types the text into the control as a user would (for a
  // check box "S"/"N", for lists the item text or its number).
  virtual bool set_control(int id, const std::string& text, std::string& error) = 0;
  // Presses a button given by its caption (accelerator marks ignored, case
  // ignored) or by its number written as digits.
  virtual bool press(const std::string& button, std::string& error) = 0;
  // Chooses a menu item by its path "Archivo/Salir" (frames only).
  virtual bool choose_menu(const std::string& path, std::string& error) = 0;
  virtual bool focus_control(int id, std::string& error) = 0;
  // Acts on data grid `id`: EditCell types `text` into `column` (from 1)
  // of the current row and confirms it; ClickHeader clicks the heading of
  // `column`; DoubleClick and RightClick click the current row's focused
  // cell; Top and End go to the first and the last row.
  virtual bool grid_act(int id, GridAct act, int column, const std::string& text, std::string& error) {
    (void)id, (void)act, (void)column, (void)text;
    error = "esta ventana no tiene rejillas";
    return false;
  }
  virtual void type_key(int xbase_key) = 0;
  virtual bool save_png(const std::string& file) = 0;
  // Closes the window as Esc or its close box would: the window's own
  // validation runs first and may keep it open (a window that cannot be
  // closed by the user stays open too). False when it stays open.
  virtual bool request_close() = 0;
  // Closes the window whatever its state and its validation say.
  virtual void force_close() = 0;

  // Places and text needs of the controls; empty for windows without
  // controls of their own (the main frame).
  virtual std::vector<ControlLayout> layout() const { return {}; }
  virtual WindowLayout window_layout() const { return {}; }

  // Summary for messages: resource, title and the texts of its controls.
  std::string describe() const;
};

}  // namespace kit
