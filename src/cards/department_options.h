// The salespeople ("Fichas de Vendedores", cards of kind V) and purchasing
// departments ("Fichas Departamento de Compras", kind D) in the record-card
// browse, which calls their actions with the area code "GES" and the kind
// in M_APLICA: the add ZQINCGES (department_cards.h), the change and the
// delete (department_actions.h), and the display, search and list here.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace cards {

void ZQGES31();  // the menu options: their right, then the browse
void ZQGES32();

// The kind of the browse (M_APLICA): 'D' purchasing departments, else 'V'.
char department_card_kind();
// The right of that kind's option (ZQGES32, else ZQGES31), which the card
// actions need whoever calls them; told when refused.
bool may_write_departments();

// The current card in the card layout, display only; a salesperson's
// commission settings from its salesperson record.
void ZQDISGES();
// Asks account and key and stands the browse on that card; false when the
// user gave up (a code not found is said and asked again).
bool ZQBUSGES();
// The kind's cards through the report runner: account, key, name and,
// for departments, zone and telephone; for salespeople the global
// commission and the commission account.
void ZQLSTGES();

void register_department_option_routines();

}  // namespace cards
