// The weighted average cost rule of every writer: a table of cases (each a
// balance, a line and the balance it must leave), the shortage look-ahead,
// and a seeded replay of the archive checked against a model kept in whole
// thousandths and cents, written here from the archive's rules alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "inventory/cost_engine.h"

namespace {

using inventory::apply_cost_line;
using inventory::CostLine;
using inventory::CostWriter;
using inventory::ItemBalance;

// Short names for the four writers, used by the case table and the loops below.
constexpr CostWriter kArchive = CostWriter::Archive;
constexpr CostWriter kRecalc = CostWriter::Recalculation;
constexpr CostWriter kPosting = CostWriter::CommercialPosting;
constexpr CostWriter kKardex = CostWriter::Kardex;

// {ENTRA_ACT, SALID_ACT, COSTO_ACT, ULT_COPAC, ULT_COSTO, VENTA_ACT, ALBA_ACT, PEDACT_CMP, PEDACT_VTA}
ItemBalance bal(double in, double out, double value, double average, double last = 0, double sales = 0,
                double delivered = 0, double on_purchase = 0, double on_sale = 0) {
  // Aggregate initialisation fills ItemBalance's members in declaration order, so the arguments
  // must follow the order in the comment above; the ones left out default to 0.
  return {in, out, value, average, last, sales, delivered, on_purchase, on_sale};
}

// Sets only the kind, quantity, cost and price; every other CostLine member keeps its default, so
// flags such as transfer or from_delivery_note stay off unless a helper or lambda sets them.
CostLine line(const char* kind, double quantity, double cost, double price = 0) {
  CostLine l;
  l.kind = kind;
  l.quantity = quantity;
  l.cost = cost;
  l.price = price;
  return l;
}

// Hands the line a ready-made shortage cover: the quantity covered, its value, and whether the
// cover was valued. In the recalculation case, 4 on hand worth 120 plus 6 of a later entry at 50
// gives 10 units worth 420, valued.
CostLine with_cover(CostLine l, double quantity, double value, bool valued) {
  l.cover = inventory::ShortageCover{quantity, value, valued};
  return l;
}

// Marks the line as coming from a delivery note. In the archive case, an exit of 4 from a note
// takes 4 off alba_act (4 to 0) and leaves salid_act alone. The value drops by 4 at the average of
// 50, so 500 becomes 300 and the line cost is 200.
CostLine from_note(CostLine l, double bultos) {
  l.from_delivery_note = true;
  l.bultos = bultos;
  return l;
}

// Marks the line as fulfilling an order with a supplied quantity. In the recalculation case, a
// purchase order line of 10 with 4 supplied adds the remaining 6 to pedact_cmp.
CostLine fulfilling(CostLine l, double supplied = 0) {
  l.marca = true;
  l.supplied = supplied;
  return l;
}

// One table row: the writer, the balance before, the line, the balance it must leave, the line
// cost it must return, and whether it must report a shortage.
struct Case {
  const char* what;
  CostWriter writer;
  ItemBalance before;
  CostLine line;
  ItemBalance after;
  double line_cost;
  bool shortage;
};

// The lowercase kinds "cc", "fc" and "ce" are order lines and move only the order quantities. In
// the archive's shortage row, the value becomes minus the stock before (15 on hand gives -15), and
// the average and sales value become -1.
const Case kCases[] = {
    // The archive.
    {"archive: entry of 10 at 100 onto 5 worth 400", kArchive, bal(5, 0, 400, 80, 80), line("EN", 10, 1000),
     bal(15, 0, 1400, 93.33, 100), 1000, false},
    {"archive: exit of 20 with 15 on hand leaves the -1 markers", kArchive, bal(15, 0, 1400, 93.33, 100, 50),
     line("SA", 20, 1866.6, 3000), bal(15, 20, -15, -1, 100, -1), -1, true},
    {"archive: adjustment of -2 units carries no value and raises the average", kArchive,
     bal(15, 0, 1400, 93.33, 100), line("AJ", -2, 186.66), bal(15, 2, 1400, 107.69, 100), 0, false},
    {"archive: adjustment of 0 units with -300 moves only the value", kArchive, bal(15, 0, 1400, 93.33, 100),
     line("AJ", 0, -300), bal(15, 0, 1100, 73.33, 100), -300, false},
    {"archive: exit at the average, sales value added", kArchive, bal(15, 0, 1400, 93.33, 100, 10),
     line("SA", 3, 0, 450), bal(15, 3, 1120.01, 93.33, 100, 460), 279.99, false},
    {"archive: the exit that empties the stock leaves average 0", kArchive, bal(4, 0, 100, 25),
     line("SA", 4, 0), bal(4, 4, 0, 0), 100, false},
    {"archive: an entry onto a shortage adds its cost to the marked value", kArchive, bal(15, 20, -15, -1, 100),
     line("EN", 10, 1000), bal(25, 20, 985, 197, 100), 1000, false},
    {"archive: an exit of a delivery-note line is not counted again", kArchive, bal(10, 0, 500, 50, 0, 0, 4),
     from_note(line("SA", 4, 0), 1), bal(10, 0, 300, 30, 0, 0, 0), 200, false},
    {"archive: other kinds change nothing", kArchive, bal(5, 1, 200, 50), line("TR", 3, 90), bal(5, 1, 200, 50), 90,
     false},

    // The recalculation.
    {"recalculation: entry onto zero takes the entry's unit cost", kRecalc, bal(5, 5, 0, 0, 30),
     line("EN", 10, 500), bal(15, 5, 500, 50, 50), 500, false},
    {"recalculation: entry onto a shortage values what is left at the entry's cost", kRecalc,
     bal(4, 10, 6, -1, 42), line("EN", 20, 1000), bal(24, 10, 700, 50, 50), 1000, false},
    {"recalculation: entry still short marks the shortfall, average 0", kRecalc, bal(0, 30, 30, -1),
     line("CC", 10, 500), bal(10, 30, 20, 0, 50), 500, false},
    {"recalculation: entry onto stock averages", kRecalc, bal(5, 0, 400, 80, 80), line("CE", 10, 1000),
     bal(15, 0, 1400, 93.33, 100), 1000, false},
    {"recalculation: an entry adds its whole cost, not its rounded unit cost times the quantity", kRecalc,
     bal(5, 0, 400, 80, 80), line("EN", 3, 100), bal(8, 0, 500, 62.5, 33.33), 100, false},
    {"recalculation: a transfer entry is valued at the average", kRecalc,
     [] { return bal(10, 0, 500, 50, 40); }(), [] {
       // A transfer entry ignores its own cost of 999. The 2 units go in at the average of 50, so
       // the line cost is 100, the value goes from 500 to 600, and ult_costo becomes 50.
       CostLine l = line("EN", 2, 999);
       l.transfer = true;
       return l;
     }(), bal(12, 0, 600, 50, 50), 100, false},
    {"recalculation: exit short covered by 4 on hand and 6 of a later entry at 50", kRecalc, bal(4, 0, 120, 30),
     with_cover(line("SA", 10, -1, 800), 10, 420, true), bal(4, 10, 6, -1, 42, 800), 420, true},
    {"recalculation: exit short with no later entry keeps -1", kRecalc, bal(4, 0, 120, 30),
     with_cover(line("SA", 10, -1), 4, 120, false), bal(4, 10, 6, -1, -0.1), -1, true},
    {"recalculation: a delivery-note invoice line short gets 0", kRecalc, bal(0, 5, 5, -1),
     from_note(line("FC", 12, 0, 100), 1), bal(0, 5, 5, -1, 0, 100, -12), 0, true},
    {"recalculation: a negative exit raises the entries", kRecalc, bal(10, 0, 500, 50), line("FD", -2, 0, -80),
     bal(12, 0, 600, 50, 0, -80), -100, false},
    {"recalculation: a delivery note's exit goes to the delivered quantity", kRecalc, bal(10, 0, 500, 50),
     line("FA", 4, 0, 300), bal(10, 4, 300, 50, 0, 0, 4), 200, false},
    {"recalculation: an invoice from a note costs at the note's line, stock untouched", kRecalc,
     bal(10, 4, 300, 50, 0, 0, 4),
     [] {
       // The cost comes from the note's unit cost, not the line's 180: 4 × 49.999 = 199.996,
       // rounded to cents, gives 200.
       CostLine l = from_note(line("FC", 4, 180, 400), 1);
       l.note_unit_cost = 49.999;
       return l;
     }(),
     bal(10, 4, 300, 50, 0, 400, 0), 200, false},
    {"recalculation: a purchase order line adds what is still to come", kRecalc, bal(3, 0, 30, 10),
     fulfilling(line("cc", 10, 100), 4), bal(3, 0, 30, 10, 0, 0, 0, 6), 100, false},
    {"recalculation: a sales order line takes nothing out of stock", kRecalc, bal(3, 0, 30, 10),
     line("fc", 5, 0, 70), bal(3, 0, 30, 10, 0, 0, 0, 0, 5), 0, false},

    // The commercial posting.
    {"posting: purchase onto zero takes the entry's unit cost", kPosting, bal(5, 5, 0, 0),
     line("CC", 4, 400), bal(9, 5, 400, 100, 100), 400, false},
    {"posting: purchase that leaves the stock negative marks the shortfall, average -1", kPosting,
     bal(5, 10, 5, -1), line("CE", 2, 200), bal(7, 10, 3, -1, 100), 200, false},
    {"posting: purchase onto stock averages", kPosting, bal(5, 0, 400, 80, 80), line("CD", 10, 1000),
     bal(15, 0, 1400, 93.33, 100), 1000, false},
    {"posting: a purchase receiving an order takes it off the order", kPosting, bal(0, 0, 0, 0, 0, 0, 0, 6),
     fulfilling(line("CC", 6, 60)), bal(6, 0, 60, 10, 10), 60, false},
    {"posting: sale at the average", kPosting, bal(10, 0, 500, 50), line("FC", 4, 0, 300),
     bal(10, 4, 300, 50, 0, 300), 200, false},
    {"posting: sale above stock, some on hand: value minus the stock, average -1", kPosting,
     bal(10, 8, 100, 50, 0, 20), line("FE", 3, 0, 300), bal(10, 11, -2, -1, 0, -1), -1, true},
    {"posting: sale with nothing on hand: average 0", kPosting, bal(5, 5, 0, 0), line("FE", 3, 0, 300),
     bal(5, 8, 0, 0, 0, -1), -1, true},
    {"posting: sale from delivery notes costs at the stored cost and counts the delivered", kPosting,
     bal(10, 4, 300, 50, 0, 0, 4),
     [] {
       // In the posting, the stored cost of 200 is taken, and the delivered 4 takes alba_act from
       // 4 to 0 without touching entries or exits.
       CostLine l = from_note(line("FC", 4, 200, 400), 1);
       l.delivered = 4;
       return l;
     }(),
     bal(10, 4, 300, 50, 0, 400, 0), 200, false},
    {"posting: delivery note at the average before it", kPosting, bal(10, 0, 500, 50, 0, 0, 0, 0, 4),
     fulfilling(line("FA", 4, 0)), bal(10, 4, 300, 50, 0, 0, 4, 0, 0), 200, false},
    {"posting: delivery note beyond stock marks the shortfall", kPosting, bal(3, 0, 150, 50),
     line("FA", 5, 0), bal(3, 5, 2, -1, 0, 0, 5), 250, false},
    {"posting: a purchase order with no value on hand sets the last cost", kPosting, bal(0, 0, 0, 0),
     line("ce", 5, 250), bal(0, 0, 0, 0, 50, 0, 0, 5), 250, false},

    // The kardex's running quantity and value.
    {"kardex: a value adjustment of -500 on 300 leaves 0", kKardex, bal(10, 0, 300, 0), line("AJ", 0, -500),
     bal(10, 0, 0, 0), -500, false},
    {"kardex: an entry onto a shortage values the stock at its unit cost", kKardex, bal(4, 10, 0, 0),
     line("EN", 20, 1000), bal(24, 10, 700, 0), 1000, false},
    {"kardex: an exit below zero leaves value 0", kKardex, bal(4, 0, 120, 0), line("FC", 10, 300),
     bal(4, 10, 0, 0), 300, false},
    {"kardex: a negative adjustment is an exit of its size", kKardex, bal(10, 0, 300, 0), line("AJ", -2, 0),
     bal(10, 2, 300, 0), 0, false},
};

// Each case works on a copy of its before balance, so kCases is never changed. All nine fields are
// compared, so a writer that touches a field its rule leaves alone fails; SCOPED_TRACE names the
// failing row.
TEST(CostEngine, EachWriterMovesTheBalanceAsItsRulesSay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ItemBalance b = c.before;
    const inventory::CostResult r = apply_cost_line(c.writer, b, c.line);
    // No row in the table goes beyond the fields' limits, so each must report within_limits.
    EXPECT_TRUE(r.within_limits);
    EXPECT_EQ(r.shortage, c.shortage);
    EXPECT_DOUBLE_EQ(r.line_cost, c.line_cost);
    EXPECT_DOUBLE_EQ(b.entra_act, c.after.entra_act);
    EXPECT_DOUBLE_EQ(b.salid_act, c.after.salid_act);
    EXPECT_DOUBLE_EQ(b.costo_act, c.after.costo_act);
    EXPECT_DOUBLE_EQ(b.ult_copac, c.after.ult_copac);
    EXPECT_DOUBLE_EQ(b.ult_costo, c.after.ult_costo);
    EXPECT_DOUBLE_EQ(b.venta_act, c.after.venta_act);
    EXPECT_DOUBLE_EQ(b.alba_act, c.after.alba_act);
    EXPECT_DOUBLE_EQ(b.pedact_cmp, c.after.pedact_cmp);
    EXPECT_DOUBLE_EQ(b.pedact_vta, c.after.pedact_vta);
  }
}

