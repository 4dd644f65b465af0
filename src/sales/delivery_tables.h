// The delivery-note header tables, made from the template "ZQtraalb.org":
// the pending notes of every terminal (ZQPDTALB, bag ZQPDALX1 on NUMERO)
// until the commercial posting moves them, and the posted notes of every
// period in one table (ZQTRAALB, bags ZQTRALX1 on NUMERO, ZQTRALX2 on
// CLIENTE+NUMERO, ZQTRALX3 on ORDEN_PROD). Paths come from the table
// catalogue's publics, G_CAMINO + the file name while it has not set them.
// The opens go through the table layer (it retries and asks the user), make
// a missing table from its template and a missing bag from its key; a false
// result means the user gave up or the layer told why.
#pragma once

#include <string>

namespace sales {

inline constexpr const char* kDeliveryHistoryAlias = "TRAALB";

std::string delivery_headers_path();
std::string delivery_headers_bag();
std::string delivery_history_path();
// The history bag of an order name: "ZQTRALX1", "ZQTRALX2" or "ZQTRALX3";
// empty for any other name.
std::string delivery_history_bag(const std::string& order);

// The pending notes open shared as CABEZA on NUMERO, filtered by `filter`
// (the option's FILTRO; empty: none). With `pack` they are packed first on
// an exclusive pass (the delivery-note option does it once at its start).
[[nodiscard]] bool open_delivery_headers(const std::string& filter, bool pack = false);
// The posted notes open shared as `alias` with all their bags, on the order
// `order` names ("ZQTRALX1" or "ZQTRALX2"; "ZQTRALX3" too). An unknown
// order name is told and gives false.
[[nodiscard]] bool open_delivery_history(const std::string& alias, const std::string& order);

}  // namespace sales
