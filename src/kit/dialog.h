// Dialog: a window built by resource name, with its controls declared by
// number, activated modally (activate() returns when it ends, so the calling
// code reads top to bottom) or non-modally (show()).
//
//   kit::Dialog dlg("ZQCLAVE", "Ingreso");
//   dlg.say(101, "Usuario:");
//   dlg.get(102, kit::bind_var("MUSUARIO")).picture("@!")
//      .valid([] { return !xb::get_var("MUSUARIO").empty(); });
//   dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
//   dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
//   if (dlg.activate() == 1) ...
//
// Layout: when "<resource>.dlg" exists in the program folder (see
// dlg_template.h) controls take its kinds, places and texts, and controls it
// holds that the code does not declare still show; otherwise (or for
// controls the template lacks) the kit lays the declared controls out in one
// column: a say followed by an edit control shares a row, buttons form one
// row at the bottom.
//
// Focus and clauses: a get's `when` clause is asked whenever the dialog
// refreshes; a get whose clause says no cannot take the focus. When the
// focus leaves a get, its text is read back through its picture into its
// binding and its `valid` clause runs; a text the picture cannot read (it
// beeps) or a refusal keeps the focus there. Pressing a button first
// settles the focused get the same way (a refusal cancels the press), but
// its valid clause runs again only when the get does not show the value the
// clause last accepted since the get took the focus (typed since, changed by
// the program, never checked),
// and not at all when the button is cancel() (keep_typed() stores the text
// and runs the valid clause only when the text was changed). Enter or Down in a one-line get moves to the next
// control, Up to the previous one; elsewhere Enter presses the focused
// button, else the default one; Esc ends the dialog with 0. The dialog's
// own valid clause runs before any end and can keep it open.
//
// Texts are CP1252 bytes. Handles (Say, Get, ...) are cheap to copy and
// stay usable while their dialog lives. Not thread safe: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/binding.h"
#include "kit/button_look.h"
#include "kit/color.h"
#include "kit/geometry.h"
#include "xbase/value.h"

namespace kit {

namespace detail {
class DialogImpl;
struct ControlImpl;
struct Access;  // the kit's own files reach the Qt side through it
}  // namespace detail

class Painter;
class DataGrid;
class TTreeView;

// What every control offers.
class Control {
 public:
  Control() = default;
  int id() const;
  bool exists() const { return c_ != nullptr; }
  std::string text() const;  // caption, or the text an edit shows
  void set_text(const std::string& text);
  void enable(bool on = true);
  void disable() { enable(false); }
  bool enabled() const;
  void show(bool on = true);
  void hide() { show(false); }
  void set_focus();
  bool has_focus() const;
  void set_font(const std::string& face, int height, bool bold = false);
  void set_colors(Color text, Color background);
  void set_tooltip(const std::string& tip);
  // Places the control (pixels, relative to its dialog or page).
  void move(int x, int y, int w, int h);
  // The code's own place for the control, used only when the dialog's
  // template does not place it: a designed layout wins over the fallback.
  void place(int x, int y, int w, int h);
  Rect geometry() const;
  // Re-reads the binding (and the when clause) into the widget.
  void refresh();
  // In a resizable dialog: grow with the dialog's width/height, or move
  // with its right/bottom edge. The kit's own button row moves down.
  void follow_resize(bool grow_width, bool grow_height, bool move_right = false,
                     bool move_down = false);

