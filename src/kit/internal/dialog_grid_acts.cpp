// The scripted user's hands on a dialog's data grids: clicks and edits sent
// as the real events a user's mouse and keyboard make.
#include <QApplication>
#include <QMouseEvent>

#include "kit/internal/data_grid_widget.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/tree_widget.h"
#include "kit/internal/qtext.h"
#include "xbase/keys.h"

namespace kit::detail {

namespace {
void click(QWidget* w, QPoint at, Qt::MouseButton button, bool twice) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
  if (!twice) return;
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QApplication::sendEvent(w, &release);
}
}  // namespace

bool DialogImpl::grid_act(int id, GridAct act, int column, const std::string& text, std::string& error) {
  ControlImpl* c = usable_control(id, error);
  if (!c) return false;
  // A plain grid answers a right or double click on its current row.
  if (c->kind == Kind::Grid && (act == GridAct::RightClick || act == GridAct::DoubleClick)) {
    Action& a = act == GridAct::RightClick ? c->on_right_click : c->on_activate;
    if (!a) {
      error = "la rejilla " + std::to_string(id) + " no responde a ese clic";
      return false;
    }
    guarded(a);
    return true;
  }
  // A tree view: the click lands on its selected row.
  if (c->kind == Kind::Tree && (act == GridAct::RightClick || act == GridAct::DoubleClick)) {
    auto* t = static_cast<TreeWidget*>(c->widget);
    TTreeView* v = t->view();
    if (!v || v->GetCurSel() < 0) {
      error = "el árbol " + std::to_string(id) + " no tiene una fila elegida";
      return false;
    }
    t->setFocus();
    const int y = (v->GetCurSel() - v->GetTopIndex()) * v->RowHeight() + 2;
    if (act == GridAct::DoubleClick) guarded([&] { v->LDblClick(v->nIndent, y); });
    else if (t->right_click) guarded([&] { t->right_click(v->GetCurSel()); });
    return true;
  }
  if (c->kind != Kind::DataGrid) {
    error = "el control " + std::to_string(id) + " no es una rejilla de datos";
    return false;
  }
  auto* g = static_cast<DataGridWidget*>(c->widget);
  if (!g->rows) {
    error = "la rejilla " + std::to_string(id) + " no tiene datos";
    return false;
  }
  g->setFocus();
  const int ncols = static_cast<int>(g->columns.size());
  if ((act == GridAct::EditCell || act == GridAct::ClickHeader) && (column < 1 || column > ncols)) {
    error = "la rejilla " + std::to_string(id) + " no tiene columna " + std::to_string(column);
    return false;
  }
  // The point of a column's cell on a row (or of its heading), panning to
  // it first.
  auto point = [&](int col, int row) {
    g->set_focus_col(col);
    for (const auto& [sc, x] : g->shown_columns())
      if (sc == col)
        return QPoint(x + 3, row < 0 ? g->header_height() / 2 : g->header_height() + row * g->row_height() + 3);
    return QPoint(-1, -1);
  };
  switch (act) {
    case GridAct::Top: g->handle_key(xb::K_CTRL_HOME); return true;
    case GridAct::End: g->handle_key(xb::K_CTRL_END); return true;
    case GridAct::ClickHeader:
      click(g, point(column - 1, -1), Qt::LeftButton, false);
      return true;
    case GridAct::DoubleClick:
    case GridAct::RightClick: {
      if (g->rows->empty()) {
        error = "la rejilla " + std::to_string(id) + " no tiene filas";
        return false;
      }
      const QPoint at = point(g->focus_col, g->rows->cursor());
      click(g, at, act == GridAct::RightClick ? Qt::RightButton : Qt::LeftButton, act == GridAct::DoubleClick);
      return true;
    }
    case GridAct::EditCell: {
      if (!g->start_edit(column - 1, q(text), true)) {
        error = "la columna " + std::to_string(column) + " de la rejilla " + std::to_string(id) +
                " no se puede modificar";
        return false;
      }
      if (!g->commit_edit()) {
        g->cancel_edit();
        error = "la rejilla rechazó el valor \"" + text + "\"";
        return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace kit::detail
