// Carry-forward: period n+1 opens with period n's closing values, record
// number by record number; a short or missing next period is reported.
#include <filesystem>

#include "carry_forward/carry_forward.h"
#include "company_folder.h"
#include "dbf/table.h"
#include "kit/scripted_user.h"
#include "templates/templates.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class CarryForward : public companytest::CompanyTest {
 protected:
  // A balance table of `records` records from the area's template; values
  // come from `fill(record, field name)`.
  void make(const std::string& area, int period, uint32_t records,
            const std::function<double(uint32_t, const std::string&)>& fill, uint32_t deleted = 0) {
    const char* templ = area == "CON" ? "ZQdaacon.org" : "ZQdaainv.org";
    std::string path = common::balance_table_path(area, period);
    dbf::Table::create(path, common::CREARDBF(templ));
    auto t = dbf::Table::open(path, false, false);
    for (uint32_t r = 1; r <= records; ++r) {
      std::string rec = t->blank_record();
      if (r == deleted) rec[0] = '*';
      for (const auto& f : t->fields())
        if (f.type == 'N') dbf::encode_field(f, rec.data(), Value::num(fill(r, f.name)));
      t->append(rec);
    }
  }
  static double value(const std::string& area, int period, uint32_t r, const char* field) {
    auto t = dbf::Table::open(common::balance_table_path(area, period), true, true);
    std::string rec;
    EXPECT_TRUE(t->read_record(r, rec));
    return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(field))], rec.data(), nullptr).n();
  }
  static void set_clock(const char* area, const char* from, const char* last) {
    xb::declare_public("G_APL", Value::str(area), true);
    xb::declare_public("G_PERIODO", Value::str(from), true);
    xb::declare_public("G_ULTPER", Value::str(last), true);
    xb::declare_public("G_ULTINV", Value::str(last), true);
  }
};

TEST_F(CarryForward, AccountsOpenWithOpeningPlusDebitsMinusCreditsRecordByRecord) {
  auto fill = [](uint32_t r, const std::string& f) -> double {
    if (f == "SALDO_ANT") return 100.0 * r;
    if (f == "DEBITOS") return 50.0 * r;
    if (f == "CREDITOS") return 30.0 * r;
    if (f == "PRESUP_ANT") return 7;
    if (f == "PRESUP") return 3;
    if (f == "DEBITO_ACC") return 1000;
    return 0;
  };
  make("CON", 3, 4, fill, 2);  // a deleted record is carried in its place too
  make("CON", 4, 4, [](uint32_t, const std::string& f) { return f == "DEBITOS" ? 5.0 : f == "CREDITOS" ? 1.0 : 99.0; });
  make("CON", 5, 4, [](uint32_t, const std::string&) { return 0.0; });
  set_clock("CON", "03", "05");
  EXPECT_TRUE(common::TRANSALDO());
  for (uint32_t r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_DOUBLE_EQ(value("CON", 4, r, "SALDO_ANT"), 120.0 * r);
    EXPECT_DOUBLE_EQ(value("CON", 4, r, "PRESUP_ANT"), 10);
    EXPECT_DOUBLE_EQ(value("CON", 4, r, "DEBITO_ACC"), 1000 + 50.0 * r);
    EXPECT_DOUBLE_EQ(value("CON", 4, r, "DEBITOS"), 5);  // the period's own movements stay
    EXPECT_DOUBLE_EQ(value("CON", 5, r, "SALDO_ANT"), 120.0 * r + 4);
    EXPECT_DOUBLE_EQ(value("CON", 5, r, "DEBITO_ACC"), 1000 + 50.0 * r + 5);
  }
}

TEST_F(CarryForward, InventoryValuesAreCopiedNotAdded) {
  make("INV", 1, 2, [](uint32_t r, const std::string& f) { return f.size() > 4 && f.substr(f.size() - 3) == "ACT" ? 10.0 * r : 1.0; });
  make("INV", 2, 2, [](uint32_t, const std::string&) { return 3.0; });
  set_clock("INV", "01", "02");
  EXPECT_TRUE(common::TRANSALDO());
  EXPECT_DOUBLE_EQ(value("INV", 2, 2, "ENTRA_ANT"), 20);
  EXPECT_DOUBLE_EQ(value("INV", 2, 2, "ALBA_ANT"), 20);
  EXPECT_DOUBLE_EQ(value("INV", 2, 2, "ENTRA_ACT"), 3);
}

TEST_F(CarryForward, AtTheLastPeriodNothingIsCarried) {
  make("CON", 5, 1, [](uint32_t, const std::string&) { return 1.0; });
  set_clock("CON", "05", "05");
  EXPECT_TRUE(common::TRANSALDO());
}

TEST_F(CarryForward, AShortOrMissingNextPeriodIsReported) {
  make("CON", 3, 3, [](uint32_t, const std::string&) { return 1.0; });
  make("CON", 4, 2, [](uint32_t, const std::string&) { return 0.0; });
  set_clock("CON", "03", "04");
  {
    kit::ScriptedUser user;
    user.on_title("Atención.....").see("2 registros").press("Aceptar");
    EXPECT_FALSE(common::TRANSALDO());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_DOUBLE_EQ(value("CON", 4, 1, "SALDO_ANT"), 0);  // not half carried
  std::filesystem::remove(common::balance_table_path("CON", 4));
  kit::ScriptedUser user;
  user.on_title("Atención.....").press("Aceptar");
  EXPECT_FALSE(common::TRANSALDO());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(CarryForward, QuitaponMakesTheTableAsLongAsAsked) {
  for (auto [tam, want] : {std::pair{12, 12u}, std::pair{8, 8u}, std::pair{10, 10u}}) {
    SCOPED_TRACE(tam);
    make("CON", 1, 10, [](uint32_t r, const std::string&) { return r; }, 3);
    dbf::OpenOptions opt;
    opt.shared = false;
    dbf::WorkArea& w = dbf::workareas().open(common::balance_table_path("CON", 1), "SALDOS", opt);
    xb::declare_public("TAM", Value::integer(tam), true);
    xb::declare_public("CONTAR", Value::integer(w.record_count()), true);
    common::QUITAPON();
    EXPECT_EQ(w.record_count(), want);
    w.go_to(3);
    EXPECT_TRUE(w.deleted());  // a deleted record keeps its place and its mark
    dbf::workareas().close_all();
    EXPECT_DOUBLE_EQ(value("CON", 1, std::min<uint32_t>(want, 10), "DEBITOS"), std::min<uint32_t>(want, 10));
  }
}

}  // namespace
