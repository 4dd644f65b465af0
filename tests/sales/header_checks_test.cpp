// The sales dialog's header chain on the sample company: customer 00012 on
// the receivable card C 1.3.05.05 (balance record 1) with a term of 30
// days, supplier 00013 made a salesperson on the sales account 4.1.35.05.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/company_folder.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Fixture for the header checks. It declares the public variables those checks read (open period
// "01", application "GES", account and department letters, MODIFICA off). It gathers every message
// the checks would show into `messages`.
class HeaderChecksTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_ULTPER", Value::str("01"), true);
    xb::declare_public("G_APL", Value::str("GES"), true);
    xb::declare_public("CTA_APLICA", Value::str("C"), true);
    xb::declare_public("DPTO_APLICA", Value::str("V"), true);
    xb::declare_public("MODIFICA", Value::logical(false), true);
    // The open period is January; the start-up script's due date is a
    // month later.
    xb::eval("PUBLIC _VALMES := {|d| VALTYPE(d) == 'D' .AND. MONTH(d) == 1}");
    // With the period rule above, a 15 January emission gets a due date of 15 January + 31 = 15
    // February. The date test expects exactly that.
    xb::eval("PUBLIC _MAS30 := {|d| d + 31}");
    xb::call_function("WAITRED", {Value::integer(0)});
    // Messages go to the list instead of a waiting dialog, so a refused check can be asserted by
    // its text without a user.
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
    // No key pressed in an earlier test reaches the checks.
    xb::set_last_key(0);
  }
  // The handler is dropped before the company is torn down. MODIFICA is put back because
  // AChangedDocumentShowsItsSavedHeader turns it on.
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    xb::declare_public("MODIFICA", Value::logical(false), true);
    CompanyTest::TearDown();
  }

  static void set(const char* name, const std::string& text) { xb::declare_public(name, Value::str(text), true); }
  static void set(const char* name, const Value& v) { xb::declare_public(name, v, true); }
  // Fields come back padded, so both ends are trimmed to compare them with plain strings.
  static std::string text(const char* name) { return xb::alltrim_text(xb::get_var(name).s()); }
  // Dates are compared as day numbers against `Value::d()`.
  static int32_t day(int y, int m, int d) { return xb::ymd_to_day(y, m, d); }

  // Writes fields of record `recno` (0 appends one) of a company table.
  void write_record(const std::string& file, uint32_t recno, std::initializer_list<std::pair<const char*, Value>> values,
                    const std::string& bag = {}) {
    // The table is opened exclusively in a new area and closed again. The previously selected area
    // is restored, so the code under test finds the work areas as it left them.
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    dbf::WorkArea& w = W.open(folder.file(file), "ESCRIBIR", o);
    // With the order bag open, an appended record also enters that index. Without it, lookups
    // through the bag would not find the new record.
    if (!bag.empty()) w.order_list_add(folder.file(bag));
    if (recno == 0) ASSERT_TRUE(w.append_blank());
    else w.go_to(recno);
    for (const auto& [f, v] : values) w.put(w.field_index(f), v);
    w.commit();
    W.close(w.number());
    W.select(previous);
  }

  // Reads one committed field through a fresh area. Callers close all areas first, so the file is
  // read and not a buffer still held open.
  Value field_of(const std::string& file, uint32_t recno, const char* field) {
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = W.open(folder.file(file), "LEER", o);
    w.go_to(recno);
    const Value v = w.get(w.field_index(field));
    W.close(w.number());
    W.select(previous);
    return v;
  }

  // The customer's commercial defaults in the directory (record 2 is 00012).
  void give_customer_defaults() {
    // AUTORIZA becomes MBODEGA, VEND_COMP becomes MDP_VENTA, DESCUENTO becomes XDESCUENTO and
    // CTA_VENCOM becomes MCTA_VENTA. The tests below check each of these.
    write_record("PRUEBA/ZQDIR.DBF", 2,
                 {{"AUTORIZA", Value::str("03")}, {"VEND_COMP", Value::str("00013")},
                  {"COBR_PAGA", Value::str("00013")}, {"DESCUENTO", Value::num(5, 6, 2)},
                  {"CTA_VENCOM", Value::str("4.1.35.05")}, {"ZONA", Value::str("N1")},
                  {"AUTORETE", Value::logical(true)}});
    // The balance record gives the price level (MODCLI "C") and the customer balance of 1234.5.
    write_record("PRUEBA/ZQDAACOB.01", 1, {{"MODCLI", Value::str("C")}, {"SALDO", Value::num(1234.5, 18, 2)}});
  }

  // A new document's header as ZQ1ENCFAC leaves it, dated 15 January.
  void new_header(const std::string& kind_text) {
    ASSERT_TRUE(common::ZQABRE());
    // The header is reset first; the fields after it stand for what the user types. XTIPO takes
    // the kind code that `kind_of` draws from the typed text.
    sales::ZQ1ENCFAC();
    set("MTIPO", kind_text);
    set("XTIPO", sales::kind_of(kind_text));
    set("MEMISION", Value::date(day(2026, 1, 15)));
    set("XVENCE", Value::date(0));
    set("XPROV_CLI", "00012");
    set("XMODCLI", "");
  }

  std::vector<std::string> messages;
};

