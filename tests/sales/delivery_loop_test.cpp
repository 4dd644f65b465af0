// The delivery-note option and its loop on the sample company: unposted
// inventory entries or purchases stop it whatever the company's inventory
// kind; each pass starts a note "FA" over the pending delivery-note headers
// (packed once at the start); a printed note is not marked on the sales
// headers; leaving takes the terminal's work table away. The dialog is
// stood in for by a function doing what a user's pass would leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "common/container_members.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "sales/delivery_loop.h"
#include "sales/delivery_option.h"
#include "sales/delivery_tables.h"
#include "sales/option_loop.h"
#include "sales/sales_loop.h"
#include "sales/work_files.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

using Row = salestest::PendingRow;

class DeliveryLoop : public salestest::OptionLoopTest {
 protected:
  DeliveryLoop() : OptionLoopTest("Tipo=Upper(Tipo)", {"ZQPDINX1.CDX", "ZQPDGIX1.CDX", "ZQPDALX1.CDX"}) {}

  int run_loop(const std::function<bool(int)>& pass) {
    int passes = 0;
    sales::run_document_loop(sales::delivery_note_loop([&] { return pass(++passes); }));
    return passes;
  }
};

TEST_F(DeliveryLoop, UnpostedEntriesOrPurchasesStopItInEveryCompany) {
  const struct {
    const char* company_kind;
    const char* inventory_kind;  // a pending inventory movement, or ""
    const char* line_kind;       // a pending commercial line, or ""
    const char* message;         // nullptr: none, and the option opens
  } cases[] = {{"p", "EN", "", sales::kEntriesPending},  {"P", "EN", "", sales::kEntriesPending},
               {"", "EN", "", sales::kEntriesPending},   {"p", "", "CC", sales::kPurchasesPending},
               {"P", "", "CE", sales::kPurchasesPending}, {"", "", "CC", sales::kPurchasesPending},
               // Exits and sales wait too, but block nothing.
               {"P", "SA", "FC", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.company_kind) + "/" + c.inventory_kind + "/" + c.line_kind);
    companytest::ProgramFolder fresh;  // each case on an untouched sample
    messages.clear();
    xb::set_var("G_TIPINV", Value::str(c.company_kind));
    const std::string inventory = fresh.file("PRUEBA/ZQPDTINV.DBF"), lines = fresh.file("PRUEBA/ZQPDTGIN.DBF");
    for (const auto& [file, kind] : {std::pair{inventory, c.inventory_kind}, std::pair{lines, c.line_kind}}) {
      if (!*kind) continue;
      dbf::WorkArea& t = dbf::workareas().open(file, "FILL", {true, false, false});
      ASSERT_TRUE(t.append_blank(false));
      t.put(t.field_index("TIPO"), Value::str(kind));
      t.put(t.field_index("NUMERO"), Value::str("00000007"));
      t.commit();
      dbf::workareas().close(t.number());
    }
    for (const char* bag : {"PRUEBA/ZQPDINX1.CDX", "PRUEBA/ZQPDGIX1.CDX"}) std::filesystem::remove(fresh.file(bag));
    const int passes = run_loop([](int) { return true; });
    if (c.message) {
      EXPECT_EQ(passes, 0);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    } else {
      EXPECT_EQ(passes, 1);
      EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    }
    dbf::workareas().close_all();
  }
}

