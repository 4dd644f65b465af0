#include "inventory/cost_engine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "accounting/cents.h"
#include "xbase/number_format.h"

namespace inventory {

namespace {

// The largest magnitudes the fields hold: values and unit costs as every
// amount (kMaxCents), quantities in their 14-character fields.
constexpr double kMaxValue = static_cast<double>(accounting::kMaxCents) / 100.0;
constexpr double kMaxQuantity = 9'999'999'999.0;

double qty(double v) { return xb::round_decimal(v, kQuantityDecimals); }
double money(double v) { return xb::round_decimal(v, kValueDecimals); }
double unit(double v) { return xb::round_decimal(v, kUnitCostDecimals); }

bool one_of(const std::string& kind, std::initializer_list<const char*> kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}
bool begins(const std::string& kind, char c) { return !kind.empty() && kind[0] == c; }

// The average after a change of value or stock, as every writer sets it.
void set_average(ItemBalance& b) { b.ult_copac = unit(DIV_ZERO(b.costo_act, b.stock())); }

// An entry's quantity and its unit cost as the last cost.
void take_in(ItemBalance& b, const CostLine& l, double line_cost) {
  b.entra_act = qty(b.entra_act + l.quantity);
  b.ult_costo = unit(DIV_ZERO(line_cost, l.quantity));
}

// An entry's value onto stock already valued: its whole cost, never its
// unit cost rounded to the field's cents times the quantity, so the value on
// hand stays the sum of what came in less what went out. (A zero quantity
// brings no value: its cost has no unit to stand on.)
void add_entry_value(ItemBalance& b, double quantity, double line_cost) {
  if (quantity != 0) b.costo_act = money(b.costo_act + line_cost);
}

// Adjustments, the same for the archive and the recalculation: a quantity
// moves stock and carries no value; a zero quantity moves only the value.
void adjust(ItemBalance& b, const CostLine& l, CostResult& r) {
  r.moved_stock = true;
  if (l.quantity != 0) {
    r.line_cost = 0;
    if (l.quantity < 0)
      b.salid_act = qty(b.salid_act - l.quantity);
    else
      b.entra_act = qty(b.entra_act + l.quantity);
  } else {
    b.costo_act = money(b.costo_act + l.cost);
  }
  set_average(b);
}

// The value of a balance left short, as the recalculation and the commercial
// posting mark it: the shortfall as a quantity, so the average reads -1
// while short and 0 at nothing on hand.
void mark_short(ItemBalance& b) {
  b.costo_act = money(b.salid_act - b.entra_act);
  b.ult_copac = unit(DIV_ZERO(b.costo_act, b.entra_act - b.salid_act));
}

void archive(ItemBalance& b, const CostLine& l, CostResult& r) {
  const double q = l.quantity;
  if (begins(l.kind, 'E') && l.value_taken_by_exit) {
    r.moved_stock = true;
    b.entra_act = qty(b.entra_act + q);
    // A shortage marker is no unit cost.
    if (l.cost >= 0) b.ult_costo = unit(DIV_ZERO(l.cost, q));
    b.costo_act = money(b.costo_act + *l.value_taken_by_exit);
    set_average(b);
  } else if (begins(l.kind, 'E')) {
    r.moved_stock = true;
    take_in(b, l, l.cost);
    add_entry_value(b, q, l.cost);
    set_average(b);
  } else if (l.kind == "SA") {
    r.moved_stock = true;
    const double unit_cost = b.ult_copac;
    const double before = b.stock();
    const bool counted = archive_counts_exit(l.bultos, l.kind);
    if (qty(q) > before) {
      // Marked for the recalculation, which gives the line its cost.
      r.shortage = true;
      r.line_cost = -1;
      if (counted) b.salid_act = qty(b.salid_act + q);
      b.costo_act = money(-before);
      b.venta_act = -1;
      b.ult_copac = -1;
    } else {
      r.line_cost = money(q * unit_cost);
      if (counted) b.salid_act = qty(b.salid_act + q);
      b.costo_act = money(b.costo_act - r.line_cost);
      b.venta_act = money(b.venta_act + l.price);
      set_average(b);
    }
    if (l.bultos != 0) b.alba_act = qty(b.alba_act - q);
  } else if (l.kind == "AJ") {
    adjust(b, l, r);
  }
}

void recalculate_entry(ItemBalance& b, const CostLine& l, CostResult& r) {
  const double q = l.quantity;
  r.moved_stock = true;
  b.entra_act = qty(b.entra_act + q);
  if (l.transfer) {
    // A transfer entry is valued at the item's average; a final-production
    // entry at its components' value first.
    if (l.production_value) b.ult_copac = unit(DIV_ZERO(*l.production_value, q));
    r.line_cost = money(q * b.ult_copac);
  }
  b.ult_costo = unit(DIV_ZERO(r.line_cost, q));
  const double stock = b.stock();
  if (stock <= 0) {
    b.ult_copac = 0;
    b.costo_act = money(b.salid_act - b.entra_act);
  } else if (stock == qty(q)) {
    b.ult_copac = b.ult_costo;
    b.costo_act = r.line_cost;
  } else if (stock < qty(q)) {
    b.ult_copac = b.ult_costo;
    b.costo_act = money(b.ult_copac * stock);
  } else {
    add_entry_value(b, q, r.line_cost);
    set_average(b);
  }
}

void recalculate_exit(ItemBalance& b, const CostLine& l, CostResult& r) {
  const double q = l.quantity;
  r.moved_stock = true;
  const double unit_cost =
      l.from_delivery_note ? unit(l.note_unit_cost.value_or(DIV_ZERO(l.cost, q))) : b.ult_copac;
  const double available = qty(b.stock() + (l.from_delivery_note ? q : 0));
  const bool counted = l.bultos == 0 || l.kind == "FA";
  if (qty(q) <= available) {
    r.line_cost = money(q * unit_cost);
    count_recalculated_exit(b, l);
    if (counted) b.costo_act = money(b.costo_act - r.line_cost);
    if (l.kind == "FA")
      b.alba_act = qty(b.alba_act + q);
    else
      b.venta_act = money(b.venta_act + l.price);
    set_average(b);
    if (l.from_delivery_note) b.alba_act = qty(b.alba_act - q);
    return;
  }
  r.shortage = true;
  const ShortageCover cover = l.cover.value_or(ShortageCover{available, b.costo_act, false});
  if (cover.valued)
    r.line_cost = money(DIV_ZERO(cover.value, cover.quantity) * q);
  else
    r.line_cost = l.from_delivery_note ? 0 : -1;
  count_recalculated_exit(b, l);
  b.ult_costo = unit(DIV_ZERO(r.line_cost, q));
  if (b.entra_act <= b.salid_act)
    mark_short(b);
  else if (counted)
    b.costo_act = money(b.costo_act - r.line_cost + (cover.quantity - available) * b.ult_costo);
  if (l.kind == "FA")
    b.alba_act = qty(b.alba_act + cover.quantity);
  else
    b.venta_act = money(b.venta_act + l.price);
  set_average(b);
  if (l.bultos != 0) b.alba_act = qty(b.alba_act - q);
}

void recalculate(ItemBalance& b, const CostLine& l, CostResult& r) {
  // Order lines only move what is on order: they are no stock movement.
  if (begins(l.kind, 'c') || begins(l.kind, 'f')) {
    if (l.quantity == 0) return;
    double& on_order = begins(l.kind, 'c') ? b.pedact_cmp : b.pedact_vta;
    on_order = qty(on_order + l.quantity - l.supplied);
  } else if (is_recalculated_entry(l.kind)) {
    recalculate_entry(b, l, r);
  } else if (is_recalculated_exit(l.kind)) {
    recalculate_exit(b, l, r);
  } else if (l.kind == "AJ") {
    adjust(b, l, r);
  }
}

void post_purchase(ItemBalance& b, const CostLine& l, CostResult& r) {
  const double q = l.quantity;
  r.moved_stock = true;
  if (l.marca) b.pedact_cmp = qty(b.pedact_cmp - q);
  take_in(b, l, l.cost);
  if (l.bultos == 0) {
    add_entry_value(b, q, l.cost);
    const double stock = b.stock();
    if (stock <= 0) {
      b.costo_act = money(b.salid_act - b.entra_act);
    } else if (stock <= qty(q)) {
      // The stock was zero or negative before: the entry sets the average.
      b.ult_copac = b.ult_costo;
      b.costo_act = money(b.ult_copac * stock);
    }
  }
  set_average(b);
}

void post_sale(ItemBalance& b, const CostLine& l, CostResult& r) {
  const double q = l.quantity;
  r.moved_stock = true;
  const double unit_cost = l.from_delivery_note ? unit(DIV_ZERO(l.cost, q)) : b.ult_copac;
  const double available = xb::round_decimal(b.stock() + l.delivered, 2);
  if (l.marca) b.pedact_vta = qty(b.pedact_vta - q);
  b.venta_act = money(b.venta_act + l.price);
  if (qty(q) > available) {
    r.shortage = true;
    r.line_cost = -1;
    if (l.bultos == 0) b.salid_act = qty(b.salid_act + q);
    b.costo_act = money(-available);
    b.venta_act = -1;
    b.ult_copac = available == 0 ? 0 : -1;
  } else {
    r.line_cost = money(q * unit_cost);
    if (l.bultos == 0) {
      b.salid_act = qty(b.salid_act + q);
      b.costo_act = money(b.costo_act - r.line_cost);
    }
    set_average(b);
  }
  if (l.bultos != 0) b.alba_act = qty(b.alba_act - q);
}

void post_delivery_note(ItemBalance& b, const CostLine& l, CostResult& r) {
  const double q = l.quantity;
  r.moved_stock = true;
  r.line_cost = money(average_cost(b) * q);
  if (l.marca) b.pedact_vta = qty(b.pedact_vta - q);
  b.alba_act = qty(b.alba_act + q);
  b.salid_act = qty(b.salid_act + q);
  b.costo_act = money(b.costo_act - r.line_cost);
  if (b.costo_act < 0 || b.entra_act <= b.salid_act) mark_short(b);
}

void post_commercial(ItemBalance& b, const CostLine& l, CostResult& r) {
  if (one_of(l.kind, {"cc", "ce", "cd"})) {
    b.pedact_cmp = qty(b.pedact_cmp + l.quantity);
    if (l.quantity > 0 && b.costo_act == 0) b.ult_costo = unit(DIV_ZERO(l.cost, l.quantity));
  } else if (one_of(l.kind, {"fe", "fh", "fl", "fc", "ft", "fd"})) {
    b.pedact_vta = qty(b.pedact_vta + l.quantity);
  } else if (one_of(l.kind, {"CC", "CE", "CD"})) {
    post_purchase(b, l, r);
  } else if (one_of(l.kind, {"FE", "FC", "FH", "FT", "FL", "FD"})) {
    post_sale(b, l, r);
  } else if (l.kind == "FA") {
    post_delivery_note(b, l, r);
  }
}

// The kardex's running quantity (ENTRA_ACT - SALID_ACT) and value
// (COSTO_ACT), never below 0 in value.
void replay_kardex(ItemBalance& b, const CostLine& l, CostResult& r) {
  r.moved_stock = true;
  const bool entry_side = begins(l.kind, 'C') || begins(l.kind, 'E') || (l.kind == "AJ" && l.quantity >= 0);
  if (entry_side && l.kind == "AJ" && l.quantity == 0) {
    b.costo_act = std::max(0.0, money(b.costo_act + l.cost));
  } else if (entry_side) {
    const double before = b.stock();
    b.entra_act = qty(b.entra_act + l.quantity);
    const double now = b.stock();
    if (now <= 0)
      b.costo_act = 0;
    else if (before < 0)
      b.costo_act = money(DIV_ZERO(l.cost, l.quantity) * now);
    else
      b.costo_act = money(b.costo_act + l.cost);
  } else {
    b.salid_act = qty(b.salid_act + (l.kind == "AJ" ? std::fabs(l.quantity) : l.quantity));
    b.costo_act = b.stock() > 0 ? std::max(0.0, money(b.costo_act - l.cost)) : 0;
  }
}

bool within_limits(const ItemBalance& b, double line_cost) {
  for (double v : {b.costo_act, b.venta_act, b.ult_copac, b.ult_costo, line_cost})
    if (!std::isfinite(v) || std::fabs(v) > kMaxValue) return false;
  for (double v : {b.entra_act, b.salid_act, b.alba_act, b.pedact_cmp, b.pedact_vta})
    if (!std::isfinite(v) || std::fabs(v) > kMaxQuantity) return false;
  return true;
}

}  // namespace

void count_recalculated_exit(ItemBalance& b, const CostLine& l) {
  if (l.bultos != 0 && l.kind != "FA") return;
  if (l.quantity > 0)
    b.salid_act = qty(b.salid_act + l.quantity);
  else
    b.entra_act = qty(b.entra_act - l.quantity);
}

double ItemBalance::stock() const { return qty(entra_act - salid_act); }

double DIV_ZERO(double dividend, double divisor) {
  if (divisor == 0) return 0;
  const double q = dividend / divisor;
  return std::isfinite(q) ? q : 0;
}

bool archive_counts_exit(double bultos, std::string_view working_kind) {
  while (!working_kind.empty() && working_kind.back() == ' ') working_kind.remove_suffix(1);
  return bultos == 0 || working_kind == "FA";
}

double average_cost(const ItemBalance& b) {
  const double stock = b.stock();
  return stock > 0 ? DIV_ZERO(b.costo_act, stock) : 0;
}

bool is_recalculated_entry(const std::string& kind) { return one_of(kind, {"EN", "EC", "CC", "CE", "CD"}); }

bool is_recalculated_exit(const std::string& kind) {
  return one_of(kind, {"SA", "FE", "FC", "FH", "FT", "FL", "FA", "FD"});
}

CostResult apply_cost_line(CostWriter writer, ItemBalance& b, const CostLine& line) {
  ItemBalance next = b;
  CostResult r;
  r.line_cost = line.cost;
  switch (writer) {
    case CostWriter::Archive: archive(next, line, r); break;
    case CostWriter::Recalculation: recalculate(next, line, r); break;
    case CostWriter::CommercialPosting: post_commercial(next, line, r); break;
    case CostWriter::Kardex: replay_kardex(next, line, r); break;
  }
  if (!within_limits(next, r.line_cost)) {
    r.within_limits = false;
    r.line_cost = line.cost;
    return r;
  }
  b = next;
  return r;
}

ShortageCover cover_shortage(double available, double value, double shortfall, std::span<LaterEntry> later,
                             bool valued_at_start) {
  // Units already short before this exit were covered by the exits that
  // took them (their look-ahead marked what they used), and while short
  // the value field holds that shortfall as a count, not money: such an
  // exit starts from nothing on hand worth nothing, and covers only itself.
  if (available < 0) {
    shortfall = qty(shortfall + available);
    available = 0;
    value = 0;
  }
  ShortageCover c{available, value, valued_at_start};
  double left = qty(shortfall);
  for (LaterEntry& e : later) {
    if (left <= 0) break;
    if (e.spent) continue;
    const double free = qty(e.quantity - e.used);
    if (free <= 0) continue;
    const double take = std::min(left, free);
    if (left >= free) {
      e.used = e.quantity;
      e.spent = true;
    } else {
      e.used = qty(e.used + left);
    }
    c.quantity = qty(c.quantity + take);
    c.value += take * DIV_ZERO(e.cost, e.quantity);
    left = qty(left - take);
  }
  if (left > 0) c.valued = false;
  return c;
}

}  // namespace inventory