// A return ("FD", in either case) keeps the typed XNUMERO. Other kinds take the proposal in
// MNUMERO. A taken number leaves XNUMERO as typed, and an empty kind stops before any number
// check.
TEST_F(HeaderChecksTest, AReturnKeepsItsNumberEveryOtherKindTakesTheProposal) {
  struct Case {
    const char* kind;
    bool number_new;
    sales::KindCheck result;
    const char* number;  // XNUMERO afterwards
  } cases[] = {
      {"FD Devolución", true, sales::KindCheck::Ok, "00000777"},
      {"fd Devolución", true, sales::KindCheck::Ok, "00000777"},
      {"FC Crédito", true, sales::KindCheck::Ok, "00000005"},
      {"FE Efectivo", true, sales::KindCheck::Ok, "00000005"},
      {"FL Financiado", true, sales::KindCheck::Ok, "00000005"},
      // A number that exists sends the user back to it, as typed.
      {"FC Crédito", false, sales::KindCheck::NumberTaken, "00000777"},
      {"FD Devolución", false, sales::KindCheck::NumberTaken, "00000777"},
      {"", true, sales::KindCheck::Empty, "00000777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.number_new ? " new" : " taken"));
    set("MTIPO", c.kind);
    set("XNUMERO", "00000777");
    set("MNUMERO", "00000005");
    std::string checked_kind;
    // Records XTIPO at the moment the number is checked. This shows that `check_kind` has already
    // set XTIPO to the first two characters of MTIPO, unchanged in case ("fd" stays "fd").
    const auto number_is_new = [&] {
      checked_kind = text("XTIPO");
      return c.number_new;
    };
    EXPECT_EQ(sales::check_kind(number_is_new), c.result);
    EXPECT_EQ(text("XNUMERO"), c.number);
    // An empty kind reports Empty, so what the callback would have seen is not compared.
    if (c.result != sales::KindCheck::Empty) {
      EXPECT_EQ(checked_kind, std::string(c.kind).substr(0, 2));
    }
  }
}

// XEMISION copies the emission date and XVENCE comes from the start-up script. MVENCE equals the
// emission for a cash sale ("FE") and the due date for a credit one.
TEST_F(HeaderChecksTest, TheDateTakesTheScriptsDueDateAndACashSaleIsDueAtOnce) {
  for (const char* kind : {"FC", "FE"}) {
    SCOPED_TRACE(kind);
    set("XTIPO", kind);
    set("XVENCE", Value::date(0));
    set("MEMISION", Value::date(day(2026, 1, 15)));
    ASSERT_TRUE(sales::check_date());
    EXPECT_EQ(xb::get_var("XEMISION").d(), day(2026, 1, 15));
    EXPECT_EQ(xb::get_var("XVENCE").d(), day(2026, 2, 15));
    EXPECT_EQ(xb::get_var("MVENCE").d(), std::string(kind) == "FE" ? day(2026, 1, 15) : day(2026, 2, 15));
  }
  // A date outside the open period is refused and told.
  set("MEMISION", Value::date(day(2026, 3, 1)));
  // Month 3 fails the open-period rule, so the date is refused.
  EXPECT_FALSE(sales::check_date());
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("no corresponde al período"), std::string::npos);
}

