// The warehouses of a company (ZQBOD, alias Bod, keyed by CODBOD): the
// record-card browse "Fichas de Bodegas" with its add, modify and delete
// actions (ZQINC/ZQMOD/ZQELI + "BOD"), and the warehouse card.
#pragma once

#include <string>
#include <vector>

namespace accounting {

// The four kinds as the card lists them ("GN General", ...).
const std::vector<std::string>& warehouse_kinds();
// The kind's entry for a stored code ("GN" -> "GN General"); the code
// itself when unknown.
std::string warehouse_kind_text(const std::string& code);

// The card "Ficha de Bodega" over MCODBOD, MNOMBOD, MGRUPO and MTIPO_BD;
// `old_code` is the code being modified ("" for a new warehouse). True when
// accepted.
bool FICHABOD(const std::string& old_code);

void ZQCON34();
void ZQEDBOD();
void ZQINCBOD();
void ZQMODBOD();
void ZQELIBOD();

}  // namespace accounting
