#include "kit/internal/dialog_impl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QPainter>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include "kit/app.h"
#include "kit/internal/edit_setup.h"
#include "kit/internal/fonts.h"
#include "kit/internal/grid_model.h"
#include "kit/internal/widgets.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qt_keys.h"
#include "kit/internal/qtext.h"
#include "kit/keyboard.h"
#include "kit/layout_check.h"
#include "kit/msgbox.h"
#include "xbase/compare.h"
#include "xbase/keyboard.h"

namespace kit::detail {

// ---- KitDialog -------------------------------------------------------------

KitDialog::KitDialog(DialogImpl* i) : impl(i) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void KitDialog::done(int r) {
  if (allow_done) {
    QDialog::done(r);
    return;
  }
  guarded([&] { impl->end(r == QDialog::Rejected ? 0 : r); });
}

void KitDialog::reject() {
  if (allow_done) {
    QDialog::reject();
    return;
  }
  if (!impl->closable_) return;
  guarded([&] { impl->end(0); });
}

void KitDialog::closeEvent(QCloseEvent* e) {
  if (allow_done) {
    e->accept();
    return;
  }
  e->ignore();
  if (impl->closable_) guarded([&] { impl->end(0); });
}

void KitDialog::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  if (!impl->paint_) return;
  QtPainter painter(this);
  guarded([&] { impl->paint_(painter); });
}

void KitDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  impl->follow_resize();
  impl->place_scroll_bars();
}

void KitDialog::wheelEvent(QWheelEvent* e) {
  if (!impl->on_scroll_ || !impl->vbar_) {
    QDialog::wheelEvent(e);
    return;
  }
  impl->wheel(e->angleDelta().y());
  e->accept();
}

// Texts pass their clicks on to the dialog; edits, buttons and grids keep
// theirs.
void KitDialog::mousePressEvent(QMouseEvent* e) {
  QDialog::mousePressEvent(e);
  if (impl->on_click_ && e->button() == Qt::LeftButton) guarded(impl->on_click_);
}

void KitDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  impl->on_shown();
}

bool GetKeyFilter::eventFilter(QObject* obj, QEvent* e) {
  // A clear-first get selects its text when it is entered, so the first key
  // typed replaces it; a key typed after that edits. Regaining the focus
  // with the window is not entering: selecting then would make the next key
  // wipe out what was typed before the window went inactive.
  if (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    const bool with_window = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (e->type() == QEvent::FocusOut) {
      left_with_window_ = with_window;
    } else {
      const bool entered = !(left_with_window_ && with_window);
      left_with_window_ = false;
      if (entered && c_->picture.clear_first && c_->kind == Kind::Get) {
        auto* edit = static_cast<QLineEdit*>(c_->widget);
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
      }
    }
  }
  if (e->type() != QEvent::KeyPress) return QObject::eventFilter(obj, e);
  const int key = xbase_key(*static_cast<QKeyEvent*>(e));
  if (key == K_CTRL_W && c_->on_save_key) {
    if (c_->binding) c_->dlg->store_typed(c_);
    guarded(c_->on_save_key);
    return true;
  }
  if (is_get_hot_key(key)) {
    bool handled = false;
    guarded([&] {
      // The handler sees the value being edited, as READVAR's variable.
      // The field is not being left: its valid clause waits for that (a
      // valid that opens the same list as the key would open it twice).
      if (c_->binding) c_->dlg->store_typed(c_);
      handled = xb::run_set_key(key, c_->binding.name);
      if (handled) c_->dlg->refresh_all();
    });
    return handled;
  }
  if (c_->kind == Kind::Get && (key == K_DOWN || key == K_UP) && xb::get_set_key(key).is_block()) {
    // Up and Down reach a SET KEY handler bound to them, as the older
    // text-mode screens bind them (a comment line jumps back to the line's
    // first field). A number it answers is the entry field, from 1 in
    // declaration order, that the focus moves to; leaving the field there
    // runs its valid clause as any move does.
    guarded([&] {
      if (c_->binding) c_->dlg->store_typed(c_);
      xb::Value answered;
      if (!xb::run_set_key(key, c_->binding.name, &answered)) return;
      c_->dlg->refresh_all();
      if (answered.is_num()) c_->dlg->focus_field_number(static_cast<int>(answered.n()));
    });
    return true;
  }
  if (c_->kind == Kind::Get && c_->on_step && (key == K_DOWN || key == K_UP)) {
    guarded([&] { c_->on_step(key == K_DOWN ? 1 : -1); });
    return true;
  }
  if (c_->kind == Kind::Get && (key == K_ENTER || key == K_DOWN || key == K_UP)) {
    auto tab = qt_key_press(key == K_UP ? K_SH_TAB : K_TAB);
    QApplication::sendEvent(c_->widget, tab.get());
    return true;
  }
  return QObject::eventFilter(obj, e);
}

