// The purchase routines by name over PRUEBA: the summary's figures from the
// work table (a charge item known by its location "+" in the item master),
// the class rate of a letter, the supplier's default warehouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "purchases/purchase_totals.h"
#include "purchases/supplier_defaults.h"
#include "purchases/totals_routines.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class PurchaseRoutines : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    open_items();
    const char* rates[][2] = {{"IVA_A", "16"}, {"IVA_B", "10"}, {"IVA_C", "0"}, {"IVA_D", "5"},
                              {"IVA_AS", "4"}, {"IVA_BS", "2"}, {"IVA_CS", "0"}, {"IVA_DS", "1"}};
    for (const auto& r : rates) xb::declare_public(r[0], Value::num(std::stod(r[1]), 6, 2), true);
    xb::declare_public("G_REDONDEO", Value::num(2, 1, 0), true);
  }

  // An item of the master whose location marks it a charge item.
  void add_charge_item(const char* code) {
    dbf::WorkArea& m = *dbf::workareas().area_with_alias("DFAINV");
    ASSERT_TRUE(m.append_blank());
    m.put(m.field_index("NO_PARTE"), Value::str(code));
    m.put(m.field_index("UBIC_FIS"), Value::str("+FLETES"));
    m.commit();
    m.unlock_all();
  }

  // The work table BUFFER with lines {item, VAT class, cost, quantity}.
  void work_lines(const std::vector<std::tuple<const char*, const char*, double, double>>& lines) {
    std::filesystem::copy_file(folder.file("PRUEBA/ZQPDTGIN.DBF"), folder.file("PRUEBA/BUFFER.DBF"));
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& b = W.open(folder.file("PRUEBA/BUFFER.DBF"), "BUFFER", {true, false, false});
    for (const auto& [item, cls, cost, quantity] : lines) {
      ASSERT_TRUE(b.append_blank(false));
      b.put(b.field_index("NO_PARTE"), Value::str(item));
      b.put(b.field_index("IVA"), Value::str(cls));
      b.put(b.field_index("COSTO_TOT"), Value::num(cost, 16, 2));
      b.put(b.field_index("CANTIDAD"), Value::num(quantity, 14, 2));
    }
    b.commit();
  }
};

TEST_F(PurchaseRoutines, TheSummaryFiguresComeFromTheWorkTableAndTheSummarysVariables) {
  add_charge_item("FLETE01");
  work_lines({{"A001", "A", 3000, 10}, {"M001", "b", 1000, 2}, {"FLETE01", "A", 500, 1}});
  const struct {
    const char* var;
    double value;
  } given[] = {{"XTOTCARGO", 1000}, {"XPOR_ENT", 2.5}, {"XPOR_IVA", 15}, {"XPOR_ICA", 0.5}, {"XPOR_CAR", 4},
               {"XRET_CAR", 0}};
  for (const auto& g : given) xb::declare_public(g.var, Value::num(g.value, 12, 3), true);
  xb::declare_public("XRECARGO", Value::str("1"), true);
  xb::declare_public("G_REDONDEO", Value::num(0), true);
  const Value shown = xb::call_function("CALCOTRSCMP");
  // Goods 4,000 (the charge item is none) with 1,000 of charges: bases
  // 3,750 and 1,250; VAT 600 and 125; the income and ICA withholdings on
  // the 5,000, the VAT withholding R(108.75) = 109.
  const struct {
    const char* var;
    double value;
  } expected[] = {{"BASE_A", 3750},   {"BASE_B", 1250},     {"XTOT_A", 600},   {"XTOT_B", 125},
                  {"XTOTAL_PAR", 5000}, {"XTOTAL_CMP", 5725}, {"XRET_ENT", 125},  {"XRETEIVA", 109},
                  {"XRETICA", 25},    {"XRET_CAR", 40},     {"XCONSUMO", 0}};
  for (const auto& e : expected) EXPECT_DOUBLE_EQ(xb::var_number(e.var), e.value) << e.var;
  ASSERT_TRUE(shown.is_array());
  ASSERT_EQ(shown.a()->items.size(), 3u);
  EXPECT_DOUBLE_EQ(shown.a()->items[0].n(), 125 + 109 + 25 + 40);
  EXPECT_DOUBLE_EQ(shown.a()->items[1].n(), 5000);
  EXPECT_DOUBLE_EQ(shown.a()->items[2].n(), 5725);
  // A purchase takes no mode "3": it counts as "1".
  xb::set_var("XRECARGO", Value::str("3"));
  xb::call_function("CALCOTRSCMP");
  EXPECT_DOUBLE_EQ(xb::var_number("XTOTAL_CMP"), 5725);
}

