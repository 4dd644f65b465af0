#include "kit/internal/data_grid_widget.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPixmapCache>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "kit/app.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/qt_keys.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"
#include "kit/msgbox.h"
#include "kit/picture.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/std_strings.h"

namespace kit::detail {

namespace {
constexpr int kCellPad = 4;
}

DataGridWidget::DataGridWidget(QWidget* parent)
    : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this)), hbar_(new QScrollBar(Qt::Horizontal, this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  bar_->setRange(0, 0);
  hbar_->hide();
  QObject::connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncing_) return;
    first_col = frozen + v;
    if (focus_col >= frozen && focus_col < first_col) focus_col = first_col;
    update();
  });
  QObject::connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncing_ || !rows) return;
    guarded([&] {
      rows->go_position(static_cast<uint32_t>(v));
      moved();
    });
  });
}

void DataGridWidget::bind(GridSource& s) {
  source = &s;
  columns_changed();
}

void DataGridWidget::columns_changed() {
  if (!source) return;
  measured_.clear();
  length_stale_ = true;
  rows = std::make_unique<GridRows>(*source, columns);
  if (row_colors) rows->set_row_colors(row_colors);
  fit_rows();
  rows->top();
  update();
  // Columns come one by one: the scroll bar (and its count over the scope)
  // is set once they are all there.
  if (!sync_queued_) {
    sync_queued_ = true;
    QMetaObject::invokeMethod(this, [this] {
      sync_queued_ = false;
      moved();
    }, Qt::QueuedConnection);
  }
}

int DataGridWidget::header_height() const { return fontMetrics().height() + 2 + std::max(0, look.header_extra); }
int DataGridWidget::row_height() const { return fontMetrics().height() + 2 + std::max(0, look.row_extra); }

int DataGridWidget::view_width() const { return width() - bar_->width(); }
int DataGridWidget::view_height() const { return height() - (hbar_->isVisible() ? hbar_->height() : 0); }

void DataGridWidget::place_bars() {
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  hbar_->setVisible(look.horizontal_scroll);
  const int hb = look.horizontal_scroll ? w : 0;
  bar_->setGeometry(width() - w, 0, w, height() - hb);
  hbar_->setGeometry(0, height() - w, width() - w, w);
  sync_hbar();
}

// The horizontal bar counts the columns that can scroll (beside the frozen
// ones); its value is the first of them shown.
void DataGridWidget::sync_hbar() {
  const int scrollable = std::max(0, static_cast<int>(columns.size()) - frozen);
  syncing_ = true;
  hbar_->setRange(0, std::max(0, scrollable - 1));
  hbar_->setPageStep(1);
  hbar_->setValue(std::max(0, first_col - frozen));
  syncing_ = false;
}

void DataGridWidget::look_changed() {
  place_bars();
  if (rows) {
    fit_rows();
    moved();
  }
  update();
}

int DataGridWidget::column_width(int col) const {
  const GridColumn& c = columns[static_cast<size_t>(col)];
  const QFontMetrics fm = fontMetrics();
  int chars = c.width;
  // A picture's template is as wide as any value it shows.
  if (chars <= 0) chars = static_cast<int>(Picture::parse(c.picture).mask.size());
  if (chars <= 0) chars = 4;
  // Widths in characters are of this font's digits, which codes are made of
  // and which are wider than its average character; a text wider still (a
  // name in capitals) widens its column once it has been shown.
  int px = std::max(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))), chars * fm.averageCharWidth());
  if (!c.keep_width && static_cast<size_t>(col) < measured_.size())
    px = std::max(px, measured_[static_cast<size_t>(col)]);
  // A lookup column keeps room for the editor's button.
  if (c.lookup) px += row_height();
  return std::max(px, fm.horizontalAdvance(q(c.heading))) + 2 * kCellPad;
}