// ---- DialogImpl --------------------------------------------------------------

QWidget* ControlImpl::parent_widget() const {
  if (folder != 0) {
    ControlImpl* f = dlg->find(folder);
    if (f && f->kind == Kind::Folder && page >= 1 && page <= static_cast<int>(f->pages.size()))
      return f->pages[page - 1];
  }
  return dlg->dialog_;
}

DialogImpl::DialogImpl(const std::string& resource, const std::string& title)
    : resource_(resource), title_(title) {
  ensure_app();
  tmpl_ = load_template(resource);
  dialog_ = new KitDialog(this);
  dialog_->setFont(default_font());
  if (tmpl_) {
    if (title_.empty()) title_ = tmpl_->title;
    if (tmpl_->width > 0 && tmpl_->height > 0) {
      dialog_->resize(tmpl_->width, tmpl_->height);
      sized_ = true;
    }
    if (!tmpl_->font_face.empty() || tmpl_->font_height > 0)
      dialog_->setFont(make_font(tmpl_->font_face, tmpl_->font_height));
    for (const auto& t : tmpl_->controls) {
      auto kind = kind_of(t.kind);
      if (!kind) continue;
      ControlImpl* c = declare(t.id, *kind, t.folder, t.page);
      c->declared = false;
      apply_template_control(c, t);
    }
  }
  dialog_->setWindowTitle(q(title_));
  QObject::connect(qApp, &QApplication::focusChanged, dialog_,
                   [this](QWidget* o, QWidget* n) { on_focus_changed(o, n); });
}

DialogImpl::~DialogImpl() {
  if (open_) window_closed(this);
  open_ = false;
  delete dialog_;
}

QWidget* DialogImpl::widget() const { return dialog_; }

ControlImpl* DialogImpl::find(int id) const {
  for (const auto& c : controls_)
    if (c->id == id) return c.get();
  return nullptr;
}

ControlImpl* DialogImpl::control_of(const QWidget* w) const {
  for (; w && w != dialog_; w = w->parentWidget())
    for (const auto& c : controls_)
      if (c->widget == w) return c.get();
  return nullptr;
}

ControlImpl* DialogImpl::declare(int id, Kind kind, int folder, int page) {
  if (ControlImpl* c = find(id)) {
    if (c->kind != kind) {
      // The code's kind wins over the template's; the place is kept.
      const QRect geo = c->widget ? c->widget->geometry() : QRect();
      delete c->widget;
      c->widget = nullptr;
      c->pages.clear();
      c->radio_group = nullptr;
      c->kind = kind;
      create_widget(c);
      if (c->placed) c->widget->setGeometry(geo);
    }
    c->declared = true;
    return c;
  }
  auto owned = std::make_unique<ControlImpl>();
  ControlImpl* c = owned.get();
  c->dlg = this;
  c->id = id;
  c->kind = kind;
  c->folder = folder;
  c->page = page;
  c->declared = true;
  controls_.push_back(std::move(owned));
  create_widget(c);
  return c;
}

void DialogImpl::show_value(ControlImpl* c) {
  if (!c->binding) {
    if (c->kind == Kind::Get || c->kind == Kind::Memo) configure_edit(c);
    return;
  }
  xb::Value v;
  guarded([&] { v = c->binding.get(); });
  c->like = v;
  switch (c->kind) {
    case Kind::Get:
    case Kind::Memo:
      configure_edit(c);
      set_edit_text(c, format_value(v, c->picture));
      break;
    case Kind::Check: {
      auto* b = static_cast<QCheckBox*>(c->widget);
      QSignalBlocker block(b);
      b->setChecked(v.l());
      break;
    }
    case Kind::Radio: {
      int n = static_cast<int>(v.n());
      QSignalBlocker block(c->radio_group);
      if (auto* b = c->radio_group->button(n)) b->setChecked(true);
      break;
    }
    case Kind::Combo:
    case Kind::List: {
      int index = -1;
      const QStringList items = item_texts(c);
      if (v.is_num()) {
        index = static_cast<int>(v.n()) - 1;
      } else if (v.is_str()) {
        QString want = q(v.s()).trimmed();
        for (int i = 0; i < items.size(); ++i)
          if (items[i].trimmed() == want) index = i;
      }
      QSignalBlocker block(c->widget);
      if (c->kind == Kind::Combo) static_cast<QComboBox*>(c->widget)->setCurrentIndex(index);
      else static_cast<QListWidget*>(c->widget)->setCurrentRow(index);
      break;
    }
    case Kind::Calendar: {
      auto* cal = static_cast<QCalendarWidget*>(c->widget);
      QSignalBlocker block(cal);
      if (v.is_date() && v.d() != 0) cal->setSelectedDate(to_qdate(v.d()));
      break;
    }
    default:
      break;
  }
}