 protected:
  explicit Control(detail::ControlImpl* c) : c_(c) {}
  detail::ControlImpl* c_ = nullptr;
  friend class Controls;
  friend class Dialog;
  friend struct detail::Access;
};

// A static text. raised()/shaded() draw it with highlight/shadow copies.
class Say : public Control {
 public:
  using Control::Control;
  Say& center();
  Say& right();
  Say& raised();
  Say& shaded();
};

// An edit field bound to a value; the value's type decides how it edits.
class Get : public Control {
 public:
  using Control::Control;
  Get& picture(const std::string& picture);
  Get& valid(Check clause);
  Get& when(Check clause);
  Get& password();
  Get& read_only(bool on = true);
  Get& on_change(Action action);  // after a valid value was stored
  // At every change the user makes to the text (typing, deleting), with
  // the text left of the cursor; nothing is stored in the binding.
  Get& on_typing(std::function<void(const std::string& text)> action);
  // Ctrl+W, the save key of text editors, runs the action (a memo box
  // saves and closes).
  Get& on_save_key(Action action);
  // Up and Down in the field run the action with -1 or +1 instead of
  // moving to the previous or next control: a field that steps through a
  // list of values.
  Get& on_step(std::function<void(int step)> action);
  // Multi-line gets: no frame, and which scroll bars show.
  Get& frameless();
  Get& scroll_bars(bool vertical, bool horizontal);
  // Multi-line gets: whether long lines wrap at the box's width (the
  // default); a text already broken into lines keeps them as given.
  Get& wrap(bool on);
  // Multi-line gets: the size that shows `text` ("\n" between lines) whole
  // at the box's font, without wrapping or scrolling; 0x0 for other gets.
  Size size_for_text(const std::string& text) const;
  xb::Value value() const;        // the bound value
  void set_value(const xb::Value& v);  // stores it and shows it
};

class Button : public Control {
 public:
  using Control::Control;
  Button& action(Action action);
  // A cancel button does not settle the focused get before its action.
  Button& cancel();
  // What was typed in the focused get is stored in its binding before the
  // action (a text its picture cannot read refuses the press); its valid
  // clause runs only when the text differs from the value held, and a
  // refusal cancels the press. A button that finishes a document keeps the
  // observations just typed and never saves a changed date or number
  // unchecked, while the untouched empty item code the line entry left
  // behind does not stop it.
  Button& keep_typed();
  // Enter in the dialog (outside a get) presses the default button.
  Button& default_button();
  // Caption colours (red under the mouse, say) and face; look() is the
  // look last set, empty when none was.
  Button& look(const ButtonLook& look);
  std::optional<ButtonLook> look() const;
  // A bitmap button's image file, and changing it (an arrow that turns as
  // what the button opens shows or hides).
  void set_bitmap(const std::string& file);
  std::string bitmap() const;
  // A bitmap button's caption stands left of its image.
  Button& caption_first();
  void press();
};

class CheckBox : public Control {
 public:
  using Control::Control;
  bool checked() const;
  void set_checked(bool on);
  CheckBox& on_change(Action action);
};

// Options numbered from 1; bound to a number.
class RadioGroup : public Control {
 public:
  using Control::Control;
  int selected() const;
  void set_selected(int n);
  RadioGroup& on_change(Action action);
};

// Combo box and list box: items numbered from 1, 0 = none. Bound to a
// number (the position) or to a text (the item).
class ListControl : public Control {
 public:
  using Control::Control;
  void set_items(const std::vector<std::string>& items);
  std::vector<std::string> items() const;
  int selected() const;
  void set_selected(int n);
  std::string selected_text() const;
  ListControl& on_change(Action action);
  ListControl& on_activate(Action action);  // double click or Enter
};
using ComboBox = ListControl;
using ListBox = ListControl;

// A progress bar: a value within 0..total (a total of 0 counts as 1), a text
// before the percentage, a two-colour gradient, horizontal or vertical.
class Meter : public Control {
 public:
  using Control::Control;
  void set(double value);
  void set_total(double total);
  double value() const;
  double total() const;
  int percent() const;  // whole percentage shown
  Meter& caption(const std::string& text);
  Meter& percentage(bool show);
  Meter& bar_colors(Color start, Color end);
  Meter& vertical(bool on = true);
  // 2: symmetric (both edges the start colour, the middle the end colour);
  // any other kind: linear from start to end.
  Meter& gradient(int kind);
};

// Rows of cells the caller supplies on demand: table browses, pick lists,
// array viewers. Rows and columns count from 1; 0 = no current row.
class Grid : public Control {
 public:
  using Control::Control;
  Grid& columns(const std::vector<std::string>& headings, const std::vector<int>& widths = {});
  Grid& source(int rows, std::function<std::string(int row, int col)> cell);
  // Columns (from 1) whose cells and heading sit at the right edge, as
  // amounts read in a column of figures.
  Grid& right_aligned(const std::vector<int>& columns);
  void refresh();  // re-reads the row count and every cell shown
  int current() const;
  void set_current(int row);
  Grid& on_change(Action action);
  Grid& on_activate(Action action);  // Enter or a double click
  Grid& colors(Color selected_text, Color selected_back, Color heading_text, Color heading_back);
  Grid& on_right_click(Action action);  // a right click on a row
};

// A tree view (tree_view.h) shown in the dialog. The view belongs to the
// caller and must outlive the dialog; the control draws it and hands it the
// user's keys, clicks and pointer moves.
class Tree : public Control {
 public:
  using Control::Control;
  TTreeView* view() const;
  Tree& on_right_click(std::function<void(int row)> action);
};

// A bar the user drags sideways to share the width between the controls on
// its left and those on its right; neither side shrinks below `min_width`.
class Splitter : public Control {
 public:
  using Control::Control;
  Splitter& between(const std::vector<int>& left_ids, const std::vector<int>& right_ids, int min_width = 60);
  // Moves the bar by dx pixels as a drag would (clamped); returns the move made.
  int drag(int dx);
};

// A month calendar. Dates are day numbers (xb::Value::d()).
class Calendar : public Control {
 public:
  using Control::Control;
  int32_t date() const;
  void set_date(int32_t day);
  void show_month(int year, int month);
  int shown_year() const;
  int shown_month() const;
  Calendar& on_change(Action action);    // the selected date changed
  Calendar& on_activate(Action action);  // a day was clicked
};

// A control drawn by the caller.
class Canvas : public Control {
 public:
  using Control::Control;
  Canvas& on_paint(std::function<void(Painter&)> paint);
  Canvas& on_click(std::function<void(int x, int y)> click);
  void repaint();
};

class Controls;

// Tab pages; each page holds its own controls.
class Folder : public Control {
 public:
  using Control::Control;
  Controls page(int n);  // from 1
  int current() const;
  void set_current(int n);
  Folder& on_change(Action action);
};

// Where controls are declared: a dialog, or one page of a folder. Declaring
// an id twice returns the control already declared.
class Controls {
 public:
  Say say(int id, const std::string& text = {});
  Get get(int id, Binding binding);
  Get memo(int id, Binding binding);  // multi-line
  Button button(int id, const std::string& caption = {}, Action action = {});
  Button bitmap_button(int id, const std::string& bitmap_file, const std::string& caption = {},
                       Action action = {});
  CheckBox check(int id, const std::string& caption, Binding binding = {});
  RadioGroup radio(int id, const std::vector<std::string>& options, Binding binding = {});
  ComboBox combo(int id, const std::vector<std::string>& items, Binding binding = {});
  ListBox list(int id, const std::vector<std::string>& items, Binding binding = {});
  Folder folder(int id, const std::vector<std::string>& pages);
  Control bitmap(int id, const std::string& file = {});
  Control group(int id, const std::string& caption = {});
  Control line(int id);
  Meter meter(int id, double total = 10);
  Canvas canvas(int id);
  Grid grid(int id);
  DataGrid data_grid(int id);  // kit/data_grid.h
  Calendar calendar(int id);
  Tree tree(int id, TTreeView& view);
  Splitter splitter(int id);

