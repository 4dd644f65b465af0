/*
 * Declares controls on a dialog and wraps the dialog's implementation. Each Controls factory asks
 * the DialogImpl to declare a control of one Kind on the current folder and page, then applies any
 * caption, items, bitmap, action or binding it was given. It returns a typed handle around the
 * resulting ControlImpl, which is null when there is no dialog. Dialog owns its DialogImpl, points
 * its Controls base at it, and forwards its setters and its activate, show and end calls to it.
 */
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
#include <QToolTip>

#include "kit/internal/dialog_impl.h"
#include "kit/internal/edit_setup.h"
#include "kit/internal/fonts.h"
#include "kit/data_grid.h"
#include "kit/internal/grid_model.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"

namespace kit {

using detail::ControlImpl;
using detail::Kind;
using detail::q;
using detail::from_q;

// ---- Controls ----------------------------------------------------------------

namespace {
// With no dialog the result is null, and the typed handles built from it act as no-ops.
ControlImpl* declare(detail::DialogImpl* d, int id, Kind k, int folder, int page) {
  return d ? d->declare(id, k, folder, page) : nullptr;
}
// An empty binding is ignored. Attaching a binding clears configured so the control is set up
// again.
void bind_control(ControlImpl* c, Binding b) {
  if (!c || !b) return;
  c->binding = std::move(b);
  c->configured = false;
}
}  // namespace

// An empty text leaves the caption as declare left it.
Say Controls::say(int id, const std::string& text) {
  ControlImpl* c = declare(d_, id, Kind::Say, folder_, page_);
  if (c && !text.empty()) detail::set_caption(c, text);
  return Say(c);
}

Get Controls::get(int id, Binding binding) {
  ControlImpl* c = declare(d_, id, Kind::Get, folder_, page_);
  bind_control(c, std::move(binding));
  return Get(c);
}

Get Controls::memo(int id, Binding binding) {
  ControlImpl* c = declare(d_, id, Kind::Memo, folder_, page_);
  bind_control(c, std::move(binding));
  return Get(c);
}

Button Controls::button(int id, const std::string& caption, Action action) {
  ControlImpl* c = declare(d_, id, Kind::Button, folder_, page_);
  if (c && !caption.empty()) detail::set_caption(c, caption);
  // An empty action is not stored, so any action already on the control is kept.
  if (c && action) c->action = std::move(action);
  return Button(c);
}

Button Controls::bitmap_button(int id, const std::string& file, const std::string& caption,
                               Action action) {
  ControlImpl* c = declare(d_, id, Kind::BmpButton, folder_, page_);
  if (c) {
    // The bitmap is set whether or not `file` is empty; the caption and action follow only when
    // given.
    detail::set_bitmap(c, file);
    if (!caption.empty()) detail::set_caption(c, caption);
    if (action) c->action = std::move(action);
  }
  return Button(c);
}

CheckBox Controls::check(int id, const std::string& caption, Binding binding) {
  ControlImpl* c = declare(d_, id, Kind::Check, folder_, page_);
  if (c && !caption.empty()) detail::set_caption(c, caption);
  bind_control(c, std::move(binding));
  return CheckBox(c);
}

RadioGroup Controls::radio(int id, const std::vector<std::string>& options, Binding binding) {
  ControlImpl* c = declare(d_, id, Kind::Radio, folder_, page_);
  // The options go through set_items, and the binding is attached afterwards.
  if (c && !options.empty()) detail::set_items(c, options);
  bind_control(c, std::move(binding));
  return RadioGroup(c);
}

ComboBox Controls::combo(int id, const std::vector<std::string>& items, Binding binding) {
  ControlImpl* c = declare(d_, id, Kind::Combo, folder_, page_);
  if (c && !items.empty()) detail::set_items(c, items);
  bind_control(c, std::move(binding));
  return ComboBox(c);
}

ListBox Controls::list(int id, const std::vector<std::string>& items, Binding binding) {
  ControlImpl* c = declare(d_, id, Kind::List, folder_, page_);
  if (c && !items.empty()) detail::set_items(c, items);
  bind_control(c, std::move(binding));
  return ListBox(c);
}

Folder Controls::folder(int id, const std::vector<std::string>& pages) {
  ControlImpl* c = declare(d_, id, Kind::Folder, folder_, page_);
  if (c && !pages.empty()) detail::set_items(c, pages);
  return Folder(c);
}

Control Controls::bitmap(int id, const std::string& file) {
  ControlImpl* c = declare(d_, id, Kind::Bitmap, folder_, page_);
  if (c && !file.empty()) detail::set_bitmap(c, file);
  return Control(c);
}

Control Controls::group(int id, const std::string& caption) {
  ControlImpl* c = declare(d_, id, Kind::Group, folder_, page_);
  if (c && !caption.empty()) detail::set_caption(c, caption);
  return Control(c);
}

Control Controls::line(int id) { return Control(declare(d_, id, Kind::Line, folder_, page_)); }

Meter Controls::meter(int id, double total) {
  ControlImpl* c = declare(d_, id, Kind::Meter, folder_, page_);
  // The total is written straight onto the meter widget without an update() call.
  if (c) static_cast<detail::MeterWidget*>(c->widget)->total = total;
  return Meter(c);
}

Canvas Controls::canvas(int id) { return Canvas(declare(d_, id, Kind::Canvas, folder_, page_)); }

Grid Controls::grid(int id) { return Grid(declare(d_, id, Kind::Grid, folder_, page_)); }

DataGrid Controls::data_grid(int id) { return DataGrid(declare(d_, id, Kind::DataGrid, folder_, page_)); }

Calendar Controls::calendar(int id) {
  ControlImpl* c = declare(d_, id, Kind::Calendar, folder_, page_);
  return Calendar(c);
}

// This only looks up an existing control. An unknown id or a missing dialog gives a null handle.
Control Controls::item(int id) const { return Control(d_ ? d_->find(id) : nullptr); }

// ---- Dialog ------------------------------------------------------------------

Dialog::Dialog(const std::string& resource, const std::string& title)
    : Controls(nullptr, 0, 0), impl_(std::make_unique<detail::DialogImpl>(resource, title)) {
  // The Controls base is built before impl_ exists, so d_ can only point at the implementation
  // here in the body.
  d_ = impl_.get();
  impl_->owner_ = this;
}

Dialog::~Dialog() = default;

const std::string& Dialog::resource() const { return impl_->resource_; }
std::string Dialog::title() const { return impl_->title(); }
void Dialog::set_title(const std::string& title) {
  impl_->dialog_->setWindowTitle(q(title));
  // The title is re-fitted only once the dialog is prepared; before that only the window title
  // changes.
  if (impl_->prepared_) impl_->fit_title();
}
void Dialog::set_size(int width, int height) {
  impl_->dialog_->resize(width, height);
  // sized_ records that code chose a size explicitly.
  impl_->sized_ = true;
}
void Dialog::default_size(int width, int height) {
  // A template with both width and height positive wins. For example, a template size of 300 x 0
  // still lets this size apply.
  if (impl_->tmpl_ && impl_->tmpl_->width > 0 && impl_->tmpl_->height > 0) return;
  set_size(width, height);
}
void Dialog::grow(int dw, int dh) { impl_->grow(dw, dh); }
void Dialog::set_font(const std::string& face, int height) {
  impl_->dialog_->setFont(detail::make_font(face, height));
}
void Dialog::set_position(int x, int y) {
  // An explicit position turns off centring.
  impl_->centered_ = false;
  impl_->dialog_->move(x, y);
}
void Dialog::set_colors(Color text, Color background) {
  QPalette pal = impl_->dialog_->palette();
  pal.setColor(QPalette::WindowText, detail::qcolor(text));
  pal.setColor(QPalette::Window, detail::qcolor(background));
  impl_->dialog_->setPalette(pal);
}
void Dialog::set_closable(bool on) { impl_->closable_ = on; }
bool Dialog::closable() const { return impl_->closable_; }
void Dialog::set_frameless() {
  // FramelessWindowHint is added to the existing flags rather than replacing them.
  impl_->dialog_->setWindowFlags(impl_->dialog_->windowFlags() | Qt::FramelessWindowHint);
}
void Dialog::on_click(Action action) { impl_->on_click_ = std::move(action); }
void Dialog::set_resizable(bool on) { impl_->resizable_ = on; }
void Dialog::set_message_box() { impl_->message_box_ = true; }
void Dialog::on_paint(std::function<void(Painter&)> paint) {
  impl_->paint_ = std::move(paint);
  // update() schedules a repaint so the new paint callback is used.
  impl_->dialog_->update();
}
Rect Dialog::geometry() const {
  const QRect r = impl_->dialog_->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}
void Dialog::on_init(Action action) { impl_->on_init_ = std::move(action); }
void Dialog::valid(Check clause) { impl_->valid_ = std::move(clause); }
// activate returns the DialogImpl's result, which result() also reads back afterwards.
int Dialog::activate() { return impl_->activate(); }
void Dialog::show() { impl_->show_modeless(); }
bool Dialog::end(int result) { return impl_->end(result); }
bool Dialog::is_open() const { return impl_->open_; }
int Dialog::result() const { return impl_->result_; }
void Dialog::refresh() { impl_->refresh_all(); }
bool Dialog::save_png(const std::string& file) { return impl_->save_png(file); }

}  // namespace kit
