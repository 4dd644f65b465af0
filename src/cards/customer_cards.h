// Customer and supplier cards: the grids "Fichas de Deudores" (kind C) and
// "Fichas de Acreedores" (kind P) over MAESTRO, and the actions the record
// card calls by built names with the area code "COB" for both kinds (the
// kind is the grid's private XAPLICA).
#pragma once

#include <string>

namespace cards {

void ZQCOB31();  // the menu options: their right, then the grid
void ZQPAG31();
// Adds a card through ZQGETCOB; true when the card or its directory record
// was written (the grid then stands on the card).
bool ZQINCCOB();
// Deletes the current card with its balance record and F4Direc row, unless
// it has movements.
bool ZQELICOB();
// The card dialog on the image (MCODCONT, the directory's M fields,
// MCREDITO, MESTATUS, MRECARGO, MMODCLI); true when accepted.
bool ZQGETCOB(const std::string& title);
// VALID of the card's account: a detail account of the chart.
bool EVALCOB();

void register_customer_card_routines();

}  // namespace cards
