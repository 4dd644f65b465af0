#include "kit/frame.h"

#include <algorithm>
#include <map>

#include <QKeySequence>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "kit/app.h"
#include "kit/menu_look.h"
#include "kit/dialog.h"
#include "kit/internal/button_style.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_dialog.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/menu_style.h"
#include "kit/internal/qt_keys.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"
#include "kit/keyboard.h"
#include "kit/timer.h"

namespace kit {

namespace detail {

struct MenuNode {
  FrameImpl* frame = nullptr;
  QMenuBar* bar = nullptr;   // the menu bar's own node
  QMenu* menu = nullptr;     // a pop-up's menu
  QAction* action = nullptr; // the item (or the pop-up's entry in its parent)
  std::string text;
  std::vector<std::unique_ptr<MenuNode>> children;
};

// A message item is text, not a caption with an accelerator: each "&"
// shows as itself.
QString item_caption(const std::string& text) { return q(text).replace(QStringLiteral("&"), QStringLiteral("&&")); }

class KitMainWindow : public QMainWindow {
 public:
  explicit KitMainWindow(FrameImpl* f) : frame(f) {}
  FrameImpl* frame;

 protected:
  void closeEvent(QCloseEvent* e) override;
};

class FrameImpl : public KitWindow {
 public:
  FrameImpl(const std::string& title, const std::string& resource) : resource_(resource) {
    ensure_app();
    win = new KitMainWindow(this);
    win->setWindowTitle(q(title));
    area = new QMdiArea(win);
    win->setCentralWidget(area);
    toolbar = win->addToolBar(QStringLiteral("botones"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    status_label = new QLabel(win);
    win->statusBar()->addWidget(status_label, 1);
    bar_node.frame = this;
    bar_node.bar = win->menuBar();
  }
  ~FrameImpl() override {
    if (open_) window_closed(this);
    // MDI children are kit dialogs owned by their Dialog objects: hand
    // them back before the area goes.
    for (QMdiSubWindow* sub : area->subWindowList())
      if (auto* d = dynamic_cast<KitDialog*>(sub->widget())) {
        d->impl->force_close();
        d->impl->leave_mdi();
      }
    delete win;
  }

  std::string resource() const override { return resource_; }
  std::string title() const override { return from_q(win->windowTitle()); }
  std::vector<ControlView> controls() const override {
    std::vector<ControlView> out;
    auto add = [&](int id, const QWidget* w, const QString& text, int room) {
      if (!shown(w)) return;
      out.push_back({id, "say", from_q(seen_text(w, text, room)), {}, w->isEnabled()});
    };
    add(1, status_label, status_label->text(), status_label->contentsRect().width());
    int n = 2;
    // A tool button draws its text with 3 pixels to spare on each side.
    for (QToolButton* b : message_items) add(n++, b, item_text(b), b->contentsRect().width() - 6);
    // The button bar's text (company and period) is read like a say.
    if (bar_label) add(n++, bar_label, bar_label->text(), bar_label->contentsRect().width());
    return out;
  }
  // The bars' texts for the layout checker: each must fit its widget, and
  // the widgets must lie inside the window without overlapping.
  std::vector<ControlLayout> layout() const override {
    std::vector<ControlLayout> out;
    auto add = [&](int id, const QWidget* w, const QString& text, int padding) {
      ControlLayout c;
      c.id = id;
      c.kind = "say";
      c.text = from_q(text);
      const QPoint at = w->mapTo(win, QPoint(0, 0));
      c.rect = {at.x(), at.y(), w->width(), w->height()};
      c.container = {win->width(), win->height()};
      c.visible = shown(w);
      const QFontMetrics fm = w->fontMetrics();
      const QStringList lines = text.split(QLatin1Char('\n'));
      for (const QString& line : lines) c.need_w = std::max(c.need_w, fm.horizontalAdvance(line) + padding);
      c.need_h = fm.height() * static_cast<int>(lines.size());
      out.push_back(std::move(c));
    };
    auto margins = [](const QWidget* w) { return w->width() - w->contentsRect().width(); };
    add(1, status_label, status_label->text(), margins(status_label));
    int n = 2;
    for (QToolButton* b : message_items) add(n++, b, item_text(b), margins(b) + 6);
    if (bar_label) {
      add(n++, bar_label, bar_label->text(), margins(bar_label));
      // The company and period must be in sight: the bar's overflow hiding
      // them is a text lying outside the window.
      if (!out.back().visible) {
        out.back().visible = true;
        out.back().rect.x = win->width();
      }
    }
    return out;
  }
  // A message item's text as written ("&&" on the button is one "&").
  static QString item_text(const QToolButton* b) {
    QString t = b->text();
    return t.replace(QStringLiteral("&&"), QStringLiteral("&"));
  }
  // Shown on the screen: the widget and every parent up to the window.
  bool shown(const QWidget* w) const { return w && w->isVisibleTo(win) && w->width() > 0 && w->height() > 0; }
  // The text as a user sees it in `room` pixels: each line cut with "..."
  // when it does not fit.
  static QString seen_text(const QWidget* w, const QString& text, int room) {
    const QFontMetrics fm = w->fontMetrics();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
      if (fm.horizontalAdvance(line) > room) line = fm.elidedText(line, Qt::ElideRight, room);
    return lines.join(QLatin1Char('\n'));
  }
  int focused_id() const override { return 0; }
  bool is_open() const override { return open_; }
  bool modal() const override { return false; }
  bool busy() const override { return starting_up_; }
  QWidget* widget() const override { return win; }

  bool set_control(int id, const std::string&, std::string& error) override {
    error = "el marco no tiene un control " + std::to_string(id) + " que admita datos";
    return false;
  }
  bool focus_control(int id, std::string& error) override {
    error = "el marco no tiene un control " + std::to_string(id);
    return false;
  }
  bool press(const std::string& button, std::string& error) override {
    const auto actions = toolbar->actions();
    int number = 0;
    for (QAction* a : actions) {
      if (a->isSeparator()) continue;
      ++number;
      const std::string tip = from_q(a->toolTip());
      if (fold(tip) == fold(button) || std::to_string(number) == button) {
        if (!a->isEnabled()) {
          error = "el botón \"" + button + "\" está deshabilitado";
          return false;
        }
        a->trigger();
        return true;
      }
    }
    for (QToolButton* b : message_items)
      if (fold(from_q(item_text(b))) == fold(button)) {
        b->click();
        return true;
      }
    error = "no hay un botón \"" + button + "\" en la barra";
    return false;
  }
  bool choose_menu(const std::string& path, std::string& error) override {
    // An item of a bar button's pop-up on screen, as the user clicks it:
    // the pop-up closes, then the item acts.
    for (const auto& p : popups) {
      if (!p->menu || !p->menu->isVisible()) continue;
      for (const auto& c : p->children) {
        if (!c->action || fold(c->text) != fold(path)) continue;
        if (!c->action->isEnabled()) {
          error = "la opción \"" + path + "\" está deshabilitada";
          return false;
        }
        p->menu->hide();
        c->action->trigger();
        return true;
      }
    }
    MenuNode* node = find_node(path, &error);
    if (!node) return false;
    if (node->menu) {
      error = "\"" + path + "\" es un submenú, no una opción";
      return false;
    }
    node->action->trigger();
    return true;
  }
  void type_key(int key) override {
    if (note_typed_key(key)) return;
    auto press = qt_key_press(key);
    QWidget* target = QApplication::focusWidget();
    QApplication::sendEvent(target ? target : win, press.get());
  }
  bool save_png(const std::string& file) override {
    QPixmap pm = win->grab();
    // Open pop-up menus are windows of their own: draw them where they lie.
    {
      QPainter p(&pm);
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = qobject_cast<QMenu*>(w);
        if (m && m->isVisible()) p.drawPixmap(win->mapFromGlobal(m->pos()), m->grab());
      }
    }
    return !pm.isNull() && pm.save(QString::fromStdString(xb::cp1252_to_utf8(file)), "PNG");
  }
  bool request_close() override {
    if (!open_) return true;
    win->close();  // asks the frame's own closing question
    return !open_;
  }
  void force_close() override {
    allow_close = true;
    win->close();
    allow_close = false;
  }

  // Every menu of the frame gets the look's style (pop-ups do not inherit
  // their parent's style).
  void style_menu(QWidget* w) const {
    if (w) w->setStyle(menu_style ? static_cast<QStyle*>(menu_style.get()) : nullptr);
  }
  void style_all(MenuNode* node) const {
    if (node->menu) style_menu(node->menu);
    for (const auto& c : node->children) style_all(c.get());
  }
  // The node at `path`; with `error`, every step must also be enabled and
  // a failure is described there.
  MenuNode* find_node(const std::string& path, std::string* error = nullptr) {
    MenuNode* node = &bar_node;
    size_t start = 0;
    for (;;) {
      size_t slash = path.find('/', start);
      const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      MenuNode* next = nullptr;
      for (const auto& c : node->children)
        if (fold(c->text) == fold(part)) next = c.get();
      if (!next) {
        if (error) *error = "no hay una opción \"" + part + "\" en el menú";
        return nullptr;
      }
      if (error && next->action && !next->action->isEnabled()) {
        *error = "la opción \"" + part + "\" está deshabilitada";
        return nullptr;
      }
      node = next;
      if (slash == std::string::npos) return node;
      start = slash + 1;
    }
  }

  static std::string fold(const std::string& s) { return fold_caption(s); }

  void closed_now() {
    if (!open_) return;
    window_closed(this);
    open_ = false;
  }

  // Hides the items that give way while the bar lacks room for all of its
  // items whole (and its message, up to a usual length), shows them again
  // when it has it: items squeezed below their text would overlap or cut.
  void fit_status_bar() {
    QStatusBar* bar = win->statusBar();
    constexpr int kMessageRoom = 160;  // a longer message may be cut, not the items
    auto whole = [&] {
      if (bar->layout()) bar->layout()->activate();
      // Whole as the layout checker measures it: the text, the frame and
      // the 3 pixels a tool button keeps on each side.
      for (const QToolButton* b : message_items)
        if (!b->isHidden() &&
            b->contentsRect().width() - 6 < b->fontMetrics().horizontalAdvance(item_text(b)))
          return false;
      return status_label->width() >= std::min(status_label->sizeHint().width(), kMessageRoom);
    };
    for (QToolButton* b : giving_way) b->setHidden(false);
    for (QToolButton* b : giving_way) {
      if (whole()) return;
      b->setHidden(true);
    }
  }

  std::string resource_;
  KitMainWindow* win = nullptr;
  QMdiArea* area = nullptr;
  QToolBar* toolbar = nullptr;
  QLabel* status_label = nullptr;
  QLabel* bar_label = nullptr;
  std::unique_ptr<MenuStyle> menu_style;
  bool menu_colors = false;  // set_menu_colors styled the menus
  std::map<int, Frame::ButtonLook> button_looks;
  std::vector<QToolButton*> message_items;
  std::vector<QToolButton*> giving_way;  // in the order they give way
  QPixmap background, logo;
  int logo_dx = 0, logo_dy = 0;
  double logo_opacity = 1;
  MenuNode bar_node;
  std::vector<std::unique_ptr<MenuNode>> popups;
  Check ask_close;
  Action first_show;
  // The first-show action (the program's start-up) has not returned: the
  // frame is not yet the user's, even while a window it opened runs.
  bool starting_up_ = false;
  bool open_ = false;
  bool allow_close = false;
};

// Paints the MDI area's background: the picture tiled, the logo over it.
void paint_area_background(FrameImpl* f) {
  const QSize size = f->area->viewport()->size();
  if (f->logo.isNull() || size.isEmpty()) {
    if (!f->background.isNull()) f->area->setBackground(QBrush(f->background));
    return;
  }
  QPixmap canvas(size);
  canvas.fill(f->area->palette().color(QPalette::Dark));
  QPainter p(&canvas);
  if (!f->background.isNull()) p.fillRect(canvas.rect(), QBrush(f->background));
  p.setOpacity(f->logo_opacity);
  const int x = (size.width() - f->logo.width()) / 2 + f->logo_dx;
  const int y = (size.height() - f->logo.height()) / 2 + f->logo_dy;
  p.drawPixmap(x, y, f->logo);
  p.end();
  f->area->setBackground(QBrush(canvas));
}

// Repaints the background whenever the area changes size.
class AreaResizeFilter : public QObject {
 public:
  explicit AreaResizeFilter(FrameImpl* f) : QObject(f->area), frame_(f) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) paint_area_background(frame_);
    return false;
  }