TEST(CostEngine, DivisionsByZeroAndFiguresBeyondTheFieldsWriteNothingUnsound) {
  // DIV_ZERO gives 0 when the divisor is 0 and also when the quotient would overflow to infinity.
  EXPECT_EQ(inventory::DIV_ZERO(10, 0), 0);
  EXPECT_EQ(inventory::DIV_ZERO(10, 4), 2.5);
  EXPECT_EQ(inventory::DIV_ZERO(1e308, 1e-308), 0);  // would be infinite
  // The average is 0 whenever the stock is zero (5 − 5) or negative (5 − 8); otherwise a value of
  // 30 over a stock of 3 gives 10.
  EXPECT_EQ(inventory::average_cost(bal(5, 5, 30, 0)), 0);
  EXPECT_EQ(inventory::average_cost(bal(5, 8, -3, -1)), 0);
  EXPECT_EQ(inventory::average_cost(bal(8, 5, 30, 10)), 10);

  // A zero-quantity entry: no unit cost from a division by zero.
  for (CostWriter w : {kArchive, kRecalc, kPosting}) {
    // The kardex is left out here. The posting is given "CC" because its entries are purchase
    // kinds; the other two writers take "EN".
    ItemBalance b = bal(0, 0, 0, 0);
    const auto r = apply_cost_line(w, b, line(w == kPosting ? "CC" : "EN", 0, 100));
    EXPECT_TRUE(r.within_limits);
    // With a quantity of 0, a unit cost of 100/0 would be infinite, so the last cost must come out
    // as 0 and every field must stay finite.
    EXPECT_TRUE(std::isfinite(b.ult_copac) && std::isfinite(b.ult_costo) && std::isfinite(b.costo_act));
    EXPECT_EQ(b.ult_costo, 0);
  }
  // A value the field cannot hold is refused and the balance kept.
  const ItemBalance start = bal(5, 0, 400, 80, 80);
  // A cost of 1e16 is too large for the field. Every writer must refuse the line and leave the
  // balance equal to start, which needs ItemBalance's operator==.
  for (CostWriter w : {kArchive, kRecalc, kPosting, kKardex}) {
    ItemBalance b = start;
    const auto r = apply_cost_line(w, b, line(w == kPosting ? "CC" : "EN", 1, 1e16));
    EXPECT_FALSE(r.within_limits);
    EXPECT_EQ(b, start);
  }
}

