// A sales document on the sample company as the finish sees it: the
// document loop's variables of a new "FC", a work table BUFFER of chosen
// lines, and readers of the pending tables the save writes. Messages no
// ScriptedUser answers are closed and their texts kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "runner/keyed_store.h"
#include "runner/tpublic.h"
#include "sales/document_save.h"
#include "sales/payment_form.h"
#include "sales/work_files.h"
#include "table_rows.h"
#include "told_failures.h"
#include "work_buffer.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace salestest {

using xb::Value;

// One chosen line of a document: fill_buffer writes the item, VAT class letter, quantity and
// amount into BUFFER's NO_PARTE, IVA, CANTIDAD and PRECI_TOT, while stored uses only the item and
// amount.
struct Line {
  const char* item;
  const char* vat;  // class
  double quantity;
  double amount;
};

using Rows = tablerows::Rows;

// Each test starts from a new "FC" numbered 00000000 with the totals of a 2160 document in mode
// '1'. It may call document or totals again to change that, and buffer or stored to add lines,
// before calling save.
class SaleDocumentTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::call_function("WAITRED", {Value::integer(0)});
    // The handler captures this, so TearDown removes it before the fixture goes; each unanswered
    // message's text lands in messages.
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
    runner::create_public_container("OAP99")->add("lPrint", Value::logical(false));
    // Class A's 16 % is what totals relies on: 16 % of BASE_A 1000 gives its XTOT_A of 160.
    for (const auto& [name, rate] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 10.0}, {"IVA_D", 5.0}})
      xb::declare_public(name, Value::num(rate, 6, 2), true);
    xb::declare_public("G_REDONDEO", Value::num(2), true);
    xb::declare_public("XFNUMFAC", Value::str("PRUEBA\\NUMFAC.MEM"), true);
    // All false: a plain new sale, so the save follows none of the order, quote, change or
    // installment branches these flags select.
    for (const char* v : {"PEDIDO", "COTIZ", "MODIFICA", "LVTAPLAZOS", "HUBO_ALB"})
      xb::declare_public(v, Value::logical(false), true);
    xb::declare_public("NLAFAC", Value::num(0), true);
    xb::declare_public("NCUOTAINIC", Value::num(0), true);
    xb::declare_public("LISTA_PEDIDO", Value::str(""), true);
    runner::ESTATICA("Anulada", Value::logical(false));
    // Runs after the rates and flags above, so each test's document begins with all of them
    // declared.
    document("FC", "00000000");
    totals(2160, '1');
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  void document(const char* kind, const char* number) {
    xb::declare_public("XTIPO", Value::str(kind), true);
    xb::declare_public("XNUMERO", Value::str(number), true);
    xb::declare_public("XEMISION", Value::date(xb::text_to_day("15-01-2026")), true);
    xb::declare_public("XVENCE", Value::date(xb::text_to_day("14-02-2026")), true);
    xb::declare_public("XPROV_CLI", Value::str("00012"), true);
    xb::declare_public("MCTA_CXC", Value::str("1.3.05.05"), true);
    xb::declare_public("XCTA_VENTA", Value::str("4.1.35"), true);
    xb::declare_public("XDP_VENTA", Value::str("V01"), true);
    xb::declare_public("XTIPO_DOC", Value::str("30"), true);
    xb::declare_public("MOBSERVAC", Value::str("Entrega en bodega"), true);
  }

  // The finish's totals of two lines A and B of 1000 each.
  void totals(double total, char mode) {
    // 2160 is BASE_A 1000 plus BASE_B 1000 plus the class A VAT of 160; with no discount,
    // XDESCUENTO stays 0.
    xb::declare_public("XTOTAL_FAC", Value::num(total, 18, 2), true);
    xb::declare_public("XRECARGO", Value::str(std::string(1, mode)), true);
    xb::declare_public("XDESCUENTO", Value::num(0, 6, 2), true);
    xb::declare_public("XTOT_A", Value::num(160, 18, 2), true);
    xb::declare_public("BASE_A", Value::num(1000, 18, 2), true);
    xb::declare_public("BASE_B", Value::num(1000, 18, 2), true);
    xb::declare_public("XRETEFAVOR", Value::num(35, 18, 2), true);
    xb::declare_public("XRETIVA", Value::num(0, 18, 2), true);
    xb::declare_public("XRETICA", Value::num(0, 18, 2), true);
  }

  // The work table BUFFER with these lines.
  void buffer(const std::vector<Line>& lines) {
    // Each call starts from a fresh work table, so lines from an earlier call are not kept.
    fill_buffer(worktest::fresh_work_buffer(folder.file("PRUEBA/ZQPDTGIN.DBF")), lines);
  }
  // Lines appended to the open work table `b`, left selected.
  void fill_buffer(dbf::WorkArea& b, const std::vector<Line>& lines) {
    // Selected first so the work table stays the current area for the save that follows.
    dbf::workareas().select(b.number());
    for (const Line& l : lines) {
      // An ASSERT failure returns only from this helper: the rest of the lines are not written and
      // commit is skipped, so the test must not go on as if they were.
      ASSERT_TRUE(b.append_blank(false));
      b.put(b.field_index("PROV_CLI"), Value::str("00012"));
      b.put(b.field_index("NO_PARTE"), Value::str(l.item));
      b.put(b.field_index("IVA"), Value::str(l.vat));
      b.put(b.field_index("CANTIDAD"), Value::num(l.quantity, 14, 2));
      b.put(b.field_index("PRECI_TOT"), Value::num(l.amount, 16, 2));
      b.put(b.field_index("BODEGA"), Value::str("01"));
    }
    // One commit after all the lines, so the table's file holds every appended record.
    b.commit();
  }

  // The terminal's next document begins as its dialog begins it
  // (open_work_buffer): with no work line and no payment row of another.
  // The work table, or null after a failure.
  dbf::WorkArea* begin_next_document() {
    dbf::WorkAreas& w = dbf::workareas();
    // Closes everything first, the way the dialog starts the next document, so no area of the
    // saved document stays open.
    w.close_all();
    if (!sales::open_work_buffer()) {
      ADD_FAILURE() << "the work table did not open";
      return nullptr;
    }
    // Relies on open_work_buffer having opened the table under kBufferAlias; the null return above
    // covers its failure.
    dbf::WorkArea& b = *w.area(w.find_alias(sales::kBufferAlias));
    size_t live = 0;
    // Deleted records do not count: only a live work line means the earlier document's lines were
    // carried over.
    for (b.go_top(); !b.eof(); b.skip(1)) live += !b.deleted();
    EXPECT_EQ(live, 0u) << "the next document started with work lines";
    EXPECT_FALSE(std::filesystem::exists(sales::payment_scratch_path())) << "the next document started with payments";
    return &b;
  }

  // live_rows skips deleted records, so lines and headers show only what is still pending.
  Rows rows_of(const std::string& file) { return tablerows::live_rows(folder.file("PRUEBA/" + file)); }

  // "KIND NUMBER ITEM AMOUNT" of each pending line, sorted.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (auto& r : rows_of("ZQPDTGIN.DBF"))
      out.push_back(r["TIPO"] + " " + r["NUMERO"] + " " + r["NO_PARTE"] + " " + r["PRECI_TOT"]);
    // Sorted so that checks do not depend on the order in which the save appends records.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> headers() {
    std::vector<std::string> out;
    for (auto& r : rows_of("ZQPDTFAC.DBF")) out.push_back(r["TIPO"] + " " + r["NUMERO"] + " " + r["TOTAL_FAC"]);
    std::sort(out.begin(), out.end());
    return out;
  }

  // The number kept in NUMFAC.MEM, the file that SetUp names in XFNUMFAC.
  std::string memory_number() { return tablerows::remembered_number(folder.file("PRUEBA/NUMFAC.MEM")); }

  // A pending document already stored: its lines and header.
  void stored(const char* kind, const char* number, const std::vector<Line>& ls) {
    dbf::WorkAreas& w = dbf::workareas();
    // Each pending table is committed and closed before the next opens, so the save later opens
    // them itself.
    w.select(0);
    dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "FILL", {true, false, false});
    for (const Line& l : ls) {
      ASSERT_TRUE(p.append_blank(false));
      p.put(p.field_index("TIPO"), Value::str(kind));
      p.put(p.field_index("NUMERO"), Value::str(number));
      p.put(p.field_index("NO_PARTE"), Value::str(l.item));
      p.put(p.field_index("PRECI_TOT"), Value::num(l.amount, 16, 2));
    }
    p.commit();
    w.close(p.number());
    dbf::WorkArea& h = w.open(folder.file("PRUEBA/ZQPDTFAC.DBF"), "FILL", {true, false, false});
    ASSERT_TRUE(h.append_blank(false));
    h.put(h.field_index("TIPO"), Value::str(kind));
    h.put(h.field_index("NUMERO"), Value::str(number));
    // A fixed total of 100 whatever the lines add up to, which sets a stored header apart from one
    // the save writes.
    h.put(h.field_index("TOTAL_FAC"), Value::num(100, 16, 2));
    h.commit();
    w.close(h.number());
  }

  bool save() {
    ToldFailures told;
    // The failures raised during the save are collected while told is alive; their texts are
    // copied into failures before it goes.
    const bool ok = sales::save_sales_document();
    failures = told.texts;
    return ok;
  }

  std::vector<std::string> messages, failures;
};

}  // namespace salestest