TEST_F(DeliveryLoop, EachPassStartsANoteOverThePendingNotesPackedOnce) {
  add_rows("ZQPDTALB.DBF", {{"FA", "00000002"}, {"FA", "00000001", true}, {"FA", "00000003"}});
  std::vector<std::string> seen;
  const int passes = run_loop([&](int pass) {
    dbf::WorkAreas& w = dbf::workareas();
    const int headers = w.find_alias(sales::kPendingHeadersAlias);
    EXPECT_GT(headers, 0);
    EXPECT_GT(w.find_alias(sales::kPendingLinesAlias), 0);
    if (!headers) return true;
    dbf::WorkArea& h = *w.area(headers);
    std::string numbers;
    for (h.go_top(); !h.eof(); h.skip(1)) numbers += xb::alltrim_text(h.get(h.field_index("NUMERO")).s()) + " ";
    seen.push_back(xb::var_text("XTIPO") + " " + xb::var_text("XAPL") + " " + xb::var_text("CTA_APLICA") +
                   xb::var_text("DPTO_APLICA") + " " + std::to_string(h.record_count()) + ": " + numbers);
    // The user deletes a note between passes: the next pass does not pack.
    if (pass == 1) {
      h.go_top();
      EXPECT_TRUE(h.lock_record());
      h.delete_record();
      h.commit();
      h.unlock_all();
    }
    return pass == 2;
  });
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"FA ALB CV 2: 00000002 00000003 ", "FA ALB CV 2: 00000003 "}));
}

TEST_F(DeliveryLoop, APrintedNoteIsNotMarkedOnTheSalesHeaders) {
  // The print script prints; a mark looked for among the sales headers
  // would be told as missing.
  std::ofstream(folder.file("PRUEBA/zqLlamag"), std::ios::binary)
      << "MEMOWRIT(\"seen.txt\", OAP99:cModulo + XTIPO + XNUMERO)\r\nLIMPRIMIO := .T.\r\n";
  ToldFailures told;
  run_loop([](int pass) {
    if (pass > 1) return true;
    xb::set_var("XNUMERO", Value::str("00000009"));
    common::set_container_member("OAP99", "lPrint", Value::logical(true));
    return false;
  });
  std::ifstream seen(folder.file("seen.txt"));
  std::string what;
  std::getline(seen, what);
  EXPECT_EQ(what.substr(0, what.find('\x1A')), "GES43FA00000009");
  EXPECT_TRUE(told.texts.empty()) << told.all();
  EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
}

TEST_F(DeliveryLoop, LeavingTakesTheWorkTableAway) {
  const int passes = run_loop([](int) {
    EXPECT_TRUE(sales::open_work_buffer());
    dbf::WorkAreas& w = dbf::workareas();
    dbf::WorkArea& b = *w.area(w.find_alias(sales::kBufferAlias));
    EXPECT_TRUE(b.append_blank(false));
    b.put(b.field_index("NO_PARTE"), Value::str("A001"));
    b.commit();
    return true;  // Esc on the note: the option is left
  });
  EXPECT_EQ(passes, 1);
  EXPECT_FALSE(std::filesystem::exists(xb::resolve_path(sales::work_table_path())));
}

TEST_F(DeliveryLoop, TheOptionSetsItsFlagsForTheLoopAndClosesEverythingAfter) {
  // The option stops at the first warning: what the loop and the dialog
  // would read is seen while the warning is up.
  xb::declare_public("G_APL", Value::str("CON"), true);
  add_rows("ZQPDTINV.DBF", {{"EN", "00000007"}});
  std::string during;
  kit::ScriptedUser user;
  user.on("ALERT")
      .see(sales::kEntriesPending)
      .call([&](kit::WindowView&) {
        during = xb::var_text("G_APL") + "|" + xb::var_text("FILTRO") + "|" + xb::var_text("WFORMA") + "|" +
                 (xb::var_flag("PEDIDO") ? "P" : "-") + (xb::var_flag("LCANCTODO") ? "C" : "-") +
                 (xb::var_flag("LANULAFAC") ? "A" : "-") + (xb::var_flag("LPREGUNTA") ? "Q" : "-") + "|" +
                 xb::var_text("XFNUMALB");
      })
      .press("Aceptar");
  sales::ZQGES43();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(during, "GES|Tipo=Upper(Tipo)|ALB|----|PRUEBA\\NUMALB.MEM");
  EXPECT_EQ(xb::var_text("G_APL"), "CON");
  EXPECT_EQ(dbf::workareas().find_alias(sales::kPendingLinesAlias), 0);
}

}  // namespace