TEST(CostEngine, ALaterEntryCoversOneShortageOnlyOnce) {
  // 4 on hand worth 120; an exit of 10; later an entry of 20 at 50.
  std::vector<inventory::LaterEntry> later{{5, 0, 5, true}, {20, 1000, 0, false}};
  // The first later entry is already spent and is passed over. The shortfall of 6 is taken from
  // the 20 at 50, so 120 + 6 × 50 = 420 covers all 10 units, and 6 of that entry is marked used.
  const auto first = inventory::cover_shortage(4, 120, 6, later, true);
  EXPECT_TRUE(first.valued);
  EXPECT_DOUBLE_EQ(first.quantity, 10);
  EXPECT_DOUBLE_EQ(first.value, 420);
  EXPECT_DOUBLE_EQ(later[1].used, 6);
  EXPECT_FALSE(later[1].spent);

  // A second shortage of 20 finds only the 14 units left: not valued.
  const auto second = inventory::cover_shortage(0, 0, 20, later, true);
  // Only 20 − 6 = 14 units remain, fewer than the 20 short, so the cover is not valued. The
  // quantity is 14, and the entry is now fully used and spent.
  EXPECT_FALSE(second.valued);
  EXPECT_DOUBLE_EQ(second.quantity, 14);
  EXPECT_DOUBLE_EQ(later[1].used, 20);
  EXPECT_TRUE(later[1].spent);

  // A balance whose value was negative at the item's start never values.
  std::vector<inventory::LaterEntry> more{{20, 1000, 0, false}};
  // A false last argument forbids valuing even when the later entry could cover the whole
  // shortfall.
  EXPECT_FALSE(inventory::cover_shortage(0, 0, 5, more, false).valued);
}

