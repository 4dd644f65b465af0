/*
 * Works out the withholding rates a sales document's summary starts from.
 * document_withholding_rates first reads the concept cards through company_concept_cards. A new
 * document gets its rates from those cards against its subtotal. A changed document instead has
 * its totals recomputed over the work-table lines, and saved_rate recovers for each withholding
 * the rate that reproduces its saved amount to the cent. publish_withholding_rates then writes the
 * three rates to memory variables.
 */
#include "sales/withholding_rates.h"

#include <cmath>
#include <cstdint>

#include "common/company_table.h"
#include "data/read_only_table.h"
#include "dbf/dbf_header.h"
#include "dbf/workareas.h"
#include "inventory/cost_engine.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

using xb::Value;

namespace {

// Amounts are compared as whole cents so that floating-point noise does not matter; for example,
// 10.004 becomes 1000.
int64_t cents(double x) { return std::llround(x * 100); }

// A field that is missing or not numeric counts as 0.
double field_number(dbf::WorkArea& w, const char* name) {
  const Value v = common::field_value(w, name);
  return v.is_num() ? v.n() : 0;
}

// Decodes a single field straight from a raw record image; an unknown field name gives 0.
double record_number(const dbf::Table& t, const std::string& image, const char* name) {
  const int i = t.header().field_index(name);
  if (i < 0) return 0;
  const Value v = dbf::decode_field(t.fields()[static_cast<size_t>(i)], image.data(), nullptr);
  return v.is_num() ? v.n() : 0;
}

// The first live record of a table read through; empty when none.
std::string first_record(dbf::Table& t) {
  std::string image;
  // Record numbers start at 1, and a leading '*' marks a deleted record, which is skipped.
  for (uint32_t r = 1, n = t.refresh_count(); r <= n; ++r)
    if (t.read_record(r, image) && !image.empty() && image[0] != '*') return image;
  return {};
}

std::optional<ConceptCard> find_card(dbf::Table& chart, const std::string& code) {
  if (code.empty()) return std::nullopt;
  std::string image;
  for (uint32_t r = 1, n = chart.refresh_count(); r <= n; ++r) {
    if (!chart.read_record(r, image) || image.empty() || image[0] == '*') continue;
    // Only records with a blank APLICA count as concept cards. The code is matched after trimming
    // both sides.
    if (!xb::alltrim_text(dbf::field_text(chart.header(), image.data(), "APLICA")).empty()) continue;
    if (xb::alltrim_text(dbf::field_text(chart.header(), image.data(), "CODIGO")) != code) continue;
    return ConceptCard{record_number(chart, image, "VALOR"), record_number(chart, image, "POR_RET")};
  }
  return std::nullopt;
}

}  // namespace

double saved_rate(double withheld, double base, std::optional<double> card,
                  const std::function<double(double)>& withholding_at) {
  // A withholding under half a cent stays 0, which is how a cleared box or a typed 0 survives
  // being registered again.
  if (cents(withheld) == 0 || cents(base) == 0) return 0;
  if (card && *card != 0 && cents(withholding_at(*card)) == cents(withheld)) return *card;
  const double quotient = inventory::DIV_ZERO(withheld, base) * 100;
  // For example, 34.90 withheld over 997.14 gives a quotient of about 3.50001. Rounded to 0
  // decimals that is 4, which misses; to 1 decimal it is 3.5, which is returned if the totals at
  // 3.5 give 34.90. Candidates that round to 0 are skipped.
  for (int decimals = 0; decimals < 3; ++decimals) {
    const double rate = xb::round_decimal(quotient, decimals);
    if (rate != 0 && cents(withholding_at(rate)) == cents(withheld)) return rate;
  }
  // When no trial rate reproduces the amount, the 3-decimal quotient is returned anyway.
  return xb::round_decimal(quotient, 3);
}

