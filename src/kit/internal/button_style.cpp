#include "kit/internal/button_style.h"

#include <QEvent>

namespace kit::detail {

QString css_color(Color c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b); }

QString button_style_sheet(const ButtonLook& look, const QString& widget_class) {
  const QString back =
      look.gradient ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                          .arg(css_color(look.top), css_color(look.bottom))
                    : css_color(look.background);
  return QStringLiteral("%1 { color: %2; background: %3; border: %4px solid gray; }"
                        "%1:hover { color: %5; }")
      .arg(widget_class, css_color(look.text), back)
      .arg(look.border)
      .arg(css_color(look.hover_text));
}

namespace {

// Follows the mouse over one button: on Enter its caption takes the hover
// colour, on Leave the plain one.
class HoverCaption : public QObject {
 public:
  HoverCaption(QWidget* button, const ButtonLook& look) : QObject(button), look_(look) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      ButtonLook now = look_;
      if (event->type() == QEvent::Enter) now.text = look_.hover_text;
      static_cast<QWidget*>(watched)->setStyleSheet(button_style_sheet(now, QStringLiteral("QPushButton")));
    }
    return false;
  }

 private:
  ButtonLook look_;
};

}  // namespace

void apply_push_button_look(QWidget* button, const ButtonLook& look) {
  // A look set again replaces the one before (the class has no meta
  // object of its own, so the children are told apart by their type).
  for (QObject* child : button->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
    if (auto* old = dynamic_cast<HoverCaption*>(child)) {
      button->removeEventFilter(old);
      delete old;
    }
  button->setStyleSheet(button_style_sheet(look, QStringLiteral("QPushButton")));
  button->installEventFilter(new HoverCaption(button, look));
  button->update();
}

}  // namespace kit::detail