// The seed is fixed, so every run replays the same 200 sequences. ASSERT stops a sequence at its
// first divergence, because the balances would differ from then on.
TEST(CostEngine, WritersAgreeWhereTheirRulesDoNotDiffer) {
  // Entries onto stock on hand and exits that leave some: the archive, the
  // recalculation and the commercial posting must give the same balance.
  std::mt19937 rng(3801);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int sequence = 0; sequence < 200; ++sequence) {
    // Some stock on hand to start: an entry onto none is where they differ.
    ItemBalance archived = bal(10, 0, 500, 50, 50), recalculated = archived, posted = archived;
    for (int n = 0; n < 40; ++n) {
      SCOPED_TRACE("sequence " + std::to_string(sequence) + ", line " + std::to_string(n));
      // Stock is taken in hundredths. An entry is forced below 0.02 on hand, so an exit of 1 to
      // stock − 1 hundredths always leaves some stock and never reaches a shortage rule, where the
      // writers differ.
      const int64_t stock = std::llround(archived.stock() * 100);  // hundredths
      const bool entry = stock < 2 || pick(0, 1) == 0;
      // The upper bound is capped at 2,000,000 so it fits in the int that
      // uniform_int_distribution<int> takes.
      const double q = entry ? pick(1, 50000) / 100.0 : pick(1, static_cast<int>(std::min<int64_t>(stock - 1, 2'000'000))) / 100.0;
      const double cost = entry ? pick(0, 5'000'000) / 100.0 : 0;
      const double price = entry ? 0 : pick(0, 9'000'000) / 100.0;
      const auto a = apply_cost_line(kArchive, archived, line(entry ? "EN" : "SA", q, cost, price));
      const auto r = apply_cost_line(kRecalc, recalculated, line(entry ? "EN" : "SA", q, cost, price));
      // The posting has no "EN" or "SA", so the same movement is given as a purchase ("CC") or a
      // sale ("FC").
      const auto p = apply_cost_line(kPosting, posted, line(entry ? "CC" : "FC", q, cost, price));
      ASSERT_FALSE(a.shortage || r.shortage || p.shortage);
      ASSERT_DOUBLE_EQ(a.line_cost, r.line_cost);
      ASSERT_DOUBLE_EQ(a.line_cost, p.line_cost);
      ASSERT_EQ(archived, recalculated);
      ASSERT_EQ(archived, posted);
    }
  }
}

