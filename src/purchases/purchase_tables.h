// The pending purchase headers ZQPDTCMP (template "ZQtracmp.org") of every
// terminal, until the commercial posting moves them: bag ZQPDCPX1 on
// NUMERO, the order the picker and the save read, and ZQPDCPX2 on
// TIPO+NUMERO, the one the number check seeks. Paths come from the table
// catalogue's publics, G_CAMINO + the file name while it has not set them.
#pragma once

#include <string>

namespace purchases {

std::string purchase_headers_path();

// The pending purchases open shared as CABEZA on NUMERO, filtered by
// `filter` (the option's FILTRO; empty: none); made from the template and
// their bags built when missing. False after the table layer told why.
[[nodiscard]] bool open_purchase_headers(const std::string& filter);

// Closes CABEZA and PENDIENTE, rebuilds their bags when no other terminal
// holds the tables, and opens them again shared (lines on TIPO+NUMERO,
// headers on NUMERO filtered by `filter`). False when one was not opened
// (told).
[[nodiscard]] bool reopen_purchase_tables(const std::string& filter);

}  // namespace purchases
