// Creating the widget of each kind of control, and what templates say of them.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "kit/internal/dialog_impl.h"
#include "kit/internal/splitter_widget.h"
#include "kit/internal/tree_widget.h"
#include "kit/internal/edit_setup.h"
#include "kit/internal/data_grid_widget.h"
#include "kit/internal/grid_model.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"
#include "xbase/dates.h"

namespace kit::detail {

// Day 0 stands for an empty date both ways: it gives an invalid QDate, and from_qdate turns an
// invalid QDate back into 0.
QDate to_qdate(int32_t day) {
  if (day == 0) return QDate();
  int y, m, d;
  xb::day_to_ymd(day, y, m, d);
  return QDate(y, m, d);
}

int32_t from_qdate(const QDate& date) {
  return date.isValid() ? xb::ymd_to_day(date.year(), date.month(), date.day()) : 0;
}

// A flat table: only the invisible root has rows and columns.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows; }
int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings.size());
}
namespace {
// Right for the columns of figures; the view's own alignment for the rest.
QVariant alignment(const std::vector<int>& right_columns, int column) {
  // QVariant() leaves the alignment to the view; a listed column is aligned right and centred
  // vertically, in its cells and its heading alike.
  if (std::find(right_columns.begin(), right_columns.end(), column) == right_columns.end()) return QVariant();
  return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
}
}  // namespace

// Cells come from the control's cell closure with a 1-based row and column, so view cell (0, 0)
// asks cell(1, 1); without the closure, or for any role but display, the answer is an empty
// QVariant.
QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::TextAlignmentRole) return alignment(right_columns, index.column());
  if (role != Qt::DisplayRole || !c_->cell) return QVariant();
  std::string text;
  guarded([&] { text = c_->cell(index.row() + 1, index.column() + 1); });
  return q(text);
}
// Only horizontal sections that have a heading get a text; a section past the headings stays
// blank.
QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role == Qt::TextAlignmentRole && o == Qt::Horizontal) return alignment(right_columns, section);
  if (role != Qt::DisplayRole || o != Qt::Horizontal || section >= static_cast<int>(headings.size()))
    return QVariant();
  return q(headings[section]);
}
// A full reset makes every attached view ask again for counts, cells and headings; set_caption
// uses it with the same row count to show new headings.
void GridModel::reset(int new_rows) {
  beginResetModel();
  rows = new_rows;
  endResetModel();
}

bool EnterFilter::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Return and keypad Enter run on_activate and are consumed there; without on_activate, and for
    // every other event, the base filter decides.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && c_->on_activate) {
      guarded(c_->on_activate);
      return true;
    }
  }
  return QObject::eventFilter(obj, e);
}

