// The components of a composite item (ZQCOMINV: NO_PARTE the component,
// CODART the composite item, CANTIDAD per unit of it) and their editor.
//
// The editor works on the item's rows copied into memory; they replace the
// stored ones as a whole when the user keeps them: the new rows are
// appended first and the old ones deleted after, so a failure between
// leaves the old components plus the new, never none.
#pragma once

#include <string>
#include <vector>

namespace inventory {

struct Component {
  std::string code;
  std::string name;
  double quantity = 0;
};

// The stored components of `item`.
std::vector<Component> components_of(const std::string& item);
// Replaces them by `rows`; false after telling the user why.
bool save_components(const std::string& item, const std::vector<Component>& rows);

// For the item of the record image: loads its components, runs the editor
// and, unless cancelled, saves them; an item being created (MENUH 1) has
// them held until it is written (save_held_components). While the editor
// runs on loaded components the process-wide key "ProdComp" (ESTATICA) is
// true; it is false after.
void CARGACOMP();
// Forgets the held components (a creation starting or given up).
void hold_no_components();
// Writes the held components of `item` once it was created; true when
// there were none or they were written.
bool save_held_components(const std::string& item);
// The editor over `rows` for the item `code` (`name`); true when the rows
// are to be kept.
bool ZQEDITCOMPON(const std::string& code, const std::string& name, std::vector<Component>& rows);

void register_component_functions();

}  // namespace inventory