void DataGridWidget::measure_rows() {
  if (!rows) return;
  measured_.resize(columns.size(), 0);
  const QFontMetrics fm = fontMetrics();
  for (const GridRow& row : rows->rows())
    for (size_t c = 0; c < columns.size() && c < row.cells.size(); ++c)
      if (!columns[c].bitmap) measured_[c] = std::max(measured_[c], fm.horizontalAdvance(q(xb::rtrim_text(row.cells[c]))));
}

void DataGridWidget::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) {
    measured_.clear();
    measure_rows();
  }
  QWidget::changeEvent(e);
}

std::vector<std::pair<int, int>> DataGridWidget::shown_columns() const {
  std::vector<std::pair<int, int>> out;
  const int limit = view_width();
  int x = 0;
  const int n = static_cast<int>(columns.size());
  for (int col = 0; col < std::min(frozen, n); ++col) {
    out.emplace_back(col, x);
    x += column_width(col);
  }
  for (int col = std::max(first_col, frozen); col < n && x < limit; ++col) {
    out.emplace_back(col, x);
    x += column_width(col);
  }
  return out;
}

int DataGridWidget::column_at(int x) const {
  for (const auto& [col, cx] : shown_columns())
    if (x >= cx && x < cx + column_width(col)) return col;
  return -1;
}

int DataGridWidget::row_at(int y) const {
  if (!rows || y < header_height()) return -1;
  const int r = (y - header_height()) / row_height();
  return r < static_cast<int>(rows->rows().size()) ? r : -1;
}

void DataGridWidget::fit_rows() {
  if (!rows) return;
  rows->set_capacity(std::max(1, (view_height() - header_height()) / row_height()));
}

void DataGridWidget::moved() {
  if (!rows) return;
  measure_rows();
  syncing_ = true;
  // The logical length can cost a count over the whole scope: it is read
  // again only when rows may have come or gone (bind, refresh, append,
  // delete), not on every move.
  if (length_stale_) {
    length_ = rows->length();
    length_stale_ = false;
  }
  const uint32_t length = length_;
  bar_->setRange(length ? 1 : 0, static_cast<int>(length));
  bar_->setPageStep(std::max(1, rows->capacity()));
  bar_->setValue(static_cast<int>(rows->position()));
  syncing_ = false;
  update();
  if (on_change) guarded(on_change);
}

void DataGridWidget::reload() {
  if (!rows) return;
  length_stale_ = true;
  rows->refresh();
  moved();
}

void DataGridWidget::set_focus_col(int col) {
  const int n = static_cast<int>(columns.size());
  if (n == 0) return;
  focus_col = std::clamp(col, 0, n - 1);
  // Pan so the focused column shows beside the frozen ones.
  if (focus_col >= frozen) {
    if (focus_col < first_col) first_col = focus_col;
    while (first_col < focus_col) {
      bool shown = false;
      for (const auto& [c, x] : shown_columns())
        if (c == focus_col && x + column_width(c) <= view_width()) shown = true;
      if (shown) break;
      ++first_col;
    }
  }
  sync_hbar();
  update();
}

void DataGridWidget::resizeEvent(QResizeEvent*) {
  place_bars();
  if (!rows) return;
  fit_rows();
  moved();
}

void DataGridWidget::paint_cell(QPainter& p, const QRect& r, const CellColors& c) const {
  if (c.back_to) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, qcolor(c.back));
    g.setColorAt(1, qcolor(*c.back_to));
    p.fillRect(r, g);
  } else {
    p.fillRect(r, qcolor(c.back));
  }
  if (look.cells_3d) {
    p.setPen(QColor(255, 255, 255));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  }
}

namespace {
// An image cell's picture, read once per file name; a null pixmap when the
// file cannot be read.
QPixmap cell_pixmap(const std::string& name) {
  QString file = q(name).trimmed();
  if (file.isEmpty()) return {};
  QPixmap pm;
  if (QPixmapCache::find(file, &pm)) return pm;
  for (const char* ext : {"", ".bmp", ".png"}) {
    if (QFileInfo::exists(file + QLatin1String(ext))) {
      pm.load(file + QLatin1String(ext));
      break;
    }
  }
  QPixmapCache::insert(file, pm);
  return pm;
}
}  // namespace

void DataGridWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), qcolor(look.cell.back));
  const int hh = header_height(), rh = row_height();
  const int right = view_width();
  const auto shown = shown_columns();
  const int order = source ? source->order() : 0;
  // Heading row.
  for (const auto& [col, x] : shown) {
    const int w = column_width(col);
    const QRect r(x, 0, w, hh);
    const GridColumn& c = columns[static_cast<size_t>(col)];
    const CellColors& colours = c.order != 0 && c.order == order ? look.order_header : look.header;
    paint_cell(p, r, colours);
    p.setPen(qcolor(look.lines));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(qcolor(colours.text));
    p.drawText(r.adjusted(kCellPad, 0, -kCellPad, 0), Qt::AlignVCenter | Qt::AlignLeft, q(c.heading));
  }
  if (!rows) return;
  const CellColors& current_row = hasFocus() || editing() || !look.unfocused_selected ? look.selected
                                                                                      : *look.unfocused_selected;
  const auto& in_view = rows->rows();
  for (int i = 0; i < static_cast<int>(in_view.size()); ++i) {
    const GridRow& row = in_view[static_cast<size_t>(i)];
    const int y = hh + i * rh;
    for (const auto& [col, x] : shown) {
      const size_t c = static_cast<size_t>(col);
      const int w = column_width(col);
      CellColors colours = row.colors[c] ? *row.colors[c] : look.cell;
      if (i == rows->cursor()) colours = col == focus_col ? look.focused : current_row;
      const QRect r(x, y, w, rh);
      paint_cell(p, r, colours);
      if (columns[c].bitmap) {
        const QPixmap pm = cell_pixmap(row.cells[c]);
        if (!pm.isNull()) {
          const QPixmap fit = pm.height() > rh - 2 ? pm.scaledToHeight(rh - 2, Qt::SmoothTransformation) : pm;
          p.drawPixmap(x + (w - fit.width()) / 2, y + (rh - fit.height()) / 2, fit);
        }
      } else {
        p.setPen(qcolor(colours.text));
        Align a = columns[c].align;
        if (a == Align::Auto) {
          a = Align::Left;
          const std::string& t = row.cells[c];
          if (!t.empty() && t.find_first_not_of(" 0123456789.,-") == std::string::npos) a = Align::Right;
        }
        const int flags = Qt::AlignVCenter |
                          (a == Align::Right ? Qt::AlignRight : a == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft);
        const QRect text_box = r.adjusted(kCellPad, 0, -kCellPad, 0);
        QString text = q(row.cells[c]);
        if (columns[c].keep_width) text = p.fontMetrics().elidedText(text.trimmed(), Qt::ElideRight, text_box.width());
        p.drawText(text_box, flags, text);
      }
      p.setPen(qcolor(look.lines));
      if (look.vertical_lines) p.drawLine(x + w - 1, y, x + w - 1, y + rh - 1);
      if (look.horizontal_lines) p.drawLine(x, y + rh - 1, std::min(x + w, right) - 1, y + rh - 1);
    }
  }
  if (hasFocus() && !editing()) {
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, view_width(), view_height()).adjusted(0, 0, -1, -1));
  }
}