namespace {
struct KindName {
  Kind kind;
  const char* name;
};
// One table serves both directions: kind_name and kind_of search it in order, so a kind or a name
// missing from it gives "?" or nullopt. DataGrid is named "browse".
constexpr KindName kKinds[] = {
    {Kind::Say, "say"}, {Kind::Get, "get"}, {Kind::Memo, "memo"}, {Kind::Button, "button"},
    {Kind::BmpButton, "bmpbutton"}, {Kind::Check, "check"}, {Kind::Radio, "radio"},
    {Kind::Combo, "combo"}, {Kind::List, "list"}, {Kind::Folder, "folder"},
    {Kind::Bitmap, "bitmap"}, {Kind::Group, "group"}, {Kind::Line, "line"},
    {Kind::Meter, "meter"}, {Kind::Canvas, "canvas"}, {Kind::Grid, "grid"}, {Kind::DataGrid, "browse"},
    {Kind::Calendar, "calendar"}, {Kind::Tree, "tree"}, {Kind::Splitter, "splitter"}};

// Splits on every '|' and keeps empty pieces: "a|b" gives {"a", "b"} and "a|" gives {"a", ""};
// only an empty text gives no items.
std::vector<std::string> split_items(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

void fill_radio(ControlImpl* c, const std::vector<std::string>& options) {
  auto* box = c->widget;
  // The old layout is deleted before a new one is made, since a widget holds a single layout;
  // deleting it leaves the buttons alone, so they are taken out of the group and deleted next.
  delete box->layout();
  for (QAbstractButton* b : c->radio_group->buttons()) {
    c->radio_group->removeButton(b);
    delete b;
  }
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  int n = 1;
  for (const auto& o : options) {
    auto* rb = new QRadioButton(q(o), box);
    layout->addWidget(rb);
    // Button ids run from 1 in the order given: the numbers the binding receives and that
    // select_item (index + 1) looks up.
    c->radio_group->addButton(rb, n++);
  }
}
}  // namespace

const char* kind_name(Kind k) {
  for (const auto& kn : kKinds)
    if (kn.kind == k) return kn.name;
  return "?";
}

std::optional<Kind> kind_of(const std::string& name) {
  for (const auto& kn : kKinds)
    if (name == kn.name) return kn.kind;
  return std::nullopt;
}

void set_items(ControlImpl* c, const std::vector<std::string>& items) {
  switch (c->kind) {
    case Kind::Radio:
      fill_radio(c, items);
      break;
    case Kind::Combo: {
      auto* cb = static_cast<QComboBox*>(c->widget);
      // Signals are blocked while refilling, so clearing and adding items does not run
      // choice_changed, which would overwrite the binding and call on_change.
      QSignalBlocker block(cb);
      cb->clear();
      for (const auto& i : items) cb->addItem(q(i));
      break;
    }
    case Kind::List: {
      auto* lw = static_cast<QListWidget*>(c->widget);
      QSignalBlocker block(lw);
      lw->clear();
      for (const auto& i : items) lw->addItem(q(i));
      break;
    }
    case Kind::Folder: {
      auto* tabs = static_cast<QTabWidget*>(c->widget);
      for (size_t i = 0; i < items.size(); ++i) {
        // Existing tabs are renamed and keep their pages; extra items add new pages, and tabs
        // beyond the list stay as they are.
        if (i < c->pages.size()) {
          tabs->setTabText(static_cast<int>(i), q(items[i]));
        } else {
          auto* page = new QWidget();
          tabs->addTab(page, q(items[i]));
          c->pages.push_back(page);
        }
      }
      break;
    }
    default:
      break;
  }
}

QStringList item_texts(const ControlImpl* c) {
  QStringList items;
  switch (c->kind) {
    case Kind::Radio:
      for (QAbstractButton* b : c->radio_group->buttons()) items << b->text();
      break;
    case Kind::Combo: {
      auto* cb = static_cast<QComboBox*>(c->widget);
      for (int i = 0; i < cb->count(); ++i) items << cb->itemText(i);
      break;
    }
    case Kind::List: {
      auto* lw = static_cast<QListWidget*>(c->widget);
      for (int i = 0; i < lw->count(); ++i) items << lw->item(i)->text();
      break;
    }
    case Kind::Folder: {
      auto* tabs = static_cast<QTabWidget*>(c->widget);
      for (int i = 0; i < tabs->count(); ++i) items << tabs->tabText(i);
      break;
    }
    default:
      break;
  }
  return items;
}

// index is 0-based for every kind. A radio choice clicks the button, so the group's idClicked
// writes the binding and runs the clauses as a user's click would; an index with no button does
// nothing.
void select_item(ControlImpl* c, int index) {
  switch (c->kind) {
    case Kind::Radio:
      if (QAbstractButton* b = c->radio_group->button(index + 1)) b->click();
      break;
    case Kind::Combo:
      static_cast<QComboBox*>(c->widget)->setCurrentIndex(index);
      break;
    case Kind::List:
      c->widget->setFocus();
      static_cast<QListWidget*>(c->widget)->setCurrentRow(index);
      break;
    case Kind::Folder:
      static_cast<QTabWidget*>(c->widget)->setCurrentIndex(index);
      break;
    default:
      break;
  }
}

namespace {

// Each kind of control makes its widget and wires the widget's signals to
// the control's binding and clauses.
using WidgetMaker = QWidget* (*)(ControlImpl* c, QWidget* parent);

QWidget* make_say(ControlImpl*, QWidget* parent) {
  auto* l = new SayLabel(parent);
  l->setWordWrap(true);
  return l;
}

QWidget* make_get(ControlImpl* c, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->installEventFilter(new GetKeyFilter(e, c));
  // Only the user's edits: a text set by the program (a refresh) is
  // not typing.
  QObject::connect(e, &QLineEdit::textEdited, e, [e, c](const QString& text) {
    if (c->on_typing) guarded([&] { c->on_typing(from_q(text.left(e->cursorPosition()))); });
  });
  return e;
}

QWidget* make_memo(ControlImpl* c, QWidget* parent) {
  auto* m = new QPlainTextEdit(parent);
  m->installEventFilter(new GetKeyFilter(m, c));
  return m;
}

QWidget* make_button(ControlImpl* c, QWidget* parent) {
  auto* b = new QPushButton(parent);
  // Enter presses the focused button, else the default one, as users
  // of desktop dialogs expect.
  b->setAutoDefault(true);
  // Plain and bitmap buttons both hand the click to the dialog's press().
  QObject::connect(b, &QPushButton::clicked, b, [c] { guarded([&] { c->dlg->press(c); }); });
  return b;
}

QWidget* make_check(ControlImpl* c, QWidget* parent) {
  auto* b = new QCheckBox(parent);
  QObject::connect(b, &QCheckBox::toggled, b, [c](bool on) {
    guarded([&] {
      // A check box binding holds a logical. The binding is written before on_change and
      // refresh_when run, so both already see the new value.
      if (c->binding) c->binding.set(xb::Value::logical(on));
      if (c->on_change) c->on_change();
      c->dlg->refresh_when();
    });
  });
  return b;
}

QWidget* make_radio(ControlImpl* c, QWidget* parent) {
  auto* w = new QWidget(parent);
  // The group is a child of the container and goes with it; idClicked fires on a click, the user's
  // or select_item's, and the binding receives the button's id from 1.
  c->radio_group = new QButtonGroup(w);
  QObject::connect(c->radio_group, &QButtonGroup::idClicked, w, [c](int id) {
    guarded([&] {
      if (c->binding) c->binding.set(xb::Value::integer(id));
      if (c->on_change) c->on_change();
      c->dlg->refresh_when();
    });
  });
  return w;
}

// A combo or list bound to text keeps the chosen item's text; bound to a
// number, its position from 1.
auto choice_changed(ControlImpl* c) {
  // Example: a list bound to a number gets 3 when its third item (index 2) becomes current; a
  // cleared widget reports index -1, which gives 0, or an empty text when the binding is a text.
  return [c](int index) {
    guarded([&] {
      if (c->binding) {
        if (c->like.is_str()) {
          std::string text;
          if (c->kind == Kind::Combo)
            text = from_q(static_cast<QComboBox*>(c->widget)->itemText(index));
          else if (auto* it = static_cast<QListWidget*>(c->widget)->item(index))
            text = from_q(it->text());
          c->binding.set(xb::Value::str(text));
        } else {
          c->binding.set(xb::Value::integer(index + 1));
        }
      }
      if (c->on_change) c->on_change();
      c->dlg->refresh_when();
    });
  };
}

QWidget* make_combo(ControlImpl* c, QWidget* parent) {
  auto* cb = new QComboBox(parent);
  // currentIndexChanged keeps the binding in step with any change of choice, one made by the
  // program included; activated comes only from the user's choice and runs on_activate.
  QObject::connect(cb, &QComboBox::currentIndexChanged, cb, choice_changed(c));
  QObject::connect(cb, &QComboBox::activated, cb, [c](int) {
    if (c->on_activate) guarded(c->on_activate);
  });
  return cb;
}

QWidget* make_list(ControlImpl* c, QWidget* parent) {
  auto* lw = new QListWidget(parent);
  // The list activates on a double-click or, through EnterFilter, on Return or Enter.
  QObject::connect(lw, &QListWidget::currentRowChanged, lw, choice_changed(c));
  QObject::connect(lw, &QListWidget::itemDoubleClicked, lw, [c](QListWidgetItem*) {
    if (c->on_activate) guarded(c->on_activate);
  });
  lw->installEventFilter(new EnterFilter(lw, c));
  return lw;
}

QWidget* make_folder(ControlImpl* c, QWidget* parent) {
  auto* tabs = new QTabWidget(parent);
  // A tab change only runs on_change; no binding is written.
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [c](int) {
    if (c->on_change) guarded(c->on_change);
  });
  return tabs;
}

QWidget* make_line(ControlImpl*, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

QWidget* make_grid(ControlImpl* c, QWidget* parent) {
  auto* view = new QTableView(parent);
  // The model is a child of the view and reads its cells through the control. The view is
  // read-only and selects one whole row; its row numbers are hidden, and a row is the font's
  // height plus 6 pixels.
  view->setModel(new GridModel(view, c));
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->horizontalHeader()->setStretchLastSection(true);
  view->horizontalHeader()->setHighlightSections(false);
  // Moving the current row runs on_change, a double-click or Enter runs on_activate, and a
  // right-click, taken as a custom context menu request, runs on_right_click.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   [c](const QModelIndex&, const QModelIndex&) {
                     if (c->on_change) guarded(c->on_change);
                   });
  QObject::connect(view, &QTableView::doubleClicked, view, [c](const QModelIndex&) {
    if (c->on_activate) guarded(c->on_activate);
  });
  view->installEventFilter(new EnterFilter(view, c));
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, view, [c](const QPoint&) {
    if (c->on_right_click) guarded(c->on_right_click);
  });
  return view;
}

