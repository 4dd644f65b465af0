// What an add of a card says when a write fails or a kill cut it short:
// the same words whichever card (customer, supplier, salesperson,
// purchasing department) was being added, so the user learns one story.
#pragma once

#include <string>

namespace cards {

// Said when a failed add could not take back all it wrote.
inline constexpr const char* kTakenBackLater = "Lo que no se pudo retirar se retirará al volver a incluir una ficha.";

// `failure`, then either that what was written was taken back or the
// files that kept something (`kept`: each after a newline).
std::string failed_add_text(const std::string& failure, const std::string& kept);

// A half-done add of the card `shown`, settled: finished, or taken back
// (to be added again).
std::string settled_add_text(const std::string& shown, bool finished);

// A half-done add of the card `shown` that could be neither finished nor
// taken back, for `error`; the next add tries again.
std::string unsettled_add_text(const std::string& shown, const std::string& error);

}  // namespace cards