 private:
  FrameImpl* frame_;
};

// Fits the status bar's items to its width whenever it changes size.
class StatusBarFitFilter : public QObject {
 public:
  explicit StatusBarFitFilter(FrameImpl* f) : QObject(f->win->statusBar()), frame_(f) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) frame_->fit_status_bar();
    return false;
  }

 private:
  FrameImpl* frame_;
};

void KitMainWindow::closeEvent(QCloseEvent* e) {
  if (!frame->allow_close && frame->ask_close) {
    bool ok = false;
    guarded([&] { ok = frame->ask_close(); });
    if (!ok && !has_pending()) {
      e->ignore();
      return;
    }
  }
  // MDI children close with the frame, each through its own end().
  for (QMdiSubWindow* sub : frame->area->subWindowList()) sub->close();
  frame->closed_now();
  e->accept();
}

}  // namespace detail

using detail::MenuNode;
using detail::q;
using detail::from_q;

// ---- MenuItem / Menu ----------------------------------------------------------

void MenuItem::enable(bool on) {
  if (n_ && n_->action) n_->action->setEnabled(on);
}
bool MenuItem::enabled() const { return n_ && n_->action && n_->action->isEnabled(); }
std::string MenuItem::text() const { return n_ ? n_->text : std::string(); }
void MenuItem::set_text(const std::string& text) {
  if (!n_) return;
  n_->text = text;
  if (n_->action) n_->action->setText(q(text));
}