// The purchases read their own concepts of the settings (RET_ENT, RET_IVAC,
// RET_ICAC), not the sales' ones; a concept not named gives no card.
TEST_F(PurchaseRoutines, ThePurchaseConceptsAreTheSettingsOwn) {
  // The sample's own: income 2.5 %, VAT 15 %, municipal 0.966 %, each from
  // 1,000,000 of goods.
  const sales::ConceptCards sample = purchases::purchase_concept_cards();
  ASSERT_TRUE(sample.income && sample.vat && sample.municipal);
  EXPECT_EQ(sample.income->rate, 2.5);
  EXPECT_EQ(sample.vat->rate, 15);
  EXPECT_EQ(sample.municipal->rate, 0.966);
  EXPECT_EQ(sample.income->threshold, 1000000);
  put_text("PRUEBA/ZQWOR10.DBF", 1, "RET_IVAC", "");
  put_text("PRUEBA/ZQWOR10.DBF", 1, "RET_ENT", "1.3.55.15");
  put_text("PRUEBA/ZQWOR10.DBF", 1, "RET_ICAC", "1.3.55.18");
  const sales::ConceptCards cards = purchases::purchase_concept_cards();
  ASSERT_TRUE(cards.income);
  EXPECT_EQ(cards.income->rate, 3.5);
  EXPECT_EQ(cards.income->threshold, 1000000);
  EXPECT_FALSE(cards.vat);
  ASSERT_TRUE(cards.municipal);
  EXPECT_EQ(cards.municipal->rate, 0.966);
  const sales::WithholdingRates below = purchases::purchase_withholding_rates(999999, 0, 0, std::nullopt, cards);
  const sales::WithholdingRates at = purchases::purchase_withholding_rates(1000000, 0, 0, std::nullopt, cards);
  EXPECT_EQ(below.income, 0);
  EXPECT_EQ(at.income, 3.5);
  EXPECT_EQ(at.municipal, 0.966);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A reopened purchase reads its withholdings, VAT and charges back from its
// header by field name.
TEST_F(PurchaseRoutines, ASavedHeaderGivesBackItsWithholdingsAndCharges) {
  EXPECT_EQ(purchases::saved_purchase_of_header().charges, 0);  // no headers open
  ASSERT_TRUE(inventory::open_table(folder.file("PRUEBA/ZQPDTCMP.DBF"), "CABEZA",
                                    {folder.file("PRUEBA/ZQPDCPX1.CDX")}, {"NUMERO"}));
  dbf::WorkArea& h = *dbf::workareas().area_with_alias("CABEZA");
  ASSERT_TRUE(h.append_blank());
  const struct {
    const char* field;
    double value;
  } saved[] = {{"RET_ENT", 175}, {"RETEIVA", 96}, {"RETEICA", 35}, {"TOT_A", 600}, {"TOT_B", 40},
               {"TOTCARGO", 1000}, {"RET_CAR", 40}, {"TOTAL_CMP", 5640}};
  for (const auto& f : saved) h.put(h.field_index(f.field), Value::num(f.value, 16, 2));
  h.commit();
  h.unlock_all();
  const purchases::SavedPurchase s = purchases::saved_purchase_of_header();
  EXPECT_EQ(s.withholdings.income, 175);
  EXPECT_EQ(s.withholdings.vat, 96);
  EXPECT_EQ(s.withholdings.municipal, 35);
  EXPECT_EQ(s.withholdings.vat_total, 640);
  EXPECT_EQ(s.charges, 1000);
  EXPECT_EQ(s.charges_withholding, 40);
  // Its rates come back as they were: 3.5 % of 4,000 of goods with the
  // 1,000 of charges, 15 % of the VAT, 0.7 % municipal.
  const sales::WithholdingRates r =
      purchases::purchase_withholding_rates(4000 + s.charges, s.withholdings.vat_total, 0, s.withholdings, {});
  EXPECT_EQ(r.income, 3.5);
  EXPECT_EQ(r.vat, 15);
  EXPECT_EQ(r.municipal, 0.7);
}

TEST_F(PurchaseRoutines, PutivaGivesTheRateOfAClassLetter) {
  const struct {
    const char* letter;
    double rate;
  } cases[] = {{"A", 16}, {"b", 10}, {"D", 5}, {"", 0}, {" ", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(xb::call_function("PUTIVA", {Value::str(c.letter)}).n(), c.rate) << c.letter;
}

TEST_F(PurchaseRoutines, TheWarehouseBecomesTheSuppliersDefaultKeepingTheRestOfItsField) {
  const struct {
    const char* authorised;
    const char* warehouse;
    const char* stored;
  } cases[] = {{"01XY", "02", "02XY"}, {"", "03", "03"}, {"0", "04", "04"}, {"01        ", "", "01        "},
               {"01XY", "  ", "01XY"}};
  for (const auto& c : cases)
    EXPECT_EQ(purchases::authorised_with_warehouse(c.authorised, c.warehouse), c.stored) << c.authorised;

  xb::declare_public("XPROV_CLI", Value::str("00013"), true);
  xb::declare_public("XBODEGA", Value::str("02"), true);
  EXPECT_TRUE(xb::call_function("ACTOTRSCMP1").l());
  dbf::WorkArea& d = *dbf::workareas().area_with_alias("DIREC");
  d.set_order(1);
  ASSERT_TRUE(d.seek(Value::str("00013"), false));
  EXPECT_EQ(common::field_text(d, "AUTORIZA").substr(0, 2), "02");
  // A purchase whose warehouse is not typed yet keeps the supplier's.
  xb::set_var("XBODEGA", Value::str("  "));
  EXPECT_TRUE(purchases::ACTOTRSCMP1());
  ASSERT_TRUE(d.seek(Value::str("00013"), false));
  EXPECT_EQ(common::field_text(d, "AUTORIZA").substr(0, 2), "02");
  // No supplier: nothing to write, and nothing told.
  xb::set_var("XPROV_CLI", Value::str("     "));
  EXPECT_TRUE(purchases::ACTOTRSCMP1());
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
