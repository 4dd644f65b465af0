// What the scripted user and the transcript do with a dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QTableView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <cctype>

#include "kit/internal/dialog_impl.h"
#include "kit/internal/edit_setup.h"
#include "kit/internal/data_grid_widget.h"
#include "kit/internal/grid_model.h"
#include "xbase/dates.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qt_keys.h"
#include "kit/internal/qtext.h"
#include "kit/internal/tree_widget.h"
#include "kit/keyboard.h"

namespace kit::detail {

namespace {
std::string fold(const std::string& s) { return fold_caption(s); }

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// An item by its number (from 1) or by its text.
int pick_index(const QStringList& items, const std::string& want) {
  if (all_digits(want)) return std::stoi(want) - 1;
  for (int i = 0; i < items.size(); ++i)
    if (fold(from_q(items[i])) == fold(want)) return i;
  return -1;
}
}  // namespace

std::string DialogImpl::title() const { return from_q(dialog_->windowTitle()); }

std::vector<ControlView> DialogImpl::controls() const {
  std::vector<ControlView> out;
  for (const auto& c : controls_) {
    ControlView v;
    v.id = c->id;
    v.kind = kind_name(c->kind);
    v.enabled = c->widget->isEnabled();
    // Hidden by code, or on a folder page not shown.
    v.visible = c->widget->isVisibleTo(dialog_);
    switch (c->kind) {
      case Kind::Say: v.text = from_q(static_cast<QLabel*>(c->widget)->text()); break;
      case Kind::Get: case Kind::Memo: break;
      case Kind::DataGrid: {
        const auto* g = static_cast<const DataGridWidget*>(c->widget);
        for (size_t col = 0; col < g->columns.size(); ++col)
          v.text += (col ? "|" : "") + g->columns[col].heading;
        break;
      }
      case Kind::Grid: {
        auto* model = static_cast<QTableView*>(c->widget)->model();
        for (int col = 0; col < model->columnCount(); ++col)
          v.text += (col ? "|" : "") + from_q(model->headerData(col, Qt::Horizontal).toString());
        break;
      }
      case Kind::Tree: {
        // The rows in view, one a line.
        const TTreeView* t = static_cast<const TreeWidget*>(c->widget)->view();
        if (!t) break;
        const int shown = c->widget->height() / std::max(1, t->RowHeight()) + 1;
        for (int r = t->GetTopIndex(); r < t->nCount() && r < t->GetTopIndex() + shown; ++r)
          v.text += (v.text.empty() ? "" : "\n") + t->GetLinkAt(r)->TreeItem.GetText();
        break;
      }
      default: v.text = c->caption; break;
    }
    v.value = value_text(c.get());
    out.push_back(std::move(v));
  }
  return out;
}

int DialogImpl::focused_id() const {
  // The window's own focus widget: the one that has the focus whenever
  // this window is the active one.
  QWidget* f = QApplication::focusWidget();
  if (!f || f->window() != dialog_) f = dialog_->focusWidget();
  if (!f) return 0;
  ControlImpl* c = control_of(f);
  return c ? c->id : 0;
}

ControlImpl* DialogImpl::usable_control(int id, std::string& error) const {
  ControlImpl* c = find(id);
  if (!c) {
    error = "no existe el control " + std::to_string(id);
    return nullptr;
  }
  if (!c->widget->isEnabled()) {
    error = "el control " + std::to_string(id) + " está deshabilitado";
    return nullptr;
  }
  return c;
}

bool DialogImpl::focus_control(int id, std::string& error) {
  ControlImpl* c = usable_control(id, error);
  if (!c) return false;
  // After a nested window closed, the dialog may not be the active window
  // again, and then moving the focus is not signalled: settle the get being
  // left here, as the focus change would.
  if (current_get_ && current_get_ != c && !dialog_->isActiveWindow() && !settle(current_get_)) {
    error = "el control " + std::to_string(current_get_->id) + " no acepta su valor";
    return false;
  }
  const bool entering = c != current_get_;
  c->widget->setFocus(Qt::TabFocusReason);
  if (c->kind == Kind::Get || c->kind == Kind::Memo) {
    // As on_focus_changed: a field entered starts a new entry.
    if (entering) c->accepted.reset();
    current_get_ = c;
  }
  return true;
}

int DialogImpl::field_number(const ControlImpl* c) const {
  int n = 0;
  for (const auto& f : controls_) {
    if (f->kind != Kind::Get && f->kind != Kind::Memo) continue;
    ++n;
    if (f.get() == c) return n;
  }
  return 0;
}

void DialogImpl::focus_field_number(int n) {
  int at = 0;
  for (const auto& f : controls_)
    if ((f->kind == Kind::Get || f->kind == Kind::Memo) && ++at == n) {
      std::string error;
      (void)focus_control(f->id, error);  // a disabled or hidden field keeps the focus where it is
      return;
    }
}

bool DialogImpl::set_control(int id, const std::string& text, std::string& error) {
  ControlImpl* c = usable_control(id, error);
  if (!c) return false;
  switch (c->kind) {
    case Kind::Get:
    case Kind::Memo:
      if (c->read_only) {
        error = "el control " + std::to_string(id) + " es de solo lectura";
        return false;
      }
      // As a user would: move into the field (the one left is settled), then type.
      if (!focus_control(id, error)) return false;
      set_edit_text(c, text);
      return true;
    case Kind::Check: {
      const std::string f = fold(text);
      const bool on = f == "s" || f == "si" || f == "t" || f == "y" || f == "1" || f == "x";
      auto* b = static_cast<QCheckBox*>(c->widget);
      if (b->isChecked() != on) b->click();
      return true;
    }
    case Kind::Radio:
    case Kind::Combo:
    case Kind::List:
    case Kind::Folder: {
      const QStringList items = item_texts(c);
      const int i = pick_index(items, text);
      if (i < 0 || i >= items.size()) break;
      select_item(c, i);
      return true;
    }
    case Kind::DataGrid: {
      // Digits: the key position; else the first row in view showing the text.
      auto* g = static_cast<DataGridWidget*>(c->widget);
      if (!g->rows) break;
      g->setFocus();
      if (all_digits(text)) {
        g->rows->go_position(static_cast<uint32_t>(std::stoul(text)));
        g->moved();
        return true;
      }
      const auto& rows = g->rows->rows();
      for (size_t r = 0; r < rows.size(); ++r)
        for (const auto& cell : rows[r].cells)
          if (fold(cell).find(fold(text)) != std::string::npos) {
            g->rows->set_cursor(static_cast<int>(r));
            g->moved();
            return true;
          }
      error = "ninguna fila a la vista muestra \"" + text + "\"";
      return false;
    }
    case Kind::Grid: {
      auto* view = static_cast<QTableView*>(c->widget);
      auto* model = view->model();
      int row = -1;
      if (all_digits(text)) {
        row = std::stoi(text) - 1;
      } else {
        // The first row whose cells contain the text.
        for (int r = 0; r < model->rowCount() && row < 0; ++r)
          for (int col = 0; col < model->columnCount(); ++col)
            if (fold(from_q(model->data(model->index(r, col)).toString())).find(fold(text)) !=
                std::string::npos) {
              row = r;
              break;
            }
      }
      if (row < 0 || row >= model->rowCount()) break;
      view->setFocus();
      view->setCurrentIndex(model->index(row, 0));
      return true;
    }
    case Kind::Tree: {
      // Digits: the row number (from 1); else the first row showing the text.
      TTreeView* t = static_cast<TreeWidget*>(c->widget)->view();
      if (!t) break;
      int row = -1;
      if (all_digits(text)) row = std::stoi(text) - 1;
      for (int r = 0; r < t->nCount() && row < 0; ++r)
        if (fold(t->GetLinkAt(r)->TreeItem.GetText()).find(fold(text)) != std::string::npos) row = r;
      if (row < 0 || row >= t->nCount()) {
        error = "ninguna fila del árbol muestra \"" + text + "\"";
        return false;
      }
      c->widget->setFocus();
      t->SetCurSel(row);
      guarded([t] { t->Change(); });
      return true;
    }
    case Kind::Calendar: {
      int32_t day = xb::text_to_day(text);
      if (day == 0) {
        error = "fecha no válida: " + text;
        return false;
      }
      auto* cal = static_cast<QCalendarWidget*>(c->widget);
      cal->setSelectedDate(to_qdate(day));
      Q_EMIT cal->clicked(cal->selectedDate());
      return true;
    }
    default:
      error = "el control " + std::to_string(id) + " (" + kind_name(c->kind) + ") no admite datos";
      return false;
  }
  error = "el control " + std::to_string(id) + " no tiene la opción \"" + text + "\"";
  return false;
}

bool DialogImpl::press(const std::string& button, std::string& error) {
  const bool by_number = all_digits(button);
  for (const auto& c : controls_) {
    if (c->kind != Kind::Button && c->kind != Kind::BmpButton) continue;
    if (by_number ? c->id != std::stoi(button) : fold(c->caption) != fold(button)) continue;
    if (!c->widget->isEnabled()) {
      error = "el botón \"" + button + "\" está deshabilitado";
      return false;
    }
    static_cast<QAbstractButton*>(c->widget)->click();
    return true;
  }
  error = "no hay un botón \"" + button + "\"";
  return false;
}

bool DialogImpl::choose_menu(const std::string& path, std::string& error) {
  error = "la ventana no tiene menú (\"" + path + "\")";
  return false;
}

void DialogImpl::type_key(int key) {
  if (note_typed_key(key)) return;
  QPointer<QWidget> target = QApplication::focusWidget();
  // Before the window system activates the dialog, its own focus widget is
  // where the key would go.
  if (!target || target->window() != dialog_) target = dialog_->focusWidget();
  if (!target) target = dialog_;
  auto press = qt_key_press(key);
  auto release = qt_key_release(key);
  QApplication::sendEvent(target, press.get());
  if (target) QApplication::sendEvent(target, release.get());
}

bool DialogImpl::save_png(const std::string& file) {
  prepare();
  if (!dialog_->isVisible()) refresh_all();
  dialog_->ensurePolished();
  QPixmap pm = dialog_->grab();
  return !pm.isNull() && pm.save(QString::fromStdString(xb::cp1252_to_utf8(file)), "PNG");
}

}  // namespace kit::detail