void MenuItem::set_shortcut(const std::string& keys) {
  if (!n_ || !n_->action) return;
  n_->action->setShortcut(QKeySequence::fromString(q(keys), QKeySequence::PortableText));
  n_->action->setShortcutContext(Qt::WindowShortcut);
}
std::string MenuItem::shortcut() const {
  if (!n_ || !n_->action) return {};
  return from_q(n_->action->shortcut().toString(QKeySequence::PortableText));
}

Menu Menu::popup(const std::string& text) {
  if (!n_) return {};
  auto node = std::make_unique<MenuNode>();
  node->frame = n_->frame;
  node->text = text;
  if (n_->bar) node->menu = n_->bar->addMenu(q(text));
  else node->menu = n_->menu->addMenu(q(text));
  node->action = node->menu->menuAction();
  n_->frame->style_menu(node->menu);
  n_->children.push_back(std::move(node));
  return Menu(n_->children.back().get());
}

MenuItem Menu::item(const std::string& text, Action action, const std::string& message,
                    const std::string& bitmap) {
  if (!n_) return {};
  auto node = std::make_unique<MenuNode>();
  node->frame = n_->frame;
  node->text = text;
  QAction* a = n_->bar ? n_->bar->addAction(q(text)) : n_->menu->addAction(q(text));
  if (!message.empty()) a->setStatusTip(q(message));
  if (!bitmap.empty()) a->setIcon(QIcon(detail::load_image(bitmap)));
  QObject::connect(a, &QAction::triggered, a, [action](bool) {
    if (action) detail::guarded(action);
  });
  node->action = a;
  n_->children.push_back(std::move(node));
  return MenuItem(n_->children.back().get());
}

