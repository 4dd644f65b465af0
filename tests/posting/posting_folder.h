// The commercial posting's tests over a copy of the sample company: its
// pending documents written straight into the tables (as the documents'
// saves leave them), a run made as the option makes it, and what a whole
// run leaves, worked by hand from the sample's opening stock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounting/ledger_checker.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "posting/commercial_run.h"
#include "posting/complementary_accounts.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace postingtest {

using xb::Value;
namespace fs = std::filesystem;

// Every document and line falls on this day unless a line gives its own; it lies in January 2026,
// so the _VALMES block declared in SetUp accepts it.
inline const int32_t kDay = xb::ymd_to_day(2026, 1, 15);

// The fields of one appended record, written in the order listed; any field a row leaves out stays
// as append_blank left it.
struct Row {
  std::vector<std::pair<const char*, Value>> fields;
};

inline Value S(const std::string& s) { return Value::str(s); }
// Every amount goes in as a number with two decimals.
inline Value N(double d) { return Value::num(d, -1, 2); }

// One pending inventory line; only a line meant for another month sets day, so every other line
// lands on kDay.
struct Line {
  const char *kind, *number, *item, *vat_class;
  double quantity, price, cost;
  int32_t day = kDay;  // FECHA_TRA
};

// A value that is not a number reads as 0, so an empty or odd field counts as nothing rather than
// failing.
inline double number(dbf::WorkArea& w, const char* f) {
  const Value v = w.get(w.field_index(f));
  return v.is_num() ? v.n() : 0;
}
// A field the table lacks gives an empty string; trailing blanks are trimmed so keys compare as
// "FC00000004".
inline std::string text(dbf::WorkArea& w, const char* f) {
  const int i = w.field_index(f);
  return i < 0 ? std::string() : xb::rtrim_text(w.get(i).s());
}
// Rounds to whole cents so that sums of doubles compare exactly, e.g. 10199.999 gives 1020000, the
// same as 10200.
inline long cents(double v) { return std::lround(v * 100); }

class PostingTest : public inventorytest::ItemTest {
 protected:
  // The publics the run reads: only class B carries VAT, at 16, with no rounding; _VALMES takes
  // only January 2026 dates, which drops a February line. All areas are closed afterwards so each
  // helper opens its own tables.
  void SetUp() override {
    ItemTest::SetUp();
    xb::declare_public("G_TIPINV", S("P"), true);
    xb::declare_public("G_FECHA", S("31-01-2026"), true);
    xb::declare_public("G_REDONDEO", Value::integer(0), true);
    xb::declare_public("IVA_A", Value::integer(0), true);
    xb::declare_public("IVA_B", Value::integer(16), true);
    xb::declare_public("IVA_C", Value::integer(0), true);
    xb::declare_public("IVA_D", Value::integer(0), true);
    xb::eval("PUBLIC _VALMES := {|d| VALTYPE(d) == 'D' .AND. YEAR(d) == 2026 .AND. MONTH(d) == 1}");
    open_items();
    dbf::workareas().close_all();
  }