bool DataGridWidget::start_edit(int col, const QString& text, bool replace) {
  if (!rows || rows->empty() || col < 0 || col >= static_cast<int>(columns.size())) return false;
  const GridColumn& c = columns[static_cast<size_t>(col)];
  if (!c.editable || !c.assign) {
    beep();
    return false;
  }
  set_focus_col(col);
  int x = -1;
  for (const auto& [sc, sx] : shown_columns())
    if (sc == col) x = sx;
  if (x < 0) return false;
  cancel_edit();
  edit_col_ = col;
  QString shown = q(rows->rows()[static_cast<size_t>(rows->cursor())].cells[static_cast<size_t>(col)]);
  while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
  const QRect place(x, header_height() + rows->cursor() * row_height(), column_width(col), row_height());
  if (!c.choices.empty()) {
    auto* box = new QComboBox(this);
    for (const auto& choice : c.choices) box->addItem(q(choice));
    // Typed text picks the first choice it begins (any case).
    int at = replace ? box->findText(text.trimmed(), Qt::MatchStartsWith | Qt::MatchFixedString) : -1;
    if (at < 0) at = box->findText(shown.trimmed());
    box->setCurrentIndex(at >= 0 ? at : 0);
    box->setGeometry(place.adjusted(0, 0, 0, std::max(0, box->sizeHint().height() - place.height())));
    editor_ = box;
  } else {
    auto* line = new QLineEdit(this);
    line->setFrame(false);
    line->setText(replace ? text : shown);
    line->setGeometry(place);
    if (c.lookup) {
      // The lookup button stands inside the editor, at its right end.
      QIcon icon(QStringLiteral("Buscar2.bmp"));
      if (icon.isNull() || icon.availableSizes().isEmpty()) icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
      QAction* act = line->addAction(icon, QLineEdit::TrailingPosition);
      act->setToolTip(QStringLiteral("Buscar"));
      act->setObjectName(QStringLiteral("lookup"));
      const auto lookup = c.lookup;
      QObject::connect(act, &QAction::triggered, line, [this, line, lookup] {
        std::string result;
        guarded([&] { result = lookup(from_q(line->text())); });
        if (editor_ == line) {
          line->setText(q(result));
          line->setFocus();
        }
      });
    }
    editor_ = line;
  }
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Base, qcolor(look.editor.back));
  pal.setColor(QPalette::Text, qcolor(look.editor.text));
  editor_->setPalette(pal);
  editor_->installEventFilter(this);
  editor_->show();
  editor_->setFocus();
  return true;
}

QString DataGridWidget::editor_text() const {
  if (auto* box = qobject_cast<QComboBox*>(editor_)) return box->currentText();
  if (auto* line = qobject_cast<QLineEdit*>(editor_)) return line->text();
  return {};
}

bool DataGridWidget::commit_edit() {
  if (!editor_) return true;
  std::string error;
  GridRows::Edit result = GridRows::Edit::Failed;
  guarded([&] { result = rows->edit(edit_col_, from_q(editor_text()), error); });
  if (result == GridRows::Edit::Refused) {
    beep();
    editor_->setFocus();
    return false;
  }
  cancel_edit();
  moved();
  if (result == GridRows::Edit::Failed) msg_alert(error);
  return true;
}

void DataGridWidget::cancel_edit() {
  if (!editor_) return;
  QWidget* e = editor_;
  editor_ = nullptr;
  e->removeEventFilter(this);
  e->hide();
  e->deleteLater();
  setFocus();
  update();
}

bool DataGridWidget::eventFilter(QObject* obj, QEvent* e) {
  if (obj == editor_ && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      commit_edit();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      cancel_edit();
      return true;
    }
    if (xbase_key(*k) == xb::K_ALT_F1) {
      run_calculator_key();
      if (editor_) editor_->setFocus();
      return true;
    }
  }
  return QWidget::eventFilter(obj, e);
}

void DataGridWidget::run_calculator_key() {
  // A grid has no entry variable: the calculator's total stays with it and
  // the rows are left as they were. While the calculator waits for keys a
  // typed Alt+F1 goes to that wait, not here, so it only starts while idle.
  guarded([] {
    if (!xb::get_set_key(xb::K_ALT_F1).is_nil()) xb::run_set_key(xb::K_ALT_F1);
    else if (xb::function_exists("CALCUL")) xb::call_function("CALCUL");
  });
  update();
}

void DataGridWidget::delete_row() {
  if (!on_delete || !rows || rows->empty()) return;
  beep();
  MessageBoxSpec spec;
  spec.resource = "MSGYESNO";
  spec.title = "Por favor confirme";
  spec.text = "Desea eliminar este registro ?";
  spec.buttons = {"&Si", "&No"};
  spec.icon = MsgIcon::Question;
  if (message_box(spec) != 1) return;
  length_stale_ = true;
  guarded([&] {
    if (!rows->to_current()) return;
    source->here(on_delete);
    rows->refresh();
  });
  moved();
}