void Menu::separator() {
  if (!n_) return;
  if (n_->menu) n_->menu->addSeparator();
  else if (n_->bar) n_->bar->addSeparator();
}

void Menu::enable(bool on) {
  if (!n_) return;
  if (n_->bar) n_->bar->setEnabled(on);
  else if (n_->action) n_->action->setEnabled(on);
}

std::vector<MenuItem> Menu::items() const {
  std::vector<MenuItem> out;
  if (!n_) return out;
  for (const auto& c : n_->children)
    if (!c->menu) out.push_back(MenuItem(c.get()));
  return out;
}

void Menu::pop_up(int x, int y) {
  if (!n_ || !n_->menu) return;
  QPoint at = x < 0 ? QCursor::pos() : n_->frame->win->mapToGlobal(QPoint(x, y));
  n_->menu->popup(at);
}

Rect Menu::geometry() const {
  if (!n_ || !n_->menu || !n_->menu->isVisible()) return {};
  const QPoint at = n_->frame->win->mapFromGlobal(n_->menu->pos());
  return {at.x(), at.y(), n_->menu->width(), n_->menu->height()};
}

// ---- Frame --------------------------------------------------------------------

namespace {
Frame*& current_frame() {
  static Frame* f = nullptr;
  return f;
}
}  // namespace

