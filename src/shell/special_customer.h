// The special customer: an installation may name, in the program folder's
// table zqTpClie.dbf (CLIENTE C 40, ACTIVO L, LADLL C 12), the customer whose
// own library is loaded at start-up, and the start-up script names it in
// OAEXT1:ElCliente. CHECKCLIESP checks that both agree and loads the library;
// any disagreement ends the start with one of six messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ClienteRow {
  std::string cliente;  // CLIENTE
  bool activo = false;  // ACTIVO
  std::string ladll;    // LADLL
};

// Outcome of the check: 0 when start-up may go on, else the error number 1-6
// whose text special_customer_message gives. `load` is true when the
// library named `dll` (trimmed LADLL) is to be loaded; `dll` is also set for
// errors 5 and 6.
struct ClienteCheck {
  int error = 0;
  bool load = false;
  std::string dll;
};

// The rules, over the table's rows in file order and the name the start-up
// script gave (empty when none). `dll_exists` tells whether a plain file
// name exists in the program folder.
ClienteCheck check_special_customer(const std::vector<ClienteRow>& rows, std::string_view el_cliente,
                                    const std::function<bool(std::string_view)>& dll_exists);

// "Error en la definición de Clientes Especiales." + CR LF + the text of
// error `n` (1-6); `dll` is the library's name for error 6.
std::string special_customer_message(int n, std::string_view dll);

// The rows of zqTpClie.dbf in the program folder, in file order, deleted
// rows left out; the table is created empty when missing, opened shared in a
// new work area and closed again, and the selected area is kept. A table
// that will not open goes to the error handler (retry, or no rows).
std::vector<ClienteRow> read_cliente_table();

// Replaces the source of the rows (tests); nullptr puts the table back.
using ClienteReader = std::function<std::vector<ClienteRow>()>;
void set_cliente_reader(ClienteReader reader);

// Adds lHayCliEsp .F. and cDllClie "" to OAEXT1, checks the table against
// OAEXT1:ElCliente and loads the library; an error ends the start through
// ERROCLIENTE.
void CHECKCLIESP();

// Shows `text` as a stop message titled "Atención.....", sets LERRORINIC,
// releases the loaded libraries and ends the program (xb::QuitRequest).
[[noreturn]] void ERROCLIENTE(std::string_view text);

}  // namespace shell