// The customer's directory defaults fill the header. What the user then changes is written back to
// the directory.
TEST_F(HeaderChecksTest, TheCustomersDefaultsFillTheHeaderAndAreWrittenBack) {
  give_customer_defaults();
  set("MNUMERO", "00000042");  // the picker's proposal
  set("MOBSERVAC", "del documento anterior");
  new_header("FC Crédito");
  // A new header keeps the picker's number proposal but clears the previous document's
  // observations.
  EXPECT_EQ(text("MNUMERO"), "00000042");
  EXPECT_EQ(text("MOBSERVAC"), "");
  ASSERT_TRUE(sales::check_date());
  EXPECT_EQ(text("MCTA_CXC"), "1.3.05.05");  // the first customer card group
  ASSERT_TRUE(sales::check_customer());
  EXPECT_EQ(text("XNOM_PROV_CLI"), "CLIENTE DE PRUEBA LTDA");
  EXPECT_EQ(text("XDIREC4"), "800123456-7");
  EXPECT_DOUBLE_EQ(xb::get_var("XSALDO_CLI").n(), 1234.5);
  EXPECT_EQ(text("MBODEGA"), "03");
  EXPECT_EQ(text("MCTA_VENTA"), "4.1.35.05");
  EXPECT_EQ(text("MDP_VENTA"), "00013");
  EXPECT_DOUBLE_EQ(xb::get_var("XDESCUENTO").n(), 5);
  EXPECT_EQ(text("MMOD_PRECIO"), "C");  // the level of his balance record
  EXPECT_EQ(text("MTIPO_DOC"), "30");
  // A 30-day term from 15 January: 16 days to the 31st plus 14 gives 14 February. MNUM_DOC holds
  // that date as text.
  EXPECT_EQ(xb::get_var("XVENCE").d(), day(2026, 2, 14));
  EXPECT_EQ(text("MNUM_DOC"), xb::day_to_text(day(2026, 2, 14)));

  // A shorter term moves the due date.
  set("MTIPO_DOC", "10");
  ASSERT_TRUE(sales::check_term());
  // A 10-day term moves the due date to 15 + 10 = 25 January.
  EXPECT_EQ(xb::get_var("XVENCE").d(), day(2026, 1, 25));

  // What the user changed becomes the customer's default.
  set("MBODEGA", "07");
  set("XDESCUENTO", Value::num(2.5, 6, 2));
  ASSERT_TRUE(sales::ACTOTRSFAC1());
  // Areas are closed so the reads below see what ACTOTRSFAC1 committed.
  dbf::workareas().close_all();
  EXPECT_EQ(xb::alltrim_text(field_of("PRUEBA/ZQDIR.DBF", 2, "AUTORIZA").s()), "07");
  EXPECT_DOUBLE_EQ(field_of("PRUEBA/ZQDIR.DBF", 2, "DESCUENTO").n(), 2.5);
  // Fields the user did not change keep the values they had.
  EXPECT_EQ(xb::alltrim_text(field_of("PRUEBA/ZQDIR.DBF", 2, "VEND_COMP").s()), "00013");
  EXPECT_EQ(xb::alltrim_text(field_of("PRUEBA/ZQDIR.DBF", 2, "CTA_VENCOM").s()), "4.1.35.05");
  EXPECT_TRUE(field_of("PRUEBA/ZQDIR.DBF", 2, "AUTORETE").l());
}

// A cash sale gets no term or payment document, and its due date is the emission date. Its payment
// document is required, unlike a credit sale's.
TEST_F(HeaderChecksTest, ACashSaleHasNoTermButNeedsItsPaymentDocument) {
  give_customer_defaults();
  new_header("FE Efectivo");
  ASSERT_TRUE(sales::check_date());
  ASSERT_TRUE(sales::check_customer());
  EXPECT_EQ(text("MTIPO_DOC"), "");
  EXPECT_EQ(text("MNUM_DOC"), "");
  EXPECT_EQ(xb::get_var("MVENCE").d(), day(2026, 1, 15));
  EXPECT_FALSE(sales::check_payment_document());
  set("MNUM_DOC", "CH-1234");
  EXPECT_TRUE(sales::check_payment_document());
  // "EC" and "DP" are accepted terms for a cash sale.
  for (const char* term : {"EC", "DP"}) {
    set("MTIPO_DOC", term);
    EXPECT_TRUE(sales::check_term()) << term;
  }
  // A credit sale's payment document is its due date, never required.
  set("XTIPO", "FC");
  set("MNUM_DOC", "");
  EXPECT_TRUE(sales::check_payment_document());
}

