// The withholding rates a document's summary starts from: a reopened
// document gets back the rates it was saved with (not the amount over the
// undiscounted subtotal), a new document's come from the concept cards when
// the subtotal reaches the card's threshold, and in the program the cards
// are those the company settings name and the saved amounts those of the
// pending header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "sales/document_totals.h"
#include "sales/withholding_rates.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace {

using sales::DocumentTotals;
using sales::TotalsLine;
using sales::TotalsParams;
using xb::Value;

sales::VatRates sample_rates() {
  sales::VatRates r;
  r.vat = {16, 0, 8, 19};
  r.surcharge = {1, 0, 0.5, 2};
  return r;
}

// A document saved with a withholding rate and reopened: the rate derived
// from its header is the one it was saved with, whatever the discount and
// mode, so saving it again keeps the same amounts.
TEST(WithholdingRates, AReopenedDocumentKeepsItsSavedRates) {
  const std::vector<TotalsLine> lines = {{"P1", 'A', 1000, 0, 1}, {"P2", 'B', 1000, 0, 1}, {"FLETES", 'A', 200, 0, 1}};
  for (char mode : {'0', '1', '3'})
    for (double discount : {0.0, 10.0}) {
      SCOPED_TRACE(std::string("mode ") + mode + " discount " + std::to_string(discount));
      TotalsParams p;
      p.mode = mode;
      p.discount = discount;
      p.rates = sample_rates();
      p.income_rate = 3.5;
      p.vat_rate = 15;
      p.municipal_rate = 0.966;
      const DocumentTotals saved = sales::compute_totals(lines, p);
      sales::SavedWithholdings header;
      header.income = saved.income_withholding;
      header.vat = saved.vat_withholding;
      header.municipal = saved.municipal_withholding;
      header.vat_total = saved.vat[0] + saved.vat[1] + saved.vat[2] + saved.vat[3];
      const sales::WithholdingRates r = sales::rates_from_saved(header, lines, p);
      EXPECT_DOUBLE_EQ(r.income, 3.5);
      EXPECT_DOUBLE_EQ(r.municipal, 0.966);
      EXPECT_DOUBLE_EQ(r.vat, mode == '0' ? 0 : 15);

      p.income_rate = r.income;
      p.municipal_rate = r.municipal;
      const DocumentTotals again = sales::compute_totals(lines, p);
      EXPECT_DOUBLE_EQ(again.income_withholding, saved.income_withholding);
      EXPECT_DOUBLE_EQ(again.municipal_withholding, saved.municipal_withholding);
    }
}

TEST(WithholdingRates, ZeroRatesComeFromTheCardsAndZeroAmountsGiveZero) {
  const sales::WithholdingRates none = sales::rates_from_saved({}, {}, TotalsParams{});
  EXPECT_EQ(none.income, 0);
  EXPECT_EQ(none.vat, 0);
  EXPECT_EQ(none.municipal, 0);

  sales::ConceptCards cards;
  cards.income = sales::ConceptCard{1000, 3.5};
  cards.vat = sales::ConceptCard{0, 15};
  // No municipal concept: its rate stays 0.
  const sales::WithholdingRates kept = sales::fill_from_cards({2.5, 0, 0}, cards, 5000);
  EXPECT_EQ(kept.income, 2.5);
  EXPECT_EQ(kept.vat, 15);
  EXPECT_EQ(kept.municipal, 0);
  EXPECT_EQ(sales::rate_from_card(cards.income, 999), 0);
  EXPECT_EQ(sales::rate_from_card(cards.income, 1000), 3.5);
}