Frame* main_frame() { return current_frame(); }

Frame::Frame(const std::string& title, const std::string& resource)
    : impl_(std::make_unique<detail::FrameImpl>(title, resource)) {
  current_frame() = this;
}

Frame::~Frame() {
  if (current_frame() == this) current_frame() = nullptr;
}

Rect Frame::geometry() const {
  const QRect r = impl_->win->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

Menu Frame::menu_bar() { return Menu(&impl_->bar_node); }

Menu Frame::new_popup() {
  auto node = std::make_unique<MenuNode>();
  node->frame = impl_.get();
  node->menu = new QMenu(impl_->win);
  impl_->style_menu(node->menu);
  impl_->popups.push_back(std::move(node));
  return Menu(impl_->popups.back().get());
}

void Frame::lock(bool locked) {
  impl_->win->menuBar()->setEnabled(!locked);
  impl_->toolbar->setEnabled(!locked);
}

void Frame::set_menu_look(std::shared_ptr<MenuLook> look) {
  detail::FrameImpl* f = impl_.get();
  // A look replaces the colours of set_menu_colors (the last call wins).
  if (look && f->menu_colors) {
    f->win->setStyleSheet({});
    f->menu_colors = false;
  }
  auto old = std::move(f->menu_style);
  if (look) f->menu_style = std::make_unique<detail::MenuStyle>(std::move(look));
  f->style_menu(f->win->menuBar());
  f->style_all(&f->bar_node);
  for (const auto& p : f->popups) f->style_all(p.get());
  f->win->menuBar()->update();
}

bool Frame::open_menu(const std::string& path) {
  detail::FrameImpl* f = impl_.get();
  MenuNode* node = f->find_node(path);
  if (!node || !node->menu) return false;
  QMenuBar* bar = f->win->menuBar();
  if (bar->actions().contains(node->action)) {
    bar->setActiveAction(node->action);
  } else {
    node->menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
  }
  for (QAction* a : node->menu->actions())
    if (a->isEnabled() && !a->isSeparator()) {
      node->menu->setActiveAction(a);
      break;
    }
  QApplication::processEvents();
  return node->menu->isVisible();
}

namespace {
QString css(Color c) { return detail::css_color(c); }
}  // namespace

void Frame::set_menu_colors(Color background, Color text, Color selection_start, Color selection_end,
                            Color selected_text, Color border) {
  // The colours replace a menu look (the last call wins).
  if (impl_->menu_style) set_menu_look(nullptr);
  impl_->menu_colors = true;
  impl_->win->setStyleSheet(
      QStringLiteral("QMenu { background: %1; color: %2; }"
                     "QMenu::item:selected { color: %3; border: 1px solid %4;"
                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6); }"
                     "QMenu::item:disabled { color: gray; }")
          .arg(css(background), css(text), css(selected_text), css(border), css(selection_start),
               css(selection_end)));
}

int Frame::add_button(const std::string& bitmap, const std::string& tooltip, Action action, int width,
                      int height) {
  QPixmap pm = detail::load_image(bitmap);
  QAction* a = impl_->toolbar->addAction(QIcon(pm), q(tooltip));
  a->setToolTip(q(tooltip));
  if (pm.isNull()) a->setText(q(tooltip));
  QObject::connect(a, &QAction::triggered, a, [action](bool) {
    if (action) detail::guarded(action);
  });
  // A button without its picture shows its tooltip as text, at the text's size.
  if (width > 0 && height > 0 && !pm.isNull())
    if (QWidget* w = impl_->toolbar->widgetForAction(a)) w->setFixedSize(width, height);
  int n = 0;
  for (QAction* x : impl_->toolbar->actions())
    if (!x->isSeparator()) ++n;
  return n;
}