TEST_F(HeaderChecksTest, ACustomerMissingFromTheDirectoryIsRefused) {
  new_header("FC Crédito");
  set("XPROV_CLI", "99999");
  // The refusal names the missing code.
  EXPECT_FALSE(sales::check_customer());
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("99999"), std::string::npos);
}

// A to D are accepted in either case and stored uppercase in XMODCLI. Any other entry is refused
// and leaves XMODCLI at "A".
TEST_F(HeaderChecksTest, ThePriceLevelIsOneOfTheFourLists) {
  struct Case {
    const char* typed;
    bool ok;
  } cases[] = {{"A", true}, {"b", true}, {"C", true}, {"D", true}, {"E", false}, {"", false}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    set("XMODCLI", "A");
    set("MMOD_PRECIO", c.typed);
    EXPECT_EQ(sales::check_price_level(), c.ok);
    EXPECT_EQ(text("XMODCLI"), c.ok ? xb::upper_text(c.typed) : "A");
  }
}

// The salesperson's balance record names his commission table; the name
// becomes a file of the company folder, so only a plain name is read, and
// only the seven rates are taken from the file.
TEST_F(HeaderChecksTest, TheSalespersonsCommissionTableIsReadOnlyUnderAPlainName) {
  write_record("PRUEBA/ZQMAE.DBF", 0,
               {{"APLICA", Value::str("V")}, {"CODIGO", Value::str("4.1.35.0500013")},
                {"APU_DAA", Value::integer(1)}, {"APU_DIR", Value::str("00013")}},
               "PRUEBA/ZQMAEX1.CDX");
  // Creates balance record 1 so each case can rewrite its TABLA field.
  write_record("PRUEBA/ZQDAAGVE.01", 0, {{"TABLA", Value::str("")}});
  // A rate file with one more variable than the rates: it must not be set.
  std::vector<xb::MemVar> vars;
  // The rates are COMI_0 to COMI_6 at i + 0.5, so COMI_3 reads 3.5. G_CAMINO is the extra name
  // that must stay untouched.
  for (int i = 0; i <= 6; ++i) vars.push_back({"COMI_" + std::to_string(i), Value::num(i + 0.5, 5, 2)});
  vars.push_back({"G_CAMINO", Value::str("/tmp/")});
  // Both files exist, so "ven-2" in lower case must still find VEN-2.MEM.
  for (const char* file : {"PRUEBA/VEN_1.MEM", "PRUEBA/VEN-2.MEM"}) xb::write_mem_file(folder.file(file), vars);
  ASSERT_TRUE(common::ZQABRE());
  set("MCTA_VENTA", "4.1.35.05");
  set("MDP_VENTA", "00013");
  struct Case {
    const char* table;
    bool read;  // the rates come from the file
    bool told;  // the user hears the name is refused
  } cases[] = {
      {"VEN_1", true, false}, {"ven-2", true, false}, {"", false, false},
      {"../VEN_1", false, true}, {"VEN 1", false, true}, {"VEN_1.MEM", false, true}, {"C:VEN_1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // The tables are closed so the balance record can be rewritten exclusively, then reopened for
    // TFACVEN.
    dbf::workareas().close_all();
    write_record("PRUEBA/ZQDAAGVE.01", 1, {{"TABLA", Value::str(c.table)}});
    ASSERT_TRUE(common::ZQABRE());
    messages.clear();
    // TFACVEN succeeds even for a refused name. It then reads no rates, leaving them at zero, and
    // only tells the user.
    EXPECT_TRUE(sales::TFACVEN());
    EXPECT_EQ(text("XNOM_DPTO"), "PROVEEDOR DE PRUEBA S.A.");
    for (int i = 0; i <= 6; ++i)
      EXPECT_DOUBLE_EQ(xb::get_var("COMI_" + std::to_string(i)).n(), c.read ? i + 0.5 : 0) << i;
    // The rate file's G_CAMINO never replaces the company path.
    EXPECT_EQ(text("G_CAMINO"), "PRUEBA\\");
    EXPECT_EQ(!messages.empty(), c.told);
  }
}

TEST_F(HeaderChecksTest, TheSalespersonPickerFillsTheSalesAccountAndKey) {
  // Two salesperson cards: 00013 on 4.1.35.05, 00012 on 4.1.35.10.
  write_record("PRUEBA/ZQMAE.DBF", 0,
               {{"APLICA", Value::str("V")}, {"CODIGO", Value::str("4.1.35.0500013")},
                {"APU_DAA", Value::integer(1)}, {"APU_DIR", Value::str("00013")}},
               "PRUEBA/ZQMAEX1.CDX");
  write_record("PRUEBA/ZQMAE.DBF", 0,
               {{"APLICA", Value::str("V")}, {"CODIGO", Value::str("4.1.35.1000012")},
                {"APU_DAA", Value::integer(2)}, {"APU_DIR", Value::str("00012")}},
               "PRUEBA/ZQMAEX1.CDX");
  ASSERT_TRUE(common::ZQABRE());
  set("MCTA_VENTA", std::string(15, ' '));
  set("MDP_VENTA", std::string(5, ' '));
  {
    kit::ScriptedUser user;
    user.on("BROWSAUX1").see("Seleccione Vendedores").see("890987654-3").press("Cancelar");
    EXPECT_FALSE(sales::F4CODVENV());
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(text("MDP_VENTA"), "");
  }
  {
    kit::ScriptedUser user;
    // One row down chooses the second card, 00012 on 4.1.35.10.
    user.on("BROWSAUX1").keys("{Down}{Enter}");
    EXPECT_TRUE(sales::F4CODVENV());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(text("MCTA_VENTA"), "4.1.35.10");
  EXPECT_EQ(text("MDP_VENTA"), "00012");
  EXPECT_EQ(text("XNOM_DPTO"), "CLIENTE DE PRUEBA LTDA");
  // The chosen code is also kept under the static "mCodVend".
  EXPECT_EQ(xb::alltrim_text(xb::call_function("ESTATICA", {Value::str("mCodVend")}).s()), "00012");
}

// A pending document chosen for change: the header shows what the picker
// loaded from it, its observations included.
TEST_F(HeaderChecksTest, AChangedDocumentShowsItsSavedHeader) {
  // With MODIFICA on, ZQ1ENCFAC fills the M fields from the X fields the picker loaded. The kind
  // shows its name ("fd Devolución") and the level is uppercased ("b" becomes "B"). The
  // observations are kept, unlike a new document's.
  ASSERT_TRUE(common::ZQABRE());
  set("MODIFICA", Value::logical(true));
  set("XTIPO", "fd");
  set("XEMISION", Value::date(day(2026, 1, 9)));
  set("XVENCE", Value::date(day(2026, 1, 19)));
  set("XCTA_CXC", "1.3.05.10");
  set("XTIPO_DOC", "10");
  set("XNUM_DOC", "19-01-2026");
  set("XMODCLI", "b");
  set("XCTA_VENTA", "4.1.35.05");
  set("XDP_VENTA", "00013");
  set("XBODEGA", "02");
  set("MOBSERVAC", "entregar en bodega");
  sales::ZQ1ENCFAC();
  EXPECT_EQ(text("MTIPO"), "fd Devolución");
  EXPECT_EQ(xb::get_var("MEMISION").d(), day(2026, 1, 9));
  EXPECT_EQ(xb::get_var("MVENCE").d(), day(2026, 1, 19));
  EXPECT_EQ(text("MCTA_CXC"), "1.3.05.10");
  EXPECT_EQ(text("MTIPO_DOC"), "10");
  EXPECT_EQ(text("MNUM_DOC"), "19-01-2026");
  EXPECT_EQ(text("MMOD_PRECIO"), "B");
  EXPECT_EQ(text("MCTA_VENTA"), "4.1.35.05");
  EXPECT_EQ(text("MDP_VENTA"), "00013");
  EXPECT_EQ(text("MBODEGA"), "02");
  EXPECT_EQ(text("MOBSERVAC"), "entregar en bodega");
}

}  // namespace