QWidget* make_calendar(ControlImpl* c, QWidget* parent) {
  auto* cal = new QCalendarWidget(parent);
  cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  cal->setGridVisible(false);
  // Month and day names are Spanish, and weeks start on Sunday.
  cal->setLocale(QLocale(QLocale::Spanish, QLocale::Colombia));
  cal->setFirstDayOfWeek(Qt::Sunday);
  QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [c, cal] {
    guarded([&] {
      // The binding gets the selected day as a day number (0 when the date is invalid); a click on
      // a day also runs on_activate.
      if (c->binding) c->binding.set(xb::Value::date(from_qdate(cal->selectedDate())));
      if (c->on_change) c->on_change();
    });
  });
  QObject::connect(cal, &QCalendarWidget::clicked, cal, [c](QDate) {
    if (c->on_activate) guarded(c->on_activate);
  });
  return cal;
}

const std::map<Kind, WidgetMaker>& widget_makers() {
  // Every kind in kKinds has a maker here, and plain and bitmap buttons share one; create_widget
  // reaches them with at(), which throws for a kind that is not listed.
  static const std::map<Kind, WidgetMaker> t = {
      {Kind::Say, make_say},
      {Kind::Get, make_get},
      {Kind::Memo, make_memo},
      {Kind::Button, make_button},
      {Kind::BmpButton, make_button},
      {Kind::Check, make_check},
      {Kind::Radio, make_radio},
      {Kind::Combo, make_combo},
      {Kind::List, make_list},
      {Kind::Folder, make_folder},
      {Kind::Bitmap, [](ControlImpl*, QWidget* parent) -> QWidget* { return new QLabel(parent); }},
      {Kind::Group, [](ControlImpl*, QWidget* parent) -> QWidget* { return new QGroupBox(parent); }},
      {Kind::Line, make_line},
      {Kind::Meter, [](ControlImpl*, QWidget* parent) -> QWidget* { return new MeterWidget(parent); }},
      {Kind::Canvas, [](ControlImpl*, QWidget* parent) -> QWidget* { return new CanvasWidget(parent); }},
      {Kind::Grid, make_grid},
      {Kind::DataGrid, [](ControlImpl*, QWidget* parent) -> QWidget* { return new DataGridWidget(parent); }},
      {Kind::Calendar, make_calendar},
      {Kind::Tree, [](ControlImpl*, QWidget* parent) -> QWidget* { return new TreeWidget(parent); }},
      {Kind::Splitter, [](ControlImpl* c, QWidget* parent) -> QWidget* { return new SplitterWidget(c, parent); }},
  };
  return t;
}

}  // namespace