  // Any control of the dialog by number (declared or from the template);
  // an empty handle when there is none.
  Control item(int id) const;

 protected:
  Controls(detail::DialogImpl* d, int folder, int page) : d_(d), folder_(folder), page_(page) {}
  detail::DialogImpl* d_ = nullptr;
  int folder_ = 0;
  int page_ = 0;
  friend class Folder;
};

class Dialog : public Controls {
 public:
  // `resource` names the template (and the window in scenarios and
  // transcripts); `title` overrides the template's title when not empty.
  explicit Dialog(const std::string& resource, const std::string& title = {});
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  const std::string& resource() const;
  std::string title() const;
  void set_title(const std::string& title);
  void set_size(int width, int height);
  // The size used only when the dialog's template gives none.
  void default_size(int width, int height);
  // Grows the dialog by dw, dh pixels from its present size: a designed
  // layout stretched to fit what it shows (more options, wider columns).
  // Controls marked with follow_resize grow or move with it, as they do
  // when the user drags a resizable dialog's edge. Before activate().
  void grow(int dw, int dh);
  void set_font(const std::string& face, int height);
  void set_position(int x, int y);  // instead of centring
  void set_colors(Color text, Color background);
  // When false, the close box and Esc do nothing (progress boxes).
  void set_closable(bool on);
  bool closable() const;
  // A window without title bar and frame (a pop-up beside a control).
  // Before show() or activate().
  void set_frameless();
  // A click of the mouse on the dialog itself or on a text of it (not on
  // an edit, button or grid).
  void on_click(Action action);
  // Lets the user resize the dialog (its laid-out size is the minimum);
  // controls follow as follow_resize() says.
  void set_resizable(bool on);
  // Marks a message box: the layout checker then also flags a text box
  // whose text needs scrolling to be read.
  void set_message_box();