void Frame::add_button_separator() { impl_->toolbar->addSeparator(); }

void Frame::enable_button(int number, bool on) {
  int n = 0;
  for (QAction* a : impl_->toolbar->actions()) {
    if (a->isSeparator()) continue;
    if (++n == number) a->setEnabled(on);
  }
}

bool Frame::button_enabled(int number) const {
  int n = 0;
  for (QAction* a : impl_->toolbar->actions()) {
    if (a->isSeparator()) continue;
    if (++n == number) return a->isEnabled() && impl_->toolbar->isEnabled();
  }
  return false;
}

void Frame::set_button_look(int number, const ButtonLook& look) {
  int n = 0;
  for (QAction* a : impl_->toolbar->actions()) {
    if (a->isSeparator()) continue;
    if (++n != number) continue;
    impl_->button_looks[number] = look;
    QWidget* w = impl_->toolbar->widgetForAction(a);
    if (!w) return;
    w->setStyleSheet(detail::button_style_sheet(look, QStringLiteral("QToolButton")));
    w->update();
    return;
  }
}

std::optional<Frame::ButtonLook> Frame::button_look(int number) const {
  const auto it = impl_->button_looks.find(number);
  if (it == impl_->button_looks.end()) return std::nullopt;
  return it->second;
}

Rect Frame::button_rect(int number) const {
  int n = 0;
  for (QAction* a : impl_->toolbar->actions()) {
    if (a->isSeparator()) continue;
    if (++n != number) continue;
    QWidget* w = impl_->toolbar->widgetForAction(a);
    if (!w) return {};
    const QPoint at = w->mapTo(impl_->win, QPoint(0, 0));
    return {at.x(), at.y(), w->width(), w->height()};
  }
  return {};
}

void Frame::set_bar_text(const std::string& text, Color text_color, Color background) {
  if (!impl_->bar_label) {
    impl_->bar_label = new QLabel(impl_->toolbar);
    impl_->bar_label->setAlignment(Qt::AlignCenter);
    impl_->bar_label->setAutoFillBackground(true);
    impl_->bar_label->setContentsMargins(12, 2, 12, 2);
    impl_->bar_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    impl_->toolbar->addWidget(impl_->bar_label);
  }
  QPalette pal = impl_->bar_label->palette();
  pal.setColor(QPalette::WindowText, detail::qcolor(text_color));
  pal.setColor(QPalette::Window, detail::qcolor(background));
  impl_->bar_label->setPalette(pal);
  // Blanks around a line only centred it; the label centres by itself, and
  // they would only make the label wider than the bar has room for.
  QStringList lines = q(text).split(QLatin1Char('\n'));
  for (QString& line : lines) line = line.trimmed();
  impl_->bar_label->setText(lines.join(QLatin1Char('\n')));
}

std::string Frame::bar_text() const {
  return impl_->bar_label ? from_q(impl_->bar_label->text()) : std::string();
}

void Frame::set_background(const std::string& image_file) {
  QPixmap pm = detail::load_image(image_file);
  if (pm.isNull()) return;
  impl_->background = pm;
  detail::paint_area_background(impl_.get());
}

void Frame::set_logo(const std::string& image_file, int dx, int dy, double opacity) {
  detail::FrameImpl* f = impl_.get();
  f->logo = detail::load_image(image_file);
  f->logo_dx = dx;
  f->logo_dy = dy;
  f->logo_opacity = opacity;
  static const char* const kFiltered = "zqLogoFilter";
  if (!f->area->viewport()->property(kFiltered).toBool()) {
    f->area->viewport()->installEventFilter(new detail::AreaResizeFilter(f));
    f->area->viewport()->setProperty(kFiltered, true);
  }
  detail::paint_area_background(f);
}

void Frame::set_icon(const std::string& image_file) {
  QPixmap pm = detail::load_image(image_file);
  if (!pm.isNull()) QApplication::setWindowIcon(QIcon(pm));
}

