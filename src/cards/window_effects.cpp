#include "cards/window_effects.h"

#include "common/routine_args.h"
#include "kit/dialog_object.h"
#include "kit/window_effects.h"
#include "xbase/functions.h"

namespace cards {

namespace {

using xb::Value;
namespace fx = kit::effect;

constexpr unsigned kSlideDown = fx::kSlide | fx::kTopToBottom | fx::kActivate;
constexpr unsigned kSlideUp = fx::kSlide | fx::kBottomToTop | fx::kActivate;

// The dialog an argument names (a dialog object), or nullptr.
std::shared_ptr<kit::Dialog> dialog_arg(const xb::Args& a, size_t i) { return kit::dialog_of(xb::arg(a, i)); }

}  // namespace

void EXPLODEELDLG1(kit::Dialog& dialog) { kit::animate_window(dialog, 400, kSlideDown); }
void EXPLODEELDLG2(kit::Dialog& dialog) { kit::animate_window(dialog, 600, kSlideUp); }
bool FADE() { return kit::animate_main_window(1000, fx::kBlend | fx::kHide); }
void QUITA_X(kit::Dialog& dialog) { dialog.set_closable(false); }

void register_window_effect_routines() {
  xb::register_functions({
      {"EXPLODEELDLG1",
       [](xb::Args& a) {
         if (auto d = dialog_arg(a, 0)) EXPLODEELDLG1(*d);
         return Value();
       }},
      {"EXPLODEELDLG2",
       [](xb::Args& a) {
         if (auto d = dialog_arg(a, 0)) EXPLODEELDLG2(*d);
         return Value();
       }},
      {"FADE", [](xb::Args&) { return Value::logical(FADE()); }},
      // ANIMATEWINDOW(window, ms, flags): a dialog object, or none for the
      // main window.
      {"ANIMATEWINDOW",
       [](xb::Args& a) {
         const int ms = common::int_arg(a, 1, 0);
         const unsigned flags = static_cast<unsigned>(common::int_arg(a, 2, 0));
         if (auto d = dialog_arg(a, 0)) return Value::logical(kit::animate_window(*d, ms, flags));
         return Value::logical(kit::animate_main_window(ms, flags));
       }},
      {"QUITA_X",
       [](xb::Args& a) {
         if (auto d = dialog_arg(a, 0)) QUITA_X(*d);
         return Value();
       }},
  });
}

}  // namespace cards
