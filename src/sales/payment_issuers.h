// EMISORES: the menu option "Emisores de Pago", the banks that issue the
// cheques ("BC") and the card issuers ("TC") a payment names. The table
// ZQemisor.dbf of the company folder ({TIPO C2, EMISOR C12}, bag
// ZQemisx1.cdx on TIPO+EMISOR) is created when missing, packed and its
// order rebuilt, then edited in the code-table grid editor. A kind other
// than BC or TC, and a kind and issuer pair already there, are refused.
#pragma once

#include <string>

namespace sales {

std::string issuers_table();
std::string issuers_bag();

// Creates the table (and its bag) when missing; false after telling why.
[[nodiscard]] bool ensure_issuers_table();

// The checks of a row being edited, with the editor's area selected; each
// tells the user why it refuses.
bool valid_issuer_kind(const std::string& kind);
bool issuer_is_new(const std::string& kind, const std::string& issuer);

void EMISORES();

void register_issuer_functions();

}  // namespace sales