void Frame::set_message(const std::string& text) { impl_->status_label->setText(q(text)); }
std::string Frame::message() const { return from_q(impl_->status_label->text()); }

int Frame::add_message_item(const std::string& text, int width, Action on_click, bool leftmost) {
  auto* b = new QToolButton(impl_->win);
  b->setText(detail::item_caption(text));
  b->setAutoRaise(true);
  if (width > 0) b->setMinimumWidth(width);
  QObject::connect(b, &QToolButton::clicked, b, [on_click](bool) {
    if (on_click) detail::guarded(on_click);
  });
  if (leftmost) impl_->win->statusBar()->insertPermanentWidget(1, b);  // after the message
  else impl_->win->statusBar()->addPermanentWidget(b);
  impl_->message_items.push_back(b);
  return static_cast<int>(impl_->message_items.size());
}

void Frame::set_message_item(int number, const std::string& text) {
  if (number >= 1 && number <= static_cast<int>(impl_->message_items.size())) {
    QToolButton* b = impl_->message_items[static_cast<size_t>(number - 1)];
    const QString caption = detail::item_caption(text);
    if (b->text() == caption) return;
    b->setText(caption);
    if (!impl_->giving_way.empty()) impl_->fit_status_bar();
  }
}

void Frame::let_message_item_give_way(int number) {
  if (number < 1 || number > static_cast<int>(impl_->message_items.size())) return;
  if (impl_->giving_way.empty())
    impl_->win->statusBar()->installEventFilter(new detail::StatusBarFitFilter(impl_.get()));
  impl_->giving_way.push_back(impl_->message_items[static_cast<size_t>(number - 1)]);
  impl_->fit_status_bar();
}

void Frame::enable_message_item(int number, bool on) {
  if (number >= 1 && number <= static_cast<int>(impl_->message_items.size()))
    impl_->message_items[number - 1]->setEnabled(on);
}

void Frame::add_child(Dialog& dialog) {
  detail::DialogImpl* d = detail::Access::dialog(dialog);
  d->prepare();
  d->modal_ = false;
  d->open_ = true;
  d->result_ = 0;
  QMdiSubWindow* sub = impl_->area->addSubWindow(d->dialog_);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->show();
  d->dialog_->show();
}

void Frame::tile() { impl_->area->tileSubWindows(); }
void Frame::cascade() { impl_->area->cascadeSubWindows(); }

std::vector<std::string> Frame::child_titles() const {
  std::vector<std::string> out;
  for (QMdiSubWindow* sub : impl_->area->subWindowList())
    if (sub->widget()) out.push_back(from_q(sub->widget()->windowTitle()));
  return out;
}

void Frame::on_close(Check ask) { impl_->ask_close = std::move(ask); }
void Frame::on_first_show(Action action) { impl_->first_show = std::move(action); }

void Frame::run() {
  detail::FrameImpl* f = impl_.get();
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    // No screen to fill: a common one, or the size ZQ_MAIN_SIZE asks for
    // ("800x600"), so scenarios see the window as a user of that screen.
    int w = 1024, h = 768;
    if (const char* size = std::getenv("ZQ_MAIN_SIZE")) {
      int sw = 0, sh = 0;
      if (std::sscanf(size, "%dx%d", &sw, &sh) == 2 && sw >= 320 && sh >= 200) w = sw, h = sh;
    }
    f->win->resize(w, h);
    f->win->show();
  } else {
    f->win->showMaximized();
  }
  f->open_ = true;
  if (f->first_show) {
    f->starting_up_ = true;
    QTimer::singleShot(0, f->win, [f] {
      detail::guarded(f->first_show);
      f->starting_up_ = false;
    });
  }
  detail::window_opened(f);
  wait_until([f] { return !f->open_; });
}

void Frame::close() { impl_->force_close(); }
bool Frame::request_close() { return impl_->request_close(); }
bool Frame::is_open() const { return impl_->open_; }
bool Frame::save_png(const std::string& file) { return impl_->save_png(file); }

void wait_while_open(const Dialog& dialog) {
  wait_until([&dialog] { return !dialog.is_open(); });
}

}  // namespace kit
