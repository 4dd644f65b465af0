/*
 * Builds the kit's QFont from a face name and a pixel height, replacing common Windows face names
 * with DejaVu faces and passing any other name through unchanged.
 */
#include "kit/internal/fonts.h"

#include <QFontDatabase>
#include <cctype>

#include "kit/internal/qtext.h"

namespace kit::detail {

namespace {
constexpr int kDefaultHeight = 13;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Windows faces the program names, mapped to faces a Debian system has.
QString free_face(const std::string& face) {
  const std::string f = lower(face);
  // The comparison ignores case, and an empty face also lands on DejaVu Sans.
  if (f.empty() || f == "ms sans serif" || f == "arial" || f == "tahoma" || f == "verdana" ||
      f == "segoe ui" || f == "microsoft sans serif")
    return QStringLiteral("DejaVu Sans");
  if (f == "courier new" || f == "courier" || f == "fixedsys" || f == "lucida console")
    return QStringLiteral("DejaVu Sans Mono");
  if (f == "times new roman" || f == "times") return QStringLiteral("DejaVu Serif");
  return q(face);
}
}  // namespace

QFont default_font() { return make_font({}, 0); }

QFont make_font(const std::string& face, int height, bool bold) {
  QFont font(free_face(face));
  // A height of zero or below falls back to 13 px.
  font.setPixelSize(height > 0 ? height : kDefaultHeight);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace kit::detail
