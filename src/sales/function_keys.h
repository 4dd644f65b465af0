// The function keys of the commercial document dialogs: which key runs
// what in each option (PUTLASFTECL), the F4 of the sales dialog
// (KEYS_VENTAS), the salesperson picker (F4CODVENV) and the help window
// that lists the keys (LISTTECLFAC).
#pragma once

#include <string>
#include <vector>

namespace sales {

// The commercial option running, found among the callers.
enum class DocumentOption { SalesInvoice, SalesOrder, Quotation, DeliveryNote, PointOfSale, Purchase, PurchaseOrder, None };
DocumentOption running_option();

// Binds F3, F4 and F7 to F12 for the running option.
void PUTLASFTECL();
// Removes the bindings PUTLASFTECL made (F4, F7, F8, F9, F11, F12).
void release_function_keys();

// F4 in the sales dialog, by the variable of the focused field.
void KEYS_VENTAS(const std::string& read_var);

// The salesperson cards (kind "V") to choose from; the choice fills
// MCTA_VENTA, MDP_VENTA and XNOM_DPTO and is remembered as "mCodVend".
// True when one was chosen.
bool F4CODVENV();

// The help lines of the running option's keys, and the window showing them.
std::vector<std::string> key_help_lines(DocumentOption option);
std::string key_help_title(DocumentOption option);
void LISTTECLFAC();

// True while a picker the F4 key opened fills the account and customer:
// the fields it leaves are not checked until it put both in place.
bool customer_pick_running();

void register_function_key_routines();

}  // namespace sales