  // Paints the dialog's background (gradients, logos) under its controls.
  void on_paint(std::function<void(Painter&)> paint);
  Rect geometry() const;  // on the screen

  void on_init(Action action);  // runs once the dialog shows
  void valid(Check clause);     // asked before the dialog ends

  // Modal: runs until end(); returns the result. An error thrown by a
  // control's action ends the dialog and leaves activate() with it.
  int activate();
  // Non-modal: shows the dialog and returns at once.
  void show();
  // Ends the dialog with `result` when its valid clause agrees; false when
  // it stays open.
  bool end(int result = 0);
  bool is_open() const;
  int result() const;
  // Re-reads every binding and when clause.
  void refresh();

  // Renders the dialog (laid out, shown or not) to a PNG file.
  bool save_png(const std::string& file);

  // Scroll bars along the right and bottom edges, for dialogs whose
  // controls reach beyond the window. The kit only reports what the user
  // did with a bar or the mouse wheel (the wheel is a line down or up);
  // the handler decides the new position (set_scroll_pos) and moves the
  // controls (scroll_client). `track` is the thumb's place for Thumb and
  // Track. While scrolled, layout checks see the controls where they lie
  // in the unscrolled dialog, and its extent reaches the farthest one.
  enum class ScrollAct { LineUp, LineDown, PageUp, PageDown, Thumb, Track };
  void scroll_bars(std::function<void(bool vertical, ScrollAct act, int track)> on_act);
  void set_scroll_range(bool vertical, int min, int max);
  void set_scroll_pos(bool vertical, int pos);
  // Runs after the focus moved into control `id` (a scrolling dialog brings
  // it into view).
  void on_focus(std::function<void(int id)> action);
  // Moves every control of the dialog (not the bars) by dx, dy pixels.
  void scroll_client(int dx, int dy);
  // The total shift scroll_client has applied (0, 0 unscrolled).
  Point scroll_offset() const;
  // The dialog whose window is the innermost open kit window (nullptr when
  // that is no dialog or none is open). Valid while that window stays open.
  static Dialog* active();

 private:
  std::unique_ptr<detail::DialogImpl> impl_;
  friend struct detail::Access;
};

}  // namespace kit
