#include "kit/popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "kit/app.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/menu_style.h"
#include "kit/internal/qt_keys.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"
#include "kit/menu_look.h"

namespace kit {

namespace detail {

class PopupMenuImpl : public KitWindow {
 public:
  PopupMenuImpl(const std::vector<PopupItem>& items, std::shared_ptr<MenuLook> look) {
    ensure_app();
    if (look) style_ = std::make_unique<MenuStyle>(std::move(look));
    menu_ = new QMenu();
    build(menu_, items);
    QObject::connect(menu_, &QMenu::aboutToHide, menu_, [this] { closed(); });
  }
  ~PopupMenuImpl() override {
    closed();
    delete menu_;
  }

  void build(QMenu* m, const std::vector<PopupItem>& items) {
    if (style_) m->setStyle(style_.get());
    for (const PopupItem& it : items) {
      if (it.separator) {
        m->addSeparator();
        continue;
      }
      QAction* a = nullptr;
      if (it.submenu) {
        QMenu* sub = m->addMenu(q(it.text));
        build(sub, it.items);
        a = sub->menuAction();
      } else {
        a = m->addAction(q(it.text));
        const int id = it.id;
        QObject::connect(a, &QAction::triggered, a, [this, id](bool) { chosen_ = id; });
      }
      if (!it.message.empty()) a->setStatusTip(q(it.message));
      if (!it.bitmap.empty()) a->setIcon(QIcon(load_image(it.bitmap)));
      if (it.checked) {
        a->setCheckable(true);
        a->setChecked(true);
      }
      a->setEnabled(it.enabled);
    }
  }

  void opened(int x, int y) {
    chosen_ = 0;
    menu_->popup(QPoint(x, y));
    open_ = true;
    window_opened(this);
  }
  void closed() {
    if (!open_) return;
    open_ = false;
    window_closed(this);
  }

  // KitWindow
  std::string resource() const override { return "MENU"; }
  std::string title() const override { return "Menú"; }
  std::vector<ControlView> controls() const override {
    std::vector<ControlView> out;
    int n = 1;
    for (QAction* a : menu_->actions())
      if (!a->isSeparator()) out.push_back({n++, "button", from_q(a->text()), {}, a->isEnabled()});
    return out;
  }
  int focused_id() const override { return 0; }
  bool is_open() const override { return open_; }
  QWidget* widget() const override { return menu_; }

  bool set_control(int id, const std::string&, std::string& error) override {
    error = "el menú no tiene un control " + std::to_string(id) + " que admita datos";
    return false;
  }
  bool focus_control(int id, std::string& error) override {
    error = "el menú no tiene un control " + std::to_string(id);
    return false;
  }
  bool press(const std::string& button, std::string& error) override { return choose_menu(button, error); }
  bool choose_menu(const std::string& path, std::string& error) override {
    QMenu* m = menu_;
    size_t start = 0;
    for (;;) {
      const size_t slash = path.find('/', start);
      const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      QAction* found = nullptr;
      for (QAction* a : m->actions())
        if (!a->isSeparator() && fold_caption(from_q(a->text()).substr(0, from_q(a->text()).find('\t'))) ==
                                     fold_caption(part))
          found = a;
      if (!found) {
        error = "no hay una opción \"" + part + "\" en el menú";
        return false;
      }
      if (!found->isEnabled()) {
        error = "la opción \"" + part + "\" está deshabilitada";
        return false;
      }
      if (slash == std::string::npos) {
        if (found->menu()) {
          error = "\"" + path + "\" es un submenú, no una opción";
          return false;
        }
        found->trigger();
        menu_->hide();
        return true;
      }
      if (!found->menu()) {
        error = "\"" + part + "\" no abre un submenú";
        return false;
      }
      m = found->menu();
      start = slash + 1;
    }
  }
  void type_key(int key) override {
    if (note_typed_key(key)) return;
    auto press = qt_key_press(key);
    QApplication::sendEvent(menu_, press.get());
  }
  bool save_png(const std::string& file) override {
    QPixmap pm = menu_->grab();
    return !pm.isNull() && pm.save(QString::fromStdString(xb::cp1252_to_utf8(file)), "PNG");
  }
  // Esc and the close box both close a menu with nothing chosen.
  bool request_close() override {
    menu_->hide();
    return true;
  }
  void force_close() override { menu_->hide(); }

  QMenu* menu_ = nullptr;
  std::unique_ptr<MenuStyle> style_;
  int chosen_ = 0;
  bool open_ = false;
};

}  // namespace detail

PopupMenu::PopupMenu(std::vector<PopupItem> items, std::shared_ptr<MenuLook> look)
    : impl_(std::make_unique<detail::PopupMenuImpl>(items, std::move(look))) {}

PopupMenu::~PopupMenu() = default;

int PopupMenu::exec(int x, int y) {
  impl_->opened(x, y);
  // The menu's own loop: it ends when the menu hides (a choice, Esc, a
  // click outside, or the scripted user).
  if (impl_->menu_->isVisible()) {
    QEventLoop loop;
    QObject::connect(impl_->menu_, &QMenu::aboutToHide, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
  }
  impl_->closed();
  return impl_->chosen_;
}

void PopupMenu::open(int x, int y) {
  impl_->opened(x, y);
  QApplication::processEvents();
}

void PopupMenu::close() { impl_->menu_->hide(); }

bool PopupMenu::is_open() const { return impl_->open_; }

bool PopupMenu::save_png(const std::string& file) { return impl_->save_png(file); }

}  // namespace kit
