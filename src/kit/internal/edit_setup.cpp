/*
 * Sets up a get's Qt edit from its bound value's type and picture, then moves text between the
 * edit and the program. configure_edit chooses right-aligned numeric checking, a date mask built
 * from the current date format setting, a one-letter upper-cased logical, or a character mask or
 * length limit. The two mask builders turn template and date letters into Qt input-mask syntax and
 * escape the rest as literals. edit_text and set_edit_text read the mask and echo mode that
 * configure_edit left, and use them to decide how text crosses over.
 */
#include "kit/internal/edit_setup.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

#include "kit/internal/qtext.h"
#include "xbase/settings.h"

namespace kit::detail {

namespace {
// Upper-cases whatever is typed, accented letters included.
class UpperValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites the input in place, so the edit shows the upper-cased text, and never rejects
  // anything.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// Digits, sign, separators and blanks; the text is read back by the picture.
class NumberValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Checks characters only, not their order: "1-2,,3" and an empty field are both Acceptable.
  State validate(QString& input, int&) const override {
    for (QChar ch : input)
      if (!ch.isDigit() && ch != u'-' && ch != u'.' && ch != u',' && ch != u' ') return Invalid;
    return Acceptable;
  }
};

void append_literal(QString& out, char c) {
  // Characters with a meaning in Qt's input-mask syntax; a backslash before one makes the mask
  // show it as a literal, so a template '-' passes bare but a '0' becomes "\0".
  static const std::string meta = "AaNnXx90Dd#HhBb><!;[]{}\\";
  if (meta.find(c) != std::string::npos) out += u'\\';
  out += q(std::string(1, c));
}
}  // namespace

QString qt_mask_for_template(const std::string& mask) {
  QString out;
  for (char c : mask) {
    switch (c) {
      case '9': out += u'0'; break;
      case '#': out += u'x'; break;
      case 'A': case 'a': out += u'a'; break;
      case 'N': case 'n': out += u'n'; break;
      case 'X': case 'x': case 'L': case 'Y': out += u'x'; break;
      // '!' upper-cases one free character: ">x!" turns upper case on, takes one 'x' and turns
      // case conversion off again, so "!XX" gives ">x!xx".
      case '!': out += QStringLiteral(">x!"); break;
      default: append_literal(out, c); break;
    }
  }
  return out;
}

QString qt_mask_for_date(const std::string& fmt) {
  QString out;
  for (char c : fmt) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each day, month or year letter becomes an optional digit; "dd/mm/yyyy" gives "00/00/0000".
    if (l == 'd' || l == 'm' || l == 'y') out += u'0';
    else append_literal(out, c);
  }
  return out;
}

void configure_edit(ControlImpl* c) {
  // Runs once per control, so repeated calls neither stack validators nor reset a mask.
  if (c->configured) return;
  c->configured = true;
  if (c->kind == Kind::Memo) {
    auto* m = static_cast<QPlainTextEdit*>(c->widget);
    m->setTabChangesFocus(true);
    m->setReadOnly(c->read_only);
    return;
  }
  auto* e = static_cast<QLineEdit*>(c->widget);
  e->setReadOnly(c->read_only);
  if (c->password) e->setEchoMode(QLineEdit::Password);
  const xb::Value& v = c->like;
  switch (v.type()) {
    case xb::Type::Num:
      e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      e->setValidator(new NumberValidator(e));
      break;
    case xb::Type::Date:
      e->setInputMask(qt_mask_for_date(xb::settings().date_format));
      break;
    case xb::Type::Logical:
      e->setMaxLength(1);
      e->setValidator(new UpperValidator(e));
      break;
    case xb::Type::Char: {
      const std::string& mask = c->picture.mask;
      if (!mask.empty()) {
        e->setInputMask(qt_mask_for_template(mask));
      } else if (!v.s().empty()) {
        e->setMaxLength(static_cast<int>(v.s().size()));
      }
      if (c->picture.upper) e->setValidator(new UpperValidator(e));
      break;
    }
    default:
      break;
  }
}

std::string edit_text(const ControlImpl* c) {
  if (c->kind == Kind::Memo) return from_q(static_cast<QPlainTextEdit*>(c->widget)->toPlainText());
  auto* e = static_cast<QLineEdit*>(c->widget);
  if (e->inputMask().isEmpty()) return from_q(e->text());
  // displayText() keeps the template's literals and shows blanks as blanks;
  // a password field's displayText() would be the bullets.
  if (e->echoMode() == QLineEdit::Normal) return from_q(e->displayText());
  // A masked password field falls back to text(), which keeps the literals but drops the mask's
  // blank characters.
  return from_q(e->text());
}

void set_edit_text(ControlImpl* c, const std::string& text) {
  if (c->kind == Kind::Memo) {
    static_cast<QPlainTextEdit*>(c->widget)->setPlainText(q(text));
    return;
  }
  auto* e = static_cast<QLineEdit*>(c->widget);
  std::string t = text;
  // Without a template the edit shows a character value without its padding.
  if (e->inputMask().isEmpty() && c->like.type() == xb::Type::Char) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
  }
  e->setText(q(t));
  // setText leaves the cursor at the end; moving it to 0 shows a long value from its start.
  e->setCursorPosition(0);
}

}  // namespace kit::detail
