#include "kit/msgbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <algorithm>

#include "kit/dialog.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/fonts.h"
#include "kit/internal/qtext.h"

namespace kit {

namespace {
QStyle::StandardPixmap standard_icon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Stop: return QStyle::SP_MessageBoxCritical;
    case MsgIcon::Alert: return QStyle::SP_MessageBoxWarning;
    case MsgIcon::Question: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
  }
}
}  // namespace

int message_box(const MessageBoxSpec& spec) {
  Dialog dlg(spec.resource, spec.title);
  dlg.set_message_box();
  constexpr int kMargin = 16, kIcon = 32, kMaxText = 440;
  int left = kMargin;
  if (spec.icon != MsgIcon::None) {
    Control icon = dlg.bitmap(10);
    auto* label = static_cast<QLabel*>(detail::Access::control(icon)->widget);
    label->setPixmap(QApplication::style()->standardIcon(standard_icon(spec.icon)).pixmap(kIcon, kIcon));
    icon.move(kMargin, kMargin, kIcon, kIcon);
    left += kIcon + 14;
  }
  Say text = dlg.say(11, spec.text);
  if (spec.fixed_pitch) text.set_font("Courier New", 13);
  QWidget* w = detail::Access::control(text)->widget;
  const QFontMetrics fm(w->font());
  const QRect box = fm.boundingRect(QRect(0, 0, kMaxText, 4000), Qt::TextWordWrap, detail::q(spec.text));
  const int text_w = std::max(box.width() + 6, 120);
  const int text_h = std::max(box.height() + 2, kIcon);
  text.move(left, kMargin, text_w, text_h);
  const int n = static_cast<int>(spec.buttons.size());
  const int def = spec.default_button >= 1 && spec.default_button <= n ? spec.default_button : 1;
  for (int i = 0; i < n; ++i) {
    Button b = dlg.button(100 + i + 1, spec.buttons[i], [&dlg, i] { dlg.end(i + 1); });
    if (i + 1 == def) b.default_button();
  }
  return dlg.activate();
}

void msg_info(const std::string& text, const std::string& title) {
  message_box({"MSGINFO", title, text, {"&Aceptar"}, 1, MsgIcon::Info, false});
}

void msg_stop(const std::string& text, const std::string& title) {
  message_box({"MSGSTOP", title, text, {"&Aceptar"}, 1, MsgIcon::Stop, false});
}

void msg_alert(const std::string& text, const std::string& title) {
  message_box({"MSGALERT", title, text, {"&Aceptar"}, 1, MsgIcon::Alert, false});
}

bool msg_yes_no(const std::string& text, const std::string& title) {
  return message_box({"MSGYESNO", title, text, {"&Sí", "&No"}, 1, MsgIcon::Question, false}) == 1;
}

}  // namespace kit