void DialogImpl::create_widget(ControlImpl* c) {
  c->widget = widget_makers().at(c->kind)(c, c->parent_widget());
  if (c->kind == Kind::Group) c->widget->lower();  // a frame stays behind what it groups
}

void set_caption(ControlImpl* c, const std::string& text) {
  // The caption is stored for every kind, even one whose widget ignores it. For the kinds with
  // choices it is "a|b|c", split into items; for a grid it gives the headings.
  c->caption = text;
  switch (c->kind) {
    case Kind::Say:
      static_cast<QLabel*>(c->widget)->setText(q(text));
      break;
    case Kind::Button:
    case Kind::Check:
      static_cast<QAbstractButton*>(c->widget)->setText(q(text));
      break;
    case Kind::BmpButton: {
      auto* b = static_cast<QPushButton*>(c->widget);
      b->setText(q(text));
      break;
    }
    case Kind::Group:
      static_cast<QGroupBox*>(c->widget)->setTitle(q(text));
      break;
    case Kind::Get:
    case Kind::Memo:
      set_edit_text(c, text);
      break;
    case Kind::Meter:
      static_cast<MeterWidget*>(c->widget)->caption = text;
      c->widget->update();
      break;
    case Kind::Radio:
    case Kind::Combo:
    case Kind::List:
    case Kind::Folder:
      set_items(c, split_items(text));
      break;
    case Kind::Grid: {
      auto* model = static_cast<GridModel*>(static_cast<QTableView*>(c->widget)->model());
      model->headings = split_items(text);
      model->reset(model->rows);
      break;
    }
    case Kind::Bitmap: {
      c->file = text;
      // A bitmap control's caption is its image file. A picture placed by a template is stretched
      // to the control's size; otherwise it keeps its own size.
      QPixmap pm = load_image(text);
      auto* l = static_cast<QLabel*>(c->widget);
      l->setPixmap(pm);
      l->setScaledContents(c->placed);
      break;
    }
    default:
      break;
  }
}