// The archive's rules in whole thousandths of a unit and cents, rounded half
// away from zero on exact fractions: nothing shared with the engine.
struct ArchiveModel {
  int64_t in = 0, out = 0;            // thousandths
  int64_t value = 0, sales = 0;       // cents
  int64_t average = 0, last = 0;      // cents per unit

  static int64_t div_round(int64_t num, int64_t den) {
    // The divisor's sign is moved onto the numerator. Then (2|n| + d) / (2d) rounds half away from
    // zero: 5/10 gives 1, and −15/10 gives −2.
    if (den < 0) num = -num, den = -den;
    const int64_t q = (2 * (num < 0 ? -num : num) + den) / (2 * den);
    return num < 0 ? -q : q;
  }
  int64_t stock() const { return in - out; }
  // Cents times 1000 over thousandths gives cents per unit. A value of 140000 cents on 15000
  // thousandths gives 9333.33, kept as 9333, that is 93.33.
  void set_average() { average = stock() == 0 ? 0 : div_round(value * 1000, stock()); }

  // quantity in thousandths, cost and price in cents
  void apply(const std::string& kind, int64_t q, int64_t cost, int64_t price) {
    if (kind == "EN") {
      in += q;
      // A zero-quantity entry sets the last cost to 0 and adds no value, matching the engine's
      // rule against dividing by zero.
      last = q == 0 ? 0 : div_round(cost * 1000, q);
      if (q != 0) value += cost;
      set_average();
    } else if (kind == "SA") {
      const int64_t before = stock();
      out += q;
      // In the shortage branch, the stock before, in thousandths, is divided by 10 to give cents,
      // so the value becomes minus the stock. −100 cents is the −1 marker for both sales and the
      // average.
      if (q > before) {
        value = -div_round(before, 10);
        sales = -100;
        average = -100;
      } else {
        // Exits within the stock take quantity × average off the value, with a divisor of 1000
        // because the quantity is in thousandths. The average is then recomputed, which stays 0
        // when the stock is emptied.
        value -= div_round(q * average, 1000);
        sales += price;
        set_average();
      }
    } else if (kind == "AJ") {
      // A negative quantity is an exit of its size, a positive one an entry, and only a zero
      // quantity moves the value. −2 units on 15 worth 1400 leave 1400 over 13, which is 107.69.
      if (q < 0) out -= q;
      if (q > 0) in += q;
      if (q == 0) value += cost;
      set_average();
    }
  }
};