  // The sample company as the program folder ships it, for the next case.
  void fresh_company() {
    // The tables must be closed before the folder is removed and copied over.
    dbf::workareas().close_all();
    fs::remove_all(folder.file("PRUEBA"));
    fs::copy(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA", folder.file("PRUEBA"), fs::copy_options::recursive);
    open_items();
    dbf::workareas().close_all();
  }

  // Appends rows to a table of the company, its bags kept up.
  void append(const std::string& file, const std::vector<std::string>& bags, const std::vector<Row>& rows) {
    // Each bag that exists is added before appending, so the new rows are keyed into it; a table
    // given no bags is written without keys.
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& w = W.open(folder.file("PRUEBA/" + file), "PONER", {true, false});
    for (const std::string& bag : bags)
      if (fs::exists(folder.file("PRUEBA/" + bag))) w.order_list_add(folder.file("PRUEBA/" + bag));
    for (const Row& r : rows) {
      ASSERT_TRUE(w.append_blank());
      for (const auto& [f, v] : r.fields) w.put(w.field_index(f), v);
      // Each record is flushed as it is filled, and the table is committed once after the last.
      w.flush_record();
    }
    w.commit();
    W.close(w.number());
  }

  // PROV_CLI follows the kind's first letter: "CC" and "CE" name supplier 00013, every other kind
  // customer 00012. A lower-case "fc" therefore gets the customer, because the comparison is with
  // upper-case 'C'.
  void add_lines(const std::vector<Line>& lines) {
    std::vector<Row> rows;
    for (const Line& l : lines)
      rows.push_back({{{"TIPO", S(l.kind)}, {"NUMERO", S(l.number)}, {"NO_PARTE", S(l.item)},
                       {"BODEGA", S("01")}, {"PROV_CLI", S(l.kind[0] == 'C' ? "00013" : "00012")},
                       {"CANTIDAD", N(l.quantity)}, {"PRECI_TOT", N(l.price)}, {"COSTO_TOT", N(l.cost)},
                       {"FECHA_TRA", Value::date(l.day)}, {"FECHA", S("20260115")}, {"HORA", S("10:00:00")},
                       {"IVA", S(l.vat_class)}}});
    append("ZQPDTGIN.DBF", {}, rows);
  }

  // The sample's sales header: customer 00012, the salesperson 00014.
  Row sale(const char* kind, const char* number, double total, double vat_b, const char* pay_kind = "30") {
    return {{{"TIPO", S(kind)}, {"NUMERO", S(number)}, {"EMISION", Value::date(kDay)},
             {"VENCE", Value::date(kDay + 30)}, {"CLIENTE", S("00012")}, {"CTA_CXC", S("1.3.05.05")},
             {"TOTAL_FAC", N(total)}, {"TOT_B", N(vat_b)}, {"RECARGO", S("1")}, {"CTA_VENTA", S("5.1.05.18")},
             {"DP_VENTA", S("00014")}, {"TIPO_DOC", S(pay_kind)}, {"NUM_DOC", S(number)}, {"GES", S("FVT")}}};
  }
  // The purchase header names the same supplier, 00013, that add_lines gives purchase lines, and
  // is always paid "EF".
  Row purchase(const char* kind, const char* number, double total) {
    return {{{"TIPO", S(kind)}, {"NUMERO", S(number)}, {"EMISION", Value::date(kDay)},
             {"VENCE", Value::date(kDay + 30)}, {"CTA_CXP", S("2.2.05.05")}, {"PROVEEDOR", S("00013")},
             {"TOTAL_CMP", N(total)}, {"RECARGO", S("1")}, {"TIPO_DOC", S("EF")}, {"NUM_DOC", S(number)}}};
  }

  // The documents of the run.
  void add_documents() {
    // Classes in lower case, as a line may carry them.
    add_lines({{"CC", "00000001", "A001", "a", 10, 0, 1000},
               {"CE", "00000002", "A002", "a", 5, 0, 200},
               {"FA", "00000003", "M001", "b", 1, 1000, 600},
               {"FC", "00000004", "M001", "b", 2, 2000, 1200},
               {"FC", "00000005", "A001", "a", 12, 6000, 1200},
               {"FE", "00000006", "D001", "a", 1, 500, 300},
               {"FE", "P0000001", "D001", "a", 1, 500, 300},
               {"fc", "00000007", "M001", "b", 3, 3000, 0}});
    // Purchase headers for both purchase documents, keyed into the table's two bags.
    append("ZQPDTCMP.DBF", {"ZQPDCPX1.CDX", "ZQPDCPX2.CDX"},
           {purchase("CC", "00000001", 1000), purchase("CE", "00000002", 200)});
    append("ZQPDTFAC.DBF", {},
           {sale("FC", "00000004", 2320, 320), sale("FC", "00000005", 6000, 0), sale("FE", "00000006", 500, 0, "EC"),
            sale("FE", "P0000001", 500, 0, "EC"), sale("fc", "00000007", 3480, 480)});
    // The delivery note's header, with no total; expect_posted looks for no voucher from it.
    append("ZQPDTALB.DBF", {},
           {{{{"TIPO", S("FA")}, {"NUMERO", S("00000003")}, {"CLIENTE", S("00012")}, {"EMISION", Value::date(kDay)},
              {"CTA_CXC", S("1.3.05.05")}}}});
    // The payment of the point-of-sale sale FEP0000001, 500 in cash, matching its header's total.
    append("ZQPDTPTV.DBF", {"ZQPDTPX1.CDX"},
           {{{{"TIPO", S("FE")}, {"NUMERO", S("P0000001")}, {"FECHA_TRA", Value::date(kDay)}, {"TIPO_DOC", S("EF")},
              {"EMISOR", S("EFECTIVO")}, {"VALOR_PAGO", N(500)}, {"CAJERO", S("00014")}}}});
  }

  // Kind plus number of every document add_documents writes, handed to the run as the chosen set;
  // "fc" keeps its lower-case kind.
  static std::vector<std::string> keys() {
    return {"CC00000001", "CE00000002", "FA00000003", "FC00000004", "FC00000005",
            "FE00000006", "FEP0000001", "fc00000007"};
  }

  // Soportado and Impuesto share one account; the other accounts are left as a fresh
  // ComplementaryAccounts holds them.
  static posting::ComplementaryAccounts accounts() {
    posting::ComplementaryAccounts a;
    a[posting::Account::Caja] = "1.1.05.05";
    a[posting::Account::CtoVenta] = "6.1.35.05";
    a[posting::Account::Ventas] = "4.1.35.05";
    a[posting::Account::Soportado] = "2.4.08.05";
    a[posting::Account::Impuesto] = "2.4.08.05";
    return a;
  }

  // A run as the option makes it: the pending tables held, the documents
  // posted, their vouchers handed to the ledger; or, when a killed run
  // left its record, that run finished first.
  posting::RunOutcome post() {
    // Every area is closed first, so the run opens the pending tables itself as the option would.
    dbf::workareas().close_all();
    posting::RunOutcome r;
    // When the pending tables cannot be held, the outcome comes back as default-constructed and
    // nothing is posted.
    if (!posting::open_pending_tables()) return r;
    // A run record left by a killed run makes this call finish that run instead of posting keys();
    // vouchers reach the ledger only when the outcome is complete.
    if (fs::exists(posting::run_record_path())) {
      r = posting::settle_interrupted_run();
      if (r.complete) posting::hand_to_ledger(r.vouchers);
      dbf::workareas().close_all();
      return r;
    }
    r = posting::post_documents(keys(), accounts());
    if (r.complete) posting::hand_to_ledger(r.vouchers);
    dbf::workareas().close_all();
    return r;
  }

  // A file that does not exist is skipped silently. Records are visited by record number, not
  // index order, and deleted ones are passed over.
  void each(const std::string& file, const std::function<void(dbf::WorkArea&)>& fn) {
    if (!fs::exists(folder.file("PRUEBA/" + file))) return;
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& w = W.open(folder.file("PRUEBA/" + file), "LEERCTB", {true});
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (!w.deleted()) fn(w);
    }
    W.close(w.number());
  }

