// The inventory processes that correct values after the fact, over the
// sample company's files: the recosting (figures worked by hand, negative
// stock, the voucher), the repricing, the reversal of archived documents
// and the inventory close; each killed or on a full disk at every write
// and then run again, leaving every file whole and each change made once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>

#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "inventory/cost_reassignment.h"
#include "inventory/inventory_close.h"
#include "inventory/inventory_repair.h"
#include "inventory/memo_rewrite.h"
#include "migration/migration.h"
#include "inventory/process_folder.h"
#include "inventory/recosting.h"
#include "inventory/repricing.h"
#include "inventory/reversal.h"
#include "killed_at_write.h"
#include "told_failures.h"
#include "dbf/table.h"
#include "xbase/dates.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using inventorytest::Moved;
using xb::Value;
namespace fs = std::filesystem;

int64_t cents(double v) { return std::llround(v * 100.0); }

std::string text(dbf::WorkArea& w, const char* f) {
  const int i = w.field_index(f);
  return i < 0 ? std::string() : xb::rtrim_text(w.get(i).s());
}
double number(dbf::WorkArea& w, const char* f) { return w.get(w.field_index(f)).n(); }

class ProcessesTest : public inventorytest::ProcessTest {
 protected:
  // Each live record of a company table.
  void each(const std::string& file, const std::function<void(dbf::WorkArea&)>& fn) {
    if (!fs::exists(folder.file(file))) return;
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::OpenOptions o;
    o.new_area = true;
    o.read_only = true;
    dbf::WorkArea& w = W.open(folder.file(file), "LEER", o);
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (!w.deleted()) fn(w);
    }
    W.close(w.number());
  }

  // D001 as the recalculation leaves it after the worked example: 14 on
  // hand worth 700 (4 x 300 + 6 x 50 gone, 14 x 50 left).
  void d001_after_the_recalculation() {
    set_balance("01", "D001", "ENTRA_ACT", 24);
    set_balance("01", "D001", "SALID_ACT", 10);
    set_balance("01", "D001", "COSTO_ACT", 700);
    set_balance("01", "D001", "ULT_COPAC", 50);
    set_balance("01", "D001", "ULT_COSTO", 50);
  }

  inventory::RecostRequest by_factor(double percentage) {
    inventory::RecostRequest r;
    r.mode = inventory::RecostMode::Factor;
    r.percentage = percentage;
    r.counter_account = "4.2.10.05";
    r.voucher = "00000077";
    r.date = xb::ymd_to_day(2026, 1, 31);
    return r;
  }

  // The period's value adjustments "AJINV": item, quantity, cents.
  std::vector<std::string> adjustments() {
    std::vector<std::string> out;
    each("PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) {
      if (text(w, "NUMERO") != "AJINV") return;
      out.push_back(text(w, "TIPO") + " " + text(w, "NO_PARTE") + " " + std::to_string(std::lround(number(w, "CANTIDAD"))) +
                    " " + std::to_string(cents(number(w, "COSTO_TOT"))) + " " + text(w, "IVA"));
    });
    return out;
  }

  // The pending journal's lines: account, kind+voucher, detail, cents.
  std::vector<std::string> pending_journal() {
    std::vector<std::string> out;
    each("PRUEBA/ZQPDTCON.DBF", [&](dbf::WorkArea& w) {
      out.push_back(text(w, "CODIGO") + " " + text(w, "TIPO_COMP") + text(w, "COMPROBA") + " " + text(w, "DETALLE") +
                    " " + std::to_string(cents(number(w, "MONTO"))));
    });
    return out;
  }

  double price_of(const std::string& item, const char* list) {
    double v = 0;
    each("PRUEBA/ZQDFAINV.DBF", [&](dbf::WorkArea& w) {
      if (text(w, "NO_PARTE") == item) v = number(w, list);
    });
    return v;
  }

  void set_price(const std::string& item, const char* list, double value) {
    put_number("PRUEBA/ZQDFAINV.DBF", record_of(item), list, value);
  }

  // The company folder copied aside, and put back.
  struct Snapshot {
    ProcessesTest& t;
    fs::path company, copy;
    Snapshot(ProcessesTest& test) : t(test), company(test.folder.file("PRUEBA")), copy(test.folder.file("PRUEBA.snap")) {
      fs::remove_all(copy);
      fs::copy(company, copy, fs::copy_options::recursive);
    }
    void restore() {
      dbf::workareas().close_all();
      fs::remove_all(company);
      fs::copy(copy, company, fs::copy_options::recursive);
    }
  };

  // `act` killed at each of its writes, then with the disk full at each;
  // after each, `whole` checks the files and `again` finishes the work by
  // running the option again, and `check` looks at the result.
  // `counts`: the files whose writes count (every file when empty).
  void every_write(const std::function<bool()>& act, const std::function<void()>& whole,
                   const std::function<void()>& again, const std::function<void()>& check,
                   const std::function<bool(const std::string&)>& counts = {}) {
    Snapshot snap(*this);
    for (int at = 1; at < 500; ++at) {
      SCOPED_TRACE("killed at write " + std::to_string(at));
      snap.restore();
      const ChildEnd end = run_killed_at_write(at, act, {}, counts);
      // The first write at least is cut: a run that wrote nothing would
      // prove nothing.
      if (at == 1) {
        EXPECT_TRUE(end.killed) << "the run made no write";
      }
      whole();
      again();
      check();
      if (HasFailure() || !end.killed) break;
    }
    for (int at = 1; at < 500; ++at) {
      SCOPED_TRACE("disk full at write " + std::to_string(at));
      snap.restore();
      int writes = 0;
      {
        ToldFailures told;
        engine_faults().write_fault = [&](const std::string& path, uint64_t offset, size_t length) {
          if (counts && !counts(path)) return 0;
          if (++writes != at) return 0;
          // The date a table notes in its header as it closes is no data.
          return offset == 1 && length == 3 ? 0 : ENOSPC;
        };
        // A write the engine cannot make reaches the program's error
        // handler as a runtime error.
        try {
          (void)act();
        } catch (const std::exception&) {
        }
        engine_faults().write_fault = nullptr;
      }
      whole();
      again();
      check();
      if (HasFailure() || writes < at) break;
    }
  }
};

