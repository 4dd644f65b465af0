#include "kit/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>

#include "kit/internal/dialog_impl.h"
#include "kit/internal/edit_setup.h"
#include "kit/internal/fonts.h"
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

std::string Control::text() const {
  if (!c_) return {};
  switch (c_->kind) {
    case Kind::Get:
    case Kind::Memo: return detail::edit_text(c_);
    case Kind::Say: return from_q(static_cast<QLabel*>(c_->widget)->text());
    default: return c_->caption;
  }
}

void Control::set_text(const std::string& text) {
  if (c_) detail::set_caption(c_, text);
}

void Control::enable(bool on) {
  if (c_) c_->widget->setEnabled(on);
}
bool Control::enabled() const { return c_ && c_->widget->isEnabled(); }
void Control::show(bool on) {
  if (c_) c_->widget->setVisible(on);
}
void Control::set_focus() {
  if (!c_) return;
  c_->widget->setFocus(Qt::OtherFocusReason);
  if (c_->kind == Kind::Get || c_->kind == Kind::Memo) c_->dlg->current_get_ = c_;
}
bool Control::has_focus() const { return c_ && c_->widget->hasFocus(); }

void Control::set_font(const std::string& face, int height, bool bold) {
  if (c_) c_->widget->setFont(detail::make_font(face, height, bold));
}

void Control::set_colors(Color text, Color background) {
  if (!c_) return;
  QPalette pal = c_->widget->palette();
  pal.setColor(QPalette::WindowText, detail::qcolor(text));
  pal.setColor(QPalette::Text, detail::qcolor(text));
  pal.setColor(QPalette::ButtonText, detail::qcolor(text));
  pal.setColor(QPalette::Window, detail::qcolor(background));
  pal.setColor(QPalette::Base, detail::qcolor(background));
  c_->widget->setPalette(pal);
  c_->widget->setAutoFillBackground(c_->kind != Kind::Say);
}

void Control::set_tooltip(const std::string& tip) {
  if (c_) c_->widget->setToolTip(q(tip));
}

void Control::move(int x, int y, int w, int h) {
  if (!c_) return;
  c_->placed = true;
  c_->widget->setGeometry(x, y, w, h);
}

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
Get& Get::password() {
  if (c_) {
    c_->password = true;
    if (auto* e = qobject_cast<QLineEdit*>(c_->widget)) e->setEchoMode(QLineEdit::Password);
  }
  return *this;
}
Get& Get::read_only(bool on) {
  if (c_) {
    c_->read_only = on;
    c_->configured = false;
  }
  return *this;
}
Get& Get::on_change(Action action) {
  if (c_) c_->on_change = std::move(action);
  return *this;
}
xb::Value Get::value() const {
  if (!c_) return {};
  return c_->binding ? c_->binding.get() : c_->like;
}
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
Button& Button::default_button() {
  if (c_) {
    auto* b = static_cast<QPushButton*>(c_->widget);
    b->setDefault(true);
    b->setAutoDefault(true);
  }
  return *this;
}
void Button::press() {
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
  int id = c_->radio_group->checkedId();
  return id < 0 ? 0 : id;
}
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
std::vector<std::string> ListControl::items() const {
  std::vector<std::string> out;
  if (!c_) return out;
  if (auto* cb = qobject_cast<QComboBox*>(c_->widget))
    for (int i = 0; i < cb->count(); ++i) out.push_back(from_q(cb->itemText(i)));
  if (auto* lw = qobject_cast<QListWidget*>(c_->widget))
    for (int i = 0; i < lw->count(); ++i) out.push_back(from_q(lw->item(i)->text()));
  return out;
}
int ListControl::selected() const {
  if (!c_) return 0;
  if (auto* cb = qobject_cast<QComboBox*>(c_->widget)) return cb->currentIndex() + 1;
  if (auto* lw = qobject_cast<QListWidget*>(c_->widget)) return lw->currentRow() + 1;
  return 0;
}
void ListControl::set_selected(int n) {
  if (!c_) return;
  if (auto* cb = qobject_cast<QComboBox*>(c_->widget)) cb->setCurrentIndex(n - 1);
  if (auto* lw = qobject_cast<QListWidget*>(c_->widget)) lw->setCurrentRow(n - 1);
}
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
void Canvas::repaint() {
  if (c_) c_->widget->repaint();
}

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

// ---- Controls ----------------------------------------------------------------

namespace {
ControlImpl* declare(detail::DialogImpl* d, int id, Kind k, int folder, int page) {
  return d ? d->declare(id, k, folder, page) : nullptr;
}
void bind_control(ControlImpl* c, Binding b) {
  if (!c || !b) return;
  c->binding = std::move(b);
  c->configured = false;
}
}  // namespace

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
  if (c && action) c->action = std::move(action);
  return Button(c);
}

Button Controls::bitmap_button(int id, const std::string& file, const std::string& caption,
                               Action action) {
  ControlImpl* c = declare(d_, id, Kind::BmpButton, folder_, page_);
  if (c) {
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
  if (c) static_cast<detail::MeterWidget*>(c->widget)->total = total;
  return Meter(c);
}

Canvas Controls::canvas(int id) { return Canvas(declare(d_, id, Kind::Canvas, folder_, page_)); }

Control Controls::item(int id) const { return Control(d_ ? d_->find(id) : nullptr); }

// ---- Dialog ------------------------------------------------------------------

Dialog::Dialog(const std::string& resource, const std::string& title)
    : Controls(nullptr, 0, 0), impl_(std::make_unique<detail::DialogImpl>(resource, title)) {
  d_ = impl_.get();
}

Dialog::~Dialog() = default;

const std::string& Dialog::resource() const { return impl_->resource_; }
std::string Dialog::title() const { return impl_->title(); }
void Dialog::set_title(const std::string& title) { impl_->dialog_->setWindowTitle(q(title)); }
void Dialog::set_size(int width, int height) {
  impl_->dialog_->resize(width, height);
  impl_->sized_ = true;
}
void Dialog::set_font(const std::string& face, int height) {
  impl_->dialog_->setFont(detail::make_font(face, height));
}
void Dialog::set_position(int x, int y) {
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
void Dialog::on_init(Action action) { impl_->on_init_ = std::move(action); }
void Dialog::valid(Check clause) { impl_->valid_ = std::move(clause); }
int Dialog::activate() { return impl_->activate(); }
void Dialog::show() { impl_->show_modeless(); }
bool Dialog::end(int result) { return impl_->end(result); }
bool Dialog::is_open() const { return impl_->open_; }
int Dialog::result() const { return impl_->result_; }
void Dialog::refresh() { impl_->refresh_all(); }
bool Dialog::save_png(const std::string& file) { return impl_->save_png(file); }

}  // namespace kit