void DataGridWidget::append_row() {
  if (!on_append || !rows) return;
  length_stale_ = true;
  guarded([&] {
    const uint64_t mark = on_append();
    if (mark != 0) rows->go_to_mark(mark);
    else rows->refresh();
  });
  moved();
}

void DataGridWidget::handle_key(int key) {
  if (!rows) return;
  if (on_key) {
    bool handled = false;
    guarded([&] { handled = on_key(key); });
    if (handled) {
      update();
      return;
    }
  }
  const int last_col = static_cast<int>(columns.size()) - 1;
  switch (key) {
    case xb::K_DOWN:
      if (append_below && on_append && !rows->empty() && rows->cursor() + 1 == static_cast<int>(rows->rows().size())) {
        const uint64_t before = rows->rows().back().mark;
        rows->down();
        if (rows->rows().back().mark == before) {
          append_row();
          return;
        }
        break;
      }
      rows->down();
      break;
    case xb::K_UP: rows->up(); break;
    case xb::K_PGDN: rows->page_down(); break;
    case xb::K_PGUP: rows->page_up(); break;
    case xb::K_CTRL_HOME:
    case xb::K_CTRL_PGUP: rows->top(); break;
    case xb::K_CTRL_END:
    case xb::K_CTRL_PGDN: rows->bottom(); break;
    case xb::K_LEFT: set_focus_col(focus_col - 1); return;
    case xb::K_RIGHT: set_focus_col(focus_col + 1); return;
    case xb::K_HOME: set_focus_col(0); return;
    case xb::K_END: set_focus_col(last_col); return;
    case xb::K_ENTER:
      if (on_enter) guarded(on_enter);
      return;
    case xb::K_F4: start_edit(focus_col, {}, false); return;
    case xb::K_INS: append_row(); return;
    case xb::K_DEL: delete_row(); return;
    default:
      if (key >= 32 && key < 256) start_edit(focus_col, q(std::string(1, static_cast<char>(key))), true);
      return;
  }
  moved();
}

void DataGridWidget::keyPressEvent(QKeyEvent* e) {
  const int key = xbase_key(*e);
  if (key == 0 || key == xb::K_ESC || key == xb::K_TAB || key == xb::K_SH_TAB) {
    QWidget::keyPressEvent(e);  // the dialog's own keys
    return;
  }
  if (is_get_hot_key(key) && key != xb::K_F4) {
    // The grid's key handler first; what it leaves goes to the dialog's
    // SET KEY handlers.
    bool handled = false;
    if (on_key) guarded([&] { handled = on_key(key); });
    if (!handled && key == xb::K_ALT_F1) {
      run_calculator_key();
      handled = true;
    }
    if (!handled) QWidget::keyPressEvent(e);
    update();
    return;
  }
  handle_key(key);
}

void DataGridWidget::mousePressEvent(QMouseEvent* e) {
  setFocus();
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  const int col = column_at(x);
  if (y < header_height()) {
    if (col >= 0 && e->button() == Qt::LeftButton && on_header_click) guarded([&] { on_header_click(col); });
    update();
    return;
  }
  const int row = row_at(y);
  if (row < 0 || !rows) return;
  commit_edit();
  rows->set_cursor(row);
  if (col >= 0) set_focus_col(col);
  moved();
  if (e->button() == Qt::RightButton && on_right_click) guarded([&] { on_right_click(focus_col); });
}

void DataGridWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  const int row = row_at(static_cast<int>(e->position().y()));
  if (row < 0) return;
  if (on_double_click) guarded(on_double_click);
  else start_edit(focus_col, {}, false);
}

void DataGridWidget::wheelEvent(QWheelEvent* e) {
  if (!rows) return;
  const int steps = e->angleDelta().y() / 120;
  for (int i = 0; i < std::abs(steps); ++i) steps > 0 ? rows->up() : rows->down();
  moved();
}

}  // namespace kit::detail
