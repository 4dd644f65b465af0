// The item cards: the record-card grid of the items ("Fichas de
// Inventario") with its add, modify, delete and search actions, the card
// dialog built from the layout "ZQDFAINV.PAN", the accounts dialog and the
// checks the layout names.
#pragma once

#include <string>

namespace inventory {

// The grid for items whose account begins with one of `digits` ("16":
// ZQINV31, "45789": ZQINV32).
void ZQINV(const std::string& digits);
void ZQINV31();
void ZQINV32();

// The rights the cards of items whose account begins with one of `digits`
// need, whoever writes them: ZQINV31's for "1" and "6" (and for no digit),
// ZQINV32's for the others. False, told, when one is refused.
bool may_write_items(const std::string& digits);

// The card over the record image; true when accepted.
bool ZQGETINV();
// After the card's entry: the accounts dialog, then the components of a
// composite item.
void PUTOTROSIN();
// The accounts dialog; true when continued.
bool NEWZQGETINV();

bool EVALINVC();
bool EVALINV();
bool VALIDAIVA();
bool EVALINVCODCNT(const std::string& var);
bool BUSCAFAMIPROD();

void ZQINCINV();
void ZQMODINV();
void ZQELIINV();
void ZQBUSINV();

// Whether the current period is earlier than the last open inventory
// period (where items cannot be created).
bool period_closed_for_items();

void register_item_card_functions();

}  // namespace inventory