bool DialogImpl::store_typed(ControlImpl* c) {
  if (c->kind != Kind::Get && c->kind != Kind::Memo) return true;
  if (!c->widget->isEnabled() || c->read_only || !c->binding) return true;
  xb::Value v;
  if (!parse_value(edit_text(c), c->like, c->picture, v)) return false;
  c->binding.set(v);
  c->like = v;
  return true;
}

bool DialogImpl::typed_changed(ControlImpl* c) {
  if (c->kind != Kind::Get && c->kind != Kind::Memo) return false;
  xb::Value typed;
  if (!parse_value(edit_text(c), c->like, c->picture, typed)) return true;
  xb::Value held = c->like;
  if (c->binding) guarded([&] { held = c->binding.get(); });
  return typed.type() != held.type() || !xb::values_exactly_equal(typed, held);
}

bool DialogImpl::shows_accepted(ControlImpl* c) {
  if (!c->accepted || !c->refused_text.empty() || typed_changed(c)) return false;
  xb::Value held = c->like;
  if (c->binding) guarded([&] { held = c->binding.get(); });
  return held.type() == c->accepted->type() && xb::values_exactly_equal(held, *c->accepted);
}

bool DialogImpl::settle(ControlImpl* c, bool run_valid) {
  if (c->kind != Kind::Get && c->kind != Kind::Memo) return true;
  if (!c->widget->isEnabled() || c->read_only) return true;
  const std::string text = edit_text(c);
  xb::Value v;
  if (!parse_value(text, c->like, c->picture, v)) {
    beep();
    c->refused_text = text;
    // A beep alone leaves the user guessing why the field will not let go.
    if (c->like.is_date()) msg_stop("Fecha inválida: " + text + ".\nEscriba una fecha que exista (día-mes-año).", "Error.....");
    return false;
  }
  if (c->binding) {
    c->binding.set(v);
    c->like = v;
  } else {
    c->like = v;
  }
  if (!run_valid) {
    c->refused_text.clear();
    if (c->binding) show_value(c);
    refresh_when();
    return true;
  }
  if (c->valid) {
    bool ok = false;
    ++busy_;
    guarded([&] { ok = c->valid(); });
    --busy_;
    if (has_pending()) {
      c->accepted.reset();
      return false;
    }
    if (!ok) {
      c->refused_text = text;
      c->accepted.reset();
      return false;
    }
  }
  c->refused_text.clear();
  // The valid clause may have changed the value (a code completed): show it.
  if (c->binding) show_value(c);
  if (c->valid) {
    c->accepted = c->like;
    if (c->binding) guarded([&] { c->accepted = c->binding.get(); });
  }
  // It may also have set another field (the second bound of a pair copied
  // from the first): show each one whose value changed. Only the focused
  // get can hold typed text not yet read, and that is this one.
  if (c->valid)
    for (const auto& other : controls_) {
      ControlImpl* o = other.get();
      if (o == c || !o->binding || (o->kind != Kind::Get && o->kind != Kind::Memo)) continue;
      xb::Value now;
      guarded([&] { now = o->binding.get(); });
      if (now.type() != o->like.type() || !xb::values_exactly_equal(now, o->like)) show_value(o);
    }
  if (c->on_change) guarded(c->on_change);
  refresh_when();
  return true;
}

void DialogImpl::refresh_when() {
  for (const auto& c : controls_) {
    if (!c->when) continue;
    bool ok = true;
    guarded([&] { ok = c->when(); });
    c->widget->setEnabled(ok);
  }
}

void DialogImpl::refresh_all() {
  for (const auto& c : controls_) show_value(c.get());
  refresh_when();
}

