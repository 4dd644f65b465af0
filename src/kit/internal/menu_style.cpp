/*
 * Routes Qt's menu painting and sizing through a MenuLook. Each menu or bar item's style option is
 * copied into a MenuItemState, and the look both measures and paints it. Panels, frames and empty
 * areas are filled with the look's background colour. Everything else goes to the Fusion base,
 * whose measurements the look starts from.
 */
#include "kit/internal/menu_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"

namespace kit::detail {

namespace {

// Copies the Qt option into the look's terms: text through from_q, flags from the state bits and
// item type, and the item rectangle.
MenuItemState state_of(const QStyleOptionMenuItem& mi, bool bar) {
  MenuItemState s;
  s.text = from_q(mi.text);
  s.bar = bar;
  s.separator = mi.menuItemType == QStyleOptionMenuItem::Separator;
  s.selected = (mi.state & QStyle::State_Selected) != 0;
  s.enabled = (mi.state & QStyle::State_Enabled) != 0;
  s.checked = mi.checked;
  s.submenu = mi.menuItemType == QStyleOptionMenuItem::SubMenu;
  s.x = mi.rect.x();
  s.y = mi.rect.y();
  s.w = mi.rect.width();
  s.h = mi.rect.height();
  return s;
}

}  // namespace

// The base style is a fresh Fusion so that every platform measures the
// same way before the look adjusts.
MenuStyle::MenuStyle(std::shared_ptr<MenuLook> look)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), look_(std::move(look)) {}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (mi && (element == CE_MenuItem || element == CE_MenuBarItem)) {
    // save/restore keeps font and pen changes made by the look from leaking into later drawing.
    painter->save();
    painter->setFont(mi->font);
    MenuItemState s = state_of(*mi, element == CE_MenuBarItem);
    auto p = painter_on(*painter, widget ? widget->width() : s.w, widget ? widget->height() : s.h);
    look_->paint(*p, s);
    // The style draws icons after the look, at 16 px and 3 px inside the item, only in popup
    // menus, and greyed when disabled.
    if (!s.bar && !mi->icon.isNull()) {
      QPixmap pm = mi->icon.pixmap(16, 16, s.enabled ? QIcon::Normal : QIcon::Disabled);
      painter->drawPixmap(s.x + 3, s.y + 3, pm);
    }
    painter->restore();
    return;
  }
  if (element == CE_MenuBarEmptyArea || element == CE_MenuEmptyArea) {
    painter->fillRect(option->rect, qcolor(look_->background()));
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  if (element == PE_PanelMenu || element == PE_PanelMenuBar || element == PE_FrameMenu) {
    Color bg = look_->background();
    painter->fillRect(option->rect, qcolor(bg));
    if (element != PE_PanelMenuBar) {
      // Popup panels and frames get a border at half the background's channels, so 240,240,240
      // gives 120,120,120; the menu bar has none. The rect shrinks by one so the 1 px outline
      // stays inside.
      painter->setPen(qcolor(rgb(bg.r / 2, bg.g / 2, bg.b / 2)));
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
  QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (mi && (type == CT_MenuItem || type == CT_MenuBarItem)) {
    MenuItemState s = state_of(*mi, type == CT_MenuBarItem);
    int w = base.width(), h = base.height();
    // The look adjusts Fusion's size in place, so a look that leaves w and h alone keeps Fusion's
    // measurement.
    look_->measure(s, w, h);
    return QSize(w, h);
  }
  return base;
}

}  // namespace kit::detail
