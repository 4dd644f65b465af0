// The weighted average cost rule: the one engine every writer of an item's
// balance record calls (the inventory archive, the cost recalculation, the
// commercial posting) and the kardex replays without storing.
//
// It is pure computation over one balance record's figures and one movement
// line; the caller reads the record under its lock, applies the line and
// writes the record back. The writers share the steps and differ only where
// their rules do:
//
//                   archive          recalculation      commercial posting  kardex
//   entry onto      adds the line    average := the     average := the      value := unit
//   zero/negative   to the value     entry's unit cost  entry's unit cost   cost x stock
//   stock marker    value -(stock    value := shortfall value := shortfall  value 0
//   at shortage     before), -1      quantity, avg 0/-1 quantity, avg -1
//   exit counted    BULTOS 0 or FA   BULTOS 0 or FA;    BULTOS 0            always
//                                    a negative exit
//                                    raises entries
//   exit value at   -1 marker        valued from later  -1 marker           value 0
//   a shortage                       entries (cover)
//
// Everywhere else they take the same step: an entry onto stock on hand adds
// its whole cost and sets the average, an exit within the stock leaves at
// the average, an adjustment moves either its quantity or its value.
//
// Invariants the engine keeps: every figure it writes is rounded to its
// field's decimals through xb::round_decimal (the one rounding), so the
// next line reads what the table holds; every division by a stock, a
// quantity or an order balance goes through DIV_ZERO, so no infinity or NaN
// reaches a field; a value beyond the largest amount a field may hold is
// reported (CostResult::within_limits) instead of being written.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace inventory {

// Decimals of the balance record's fields and of a movement line's cost.
inline constexpr int kQuantityDecimals = 3;   // ENTRA_*, SALID_*, ALBA_*, PED*_CMP, PED*_VTA
inline constexpr int kValueDecimals = 2;      // COSTO_*, VENTA_*, a line's COSTO_TOT
inline constexpr int kUnitCostDecimals = 2;   // ULT_COPAC, ULT_COPAN, ULT_COSTO

// The figures of a balance record (ZQDAAINV) that the cost rule changes,
// the "_ACT" fields.
struct ItemBalance {
  double entra_act = 0;   // cumulative quantity in
  double salid_act = 0;   // cumulative quantity out
  double costo_act = 0;   // value on hand at average cost
  double ult_copac = 0;   // average unit cost; -1 marks a shortage
  double ult_costo = 0;   // unit cost of the last entry
  double venta_act = 0;   // sales value of the exits
  double alba_act = 0;    // delivered on notes, not yet invoiced
  double pedact_cmp = 0;  // on open purchase orders
  double pedact_vta = 0;  // on open sales orders

  // ENTRA_ACT - SALID_ACT at the quantity fields' decimals.
  double stock() const;
  bool operator==(const ItemBalance&) const = default;
};

// Who applies the line.
enum class CostWriter { Archive, Recalculation, CommercialPosting, Kardex };

// What a recalculated exit at a shortage was covered with: the stock on hand
// at its value plus later entries at their own unit costs (cover_shortage).
struct ShortageCover {
  double quantity = 0;
  double value = 0;
  bool valued = false;  // the whole shortfall found entries
};

// One movement line as the writer sees it.
struct CostLine {
  std::string kind;        // TIPO as stored ("EN", "SA", "AJ", "FC", "fc", "CC", ...)
  double quantity = 0;     // CANTIDAD
  double cost = 0;         // COSTO_TOT before the line is applied
  double price = 0;        // PRECI_TOT
  double bultos = 0;       // BULTOS: nonzero on a line taken from a delivery note
  bool marca = false;      // MARCA: the line fulfils an order
  bool transfer = false;   // TRNSF
  // Archive: a transfer's entry side, archived right after its exit line
  // (whose cost it carries): the value that exit took from the item, given
  // back whole, so the pair changes no value and no average, even when the
  // exit found too little stock.
  std::optional<double> value_taken_by_exit;
  double supplied = 0;     // SUPLIDO of an order line
  // Recalculation: an invoice line taken from a delivery note (BULTOS and
  // "REMISION"); commercial posting: the invoice header's ALBARAN.
  bool from_delivery_note = false;
  // Recalculation: the unit cost of the note's own line, when found.
  std::optional<double> note_unit_cost;
  // Commercial posting: the item's quantity already taken out by its notes.
  double delivered = 0;
  // Recalculation: a final-production entry's value (its components' exits).
  std::optional<double> production_value;
  // Recalculation: how a shortage is covered (nothing covered when absent).
  std::optional<ShortageCover> cover;
};

// What the line did.
struct CostResult {
  double line_cost = 0;          // COSTO_TOT the line carries afterwards
  bool moved_stock = false;      // an entry, exit or adjustment (the warehouse script runs)
  bool shortage = false;         // an exit above the stock it found
  bool within_limits = true;     // false: a figure passed the largest amount; the balance is unchanged
};

// DIV_ZERO: dividend / divisor, or 0 when the divisor is 0 (and whenever the
// quotient would not be a finite number).
double DIV_ZERO(double dividend, double divisor);

// REEM_SA's rule: an archived exit counts in SALID_ACT unless its delivery
// note already took it (nonzero BULTOS), except while delivery notes
// ("FA") are the kind worked.
bool archive_counts_exit(double bultos, std::string_view working_kind);

// REEM_SALID_ACT's rule: a recalculated exit counts when its BULTOS is 0
// or it is a delivery note ("FA"): a positive quantity in SALID_ACT, a
// zero or negative one out of ENTRA_ACT (a negative exit raises entries).
void count_recalculated_exit(ItemBalance& b, const CostLine& l);

// CALCOS: COSTO_ACT / stock while the stock is positive, else 0.
double average_cost(const ItemBalance& b);

// Applies `line` to `b` as `writer` does. On a figure beyond the limits `b`
// is left as it was.
CostResult apply_cost_line(CostWriter writer, ItemBalance& b, const CostLine& line);

// A later entry a recalculated shortage may draw on: CANTIDAD, COSTO_TOT,
// and its work fields CANT_PROC (already used) and PROCESADO ("*": spent).
struct LaterEntry {
  double quantity = 0;
  double cost = 0;
  double used = 0;
  bool spent = false;
};

// The recalculation's look-ahead for an exit short by `shortfall` with
// `available` units on hand worth `value`: the entries in `later` (in file
// order, only those that may cover: entries and positive adjustments) give
// their unused units at their own unit cost until the shortfall is met,
// marking what they gave. `valued` is false when the shortfall outlasts
// them or when `valued_at_start` (the item's value was not negative) is.
// Already short (`available` below 0), the exit covers its own quantity
// only, from nothing worth nothing: the units short before it were covered
// by the exits that took them.
ShortageCover cover_shortage(double available, double value, double shortfall, std::span<LaterEntry> later,
                             bool valued_at_start);

// The kinds each writer reads.
bool is_recalculated_entry(const std::string& kind);  // "EN", "EC", "CC", "CE", "CD"
// "SA", "FE", "FC", "FH", "FT", "FL", "FA", "FD". Sales order lines ("fc",
// "fd") only change what is on order: an order takes nothing out of stock.
bool is_recalculated_exit(const std::string& kind);

}  // namespace inventory