void DialogImpl::press(ControlImpl* b) {
  if (!open_ || ending_) return;
  if ((!b->cancel || b->keep_typed) && current_get_ && current_get_->widget->isEnabled()) {
    if (refocus_pending_) return;
    // A button runs the focused get's valid clause only for a value it has
    // not accepted: one typed since, changed by the program meanwhile, or
    // never checked. A clause that opens a chooser (the VAT mode) must not
    // open it again at "Continuar" and take the chooser's first option for
    // the value the user saw. A finishing button (keep_typed) checks only
    // what was typed since the field was last stored: a changed date or
    // number goes through its valid clause (never saved unchecked), the
    // empty item code the line entry left behind does not stop it.
    const bool run_valid =
        b->cancel ? b->keep_typed && typed_changed(current_get_) : !shows_accepted(current_get_);
    if (!settle(current_get_, run_valid)) {
      refocus(current_get_);
      return;
    }
  }
  last_pressed = strip_accel(b->caption);
  if (b->action) {
    guarded(b->action);
  } else if (b->id == 1) {
    end(1);  // the usual OK button of a template
  } else if (b->id == 2) {
    end(0);  // the usual Cancel button of a template
  }
}

void DialogImpl::refocus(ControlImpl* g) {
  // Posted: the focus change that is under way must finish first. Focus
  // changes meanwhile settle nothing (no ping-pong between two gets).
  refocus_pending_ = true;
  QTimer::singleShot(0, dialog_, [this, g] {
    dialog_->activateWindow();
    g->widget->setFocus(Qt::OtherFocusReason);
    refocus_pending_ = false;
  });
}

bool DialogImpl::end(int result) {
  if (!open_ || ending_) return false;
  if (valid_) {
    bool ok = true;
    guarded([&] { ok = valid_(); });
    if (!ok && !has_pending()) return false;
  }
  ending_ = true;
  result_ = result;
  last_result = result;
  window_closed(this);
  open_ = false;
  dialog_->allow_done = true;
  dialog_->done(result);
  dialog_->allow_done = false;
  leave_mdi();
  ending_ = false;
  return true;
}

void DialogImpl::leave_mdi() {
  // An MDI child's frame goes with it; the dialog becomes a hidden window.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(dialog_->parentWidget())) {
    sub->setWidget(nullptr);
    dialog_->setParent(nullptr, dialog_->windowFlags());
    sub->close();
    sub->deleteLater();
  }
}

bool DialogImpl::request_close() {
  if (!open_) return true;
  dialog_->reject();  // the path of Esc and of the close box
  return !open_;
}

void DialogImpl::force_close() {
  if (!open_) return;
  result_ = 0;
  last_result = 0;
  window_closed(this);
  open_ = false;
  dialog_->allow_done = true;
  dialog_->done(0);
  dialog_->allow_done = false;
  leave_mdi();
}

void DialogImpl::prepare() {
  if (prepared_) return;
  prepared_ = true;
  auto_layout();
  fit_title();
  link_mnemonic_labels();
  base_size_ = dialog_->size();
  for (const auto& c : controls_) c->base_geometry = c->widget->geometry();
}

// A window manager cuts a title wider than its bar ("Term…ento"): the
// dialog grows to show it whole; its controls keep their places.
void DialogImpl::fit_title() {
  const int need = title_bar_need(from_q(dialog_->windowTitle()));
  if (dialog_->width() >= need) return;
  if (dialog_->minimumWidth() == dialog_->maximumWidth()) dialog_->setFixedWidth(need);
  else dialog_->resize(need, dialog_->height());
}

// A label's "&" letter moves the focus to the control declared after it, as
// a static text's mnemonic does: QLabel shows the letter underlined only
// when it has such a buddy (without one it would print the "&").
void DialogImpl::link_mnemonic_labels() {
  for (size_t i = 0; i < controls_.size(); ++i) {
    ControlImpl* say = controls_[i].get();
    if (say->kind != Kind::Say || say->caption.find('&') == std::string::npos) continue;
    for (size_t j = i + 1; j < controls_.size(); ++j) {
      QWidget* next = controls_[j]->widget;
      if (next && next->focusPolicy() != Qt::NoFocus) {
        static_cast<QLabel*>(say->widget)->setBuddy(next);
        break;
      }
    }
  }
}

void DialogImpl::follow_resize() {
  if (!prepared_ || !resizable_ || !base_size_.isValid()) return;
  const int dw = dialog_->width() - base_size_.width();
  const int dh = dialog_->height() - base_size_.height();
  for (const auto& c : controls_) {
    if (!(c->grow_w || c->grow_h || c->move_r || c->move_d) || c->folder != 0) continue;
    QRect g = c->base_geometry;
    if (c->move_r) g.translate(dw, 0);
    if (c->move_d) g.translate(0, dh);
    if (c->grow_w) g.setWidth(std::max(g.width() + dw, 10));
    if (c->grow_h) g.setHeight(std::max(g.height() + dh, 10));
    c->widget->setGeometry(g);
  }
}