// The engine's doubles are rounded to the nearest integer so they can be compared exactly with the
// model's integers.
int64_t thousandths(double v) { return std::llround(v * 1000); }
int64_t cents(double v) { return std::llround(v * 100); }

TEST(CostEngine, SeededArchiveReplayAgreesWithAnIndependentModel) {
  std::mt19937 rng(38);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int shortages = 0;
  for (int sequence = 0; sequence < 300; ++sequence) {
    ItemBalance b;
    ArchiveModel m;
    for (int n = 0; n < 60; ++n) {
      SCOPED_TRACE("sequence " + std::to_string(sequence) + ", line " + std::to_string(n));
      const int roll = pick(0, 9);
      // Four kinds in ten are entries, four are exits and two are adjustments.
      const char* kind = roll < 4 ? "EN" : roll < 8 ? "SA" : "AJ";
      int64_t q_hundredths = pick(1, 50000);  // 0.01 .. 500.00
      if (std::string(kind) == "SA" && pick(0, 3) != 0) {
        // Mostly within the stock, sometimes just above it.
        const int64_t on_hand = std::max<int64_t>(m.stock() / 10, 1);
        // Three exits in four are drawn close to the stock. m.stock() / 10 turns thousandths into
        // hundredths, and the extra 200 hundredths lets some exits exceed the stock by up to 2
        // units and reach the shortage branch.
        q_hundredths = pick(1, static_cast<int>(std::min<int64_t>(on_hand + 200, 1'000'000)));
      }
      // A third of adjustments move only value. The rest draw −20.00 to 20.00 units, which can
      // also come out as 0.
      if (std::string(kind) == "AJ") q_hundredths = pick(0, 2) == 0 ? 0 : pick(-2000, 2000);
      const int64_t cost_cents = std::string(kind) == "AJ" ? pick(-50000, 50000) : pick(0, 5'000'000);
      const int64_t price_cents = pick(0, 9'000'000);

      CostLine l = line(kind, q_hundredths / 100.0, cost_cents / 100.0, price_cents / 100.0);
      const auto r = apply_cost_line(kArchive, b, l);
      ASSERT_TRUE(r.within_limits);
      shortages += r.shortage;
      // The model takes thousandths, so hundredths are multiplied by 10. Cost and price are
      // already in cents.
      m.apply(kind, q_hundredths * 10, cost_cents, price_cents);

      ASSERT_EQ(thousandths(b.entra_act), m.in);
      ASSERT_EQ(thousandths(b.salid_act), m.out);
      ASSERT_EQ(cents(b.costo_act), m.value);
      ASSERT_EQ(cents(b.ult_copac), m.average);
      ASSERT_EQ(cents(b.ult_costo), m.last);
      ASSERT_EQ(cents(b.venta_act), m.sales);
    }
  }
  // More than 100 shortages across the 18,000 lines show that the marker branch was compared too,
  // not only plain exits.
  EXPECT_GT(shortages, 100);  // the markers were reached, not only the plain path
}

}  // namespace