// Fixed factor 10 %: D001 from 700.00 / 50.00 to 770.00 / 55.00, M001 from
// 12,000.00 / 600.00 to 13,200.00 / 660.00; adjustments of +70.00 and
// +1,200.00 with quantity 0; one voucher line per account and the counter
// line, balanced; the run counter NUMAJ.MEM taken.
TEST_F(ProcessesTest, RecostingByAFixedFactorWritesTheAdjustmentsAndABalancedVoucher) {
  d001_after_the_recalculation();
  add_moved("01", {});
  ToldFailures told;
  const inventory::RecostRun run = inventory::recost_items(by_factor(10));
  ASSERT_TRUE(run.done) << told.all();
  EXPECT_EQ(run.recosted, 2u);
  const auto d = balance_of("01", "D001"), m = balance_of("01", "M001");
  EXPECT_EQ(cents(d.costo_act), 77000);
  EXPECT_EQ(cents(d.ult_copac), 5500);
  EXPECT_EQ(cents(m.costo_act), 1320000);
  EXPECT_EQ(cents(m.ult_copac), 66000);
  // Quantities do not move.
  EXPECT_DOUBLE_EQ(d.entra_act, 24);
  EXPECT_DOUBLE_EQ(m.entra_act, 20);
  EXPECT_EQ(adjustments(), (std::vector<std::string>{"AJ D001 0 7000 a", "AJ M001 0 120000 b"}));
  EXPECT_EQ(pending_journal(),
            (std::vector<std::string>{"1.4.35.05 AI00000077 RECOSTEO DE INVENTARIO 127000",
                                      "4.2.10.05 AI00000077 CORRECCION MONETARIA -127000"}));
  bool numaj = false;
  for (const xb::MemVar& v : xb::read_mem_file(folder.file("PRUEBA/NUMAJ.MEM")))
    if (v.name == "XNUMERO") numaj = v.value.is_str() && v.value.s() == "00000001";
  EXPECT_TRUE(numaj);
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQRECOST.INT")));
}

