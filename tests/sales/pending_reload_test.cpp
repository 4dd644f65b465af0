// A pending document opened again for change: its lines come into the work
// table as the dialog edits them, and its recorded down payments are summed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/company_folder.h"
#include "dbf/workareas.h"
#include "migration/migration.h"
#include "sales/pending_reload.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Fixture for reloading a pending document: it declares the VAT class rates, the rounding public
// and the kind and number of document FC 00000007 that is being reopened.
class PendingReloadTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    // Only class A carries VAT (16 %); the other classes are at 0, so in the first test only the
    // class-A line can change with the mode.
    for (const auto& [name, rate] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 0.0}, {"IVA_D", 0.0}})
      xb::declare_public(name, Value::num(rate, 5, 2), true);
    xb::declare_public("G_REDONDEO", Value::integer(0), true);
    xb::declare_public("VTIPO", Value::str("FC"), true);
    xb::declare_public("VNUMERO", Value::str("00000007"), true);
    xb::declare_public("XTIPO", Value::str("FC"), true);
    xb::declare_public("XNUMERO", Value::str("00000007"), true);
    // Each copied line is expected to get this emission date in FECHA_TRA rather than the date
    // stored on the pending line.
    xb::declare_public("XEMISION", Value::date(xb::ymd_to_day(2026, 1, 20)), true);
  }

  // Creates an empty table from template `templ` at `file` and opens it unshared in a new work
  // area under `alias`, returning that area.
  dbf::WorkArea& table(const char* templ, const std::string& file, const char* alias) {
    const std::string path = folder.file(file);
    common::CREA_FIC(Value::str(templ), path);
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    return dbf::workareas().open(path, alias, o);
  }

  struct Line {
    const char* kind;
    const char* number;
    const char* item;
    const char* vat;
    double amount;
    // Written as text; an empty stamp is the case of a line with no entry date.
    const char* stamp;  // FECHA
  };
  // Each line has quantity 1; the ASSERT returns only from this helper if the append fails.
  static void append(dbf::WorkArea& w, const Line& l) {
    ASSERT_TRUE(w.append_blank());
    w.put(w.field_index("TIPO"), Value::str(l.kind));
    w.put(w.field_index("NUMERO"), Value::str(l.number));
    w.put(w.field_index("NO_PARTE"), Value::str(l.item));
    w.put(w.field_index("IVA"), Value::str(l.vat));
    w.put(w.field_index("CANTIDAD"), Value::num(1, 14, 2));
    w.put(w.field_index("PRECI_TOT"), Value::num(l.amount, 16, 2));
    // Stored as 3, so the copy's 9999999.99 shows the order quantity is replaced, not carried
    // over.
    w.put(w.field_index("CANT_PEDID"), Value::num(3, 12, 2));
    w.put(w.field_index("FECHA"), Value::str(l.stamp));
    // Differs from XEMISION, so a copied FECHA_TRA equal to the emission date shows it was
    // replaced.
    w.put(w.field_index("FECHA_TRA"), Value::date(xb::ymd_to_day(2026, 1, 5)));
    w.commit();
  }
};