void set_bitmap(ControlImpl* c, const std::string& file) {
  c->file = file;
  // A bitmap button shows the image as its icon at the image's size; an unreadable image (a null
  // pixmap) leaves the icon size as it was. A bitmap control takes the file through set_caption,
  // and other kinds only keep the name.
  if (c->kind == Kind::BmpButton) {
    QPixmap pm = load_image(file);
    auto* b = static_cast<QPushButton*>(c->widget);
    b->setIcon(QIcon(pm));
    if (!pm.isNull()) b->setIconSize(pm.size());
  } else if (c->kind == Kind::Bitmap) {
    set_caption(c, file);
  }
}

void DialogImpl::apply_template_control(ControlImpl* c, const TemplateControl& t) {
  // placed is set before the caption, so a bitmap control is scaled to the template's rectangle. A
  // bitmap button's text is "file|caption": "ok.bmp|Aceptar" gives the icon ok.bmp and the caption
  // Aceptar, and a text without '|' gives only the image.
  c->placed = true;
  c->widget->setGeometry(t.x, t.y, t.w, t.h);
  if (c->kind == Kind::BmpButton) {
    auto parts = split_items(t.text);
    set_bitmap(c, parts.empty() ? std::string() : parts[0]);
    set_caption(c, parts.size() > 1 ? parts[1] : std::string());
  } else {
    set_caption(c, t.text);
  }
}



std::string value_text(const ControlImpl* c) {
  switch (c->kind) {
    case Kind::Get:
    case Kind::Memo: {
      // A password field reports one '*' per byte of its text, so the reading shows its length but
      // not its letters.
      if (c->password) return std::string(edit_text(c).size(), '*');
      return edit_text(c);
    }
    case Kind::Check:
      // A check box reads "S" or "N"; a radio gives the chosen id from 1, or an empty text when
      // none is chosen.
      return static_cast<QCheckBox*>(c->widget)->isChecked() ? "S" : "N";
    case Kind::Radio: {
      int id = c->radio_group->checkedId();
      return id < 0 ? std::string() : std::to_string(id);
    }
    case Kind::Combo:
      return from_q(static_cast<QComboBox*>(c->widget)->currentText());
    case Kind::List: {
      auto* it = static_cast<QListWidget*>(c->widget)->currentItem();
      return it ? from_q(it->text()) : std::string();
    }
    case Kind::Folder:
      // The current tab from 1, or 0 when the folder has no tabs, since currentIndex is then -1.
      return std::to_string(static_cast<QTabWidget*>(c->widget)->currentIndex() + 1);
    case Kind::Tree: {
      // The selected row's text.
      const TTreeView* v = static_cast<const TreeWidget*>(c->widget)->view();
      const TTreeLink* l = v ? v->GetLinkAt(v->GetCurSel()) : nullptr;
      return l ? l->TreeItem.GetText() : std::string();
    }
    case Kind::DataGrid: {
      // The rows in view, one a line, the current one marked ">".
      const auto* g = static_cast<const DataGridWidget*>(c->widget);
      // Example: with two rows in view and the second one current, the text is "  A | B", then a
      // line break, then "> C | D".
      if (!g->rows) return {};
      std::string out;
      const auto& rows = g->rows->rows();
      for (size_t r = 0; r < rows.size(); ++r) {
        out += (r ? "\n" : "");
        out += static_cast<int>(r) == g->rows->cursor() ? ">" : " ";
        for (size_t col = 0; col < rows[r].cells.size(); ++col) out += (col ? " | " : " ") + rows[r].cells[col];
      }
      return out;
    }
    case Kind::Grid: {
      // The row number and its cells: "3: 76001 | Cali".
      auto* view = static_cast<QTableView*>(c->widget);
      // The row is given from 1, and each cell is the model's display text for it; with no current
      // row the text is empty.
      int row = view->currentIndex().row();
      if (row < 0) return {};
      std::string out = std::to_string(row + 1) + ":";
      for (int col = 0; col < view->model()->columnCount(); ++col)
        out += (col ? " | " : " ") + from_q(view->model()->data(view->model()->index(row, col)).toString());
      return out;
    }
    case Kind::Calendar: {
      int32_t day = from_qdate(static_cast<QCalendarWidget*>(c->widget)->selectedDate());
      return xb::day_to_text(day);
    }
    case Kind::Meter:
      // The meter reads as the percentage that meter_percent works out from its value and total,
      // followed by "%".
      return std::to_string(meter_percent(static_cast<MeterWidget*>(c->widget)->value,
                                          static_cast<MeterWidget*>(c->widget)->total)) + "%";
    default:
      return {};
  }
}

}  // namespace kit::detail