// Negative stock (3 short, the shortage's marker as value): by a price or
// by the last cost the value becomes 0; an item at zero stock keeps 0.
TEST_F(ProcessesTest, RecostingNegativeStockByPriceOrLastCostLeavesNoValue) {
  struct Case {
    const char* what;
    inventory::RecostMode mode;
    double percentage;
    int64_t value, average;  // cents
  } cases[] = {
      {"price A 500 plus 20 %", inventory::RecostMode::Price, 20, 0, 60000},
      {"last cost 310", inventory::RecostMode::LastCost, 0, 0, 31000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_files();
    add_moved("01", {});
    set_balance("01", "D001", "ENTRA_ACT", 4);
    set_balance("01", "D001", "SALID_ACT", 7);
    set_balance("01", "D001", "COSTO_ACT", 3);
    set_balance("01", "D001", "ULT_COPAC", -1);
    set_balance("01", "D001", "ULT_COSTO", 310);
    inventory::RecostRequest r = by_factor(c.percentage);
    r.mode = c.mode;
    r.price_list = 'A';
    r.from = "1.4.35.05";
    r.to = "1.4.35.05";
    ToldFailures told;
    ASSERT_TRUE(inventory::recost_items(r).done) << told.all();
    const auto d = balance_of("01", "D001");
    EXPECT_EQ(cents(d.costo_act), c.value);
    EXPECT_EQ(cents(d.ult_copac), c.average);
    EXPECT_DOUBLE_EQ(d.salid_act, 7);
  }
}

// Killed or on a full disk at any write, then run again: each item is
// recosted once, the voucher stands once with its adjustments.
TEST_F(ProcessesTest, ARecostingCutShortIsFinishedOnceByTheNextRun) {
  d001_after_the_recalculation();
  add_moved("01", {});
  every_write(
      [&] { return inventory::recost_items(by_factor(10)).done; },
      [&] {
        for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQTRAINV.01"), {}))
          ADD_FAILURE() << fault;
        EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), records_of("PRUEBA/ZQDAAINV.00"));
      },
      [&] {
        // The next opener settles a dead run; a run that never began is
        // made now.
        ToldFailures told;
        ASSERT_TRUE(inventory::settle_dead_recost()) << told.all() << ::testing::PrintToString(messages);
        if (cents(balance_of("01", "D001").costo_act) == 70000) {
          ASSERT_TRUE(inventory::recost_items(by_factor(10)).done) << told.all();
        }
      },
      [&] {
        EXPECT_EQ(cents(balance_of("01", "D001").costo_act), 77000);
        EXPECT_EQ(cents(balance_of("01", "M001").costo_act), 1320000);
        EXPECT_EQ(adjustments().size(), 2u);
        EXPECT_EQ(pending_journal().size(), 2u);
      });
}

// Factor 1.15 of 1,234.56 gives 1,420 (whole units); by the average cost
// an item short (-1) or at zero keeps its price and is listed.
TEST_F(ProcessesTest, RepricingByFactorRoundsToUnitsAndNeverSetsANonCost) {
  set_price("D001", "PRECIO_A", 1234.56);
  inventory::RepriceRequest f;
  f.price_list = 'A';
  f.mode = inventory::RepriceMode::Factor;
  f.factor = 1.15;
  f.from = "1.4.35.05";
  f.to = "1.4.35.05";
  ToldFailures told;
  const inventory::RepriceRun run = inventory::reprice_items(f);
  ASSERT_TRUE(run.done) << told.all();
  EXPECT_DOUBLE_EQ(price_of("D001", "PRECIO_A"), 1420);
  EXPECT_DOUBLE_EQ(price_of("M001", "PRECIO_A"), 1150);

  set_balance("01", "D001", "ULT_COPAC", -1);
  inventory::RepriceRequest a;
  a.price_list = 'B';
  a.mode = inventory::RepriceMode::Average;
  a.from = "D001";
  a.to = "M001";
  const inventory::RepriceRun avg = inventory::reprice_items(a);
  ASSERT_TRUE(avg.done) << told.all();
  EXPECT_DOUBLE_EQ(price_of("M001", "PRECIO_B"), 600);
  EXPECT_DOUBLE_EQ(price_of("D001", "PRECIO_B"), 480);  // as it was
  EXPECT_EQ(avg.skipped, (std::vector<std::string>{"K001", "D001", "F001"}));  // K001 and F001 hold nothing
}

// The master is rewritten whole: cut at any write, every price is as it
// was or every price changed, and the option made again changes each once.
TEST_F(ProcessesTest, ARepricingCutShortChangesEveryPriceOnceOrNone) {
  set_price("D001", "PRECIO_A", 1234.56);
  inventory::RepriceRequest f;
  f.price_list = 'A';
  f.mode = inventory::RepriceMode::Factor;
  f.factor = 1.15;
  every_write(
      [&] { return inventory::reprice_items(f).done; },
      [&] {
        for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQDFAINV.DBF"), {})) ADD_FAILURE() << fault;
        const double d = price_of("D001", "PRECIO_A"), m = price_of("M001", "PRECIO_A");
        EXPECT_TRUE((d == 1234.56 && m == 1000) || (d == 1420 && m == 1150)) << d << " " << m;
      },
      [&] {
        if (price_of("D001", "PRECIO_A") == 1234.56) {
          ToldFailures told;
          ASSERT_TRUE(inventory::reprice_items(f).done) << told.all();
        }
      },
      [&] {
        EXPECT_DOUBLE_EQ(price_of("D001", "PRECIO_A"), 1420);
        EXPECT_DOUBLE_EQ(price_of("M001", "PRECIO_A"), 1150);
      });
}