void DialogImpl::grow(int dw, int dh) {
  dialog_->resize(dialog_->width() + dw, dialog_->height() + dh);
  sized_ = true;
  for (const auto& c : controls_) {
    if (!(c->grow_w || c->grow_h || c->move_r || c->move_d) || c->folder != 0) continue;
    QRect g = c->widget->geometry();
    if (c->move_r) g.translate(dw, 0);
    if (c->move_d) g.translate(0, dh);
    if (c->grow_w) g.setWidth(std::max(g.width() + dw, 10));
    if (c->grow_h) g.setHeight(std::max(g.height() + dh, 10));
    c->widget->setGeometry(g);
  }
}

// The window a modal dialog belongs to, which keeps it in front: the
// innermost kit window open, whatever window the system calls active (none
// while the program is not the application in front, as a terminal waiting
// on another's lock; then an unowned dialog may open behind the main
// window). The active window serves when no kit window is open.
QWidget* DialogImpl::owner_window() const {
  if (KitWindow* k = top_window(); k && k != this && k->widget()) {
    QWidget* w = k->widget()->window();
    if (w != dialog_ && w->isVisible()) return w;
  }
  return QApplication::activeWindow();
}

int DialogImpl::activate() {
  prepare();
  modal_ = true;
  open_ = true;
  result_ = 0;
  last_pressed.clear();
  if (QWidget* parent = owner_window(); parent && parent != dialog_) dialog_->setParent(parent, dialog_->windowFlags());
  if (centered_) {
    QRect area = dialog_->parentWidget() ? dialog_->parentWidget()->geometry()
                                         : QGuiApplication::primaryScreen()->availableGeometry();
    dialog_->move(area.center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
  }
  dialog_->exec();
  open_ = false;
  // The dialog never stays a child of another window: whoever owned it may
  // go first, and the dialog's widgets must live as long as this object.
  if (dialog_->parentWidget()) dialog_->setParent(nullptr, dialog_->windowFlags());
  rethrow_pending();
  return result_;
}

void DialogImpl::show_modeless() {
  prepare();
  modal_ = false;
  open_ = true;
  result_ = 0;
  if (centered_) {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    dialog_->move(area.center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
  }
  dialog_->show();
}

void DialogImpl::on_shown() {
  if (!open_) return;
  refresh_all();
  // The offscreen platform stacks nothing (and says so on each raise).
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) dialog_->raise();
  dialog_->activateWindow();
  // First focus: the first get that can take it, else the default button.
  ControlImpl* first = nullptr;
  for (const auto& c : controls_)
    if ((c->kind == Kind::Get || c->kind == Kind::Memo) && c->widget->isEnabled() && !c->read_only &&
        c->widget->isVisibleTo(dialog_)) {
      first = c.get();
      break;
    }
  if (first) {
    first->widget->setFocus(Qt::OtherFocusReason);
    current_get_ = first;
  } else {
    for (const auto& c : controls_)
      if (auto* b = qobject_cast<QPushButton*>(c->widget); b && b->isDefault()) b->setFocus();
  }
  if (on_init_) {
    QTimer::singleShot(0, dialog_, [this] {
      if (!open_) return;
      ++busy_;
      guarded(on_init_);
      --busy_;
    });
  }
  window_opened(this);
}

void DialogImpl::on_focus_changed(QWidget* old, QWidget* now) {
  if (!open_ || refocus_pending_ || ending_) return;
  ControlImpl* from = control_of(old);
  ControlImpl* to = now && now->window() == dialog_ ? control_of(now) : nullptr;
  if (from && old->window() == dialog_ && (from->kind == Kind::Get || from->kind == Kind::Memo)) {
    if (!now || now->window() != dialog_) return;  // another window took the focus
    const bool to_cancel = to && (to->kind == Kind::Button || to->kind == Kind::BmpButton) && to->cancel;
    if (!to_cancel && !settle(from)) {
      refocus(from);
      return;
    }
  }
  if (to && (to->kind == Kind::Get || to->kind == Kind::Memo)) {
    current_get_ = to;
    // Entering a field starts a new entry: what it shows now (a value the
    // program proposed, say) has not been checked.
    if (to != from) to->accepted.reset();
  }
  if (to && on_focus_) guarded([&] { on_focus_(to->id); });
}

}  // namespace kit::detail
