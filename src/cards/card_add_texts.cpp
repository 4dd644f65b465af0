#include "cards/card_add_texts.h"

namespace cards {

std::string failed_add_text(const std::string& failure, const std::string& kept) {
  if (kept.empty()) return failure + "\nSe retiró lo ya grabado; no se incluyó la ficha.";
  return failure + "\nNo se pudo retirar lo grabado en:" + kept + "\nNo se incluyó la ficha. " + kTakenBackLater;
}

std::string settled_add_text(const std::string& shown, bool finished) {
  if (finished) return "La ficha " + shown + " había quedado a medio incluir; se terminó de incluir.";
  return "La ficha " + shown + " había quedado a medio incluir; se retiró lo grabado.\nInclúyala de nuevo.";
}

std::string unsettled_add_text(const std::string& shown, const std::string& error) {
  return "La ficha " + shown + " quedó a medio incluir y no se pudo terminar ni deshacer:\n" + error +
         "\nSe intentará de nuevo al incluir una ficha.";
}

}  // namespace cards
