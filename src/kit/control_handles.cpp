// The control handles: what business code does with a declared control.
#include "kit/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "kit/internal/button_style.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/edit_setup.h"
#include "kit/internal/fonts.h"
#include "kit/internal/grid_model.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"

namespace kit {

using detail::ControlImpl;
using detail::Kind;
using detail::q;
using detail::from_q;

// ---- Control -----------------------------------------------------------------

int Control::id() const { return c_ ? c_->id : 0; }

// Get and Memo read the live edit through detail::edit_text and Say reads the label's own text.
// Every other kind returns the caption stored on the control, which Meter::caption also keeps up
// to date.
std::string Control::text() const {
  if (!c_) return {};
  switch (c_->kind) {
    case Kind::Get:
    case Kind::Memo: return detail::edit_text(c_);
    case Kind::Say: return from_q(static_cast<QLabel*>(c_->widget)->text());
    default: return c_->caption;
  }
}

// Like the other members of these handles, this does nothing on a handle with no control (c_
// null). A handle from Controls::item for an id that was never declared can therefore be used
// without checking it first.
void Control::set_text(const std::string& text) {
  if (c_) detail::set_caption(c_, text);
}

void Control::enable(bool on) {
  if (c_) c_->widget->setEnabled(on);
}
// A null handle reports false here, as has_focus does.
bool Control::enabled() const { return c_ && c_->widget->isEnabled(); }
void Control::show(bool on) {
  if (c_) c_->widget->setVisible(on);
}
void Control::set_focus() {
  if (!c_) return;
  c_->widget->setFocus(Qt::OtherFocusReason);
  // A Get or Memo that code focuses also becomes the dialog's current_get_, so that record follows
  // the focus. Other kinds of control leave current_get_ as it was.
  if (c_->kind == Kind::Get || c_->kind == Kind::Memo) c_->dlg->current_get_ = c_;
}
bool Control::has_focus() const { return c_ && c_->widget->hasFocus(); }

void Control::set_font(const std::string& face, int height, bool bold) {
  if (c_) c_->widget->setFont(detail::make_font(face, height, bold));
}

// The text colour goes to WindowText for labels, Text for edits and ButtonText for buttons; Text
// is set through set_enabled_color. The background goes to Window and, through set_enabled_color,
// Base.
void Control::set_colors(Color text, Color background) {
  if (!c_) return;
  QPalette pal = c_->widget->palette();
  pal.setColor(QPalette::WindowText, detail::qcolor(text));
  detail::set_enabled_color(pal, QPalette::Text, detail::qcolor(text));
  pal.setColor(QPalette::ButtonText, detail::qcolor(text));
  pal.setColor(QPalette::Window, detail::qcolor(background));
  detail::set_enabled_color(pal, QPalette::Base, detail::qcolor(background));
  c_->widget->setPalette(pal);
  // A Say keeps autoFillBackground off, so Qt does not fill it with the Window colour and the
  // label shows whatever is behind it. Every other kind paints its own background.
  c_->widget->setAutoFillBackground(c_->kind != Kind::Say);
}

void Control::set_tooltip(const std::string& tip) {
  if (c_) c_->widget->setToolTip(q(tip));
}

// move always positions the control and marks it as placed, whatever the dialog's template says.
void Control::move(int x, int y, int w, int h) {
  if (!c_) return;
  c_->placed = true;
  c_->widget->setGeometry(x, y, w, h);
}

// place gives way to the dialog's template. If the template has an entry for this id (say 101),
// the call does nothing; otherwise it behaves like move.
void Control::place(int x, int y, int w, int h) {
  if (!c_) return;
  const auto& t = c_->dlg->tmpl_;
  if (t && t->find(c_->id)) return;
  move(x, y, w, h);
}

// This only records the four flags on the control; nothing moves or resizes here.
void Control::follow_resize(bool grow_width, bool grow_height, bool move_right, bool move_down) {
  if (!c_) return;
  c_->grow_w = grow_width;
  c_->grow_h = grow_height;
  c_->move_r = move_right;
  c_->move_d = move_down;
}

Rect Control::geometry() const {
  if (!c_) return {};
  const QRect g = c_->widget->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

// The bound value is pushed into the widget with show_value first, and only then does the dialog
// run refresh_when.
void Control::refresh() {
  if (!c_) return;
  c_->dlg->show_value(c_);
  c_->dlg->refresh_when();
}

// ---- Say ---------------------------------------------------------------------

Say& Say::center() {
  if (c_) static_cast<QLabel*>(c_->widget)->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return *this;
}
Say& Say::right() {
  if (c_) static_cast<QLabel*>(c_->widget)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return *this;
}
Say& Say::raised() {
  if (c_) static_cast<detail::SayLabel*>(c_->widget)->raised = true;
  return *this;
}
Say& Say::shaded() {
  if (c_) static_cast<detail::SayLabel*>(c_->widget)->shaded = true;
  return *this;
}

// ---- Get ---------------------------------------------------------------------

Get& Get::picture(const std::string& p) {
  // A new picture clears configured so the edit is set up again. Any input mask and validator
  // already on a QLineEdit are removed now, so none from the old picture remain in the meantime.
  if (c_) {
    c_->picture = Picture::parse(p);
    c_->configured = false;
    if (auto* e = qobject_cast<QLineEdit*>(c_->widget)) {
      e->setInputMask(QString());
      e->setValidator(nullptr);
    }
  }
  return *this;
}
Get& Get::valid(Check clause) {
  if (c_) c_->valid = std::move(clause);
  return *this;
}
Get& Get::when(Check clause) {
  if (c_) c_->when = std::move(clause);
  return *this;
}
// The echo mode changes at once only on a single-line QLineEdit. A memo only gets the password
// flag.
Get& Get::password() {
  if (c_) {
    c_->password = true;
    if (auto* e = qobject_cast<QLineEdit*>(c_->widget)) e->setEchoMode(QLineEdit::Password);
  }
  return *this;
}
Get& Get::read_only(bool on) {
  // This only records the flag and clears configured; the widget itself is not touched here.
  if (c_) {
    c_->read_only = on;
    c_->configured = false;
  }
  return *this;
}
Get& Get::on_save_key(Action action) {
  if (c_) c_->on_save_key = std::move(action);
  return *this;
}
Get& Get::on_step(std::function<void(int)> action) {
  if (c_) c_->on_step = std::move(action);
  return *this;
}
Get& Get::on_change(Action action) {
  if (c_) c_->on_change = std::move(action);
  return *this;
}
Get& Get::on_typing(std::function<void(const std::string&)> action) {
  if (c_) c_->on_typing = std::move(action);
  return *this;
}
// This takes effect only on widgets derived from QFrame, such as the memo's QPlainTextEdit. For
// any other widget the cast fails and nothing changes.
Get& Get::frameless() {
  if (c_) {
    if (auto* f = qobject_cast<QFrame*>(c_->widget)) f->setFrameShape(QFrame::NoFrame);
  }
  return *this;
}
// This affects memos only. A horizontal bar switches wrapping off, and no horizontal bar means
// wrapping at the widget's width. A later call to wrap can change the wrapping again.
Get& Get::scroll_bars(bool vertical, bool horizontal) {
  if (c_) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(c_->widget)) {
      m->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      m->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      m->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
  }
  return *this;
}
Get& Get::wrap(bool on) {
  if (auto* m = c_ ? qobject_cast<QPlainTextEdit*>(c_->widget) : nullptr)
    m->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  return *this;
}
Size Get::size_for_text(const std::string& text) const {
  auto* m = c_ ? qobject_cast<QPlainTextEdit*>(c_->widget) : nullptr;
  if (!m) return {};
  const QFontMetrics fm(m->font());
  const QStringList lines = detail::q(text).split(QChar(u'\n'));
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
  // Around the text: the frame and the document's margin on each side, the
  // caret's column after the widest line, and below the last line the
  // room the box wants before it counts that line as shown (without it,
  // it offers to scroll to it).
  const int margin = static_cast<int>(std::ceil(m->document()->documentMargin()));
  const int around = 2 * m->frameWidth() + 2 * margin;
  constexpr int kCaret = 4;
  return {widest + around + kCaret, static_cast<int>(lines.size()) * fm.lineSpacing() + around + margin};
}
// A bound control reads its value through the binding. An unbound one keeps it in `like`.
xb::Value Get::value() const {
  if (!c_) return {};
  return c_->binding ? c_->binding.get() : c_->like;
}
// The value is written to the binding (if any) and to `like`, then shown with show_value. Only an
// unbound control also gets its edit text set directly here, formatted with the control's picture.
void Get::set_value(const xb::Value& v) {
  if (!c_) return;
  if (c_->binding) c_->binding.set(v);
  c_->like = v;
  c_->dlg->show_value(c_);
  if (!c_->binding) detail::set_edit_text(c_, format_value(v, c_->picture));
}

// ---- Button --------------------------------------------------------------------

Button& Button::action(Action a) {
  if (c_) c_->action = std::move(a);
  return *this;
}
Button& Button::cancel() {
  if (c_) c_->cancel = true;
  return *this;
}
Button& Button::keep_typed() {
  // keep_typed sets both flags, so such a button always counts as a cancel button too.
  if (c_) c_->cancel = c_->keep_typed = true;
  return *this;
}
// setDefault makes this the dialog's Enter button, and autoDefault is set along with it.
Button& Button::default_button() {
  if (c_) {
    auto* b = static_cast<QPushButton*>(c_->widget);
    b->setDefault(true);
    b->setAutoDefault(true);
  }
  return *this;
}
// The look is stored so the look() getter can return it, and it is applied to the widget at once.
Button& Button::look(const ButtonLook& l) {
  if (c_) {
    c_->button_look = l;
    detail::apply_push_button_look(c_->widget, l);
  }
  return *this;
}
std::optional<ButtonLook> Button::look() const { return c_ ? c_->button_look : std::nullopt; }
void Button::set_bitmap(const std::string& file) {
  if (c_) detail::set_bitmap(c_, file);
}
std::string Button::bitmap() const { return c_ ? c_->file : std::string(); }
Button& Button::caption_first() {
  // A right-to-left layout direction swaps the order of the button's icon and caption.
  if (c_) c_->widget->setLayoutDirection(Qt::RightToLeft);
  return *this;
}
void Button::press() {
  // click() goes through the same press, release and clicked signals as a user's click.
  if (c_) static_cast<QAbstractButton*>(c_->widget)->click();
}

// ---- CheckBox, RadioGroup ------------------------------------------------------------

bool CheckBox::checked() const {
  return c_ && static_cast<QAbstractButton*>(c_->widget)->isChecked();
}
void CheckBox::set_checked(bool on) {
  if (c_) static_cast<QAbstractButton*>(c_->widget)->setChecked(on);
}
CheckBox& CheckBox::on_change(Action a) {
  if (c_) c_->on_change = std::move(a);
  return *this;
}

int RadioGroup::selected() const {
  if (!c_) return 0;
  // QButtonGroup::checkedId gives -1 when no button is checked, and that is reported as 0.
  int id = c_->radio_group->checkedId();
  return id < 0 ? 0 : id;
}
// Only an id that names a button in the group changes anything. In that case the binding is
// written here as integer n; an unknown id leaves both the group and the binding as they were.
void RadioGroup::set_selected(int n) {
  if (!c_) return;
  if (auto* b = c_->radio_group->button(n)) {
    b->setChecked(true);
    if (c_->binding) c_->binding.set(xb::Value::integer(n));
  }
}
RadioGroup& RadioGroup::on_change(Action a) {
  if (c_) c_->on_change = std::move(a);
  return *this;
}

// ---- ListControl -------------------------------------------------------------

void ListControl::set_items(const std::vector<std::string>& items) {
  if (c_) detail::set_items(c_, items);
}
// The items are read from whichever of QComboBox or QListWidget the control is. Any other widget
// yields an empty list.
std::vector<std::string> ListControl::items() const {
  std::vector<std::string> out;
  if (!c_) return out;
  if (auto* cb = qobject_cast<QComboBox*>(c_->widget))
    for (int i = 0; i < cb->count(); ++i) out.push_back(from_q(cb->itemText(i)));
  if (auto* lw = qobject_cast<QListWidget*>(c_->widget))
    for (int i = 0; i < lw->count(); ++i) out.push_back(from_q(lw->item(i)->text()));
  return out;
}
// Positions are 1-based: Qt's -1 (nothing selected) becomes 0, and index 0 becomes 1.
int ListControl::selected() const {
  if (!c_) return 0;
  if (auto* cb = qobject_cast<QComboBox*>(c_->widget)) return cb->currentIndex() + 1;
  if (auto* lw = qobject_cast<QListWidget*>(c_->widget)) return lw->currentRow() + 1;
  return 0;
}
// n is 1-based, so set_selected(0) passes -1, which clears the current item in both Qt widgets.
void ListControl::set_selected(int n) {
  if (!c_) return;
  if (auto* cb = qobject_cast<QComboBox*>(c_->widget)) cb->setCurrentIndex(n - 1);
  if (auto* lw = qobject_cast<QListWidget*>(c_->widget)) lw->setCurrentRow(n - 1);
}
// A selection of 0, or one past the list, yields an empty string.
std::string ListControl::selected_text() const {
  int n = selected();
  auto all = items();
  return n >= 1 && n <= static_cast<int>(all.size()) ? all[n - 1] : std::string();
}
ListControl& ListControl::on_change(Action a) {
  if (c_) c_->on_change = std::move(a);
  return *this;
}
ListControl& ListControl::on_activate(Action a) {
  if (c_) c_->on_activate = std::move(a);
  return *this;
}

// ---- Meter, Canvas, Folder -------------------------------------------------------

namespace {
// This returns null for a handle with no control, so each Meter setter needs only one test.
detail::MeterWidget* meter_of(ControlImpl* c) {
  return c ? static_cast<detail::MeterWidget*>(c->widget) : nullptr;
}
}  // namespace

void Meter::set(double v) {
  if (auto* m = meter_of(c_)) m->set_value(v);
}
void Meter::set_total(double t) {
  if (auto* m = meter_of(c_)) {
    m->total = t;
    m->update();
  }
}
double Meter::value() const { return c_ ? meter_of(c_)->value : 0; }
double Meter::total() const { return c_ ? meter_of(c_)->total : 0; }
int Meter::percent() const {
  return c_ ? detail::meter_percent(meter_of(c_)->value, meter_of(c_)->total) : 0;
}
// The caption is kept both on the widget, which is then updated, and on the control, so
// Control::text returns it.
Meter& Meter::caption(const std::string& text) {
  if (auto* m = meter_of(c_)) {
    m->caption = text;
    c_->caption = text;
    m->update();
  }
  return *this;
}
Meter& Meter::percentage(bool on) {
  if (auto* m = meter_of(c_)) m->show_percent = on;
  return *this;
}
Meter& Meter::bar_colors(Color start, Color end) {
  if (auto* m = meter_of(c_)) {
    m->start = start;
    m->end = end;
  }
  return *this;
}
Meter& Meter::vertical(bool on) {
  if (auto* m = meter_of(c_)) m->vertical = on;
  return *this;
}

Meter& Meter::gradient(int kind) {
  if (auto* m = meter_of(c_)) m->gradient_kind = kind;
  return *this;
}

// ---- Grid, Calendar -------------------------------------------------------------

namespace {
QTableView* view_of(ControlImpl* c) { return c ? static_cast<QTableView*>(c->widget) : nullptr; }
detail::GridModel* model_of(ControlImpl* c) {
  // Like view_of, this casts without checking, so it relies on the control having been declared as
  // a Grid.
  return c ? static_cast<detail::GridModel*>(view_of(c)->model()) : nullptr;
}
QCalendarWidget* calendar_of(ControlImpl* c) {
  return c ? static_cast<QCalendarWidget*>(c->widget) : nullptr;
}
}  // namespace

// The headings are replaced and the model is reset with its current row count. Widths apply by
// 0-based index and skip values of 0 or less: with {80, 0, 120}, only columns 0 and 2 are sized.
Grid& Grid::columns(const std::vector<std::string>& headings, const std::vector<int>& widths) {
  if (!c_) return *this;
  model_of(c_)->headings = headings;
  model_of(c_)->reset(model_of(c_)->rows);
  for (size_t i = 0; i < widths.size(); ++i)
    if (widths[i] > 0) view_of(c_)->setColumnWidth(static_cast<int>(i), widths[i]);
  return *this;
}
// The cell callback is stored on the control, and the model is reset to the new row count.
Grid& Grid::source(int rows, std::function<std::string(int, int)> cell) {
  if (!c_) return *this;
  c_->cell = std::move(cell);
  model_of(c_)->reset(rows);
  return *this;
}
// Columns are given 1-based and stored 0-based: {2, 3} becomes {1, 2}. The list is replaced, not
// added to.
Grid& Grid::right_aligned(const std::vector<int>& columns) {
  if (!c_) return *this;
  auto& right = model_of(c_)->right_columns;
  right.clear();
  for (int c : columns) right.push_back(c - 1);
  model_of(c_)->reset(model_of(c_)->rows);
  return *this;
}
// The current 1-based row is saved across the reset and restored afterwards. If the rows have
// shrunk below it, set_current clears the selection instead.
void Grid::refresh() {
  if (!c_) return;
  int row = current();
  model_of(c_)->reset(model_of(c_)->rows);
  set_current(row);
}
// The row is reported 1-based, with 0 when no row is current.
int Grid::current() const {
  if (!c_) return 0;
  int row = view_of(c_)->currentIndex().row();
  return row < 0 ? 0 : row + 1;
}
// A row outside 1..rows clears the current index. A valid row selects its first column and scrolls
// it into view.
void Grid::set_current(int row) {
  if (!c_) return;
  QTableView* v = view_of(c_);
  if (row < 1 || row > model_of(c_)->rows) {
    v->setCurrentIndex(QModelIndex());
    return;
  }
  QModelIndex index = v->model()->index(row - 1, 0);
  v->setCurrentIndex(index);
  v->scrollTo(index);
}
Grid& Grid::on_right_click(Action a) {
  if (c_) c_->on_right_click = std::move(a);
  return *this;
}
Grid& Grid::on_change(Action a) {
  if (c_) c_->on_change = std::move(a);
  return *this;
}
Grid& Grid::on_activate(Action a) {
  if (c_) c_->on_activate = std::move(a);
  return *this;
}
// The selection colours go on the view's palette and the heading colours on the horizontal
// header's own palette. The header background is set on both the Button and Window roles.
Grid& Grid::colors(Color selected_text, Color selected_back, Color heading_text, Color heading_back) {
  if (!c_) return *this;
  QPalette pal = c_->widget->palette();
  pal.setColor(QPalette::HighlightedText, detail::qcolor(selected_text));
  pal.setColor(QPalette::Highlight, detail::qcolor(selected_back));
  c_->widget->setPalette(pal);
  QPalette head = view_of(c_)->horizontalHeader()->palette();
  head.setColor(QPalette::ButtonText, detail::qcolor(heading_text));
  head.setColor(QPalette::Button, detail::qcolor(heading_back));
  head.setColor(QPalette::Window, detail::qcolor(heading_back));
  view_of(c_)->horizontalHeader()->setPalette(head);
  return *this;
}

int32_t Calendar::date() const { return c_ ? detail::from_qdate(calendar_of(c_)->selectedDate()) : 0; }
// A day of 0 is ignored, leaving the selected date as it was.
void Calendar::set_date(int32_t day) {
  if (c_ && day != 0) calendar_of(c_)->setSelectedDate(detail::to_qdate(day));
}
// setCurrentPage only changes the month on display; the selected date stays.
void Calendar::show_month(int year, int month) {
  if (c_) calendar_of(c_)->setCurrentPage(year, month);
}
int Calendar::shown_year() const { return c_ ? calendar_of(c_)->yearShown() : 0; }
int Calendar::shown_month() const { return c_ ? calendar_of(c_)->monthShown() : 0; }
Calendar& Calendar::on_change(Action a) {
  if (c_) c_->on_change = std::move(a);
  return *this;
}
Calendar& Calendar::on_activate(Action a) {
  if (c_) c_->on_activate = std::move(a);
  return *this;
}

// The callback is copied into the lambda and runs inside detail::guarded. update() schedules a
// repaint so the new painter is used soon.
Canvas& Canvas::on_paint(std::function<void(Painter&)> paint) {
  if (c_) {
    static_cast<detail::CanvasWidget*>(c_->widget)->paint = [paint](Painter& p) {
      detail::guarded([&] { paint(p); });
    };
    c_->widget->update();
  }
  return *this;
}
Canvas& Canvas::on_click(std::function<void(int, int)> click) {
  if (c_) {
    static_cast<detail::CanvasWidget*>(c_->widget)->click = [click](int x, int y) {
      detail::guarded([&] { click(x, y); });
    };
  }
  return *this;
}
// repaint() paints straight away, where the update() used by on_paint only schedules it.
void Canvas::repaint() {
  if (c_) c_->widget->repaint();
}

// Asking for a page beyond the number of pages adds numbered tabs. For example, with tabs "A" and
// "B", page(4) sends "A", "B", "3", "4" to set_items. The handle it returns declares controls onto
// page n of this folder.
Controls Folder::page(int n) {
  if (c_ && n > static_cast<int>(c_->pages.size())) {
    std::vector<std::string> titles;
    auto* tabs = static_cast<QTabWidget*>(c_->widget);
    for (int i = 0; i < tabs->count(); ++i) titles.push_back(from_q(tabs->tabText(i)));
    while (static_cast<int>(titles.size()) < n) titles.push_back(std::to_string(titles.size() + 1));
    detail::set_items(c_, titles);
  }
  return Controls(c_ ? c_->dlg : nullptr, id(), n);
}
// Tabs are numbered from 1, so 0 means no current tab or a null handle.
int Folder::current() const {
  return c_ ? static_cast<QTabWidget*>(c_->widget)->currentIndex() + 1 : 0;
}
void Folder::set_current(int n) {
  if (c_) static_cast<QTabWidget*>(c_->widget)->setCurrentIndex(n - 1);
}
Folder& Folder::on_change(Action a) {
  if (c_) c_->on_change = std::move(a);
  return *this;
}

}  // namespace kit