WithholdingRates rates_from_saved(const SavedWithholdings& saved, const std::vector<TotalsLine>& lines,
                                  const TotalsParams& p, const ConceptCards& cards) {
  TotalsParams bases = p;
  // The bases come from a pass with withholding off. Income and municipal withholdings use its
  // withholding_base, while VAT uses the saved sum of TOT_A..TOT_D.
  bases.withhold = false;
  const DocumentTotals t = compute_totals(lines, bases);
  // Each withholding as the document's totals take it at a given rate.
  auto at = [&](double TotalsParams::*rate, double DocumentTotals::*amount) {
    return [&, rate, amount](double r) {
      TotalsParams q = p;
      q.withhold = true;
      // The other two rates are zeroed, so each trial's amount depends only on the rate under
      // test.
      q.income_rate = q.vat_rate = q.municipal_rate = 0;
      q.*rate = r;
      return compute_totals(lines, q).*amount;
    };
  };
  // Only the card's rate is tried here; its VALOR threshold is not checked for a saved document.
  auto card_rate = [](const std::optional<ConceptCard>& c) { return c ? std::optional<double>(c->rate) : std::nullopt; };
  WithholdingRates r;
  r.income = saved_rate(saved.income, t.withholding_base, card_rate(cards.income),
                        at(&TotalsParams::income_rate, &DocumentTotals::income_withholding));
  r.vat = saved_rate(saved.vat, saved.vat_total, card_rate(cards.vat),
                     at(&TotalsParams::vat_rate, &DocumentTotals::vat_withholding));
  r.municipal = saved_rate(saved.municipal, t.withholding_base, card_rate(cards.municipal),
                           at(&TotalsParams::municipal_rate, &DocumentTotals::municipal_withholding));
  return r;
}

double rate_from_card(const std::optional<ConceptCard>& card, double subtotal) {
  // The threshold is inclusive: a subtotal equal to VALOR already takes the rate.
  return card && subtotal >= card->threshold ? card->rate : 0;
}

WithholdingRates fill_from_cards(WithholdingRates r, const ConceptCards& cards, double subtotal) {
  // Only zero rates are replaced. document_withholding_rates calls this only for a new document,
  // with all rates at 0.
  if (r.income == 0) r.income = rate_from_card(cards.income, subtotal);
  if (r.vat == 0) r.vat = rate_from_card(cards.vat, subtotal);
  if (r.municipal == 0) r.municipal = rate_from_card(cards.municipal, subtotal);
  return r;
}

ConceptCards company_concept_cards(const ConceptFields& fields) {
  ConceptCards cards;
  data::ReadOnlyTable settings = data::open_read_only(xb::resolve_path(common::company_table("ZQWOR10", "ZQWOR10.DBF")));
  data::tell_if_unreadable(settings, fields.routine);
  // An unreadable settings table is reported under fields.routine and leaves every card as
  // nullopt. Only the first live settings record is read.
  if (!settings.table) return cards;
  const std::string s = first_record(*settings.table);
  if (s.empty()) return cards;
  data::ReadOnlyTable chart = data::open_read_only(xb::resolve_path(common::company_table("ZQMAE", "ZQMAE.DBF")));
  data::tell_if_unreadable(chart, fields.routine);
  if (!chart.table) return cards;
  auto card = [&](const char* field) {
    // The concept code is the trimmed settings field. An empty code gives nullopt without
    // searching the chart.
    return find_card(*chart.table, xb::alltrim_text(dbf::field_text(settings.table->header(), s.data(), field)));
  };
  cards.income = card(fields.income);
  cards.vat = card(fields.vat);
  cards.municipal = card(fields.municipal);
  return cards;
}

SavedWithholdings saved_withholdings_of_header() {
  SavedWithholdings s;
  dbf::WorkAreas& W = dbf::workareas();
  const int n = W.find_alias("CABEZA");
  // If no CABEZA alias is open, or it is at end of file, every saved amount is 0.
  if (n == 0) return s;
  dbf::WorkArea& h = *W.area(n);
  if (h.eof()) return s;
  s.income = field_number(h, "RETEFAVOR");
  s.vat = field_number(h, "RETEIVA");
  s.municipal = field_number(h, "RETEICA");
  for (const char* f : {"TOT_A", "TOT_B", "TOT_C", "TOT_D"}) s.vat_total += field_number(h, f);
  return s;
}

WithholdingRates document_withholding_rates() {
  const ConceptCards cards = company_concept_cards();
  // For a new document, the cards are applied against XTOTAL_PAR.
  if (!xb::var_flag("MODIFICA")) return fill_from_cards({}, cards, xb::var_number("XTOTAL_PAR"));
  TotalsParams p = totals_params_from_memvars(false, true);
  // The mode the document was saved with, not one the chooser set since.
  const std::string saved_mode = xb::alltrim_text(xb::var_text("XRECARGO"));
  // An empty XRECARGO falls back to mode '1'.
  p.mode = saved_mode.empty() ? '1' : saved_mode[0];
  return rates_from_saved(saved_withholdings_of_header(), work_table_lines(), p, cards);
}

void publish_withholding_rates(const WithholdingRates& r) {
  xb::set_var("NPORRETFTE", Value::num(r.income, 6, 3));
  xb::set_var("NPORRETIVA", Value::num(r.vat, 6, 3));
  xb::set_var("NPORRETICA", Value::num(r.municipal, 6, 3));
}

}  // namespace sales