  // The default fields give document keys; vouchers pass TIPO_COMP and COMPROBA instead.
  std::vector<std::string> keys_in(const std::string& file, const char* kind = "TIPO", const char* number = "NUMERO") {
    std::vector<std::string> out;
    each(file, [&](dbf::WorkArea& w) { out.push_back(text(w, kind) + text(w, number)); });
    return out;
  }

  // What the run leaves, worked by hand from the sample's opening stock:
  // A001 and A002 at nothing, D001 4 at 300, M001 20 at 600 (all in
  // warehouse 01).
  void expect_posted() {
    // Only the refused invoice stays pending, whole.
    EXPECT_EQ(keys_in("ZQPDTGIN.DBF"), std::vector<std::string>{"FC00000005"});
    EXPECT_EQ(keys_in("ZQPDTFAC.DBF"), std::vector<std::string>{"FC00000005"});
    EXPECT_TRUE(keys_in("ZQPDTCMP.DBF").empty());
    EXPECT_TRUE(keys_in("ZQPDTALB.DBF").empty());
    EXPECT_TRUE(keys_in("ZQPDTPTV.DBF").empty());
    // Each posted line once in its history.
    EXPECT_EQ(keys_in("ZQTRAINV.01"), (std::vector<std::string>{"CC00000001", "CE00000002", "FA00000003",
                                                               "FC00000004", "FE00000006", "FEP0000001"}));
    // The order "fc00000007" goes to the order history and not to the inventory history.
    EXPECT_EQ(keys_in("ZQTRAPED.DBF"), std::vector<std::string>{"fc00000007"});
    // Only invoices and cash sales reach the sales history, so the delivery note FA00000003 is
    // absent.
    EXPECT_EQ(keys_in("ZQTRAFAC.01"), (std::vector<std::string>{"FC00000004", "FE00000006", "FEP0000001"}));
    EXPECT_EQ(keys_in("ZQPEDVTA.DBF"), std::vector<std::string>{"fc00000007"});
    EXPECT_EQ(keys_in("ZQTRACMP.01"), (std::vector<std::string>{"CC00000001", "CE00000002"}));
    EXPECT_EQ(keys_in("ZQTRAALB.DBF"), std::vector<std::string>{"FA00000003"});
    EXPECT_EQ(keys_in("ZQTRAPTV.01"), std::vector<std::string>{"FEP0000001"});
    std::map<std::string, double> line_costs;
    each("ZQTRAINV.01", [&](dbf::WorkArea& w) {
      line_costs[text(w, "TIPO") + text(w, "NUMERO")] = number(w, "COSTO_TOT");
      EXPECT_TRUE(text(w, "IVA") == "A" || text(w, "IVA") == "B") << "the VAT class is kept upper-cased";
    });
    // 2 units at M001's average of 600 give 1,200.
    EXPECT_EQ(line_costs["FC00000004"], 1200) << "2 at the average 600";
    EXPECT_EQ(line_costs["FE00000006"], 300);
    // Balances: A001 10 at 100; A002 5 at 40; M001 20 - 1 noted - 2 sold
    // = 17, worth 12,000 - 600 - 1,200 = 10,200, 1 delivered, 3 on order;
    // D001 4 - 2 = 2 at 300.
    struct Expected {
      // The record number in ZQDAAINV.01; any record not listed below, such as record 3, is not
      // checked.
      uint32_t record;
      double in, out, value, average, delivered, ordered, sold;
    } items[] = {{1, 10, 0, 1000, 100, 0, 0, 0},
                 {2, 5, 0, 200, 40, 0, 0, 0},
                 {4, 4, 2, 600, 300, 0, 0, 1000},
                 {5, 20, 3, 10200, 600, 1, 3, 2000}};
    std::map<uint32_t, Expected> by_record;
    for (const Expected& e : items) by_record[e.record] = e;
    // r counts the records each visits, and each skips deleted ones, so r matches the record
    // number only while no earlier record is deleted.
    uint32_t r = 0;
    each("ZQDAAINV.01", [&](dbf::WorkArea& w) {
      const auto it = by_record.find(++r);
      if (it == by_record.end()) return;
      const Expected& e = it->second;
      SCOPED_TRACE(r);
      EXPECT_EQ(number(w, "ENTRA_ACT"), e.in);
      EXPECT_EQ(number(w, "SALID_ACT"), e.out);
      EXPECT_EQ(cents(number(w, "COSTO_ACT")), cents(e.value));
      EXPECT_EQ(cents(number(w, "ULT_COPAC")), cents(e.average));
      EXPECT_EQ(number(w, "ALBA_ACT"), e.delivered);
      EXPECT_EQ(number(w, "PEDACT_VTA"), e.ordered);
      EXPECT_EQ(cents(number(w, "VENTA_ACT")), cents(e.sold));
    });
    std::map<std::string, double> stock;
    // Warehouse 01's stock sits in column BOD01, keyed here by part number.
    each("ZQDAABOD.01", [&](dbf::WorkArea& w) { stock[text(w, "NO_PARTE")] = number(w, "BOD01"); });
    EXPECT_EQ(stock["A001"], 10);
    EXPECT_EQ(stock["A002"], 5);
    EXPECT_EQ(stock["D001"], 2);
    EXPECT_EQ(stock["M001"], 17);
    // The salesperson: 2,000 + 500 + 500 sold; 20 + 40 on the invoice,
    // 5 + 10 on each cash sale.
    r = 0;
    // Only the first salesperson record is checked; accumulated and period figures are expected to
    // match because the run is the company's first.
    each("ZQDAAGVE.01", [&](dbf::WorkArea& w) {
      if (++r != 1) return;
      EXPECT_EQ(cents(number(w, "PERVTAS")), 300000);
      EXPECT_EQ(cents(number(w, "PERCOM")), 9000);
      EXPECT_EQ(cents(number(w, "ACUVTAS")), 300000);
      EXPECT_EQ(cents(number(w, "ACUCOM")), 9000);
    });
    // Every voucher posted, each balanced; the delivery note and the order
    // gave none in kind "P".
    EXPECT_TRUE(keys_in("ZQPDTCON.DBF", "TIPO_COMP", "COMPROBA").empty());
    // MONTO is summed per voucher in cents, so each balanced voucher sums to 0. Only five vouchers
    // appear: the delivery note and the order give none.
    std::map<std::string, long> vouchers;
    each("ZQTRACON.01", [&](dbf::WorkArea& w) {
      vouchers[text(w, "TIPO_COMP") + text(w, "COMPROBA")] += cents(number(w, "MONTO"));
    });
    EXPECT_EQ(vouchers, (std::map<std::string, long>{{"CC00000001", 0}, {"CE00000002", 0}, {"FC00000004", 0},
                                                     {"FE00000006", 0}, {"FEP0000001", 0}}));
    // Each fault the ledger check reports becomes its own failure.
    for (const std::string& fault : ledgertest::check_ledger(folder.file("PRUEBA/"), {})) ADD_FAILURE() << fault;
  }
};

}  // namespace postingtest
