// The Qt style that hands a frame's menus to its MenuLook: every menu item,
// bar item and menu background is measured and painted by the look; the rest
// is left to the platform's style.
#pragma once

#include <QProxyStyle>
#include <memory>

#include "kit/menu_look.h"

namespace kit::detail {

class MenuStyle : public QProxyStyle {
 public:
  explicit MenuStyle(std::shared_ptr<MenuLook> look);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

 private:
  std::shared_ptr<MenuLook> look_;
};

}  // namespace kit::detail
