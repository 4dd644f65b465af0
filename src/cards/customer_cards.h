// Customer and supplier cards: the grids "Fichas de Deudores" (kind C) and
// "Fichas de Acreedores" (kind P) over MAESTRO, and the actions the record
// card calls by built names with the area code "COB" for both kinds (the
// kind is the grid's private XAPLICA).
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace cards {

// The grid's kind: 'P' in "Fichas de Acreedores", else 'C'.
char card_kind();
// The account part of a card (MAESTRO's current record): its code less its
// third party's key.
std::string card_account(dbf::WorkArea& m);
// The image of a card for its dialog: MCODCONT/XCODIGO, its directory
// record's M fields, MCLAVE and its terms from its balance record.
void load_card_image(dbf::WorkArea& m);

void ZQCOB31();  // the menu options: their right, then the grid
void ZQPAG31();
// Adds a card through ZQGETCOB; true when the card or its directory record
// was written (the grid then stands on the card).
bool ZQINCCOB();
// Changes the current card through ZQGETCOB: its directory record, its
// terms and, when its account or key changed, its code everywhere it is
// written (card_recode.h). True when everything was written.
bool ZQMODCOB();
// A card of kind `k` created from a document screen (NEWCODCXC): the card
// dialog opens on `account`, `key` and `name` (an existing third party of
// that key reused). Opens what it needs and leaves MAESTRO where it stood.
// The key of the card written, empty when none was.
std::string add_card_for_document(char k, const std::string& account, const std::string& key,
                                  const std::string& name);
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
