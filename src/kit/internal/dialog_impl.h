// DialogImpl: the Qt side of kit::Dialog. Owns the QDialog and every
// control; controls live as long as the dialog.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/binding.h"
#include "kit/button_look.h"
#include "kit/dialog.h"
#include "kit/dlg_template.h"
#include "kit/internal/kit_window.h"
#include "kit/painter.h"
#include "kit/picture.h"

namespace kit::detail {

enum class Kind { Say, Get, Memo, Button, BmpButton, Check, Radio, Combo, List, Folder, Bitmap,
                  Group, Line, Meter, Canvas, Grid, Calendar, DataGrid, Tree, Splitter };

const char* kind_name(Kind k);
std::optional<Kind> kind_of(const std::string& name);

class DialogImpl;

struct ControlImpl {
  DialogImpl* dlg = nullptr;
  int id = 0;
  Kind kind = Kind::Say;
  int folder = 0, page = 0;  // the page it sits on, 0 = the dialog
  bool declared = false;     // declared by code (not only by the template)
  bool placed = false;       // the template gave its place
  QWidget* widget = nullptr;
  std::string caption;       // CP1252
  std::string file;          // bitmap file

  Binding binding;
  Picture picture;
  xb::Value like;            // the bound value's last known value (type, width)
  Check valid, when;
  Action action, on_change, on_activate, on_right_click;
  std::function<void(const std::string&)> on_typing;  // gets: each user edit
  Action on_save_key;  // gets: Ctrl+W
  std::function<void(int)> on_step;  // gets: Up (-1) and Down (+1)
  bool cancel = false;
  bool keep_typed = false;  // a cancel button that still stores the focused get's text
  std::optional<ButtonLook> button_look;  // buttons: the look set by code
  bool password = false;
  bool read_only = false;
  std::string refused_text;  // text a valid clause last refused
  // The value (as bound) the valid clause last accepted since the field
  // took the focus; empty while it has not run, after a refusal, and for
  // gets without a valid clause.
  std::optional<xb::Value> accepted;
  bool configured = false;   // the edit field was set up for the value's type
  // follow_resize: grow width, grow height, move right, move down.
  bool grow_w = false, grow_h = false, move_r = false, move_d = false;
  QRect base_geometry;       // its place at the laid-out size

  QButtonGroup* radio_group = nullptr;
  std::vector<QWidget*> pages;  // folder pages
  std::function<std::string(int, int)> cell;  // grid cells

  QWidget* parent_widget() const;
};

class KitDialog;

class DialogImpl : public KitWindow {
 public:
  DialogImpl(const std::string& resource, const std::string& title);
  ~DialogImpl() override;

  // Declares (or returns) a control; `folder`/`page` place it on a page.
  ControlImpl* declare(int id, Kind kind, int folder, int page);
  ControlImpl* find(int id) const;
  ControlImpl* control_of(const QWidget* w) const;

  // Value flow between binding and widget.
  void show_value(ControlImpl* c);   // binding -> widget
  // widget -> binding, then (unless run_valid is false) valid
  bool settle(ControlImpl* c, bool run_valid = true);
  bool store_typed(ControlImpl* c);  // widget -> binding only (no valid)
  // Whether the text in the get differs from the value it is bound to.
  bool typed_changed(ControlImpl* c);
  // Whether the get shows the value its valid clause last accepted: nothing
  // typed since, and the binding still holds what the clause left there.
  bool shows_accepted(ControlImpl* c);
  void refresh_all();
  void refresh_when();
  void press(ControlImpl* button);   // settles the current get, then acts
  bool end(int result);

  QWidget* owner_window() const;
  int activate();
  void show_modeless();
  void prepare();  // lays out once before the first show or grab
  void link_mnemonic_labels();
  void on_shown();
  void on_focus_changed(QWidget* old, QWidget* now);
  void leave_mdi();
  void fit_title();  // widens the dialog to its title bar's need
  void refocus(ControlImpl* g);  // gives the focus back to a refused get
  // Entry fields (gets and memos) are numbered from 1 in declaration order.
  int field_number(const ControlImpl* c) const;  // 0: not an entry field
  void focus_field_number(int n);                // no such field: nothing
  // The control a scripted user can act on, or nullptr with `error`.
  ControlImpl* usable_control(int id, std::string& error) const;

  // WindowView / KitWindow
  std::string resource() const override { return resource_; }
  std::string title() const override;
  std::vector<ControlView> controls() const override;
  std::vector<ControlLayout> layout() const override;
  WindowLayout window_layout() const override;
  int focused_id() const override;
  bool is_open() const override { return open_; }
  bool set_control(int id, const std::string& text, std::string& error) override;
  bool press(const std::string& button, std::string& error) override;
  bool choose_menu(const std::string& path, std::string& error) override;
  bool focus_control(int id, std::string& error) override;
  bool grid_act(int id, GridAct act, int column, const std::string& text, std::string& error) override;
  void type_key(int xbase_key) override;
  bool save_png(const std::string& file) override;
  bool request_close() override;
  void force_close() override;
  QWidget* widget() const override;
  bool busy() const override { return busy_ > 0; }
  bool modal() const override { return modal_; }

  std::string resource_;
  std::string title_;
  std::optional<DialogTemplate> tmpl_;
  KitDialog* dialog_ = nullptr;  // owned through QPointer below
  std::vector<std::unique_ptr<ControlImpl>> controls_;
  Action on_init_;
  Action on_click_;  // a click on the dialog itself or one of its texts
  std::function<void(Painter&)> paint_;
  Check valid_;
  bool closable_ = true;
  bool resizable_ = false;
  bool message_box_ = false;  // its text must show whole (layout checker)
  QSize base_size_;          // the laid-out size that controls' places refer to
  void follow_resize();
  void grow(int dw, int dh);
  bool centered_ = true;
  bool sized_ = false;
  bool prepared_ = false;
  bool open_ = false;
  bool modal_ = false;
  bool ending_ = false;
  int result_ = 0;
  int busy_ = 0;
  ControlImpl* current_get_ = nullptr;
  bool refocus_pending_ = false;
  Dialog* owner_ = nullptr;  // the public handle that owns this impl
  // Expires with the dialog: handles that do not own it check it first.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);

  // Scroll bars (see Dialog::scroll_bars); null when the dialog has none.
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  std::function<void(bool, Dialog::ScrollAct, int)> on_scroll_;
  QPoint scrolled_;  // the shift applied to the controls so far
  std::function<void(int)> on_focus_;
  void place_scroll_bars();
  void wheel(int delta);

 private:
  void create_widget(ControlImpl* c);
  void apply_template_control(ControlImpl* c, const TemplateControl& t);
  void auto_layout();
};

// A control's value as text (for transcripts and checks).
std::string value_text(const ControlImpl* c);

}  // namespace kit::detail

namespace kit::detail {
// Shared by the dialog's files.
void set_caption(ControlImpl* c, const std::string& text);
void set_bitmap(ControlImpl* c, const std::string& file);
void set_items(ControlImpl* c, const std::vector<std::string>& items);
// The options of a radio group, combo box, list box or folder, and choosing
// one (from 0) as the user would.
QStringList item_texts(const ControlImpl* c);
void select_item(ControlImpl* c, int index);
}  // namespace kit::detail

#include "kit/dialog.h"

namespace kit::detail {
struct Access {
  static ControlImpl* control(const Control& c) { return c.c_; }
  static DialogImpl* dialog(const Dialog& d) { return d.impl_.get(); }
};
}  // namespace kit::detail
