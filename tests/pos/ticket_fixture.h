// A counter ticket on the sample company as its finish sees it: the sales
// document fixture with a new "FE" ticket, the terminal's cash account and
// VAT mode, the ticket counter 2 and a second series on counter 5, the
// pending tables empty; the payments typed into the scratch table and the
// recorded ones read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pos/pos_save.h"
#include "sales/payment_form.h"
#include "sales/sale_document.h"

namespace postest {

using xb::Value;

class TicketSave : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    SaleDocumentTest::SetUp();
    fresh();
  }

  // The pending tables empty and the counters as the tests expect them.
  void fresh() {
    dbf::workareas().close_all();
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTFAC.DBF", "ZQPDTPTV.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    accounting::remove_work_table(sales::payment_scratch_path());
    document("FE", "P0000000");
    xb::declare_public("LPARMCCCJP", Value::str("1.1.05.10"), true);
    xb::declare_public("XRECARGOPV", Value::str("1"), true);
    xb::declare_public("IVA_B", Value::num(0, 6, 2), true);
    // Counters of the sample company: the ticket counter and a second
    // point-of-sale series on counter 5.
    set_counter(2, "0000041");
    set_counter(5, "0000700");
    xb::declare_public("ARECMLTPOS",
                       Value::array({Value::array({Value::str("POS"), Value::integer(2)}),
                                     Value::array({Value::str("POS 2"), Value::integer(5)})}),
                       true);
  }

  void set_counter(uint32_t kind, const char* number) {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& d = w.open(folder.file("PRUEBA/ZQDOCUM.DBF"), "DOCS", {true, false, false});
    while (d.record_count() < kind) ASSERT_TRUE(d.append_blank(false));
    d.go_to(kind);
    ASSERT_TRUE(d.lock_record(kind));
    d.put(d.field_index("NUM_INI"), Value::str(number));
    d.commit();
    w.close(d.number());
  }

  // The payments typed in the finish, into the scratch table.
  void pay(const std::vector<sales::PaymentEntry>& entries, double due) {
    dbf::WorkArea* rows = sales::open_payment_scratch(pos::ticket_payments_path());
    ASSERT_NE(rows, nullptr);
    for (const auto& e : entries) ASSERT_TRUE(sales::append_payment(*rows, e));
    const sales::PaymentState s = sales::payment_state(static_cast<sales::Cents>(due * 100), sales::paid_so_far(*rows));
    ASSERT_TRUE(sales::GRABACAMBIO(*rows, s.change));
    sales::close_payment_scratch();
  }

  pos::TicketRegistered register_it(int series = 1) {
    ToldFailures told;
    const pos::TicketRegistered r = pos::register_ticket(series);
    failures = told.texts;
    return r;
  }

  // "NUMBER KIND ISSUER AMOUNT" of each recorded payment, sorted.
  std::vector<std::string> payments() {
    std::vector<std::string> out;
    for (auto& r : rows_of("ZQPDTPTV.DBF"))
      out.push_back(r["TIPO"] + " " + r["NUMERO"] + " " + r["TIPO_DOC"] + " " + r["EMISOR"] + " " + r["VALOR_PAGO"]);
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string ticket_memory() {
    const std::string f = folder.file("PRUEBA/NUMPTO.MEM");
    if (!std::filesystem::exists(f)) return "";
    for (const auto& v : xb::read_mem_file(f))
      if (v.name == "XNUMERO") return v.value.s();
    return "?";
  }
};

}  // namespace postest
