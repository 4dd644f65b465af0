// The product lines (GRUPROD, alias FamiProd: GRUFAM code, DESCRIPC) and
// their editor "Líneas de Productos".
#pragma once

namespace inventory {

// The editor: the lines in a grid with Nuevo, Modificar, Borrar, Salir.
void BROWSELINEAS();
// The card of a line; `is_new` for Nuevo. True when accepted and written.
bool DATOSLINEAS(bool is_new);
// Deletes the grid's line after the question; true when deleted.
bool BORRAFICHA();

void register_product_line_functions();

}  // namespace inventory
