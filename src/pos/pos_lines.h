// The line entry of the counter ticket, over the sales documents' line
// variables and work table (sales/line_entry.h): the ticket's own limits,
// the supervisor's approvals and the totals by the terminal's VAT mode.
//
// The VAT mode of the ticket ("xRecargoPV", stored as the ticket opens from
// LPARMTPIVP) decides what a line's amount is:
//   "1"  prices without VAT: base += R(amount), VAT += R(amount x rate/100)
//   "3"  prices with VAT:    total += amount, base += amount / (1 + rate/100)
//        to the cent, VAT = total - base
// (R rounds to G_REDONDEO decimals.) The totals are NSUMDOCI (base),
// NSUMIVAT (VAT) and NSUMGTOT (total), kept in whole cents and taken afresh
// from the live lines after every add, change and delete, so they always
// come back to what the lines say.
#pragma once

#include <cstdint>
#include <string>

#include "sales/line_totals.h"

namespace kit {
class DataGrid;
}

namespace pos {

inline constexpr const char* kVatModeVar = "XRECARGOPV";
// The largest amount a ticket line takes (its cost may be ten times more).
inline constexpr double kMaxTicketLineAmount = 9'999'999'999.99;
// The line count past which a ticket should be closed.
inline constexpr uint32_t kLineWarning = 250;

// What one line of `amount` and VAT class puts into the totals, in cents:
// `amount` is the base, `vat` its VAT. Mode '3' takes the VAT out of the
// amount; every other mode adds it (the ticket's mode: ticket_vat_mode,
// pos/pos_total.h).
sales::LineFigures ticket_line_figures(double amount, const std::string& vat_class, char mode);
// The totals afresh from the live lines of the work table, set and returned.
sales::RunningTotals total_ticket_lines();

// ENCERAVARPOS: the line variables cleared for the next line; the warehouse
// is the point of sale's.
void ENCERAVARPOS();

// The item's price as the code's check found it, for the price check.
void remember_item_price(double price);
double remembered_item_price();
// The unit price typed (XPRECIO) against the item's: a different price
// needs approval "09"; refused, XPRECIO is the item's price again. True
// when the line may be saved.
bool price_accepted();

// GRABAITEMPOS: saves the line being typed (over record `editing` when
// given). Refused (false): an amount past the limits (told), a negative
// quantity without approval "01" (the line fields are cleared), or a write
// that failed. The ticket printer prints the line when it is on.
bool GRABAITEMPOS(uint32_t editing = 0);
// MODIITEMPOS: with approval "02", the work table's current line loaded
// into the line variables; its record number, 0 when refused or no line.
uint32_t MODIITEMPOS();
// BORRAITEMPOS: with approval "03", the current line deleted after the
// question (a line from a delivery note or an order is refused). True when
// deleted.
bool BORRAITEMPOS(kit::DataGrid* grid = nullptr);

// CALCRECARG: the warning the ticket's line count calls for (records of the
// work table, deleted ones too): at 250 and at every second one past it.
// Returns the text shown, empty when none.
std::string CALCRECARG();
std::string line_count_warning(uint32_t records);

void register_pos_line_functions();

}  // namespace pos