// A reversed entry leaves the movements for the pending file with every
// field, its warehouse stock goes back, and the other document stays.
TEST_F(ProcessesTest, AReversedDocumentGoesBackToPendingAndItsStockLeavesTheWarehouse) {
  add_moved("01", {{"EN", "00000010", "D001", "01", 6, 1800}, {"SA", "00000011", "M001", "01", 2, 1200}});
  put_number("PRUEBA/ZQDAABOD.01", record_of("D001"), "BOD01", 10);
  put_number("PRUEBA/ZQDAABOD.01", record_of("M001"), "BOD01", 18);
  ToldFailures told;
  const inventory::ReversalRun run = inventory::reverse_documents({{"EN", "00000010"}, {"SA", "00000099"}});
  ASSERT_TRUE(run.done) << told.all();
  EXPECT_EQ(run.lines, 1u);
  EXPECT_FALSE(run.production);
  EXPECT_EQ(run.not_found, std::vector<std::string>{"SA 00000099"});
  std::vector<std::string> moved, pending;
  each("PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) { moved.push_back(text(w, "TIPO") + text(w, "NUMERO")); });
  each("PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea& w) {
    pending.push_back(text(w, "TIPO") + text(w, "NUMERO") + " " + text(w, "NO_PARTE") + " " +
                      std::to_string(std::lround(number(w, "CANTIDAD"))) + " " + std::to_string(cents(number(w, "COSTO_TOT"))));
  });
  EXPECT_EQ(moved, std::vector<std::string>{"SA00000011"});
  EXPECT_EQ(pending, std::vector<std::string>{"EN00000010 D001 6 180000"});
  EXPECT_DOUBLE_EQ(stock_cell("01", "D001", "01"), 4);
  EXPECT_DOUBLE_EQ(stock_cell("01", "M001", "01"), 18);
  for (const auto& fault :
       dbf::check_table(folder.file("PRUEBA/ZQTRAINV.01"), {folder.file("PRUEBA/ZQTRINX1.01"), folder.file("PRUEBA/ZQTRINX2.01")}))
    ADD_FAILURE() << fault;
}

