// The guide beside the third parties' normalisation screen: a borderless
// pop-up under its "Guía" button with the codes of person type, name
// structure and document type. The button's arrow points down while the
// guide is closed ("Arrow2") and up while it is open ("Arrow3").
#pragma once

#include <memory>

#include "kit/dialog.h"

namespace cards {

// The guide button's arrow: open (UP_FLECHA) or closed (DOWN_FLECHA).
void UP_FLECHA(kit::Button& button);
void DOWN_FLECHA(kit::Button& button);

// The guide of one screen; it closes with it.
class Guide {
 public:
  Guide(kit::Dialog& owner, kit::Button button);
  ~Guide();
  Guide(const Guide&) = delete;
  Guide& operator=(const Guide&) = delete;

  // GUIA01: closes the guide when it is open, else opens it.
  void toggle();
  bool is_open() const;
  kit::Button& button() { return button_; }

 private:
  void open();
  void close();

  kit::Dialog& owner_;
  kit::Button button_;
  std::unique_ptr<kit::Dialog> popup_;
};

// The guide of the normalisation screen now open (nullptr when none):
// the routines by name act on it.
Guide* open_screen_guide();
void set_open_screen_guide(Guide* guide);

void register_guide_routines();

}  // namespace cards