TEST_F(PendingReloadTest, TheDocumentsLinesComeBackWithTheirVatInModeThreeAndNoOrderTie) {
  // Five pending lines, of which three are FC 00000007; the other number and the FD line must be
  // left out, hence the count 3 below.
  dbf::WorkArea& pending = table("ZQpdtgin.org", "PRUEBA/ZQPDTGIN.DBF", "PENDIENTE");
  // The save of a mode "3" document stored the base of the class-A line.
  append(pending, {"FC", "00000007", "A001", "A", 862, "20260105"});
  append(pending, {"FC", "00000008", "A001", "A", 500, "20260105"});  // another document
  // The empty stamp: this line's entry date must be filled in by the copy.
  append(pending, {"FC", "00000007", "A002", "B", 1000, ""});
  // A text line with a blank VAT class and zero amount is still copied as a line of the document.
  append(pending, {"FC", "00000007", "GRACIAS POR SU COMPRA", " ", 0, "20260105"});
  append(pending, {"FD", "00000007", "A001", "A", -50, "20260105"});  // same number, other kind
  table("ZQwo1ges.ORG", "PRUEBA/ZQWO1GES.DBF", "BUFFER");
  for (const char* mode : {"3", "1"}) {
    SCOPED_TRACE(mode);
    xb::declare_public("XRECARGO", Value::str(mode), true);
    dbf::WorkArea& buffer = *dbf::workareas().area_with_alias("BUFFER");
    // Emptied before each mode so each pass counts only its own copy; without it the second pass
    // would find six rows.
    buffer.zap();
    ASSERT_EQ(sales::copy_pending_lines(), 3);
    std::vector<std::string> rows;
    for (buffer.go_top(); !buffer.eof(); buffer.skip(1)) {
      auto text = [&](const char* f) { return xb::alltrim_text(buffer.get(buffer.field_index(f)).s()); };
      auto number = [&](const char* f) { return buffer.get(buffer.field_index(f)).n(); };
      // Summarises a row: the order tie shows as 1 when CANT_PEDID is 9999999.99, and FECHA only
      // as stamped or "-".
      rows.push_back(text("TIPO") + " " + text("NUMERO") + " " + text("NO_PARTE") + " " +
                     std::to_string(static_cast<long>(number("PRECI_TOT"))) + " " +
                     std::to_string(number("CANT_PEDID") == 9999999.99) + " " +
                     xb::day_to_dtos(buffer.get(buffer.field_index("FECHA_TRA")).d()) + " " +
                     (text("FECHA").empty() ? "-" : "stamped"));
    }
    // In mode "3" the class-A base 862 is expected back as 1000, which is 862 × 1.16 = 999.92
    // rounded; in mode "1" it stays 862. Class B at 0 % stays 1000 either way.
    const std::string raised = std::string(mode) == "3" ? "1000" : "862";
    EXPECT_EQ(rows, (std::vector<std::string>{"FC 00000007 A001 " + raised + " 1 20260120 stamped",
                                              "FC 00000007 A002 1000 1 20260120 stamped",
                                              "FC 00000007 GRACIAS POR SU COMPRA 0 1 20260120 stamped"}));
  }
  // A line without entry date gets today's; one with it keeps it.
  dbf::WorkArea& buffer = *dbf::workareas().area_with_alias("BUFFER");
  // Checked after the mode "1" pass; record 1 is A001 and record 2 is A002, in the order the rows
  // above show.
  buffer.go_to(1);
  EXPECT_EQ(buffer.get(buffer.field_index("FECHA")).s(), "20260105");
  buffer.go_to(2);
  EXPECT_EQ(buffer.get(buffer.field_index("FECHA")).s(), xb::day_to_dtos(xb::today()));
}

// 33 at 16 % stores its base 28 beside the 33 typed: it comes back as 33,
// where its base raised back by its VAT would be 32.
TEST_F(PendingReloadTest, ALineComesBackAsTypedBesideItsBase) {
  dbf::WorkArea& pending = table("ZQpdtgin.org", "PRUEBA/ZQPDTGIN.DBF", "PENDIENTE");
  append(pending, {"FC", "00000007", "A001", "A", 28, "20260105"});
  // The price with VAT, 33, is stored beside the base 28 on the same record and committed again.
  pending.put(pending.field_index("PRECI_IVA"), Value::num(33, 16, 2));
  pending.commit();
  dbf::WorkArea& buffer = table("ZQwo1ges.ORG", "PRUEBA/ZQWO1GES.DBF", "BUFFER");
  xb::declare_public("XRECARGO", Value::str("3"), true);
  // Mode "3" is the mode in which a base would be raised by its VAT.
  ASSERT_EQ(sales::copy_pending_lines(), 1);
  buffer.go_top();
  EXPECT_DOUBLE_EQ(buffer.get(buffer.field_index("PRECI_TOT")).n(), 33);
}

TEST_F(PendingReloadTest, TheDownPaymentsOfTheDocumentAreSummed) {
  // With no ABONOS table yet the sum is zero rather than a failure.
  EXPECT_EQ(sales::recorded_down_payment("FC", "00000007"), 0);  // no table yet
  dbf::WorkArea& p = table("zqpdtabf.org", "PRUEBA/ZQPDTABF.DBF", "ABONOS");
  struct Row {
    const char* kind;
    const char* number;
    double value;
  } rows[] = {{"FC", "00000007", 500}, {"FC", "00000007", -200.1}, {"FL", "00000007", 90}, {"FC", "00000009", 70}};
  for (const Row& r : rows) {
    ASSERT_TRUE(p.append_blank());
    p.put(p.field_index("TIPO"), Value::str(r.kind));
    p.put(p.field_index("NUMERO"), Value::str(r.number));
    p.put(p.field_index("VALOR_PAGO"), Value::num(r.value, 16, 2));
    p.commit();
  }
  // The area is closed before the sum is read, so the rows must already be on file.
  dbf::workareas().close(p.number());
  EXPECT_DOUBLE_EQ(sales::recorded_down_payment("FC", "00000007"), 299.9);
}

}  // namespace