// In a company of inventory kind "p" nothing is reversed.
TEST_F(ProcessesTest, NoReversalInAPerpetualCompany) {
  add_moved("01", {{"EN", "00000010", "D001", "01", 6, 1800}});
  set_kind("p");
  const inventory::ReversalRun run = inventory::reverse_documents({{"EN", "00000010"}});
  EXPECT_FALSE(run.done);
  size_t pending = 0, moved = 0;
  each("PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea&) { ++pending; });
  each("PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea&) { ++moved; });
  EXPECT_EQ(pending, 0u);
  EXPECT_EQ(moved, 1u);
}

// The prompt's kind: empty (no more rows), an entry, an exit or an
// adjustment; nothing else.
TEST_F(ProcessesTest, TheReversalPromptTakesEntriesExitsAndAdjustments) {
  for (const auto& [kind, ok] : std::vector<std::pair<const char*, bool>>{
           {"  ", true}, {"EN", true}, {"sa", true}, {"AJ", true}, {"FC", false}, {"CE", false}}) {
    xb::declare_public("TIPMOV2", Value::str(kind), true);
    EXPECT_EQ(inventory::OK_TIPO("2"), ok) << kind;
  }
}

// Cut at any write and finished by the next opener: the line is in the
// pending file or in the movements, never in both, and the warehouse
// column moved once.
TEST_F(ProcessesTest, AReversalCutShortLeavesEachLineInOneFile) {
  add_moved("01", {{"EN", "00000010", "D001", "01", 6, 1800}, {"EN", "00000010", "M001", "01", 1, 600}});
  put_number("PRUEBA/ZQDAABOD.01", record_of("D001"), "BOD01", 10);
  put_number("PRUEBA/ZQDAABOD.01", record_of("M001"), "BOD01", 21);
  every_write(
      [&] { return inventory::reverse_documents({{"EN", "00000010"}}).done; },
      [&] {
        for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQPDTINV.DBF"), {})) ADD_FAILURE() << fault;
      },
      [&] {
        ToldFailures told;
        ASSERT_TRUE(inventory::settle_dead_reversal()) << told.all();
        size_t moved = 0;
        each("PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea&) { ++moved; });
        if (moved) {
          ASSERT_TRUE(inventory::reverse_documents({{"EN", "00000010"}}).done) << told.all();
        }
      },
      [&] {
        size_t pending = 0, moved = 0;
        each("PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea&) { ++pending; });
        each("PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea&) { ++moved; });
        EXPECT_EQ(pending, 2u);
        EXPECT_EQ(moved, 0u);
        EXPECT_DOUBLE_EQ(stock_cell("01", "D001", "01"), 4);
        EXPECT_DOUBLE_EQ(stock_cell("01", "M001", "01"), 20);
      });
}

// The close opens period 02: its balances are period 01's record for
// record (a deleted record included), each cumulative figure rolled into
// its opening twin; the stock per warehouse whole with its columns; a
// movement file with its five bags; G_ULTINV moved.
TEST_F(ProcessesTest, TheCloseOpensTheNextPeriodFromTheClosedOne) {
  d001_after_the_recalculation();
  set_balance("01", "D001", "PEDACT_CMP", 5);
  add_moved("01", {});
  {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& b = W.open(folder.file("PRUEBA/ZQDAAINV.01"), "BORRAR", {true});
    b.go_to(record_of("A002"));
    ASSERT_TRUE(b.lock_record(b.recno()));
    b.delete_record();
    b.commit();
    W.close(b.number());
  }
  const uint32_t records = records_of("PRUEBA/ZQDAAINV.01");
  xb::declare_public("G_ULTINV", Value::str("01"), true);
  ToldFailures told;
  ASSERT_TRUE(inventory::close_inventory_period().ok) << told.all();
  EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.02"), records);
  EXPECT_EQ(xb::get_var("G_ULTINV").s(), "02");
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "01");
  const auto d = balance_of("02", "D001");
  EXPECT_DOUBLE_EQ(d.entra_act, 24);
  EXPECT_EQ(cents(d.costo_act), 70000);
  EXPECT_DOUBLE_EQ(balance_field("02", "D001", "ENTRA_ANT"), 24);
  EXPECT_DOUBLE_EQ(balance_field("02", "D001", "SALID_ANT"), 10);
  EXPECT_EQ(cents(balance_field("02", "D001", "COSTO_ANT")), 70000);
  EXPECT_EQ(cents(balance_field("02", "D001", "ULT_COPAN")), 5000);
  EXPECT_DOUBLE_EQ(balance_field("02", "D001", "PEDANT_CMP"), 5);
  EXPECT_EQ(cents(balance_field("02", "M001", "COSTO_ANT")), 1200000);
  {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& b = W.open(folder.file("PRUEBA/ZQDAAINV.02"), "LEERBORR", {true});
    b.go_to(record_of("A002"));
    EXPECT_TRUE(b.deleted());
    W.close(b.number());
  }
  EXPECT_DOUBLE_EQ(stock_cell("02", "M001", "01"), 20);
  EXPECT_DOUBLE_EQ(stock_cell("02", "D001", "02"), 0);  // the column is there
  EXPECT_TRUE(fs::exists(folder.file("PRUEBA/ZQTRAINV.02")));
  for (const char* bag : {"ZQTRINX1", "ZQTRINX2", "ZQTRINX3", "ZQTRINX4", "ZQTRINX7"})
    EXPECT_TRUE(fs::exists(folder.file(std::string("PRUEBA/") + bag + ".02"))) << bag;
}

// Cut at any write and made again: each new file whole, old or new, and
// the second run gives what one run gives.
TEST_F(ProcessesTest, ACloseCutShortIsMadeAgainWhole) {
  d001_after_the_recalculation();
  add_moved("01", {});
  xb::declare_public("G_ULTINV", Value::str("01"), true);
  every_write(
      [&] { return inventory::close_inventory_period().ok; },
      [&] {
        for (const char* f : {"PRUEBA/ZQDAAINV.02", "PRUEBA/ZQDAABOD.02", "PRUEBA/ZQTRAINV.02"})
          if (fs::exists(folder.file(f)))
            for (const auto& fault : dbf::check_table(folder.file(f), {})) ADD_FAILURE() << f << ": " << fault;
        if (fs::exists(folder.file("PRUEBA/ZQDAAINV.02"))) {
          EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.02"), records_of("PRUEBA/ZQDAAINV.01"));
        }
      },
      [&] {
        ToldFailures told;
        xb::declare_public("G_PERIODO", Value::str("01"), true);
        ASSERT_TRUE(inventory::close_inventory_period().ok) << told.all();
      },
      [&] {
        EXPECT_EQ(cents(balance_field("02", "D001", "COSTO_ANT")), 70000);
        EXPECT_DOUBLE_EQ(stock_cell("02", "M001", "01"), 20);
        for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQTRAINV.02"),
                                                  {folder.file("PRUEBA/ZQTRINX1.02"), folder.file("PRUEBA/ZQTRINX2.02")}))
          ADD_FAILURE() << fault;
      });
}

// A damaged company of the older layout: period 01's balances short of two
// records, the expiry date "CADUCA" kept as text 8, a single price PRECIO,
// no order history, entries still of kind "EN", and period 00 opening D001
// with 2 in, 1 out worth 300. The repair gives every balance file the
// master's count with period 00's openings kept, "CADUCA" a date with its
// value, every PRECIO_A the old price, the entries the kinds of purchases.
class RepairTest : public ProcessesTest {
 protected:
  void damage() {
    add_moved("01", {{"EN", "00000010", "D001", "01", 6, 1800}});
    set_balance("00", "D001", "ENTRA_ANT", 2);
    set_balance("00", "D001", "SALID_ANT", 1);
    set_balance("00", "D001", "COSTO_ANT", 300);
    xb::declare_public("G_ULTINV", Value::str("01"), true);
    // The master as an older company keeps it.
    std::vector<Value> fields;
    {
      auto t = dbf::Table::open(folder.file("PRUEBA/ZQDFAINV.DBF"), true, true);
      for (const dbf::FieldDesc& f : t->fields()) {
        const bool expiry = f.name == "CADUCA";
        fields.push_back(Value::array({Value::str(f.name), Value::str(std::string(1, expiry ? 'C' : f.type)),
                                       Value::num(f.width), Value::num(f.dec)}));
      }
    }
    fields.push_back(Value::array({Value::str("PRECIO"), Value::str("N"), Value::num(12), Value::num(2)}));
    common::CREA_FIC(Value::array(fields), folder.file("PRUEBA/ZQDFAINV.DBF"));
    put_number("PRUEBA/ZQDFAINV.DBF", record_of("D001"), "PRECIO", 515.5);
    put_number("PRUEBA/ZQDFAINV.DBF", record_of("M001"), "PRECIO", 990);
    put_text("PRUEBA/ZQDFAINV.DBF", record_of("D001"), "CADUCA", "20261231");
    fs::remove(folder.file("PRUEBA/ZQTRAPED.DBF"));
    // Period 01 short of its last two records.
    {
      dbf::WorkAreas& W = dbf::workareas();
      W.select(0);
      dbf::OpenOptions o;
      o.shared = false;
      dbf::WorkArea& b = W.open(folder.file("PRUEBA/ZQDAAINV.01"), "CORTAR", o);
      for (uint32_t r = b.record_count() - 1; r <= b.record_count(); ++r) {
        b.go_to(r);
        b.delete_record();
      }
      b.commit();
      b.pack();
      W.close(b.number());
    }
    ASSERT_EQ(records_of("PRUEBA/ZQDAAINV.01") + 2, records_of("PRUEBA/ZQDFAINV.DBF"));
  }

  void expect_repaired() {
    const uint32_t items = records_of("PRUEBA/ZQDFAINV.DBF");
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.00"), items);
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), items);
    EXPECT_DOUBLE_EQ(balance_field("00", "D001", "ENTRA_ANT"), 2);
    EXPECT_DOUBLE_EQ(balance_field("00", "D001", "SALID_ANT"), 1);
    EXPECT_EQ(cents(balance_field("00", "D001", "COSTO_ANT")), 30000);
    EXPECT_DOUBLE_EQ(balance_field("00", "D001", "ENTRA_ACT"), 4);
    // Period 00's closing carried into period 01's opening.
    EXPECT_EQ(cents(balance_field("01", "D001", "COSTO_ANT")), 120000);
    EXPECT_EQ(cents(balance_field("01", "M001", "COSTO_ANT")), 1200000);
    EXPECT_DOUBLE_EQ(price_of("D001", "PRECIO_A"), 515.5);
    EXPECT_DOUBLE_EQ(price_of("M001", "PRECIO_A"), 990);
    each("PRUEBA/ZQDFAINV.DBF", [&](dbf::WorkArea& w) {
      const Value v = w.get(w.field_index("CADUCA"));
      ASSERT_TRUE(v.is_date());
      if (text(w, "NO_PARTE") == "D001") EXPECT_EQ(v.d(), xb::ymd_to_day(2026, 12, 31));
      else EXPECT_EQ(v.d(), 0);
    });
    std::vector<std::string> kinds;
    each("PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) { kinds.push_back(text(w, "TIPO")); });
    EXPECT_EQ(kinds, std::vector<std::string>{"CE"});
    EXPECT_TRUE(fs::exists(folder.file("PRUEBA/ZQTRAPED.DBF")));
    EXPECT_FALSE(fs::exists(folder.file("PRUEBA/TEMPINV.DBF")));
    EXPECT_FALSE(fs::exists(folder.file("PRUEBA/XDFAINV.DBF")));
    for (const char* f : {"PRUEBA/ZQDAAINV.00", "PRUEBA/ZQDAAINV.01", "PRUEBA/ZQDFAINV.DBF"})
      for (const auto& fault : dbf::check_table(folder.file(f), {})) ADD_FAILURE() << f << ": " << fault;
  }
};

TEST_F(RepairTest, ADamagedOlderCompanyIsRepaired) {
  damage();
  ToldFailures told;
  ASSERT_TRUE(inventory::repair_inventory().ok) << told.all() << ::testing::PrintToString(messages);
  expect_repaired();
  // Made again, nothing changes.
  ASSERT_TRUE(inventory::repair_inventory().ok) << told.all();
  expect_repaired();
}

TEST_F(RepairTest, ARepairCutShortIsFinishedByTheNextRun) {
  damage();
  every_write([&] { return inventory::repair_inventory().ok; },
              [&] {
                for (const char* f : {"PRUEBA/ZQDAAINV.00", "PRUEBA/ZQDAAINV.01", "PRUEBA/ZQDFAINV.DBF"})
                  for (const auto& fault : dbf::check_table(folder.file(f), {})) ADD_FAILURE() << f << ": " << fault;
              },
              [&] {
                ToldFailures told;
                ASSERT_TRUE(inventory::repair_inventory().ok) << told.all();
              },
              [&] { expect_repaired(); },
              // The tables that hold money, prices and openings; the bags the
              // repair builds again are whole by the engine's own journal.
              [](const std::string& path) {
                for (const char* name : {"ZQDAAINV", "ZQDFAINV", "ZQTRAINV", "TEMPINV", "XDFAINV"})
                  if (path.find(name) != std::string::npos) return true;
                return false;
              });
}

// A transfer of 2 D001 from warehouse 01 to 02 archived at 500 and valued
// 600 by a later recalculation. Its journal lines: exit side 1.4.35.05
// -500 against 1.4.35.10 (the group of warehouse 02, the other side's)
// +500; entry side 1.4.35.05 +500 against 1.4.35.05 (warehouse 01's group)
// -500. The reassignment puts 600 in each, keeping each side balanced, and
// moves the balances with the journal: 1.4.35.05 debits +100 (500 out,
// 600 in) and credits +200 (1,000 out, 1,200 in), 1.4.35.10 debits +100;
// their group 1.4.35. debits +200, credits +200.
class ReassignTest : public ProcessesTest {
 protected:
  void SetUp() override {
    ProcessesTest::SetUp();
    Moved out{"SA", "00000020", "D001", "01", 2, 600};
    out.transfer = true;
    Moved in{"EN", "00000020", "D001", "02", 2, 600};
    in.transfer = true;
    add_moved("01", {out, in});
    common::CREA_FIC(Value::str("ZQtracon.org"), folder.file("PRUEBA/ZQTRACON.01"));
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& j = W.open(folder.file("PRUEBA/ZQTRACON.01"), "DIARIO", {true});
    struct Line {
      const char *account, *kind;
      double amount;
    } lines[] = {{"1.4.35.05", "SA", -500}, {"1.4.35.10", "SA", 500}, {"1.4.35.05", "EN", 500}, {"1.4.35.05", "EN", -500}};
    for (const Line& l : lines) {
      ASSERT_TRUE(j.append_blank());
      j.put(j.field_index("CODIGO"), Value::str(l.account));
      j.put(j.field_index("TIPO_COMP"), Value::str(l.kind));
      j.put(j.field_index("COMPROBA"), Value::str("00000020"));
      j.put(j.field_index("FECHA_COM"), Value::date(xb::ymd_to_day(2026, 1, 15)));
      j.put(j.field_index("TIPO"), Value::str(l.kind));
      j.put(j.field_index("NUMERO"), Value::str("00000020"));
      j.put(j.field_index("DETALLE"), Value::str("TRASLADO A PUNTO DE VENTA"));
      j.put(j.field_index("MONTO"), Value::num(l.amount, -1, 2));
      j.flush_record();
    }
    j.commit();
    W.close(j.number());
    before_ = sums();
  }

  // Debits and credits in cents of each balance record, by account.
  std::map<std::string, std::pair<int64_t, int64_t>> sums() {
    std::map<std::string, std::pair<int64_t, int64_t>> out;
    each("PRUEBA/ZQDAACON.01", [&](dbf::WorkArea& w) {
      out[text(w, "ID")] = {cents(number(w, "DEBITOS")), cents(number(w, "CREDITOS"))};
    });
    return out;
  }

  std::vector<std::string> journal() {
    std::vector<std::string> out;
    each("PRUEBA/ZQTRACON.01", [&](dbf::WorkArea& w) {
      out.push_back(text(w, "TIPO_COMP") + " " + text(w, "CODIGO") + " " + std::to_string(cents(number(w, "MONTO"))) +
                    " " + text(w, "DETALLE"));
    });
    std::sort(out.begin(), out.end());
    return out;
  }

  void expect_reassigned() {
    EXPECT_EQ(journal(), (std::vector<std::string>{"EN 1.4.35.05 -60000 TRASLADO A PUNTO DE VENTA",
                                                   "EN 1.4.35.05 60000 TRASLADO A PUNTO DE VENTA",
                                                   "SA 1.4.35.05 -60000 TRASLADO A PUNTO DE VENTA",
                                                   "SA 1.4.35.10 60000 TRASLADO A PUNTO DE VENTA"}));
    auto after = sums();
    auto moved = [&](const char* id) {
      return std::pair<int64_t, int64_t>{after[id].first - before_[id].first, after[id].second - before_[id].second};
    };
    EXPECT_EQ(moved("1.4.35.05"), (std::pair<int64_t, int64_t>{10000, 20000}));
    EXPECT_EQ(moved("1.4.35.10"), (std::pair<int64_t, int64_t>{10000, 0}));
    EXPECT_EQ(moved("1.4.35."), (std::pair<int64_t, int64_t>{20000, 20000}));
    EXPECT_EQ(moved("1."), (std::pair<int64_t, int64_t>{20000, 20000}));
    EXPECT_EQ(moved("6.1.35.05"), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQREASIG.INT")));
  }

  std::map<std::string, std::pair<int64_t, int64_t>> before_;
};

TEST_F(ReassignTest, TransferLinesTakeTheirCostsAndTheBalancesFollow) {
  ToldFailures told;
  const inventory::ReassignmentRun run = inventory::reassign_costs(inventory::Reassignment::Transfers, false);
  ASSERT_TRUE(run.done) << told.all();
  EXPECT_TRUE(run.unbalanced.empty());
  expect_reassigned();
  // Made again, nothing moves.
  before_ = sums();
  ASSERT_TRUE(inventory::reassign_costs(inventory::Reassignment::Transfers, false).done) << told.all();
  auto again = sums();
  EXPECT_EQ(again, before_);
}

TEST_F(ReassignTest, AReassignmentCutShortIsFinishedOnce) {
  every_write([&] { return inventory::reassign_costs(inventory::Reassignment::Transfers, false).done; },
              [&] {
                for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQTRACON.01"), {})) ADD_FAILURE() << fault;
              },
              [&] {
                ToldFailures told;
                ASSERT_TRUE(inventory::settle_dead_reassignment()) << told.all();
                if (journal().front().find("-50000") != std::string::npos) {
                  ASSERT_TRUE(inventory::reassign_costs(inventory::Reassignment::Transfers, false).done) << told.all();
                }
              },
              [&] { expect_reassigned(); });
}

// The master's memo rewritten compactly: D001's note of 80 words of 9
// letters comes back as 20 lines of 4 words (39 characters, within 40)
// joined by CR LF; M001's note and every record's place stay. Cut at any
// write, the table and its memo file are the old pair or the new one.
class MemoRewriteTest : public ProcessesTest {
 protected:
  void SetUp() override {
    ProcessesTest::SetUp();
    std::string words;
    for (int i = 0; i < 80; ++i) words += (i ? " " : "") + std::string("ABCDEFGHI");
    set_note("D001", words);
    set_note("M001", "CINTA DE ACERO");
    records_ = records_of("PRUEBA/ZQDFAINV.DBF");
  }

  void set_note(const std::string& item, const std::string& note) {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& m = W.open(folder.file("PRUEBA/ZQDFAINV.DBF"), "NOTAS", {true});
    m.go_to(record_of(item));
    ASSERT_TRUE(m.lock_record(m.recno()));
    m.put(m.field_index("TEXTO"), Value::str(note));
    m.commit();
    W.close(m.number());
  }

  std::string note_of(const std::string& item) {
    std::string out;
    each("PRUEBA/ZQDFAINV.DBF", [&](dbf::WorkArea& w) {
      if (text(w, "NO_PARTE") == item) out = w.get(w.field_index("TEXTO")).s();
    });
    return out;
  }

  void expect_rewritten() {
    std::string line = "ABCDEFGHI ABCDEFGHI ABCDEFGHI ABCDEFGHI", expected;
    for (int i = 0; i < 20; ++i) expected += (i ? "\r\n" : "") + line;
    EXPECT_EQ(note_of("D001"), expected);
    EXPECT_EQ(note_of("M001"), "CINTA DE ACERO");
    EXPECT_EQ(records_of("PRUEBA/ZQDFAINV.DBF"), records_);
    EXPECT_EQ(codes_of("PRUEBA/ZQDFAINV.DBF")[3], "D001");
  }

  uint32_t records_ = 0;
};

TEST_F(MemoRewriteTest, TheMemoIsLaidOutInLinesOfTheWidth) {
  ToldFailures told;
  ASSERT_TRUE(inventory::rewrite_memos(folder.file("PRUEBA/ZQDFAINV.DBF"), "TEXTO", 40).ok) << told.all();
  expect_rewritten();
}

TEST_F(MemoRewriteTest, ARewriteCutShortLeavesTheOldPairOrTheNew) {
  every_write([&] { return inventory::rewrite_memos(folder.file("PRUEBA/ZQDFAINV.DBF"), "TEXTO", 40).ok; },
              [&] {
                for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQDFAINV.DBF"), {})) ADD_FAILURE() << fault;
                const std::string d = note_of("D001");
                EXPECT_TRUE(d.find("\r\n") != std::string::npos || d.size() == 80 * 10 - 1) << d.size();
                EXPECT_EQ(note_of("M001"), "CINTA DE ACERO");
              },
              [&] {
                ToldFailures told;
                ASSERT_TRUE(inventory::rewrite_memos(folder.file("PRUEBA/ZQDFAINV.DBF"), "TEXTO", 40).ok) << told.all();
              },
              [&] { expect_rewritten(); });
}

}  // namespace
