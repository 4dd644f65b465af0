#include "ui/raised_say.h"

namespace ui {

kit::Say TRSay(kit::Controls& where, int id, const std::string& text, bool shaded, bool raised) {
  kit::Say say = where.say(id, text);
  if (raised) say.raised();
  else if (shaded) say.shaded();
  return say;
}

}  // namespace ui