// PRUEBA's settings name the income concept 2.3.65.15 (set here to 3.5 %
// from 1,000) and the VAT-withholding concept 2.3.65.25 (4 %, no
// threshold); no municipal concept.
class CompanyRates : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    edit("PRUEBA/ZQWOR10.DBF", [](dbf::WorkArea& w) {
      w.put(w.field_index("RET_VEN"), Value::str("2.3.65.15"));
      w.put(w.field_index("RET_IVA"), Value::str("2.3.65.25"));
      w.put(w.field_index("RET_ICA"), Value::str(""));
    });
    edit("PRUEBA/ZQMAE.DBF", [](dbf::WorkArea& w) {
      if (w.get(w.field_index("CODIGO")).s().rfind("2.3.65.15", 0) != 0) return;
      w.put(w.field_index("VALOR"), Value::num(1000, 14, 2));
      w.put(w.field_index("POR_RET"), Value::num(3.5, 7, 3));
    });
    xb::declare_public("MODIFICA", Value::logical(false), true);
    xb::declare_public("XTOTAL_PAR", Value::num(0, -1, 2), true);
  }

  // Runs `fn` on every record of a company table, exclusively.
  template <class Fn>
  void edit(const std::string& file, Fn fn) {
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    dbf::WorkArea& w = dbf::workareas().open(folder.file(file), "EDIT", o);
    for (w.go_top(); !w.eof(); w.skip(1)) fn(w);
    w.commit();
    dbf::workareas().close(w.number());
  }

  // A pending header under CABEZA with the saved withholdings, and the
  // document's lines under BUFFER.
  void open_saved_document(double income, double vat, double municipal, double tot_a) {
    dbf::Table::create(folder.file("cabeza.dbf"), {{"RETEFAVOR", 'N', 14, 2, 0},
                                                   {"RETEIVA", 'N', 14, 2, 0},
                                                   {"RETEICA", 'N', 14, 2, 0},
                                                   {"TOT_A", 'N', 14, 2, 0},
                                                   {"TOT_B", 'N', 14, 2, 0},
                                                   {"TOT_C", 'N', 14, 2, 0},
                                                   {"TOT_D", 'N', 14, 2, 0}});
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& h = dbf::workareas().open(folder.file("cabeza.dbf"), "CABEZA", o);
    ASSERT_TRUE(h.append_blank());
    h.put(0, Value::num(income, 14, 2));
    h.put(1, Value::num(vat, 14, 2));
    h.put(2, Value::num(municipal, 14, 2));
    h.put(3, Value::num(tot_a, 14, 2));
    h.commit();
    dbf::Table::create(folder.file("zqwo1ges.dbf"), {{"NO_PARTE", 'C', 40, 0, 0},
                                                     {"CANTIDAD", 'N', 12, 2, 0},
                                                     {"PRECI_TOT", 'N', 15, 2, 0},
                                                     {"IVA", 'C', 1, 0, 0},
                                                     {"CONSUMO", 'N', 12, 2, 0}});
    dbf::WorkArea& b = dbf::workareas().open(folder.file("zqwo1ges.dbf"), "BUFFER", o);
    for (auto [code, cls] : {std::pair{"P1", "A"}, {"P2", "B"}}) {
      ASSERT_TRUE(b.append_blank());
      b.put(0, Value::str(code));
      b.put(1, Value::num(1, 12, 2));
      b.put(2, Value::num(1000, 15, 2));
      b.put(3, Value::str(cls));
    }
    b.commit();
    for (auto [name, v] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 0.0}, {"IVA_D", 0.0},
                           {"G_REDONDEO", 2.0}, {"XDESCUENTO", 10.0}})
      xb::declare_public(name, Value::num(v, -1, 2), true);
    xb::declare_public("XRECARGO", Value::str("1"), true);
    xb::declare_public("XTOTAL_PAR", Value::num(2000, -1, 2), true);
    xb::declare_public("MODIFICA", Value::logical(true), true);
  }
};

TEST_F(CompanyRates, TheCardsTheSettingsName) {
  const sales::ConceptCards cards = sales::company_concept_cards();
  ASSERT_TRUE(cards.income);
  EXPECT_EQ(cards.income->threshold, 1000);
  EXPECT_EQ(cards.income->rate, 3.5);
  ASSERT_TRUE(cards.vat);
  EXPECT_EQ(cards.vat->rate, 4);
  EXPECT_FALSE(cards.municipal);
}

TEST_F(CompanyRates, ANewDocumentTakesTheCardsRatesFromTheirThreshold) {
  for (auto [subtotal, income] : {std::pair{999.0, 0.0}, {1000.0, 3.5}}) {
    SCOPED_TRACE(subtotal);
    xb::set_var("XTOTAL_PAR", Value::num(subtotal, -1, 2));
    const sales::WithholdingRates r = sales::document_withholding_rates();
    EXPECT_EQ(r.income, income);
    EXPECT_EQ(r.vat, 4);
    EXPECT_EQ(r.municipal, 0);
  }
}

// Saved at 2.5 % income on 900 + 900 (a 10 % discount), 10 % of a VAT of
// 144 and 0.5 % municipal: the same rates come back; a withholding saved
// as 0 (its box cleared, say) stays 0, so the document registered again
// unchanged stores what it stored.
TEST_F(CompanyRates, AChangedDocumentKeepsTheRatesOfItsHeader) {
  open_saved_document(45, 14.4, 9, 144);
  sales::WithholdingRates r = sales::document_withholding_rates();
  EXPECT_DOUBLE_EQ(r.income, 2.5);
  EXPECT_DOUBLE_EQ(r.vat, 10);
  EXPECT_DOUBLE_EQ(r.municipal, 0.5);
  sales::publish_withholding_rates(r);
  EXPECT_DOUBLE_EQ(xb::var_number("NPORRETFTE"), 2.5);

  dbf::workareas().close_all();
  open_saved_document(0, 14.4, 0, 144);
  r = sales::document_withholding_rates();
  EXPECT_DOUBLE_EQ(r.income, 0) << "not the card's, though the subtotal 2,000 is above 1,000";
  EXPECT_DOUBLE_EQ(r.vat, 10);
  EXPECT_DOUBLE_EQ(r.municipal, 0);
}

}  // namespace
