// What the error handler was told while a ToldFailures lives: a failure a
// user must see goes there (so it is also logged), and each is answered
// with the default, as the user's "Omitir" would, so the routine goes on
// to return its result.
#pragma once

#include <string>
#include <vector>

#include "xbase/error.h"

struct ToldFailures {
  std::vector<std::string> texts;
  xb::ErrorHandler previous = xb::set_error_handler([this](xb::Error& e) {
    texts.push_back(e.description);
    return xb::ErrorAction::Default;
  });
  ToldFailures() = default;
  ToldFailures(const ToldFailures&) = delete;
  ToldFailures& operator=(const ToldFailures&) = delete;
  ~ToldFailures() { xb::set_error_handler(previous); }
  std::string all() const {
    std::string out;
    for (const auto& t : texts) out += t + "\n";
    return out;
  }
};
