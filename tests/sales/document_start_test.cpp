// The number check of a new document, the annul box and the series tree.
#include <gtest/gtest.h>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "kit/window_view.h"
#include "runner/keyed_store.h"
#include "sales/annulment.h"
#include "sales/number_check.h"
#include "sales/picker_folder.h"
#include "sales/series_tree.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::approvals;
using salestest::PickerTest;
using xb::Value;

// The period's posted headers: an invoice and a return that share a
// number, the return first.
class NumberCheck : public PickerTest {
 protected:
  // Builds the period history with two posted headers, FD and then FC, both numbered 00000005 and
  // indexed on NUMERO. It also adds a header FE 00000006 that the cases treat as pending. Each
  // case below probes one of these against one kind.
  void SetUp() override {
    PickerTest::SetUp();
    const std::string history = folder.file("PRUEBA/ZQTRAFAC.01");
    dbf::Table::create(history, {{"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0}});
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& h = W.open(history, "TRAFAC", {true, false, false});
    // FD is appended before FC, so both records share one NUMERO key with the return first. The
    // "behind the return" case only passes if the check keeps comparing past the first record with
    // the number.
    for (const char* kind : {"FD", "FC"}) {
      ASSERT_TRUE(h.append_blank(false));
      h.put(h.field_index("TIPO"), Value::str(kind));
      h.put(h.field_index("NUMERO"), Value::str("00000005"));
    }
    h.commit();
    // The order on NUMERO lets the check find every record carrying a number before it compares
    // the kinds.
    h.order_create(folder.file("PRUEBA/ZQTRFAX1.01"), "NUMERO", "NUMERO", "", false);
    add_header("FE", "00000006", false);
    open_pending();
  }
};

// Each case sets the memory variables that CHENUMCONF reads: the kind, the number, MODIFICA and
// PEDIDO. The check passes only when the case expects no warning.
TEST_F(NumberCheck, EveryRecordWithTheNumberIsComparedByKind) {
  const struct {
    const char* kind;
    const char* number;
    bool changing;
    bool order;
    const char* told;  // empty: the number is new
  } cases[] = {
      {"FC", "00000005", false, false, "Factura ya existe"},  // behind the return
      {"FD", "00000005", false, false, "Factura ya existe"},
      {"FE", "00000005", false, false, ""},
      {"FE", "00000006", false, false, "Factura se encuentra en el Pendiente."},
      {"FE", "00000006", true, false, ""},  // the document being changed
      {"FC", "00000006", false, false, ""},
      {"FC", "00000005", false, true, ""},  // an order "fc" is another kind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + c.number);
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("XNUMERO", Value::str(c.number));
    // With MODIFICA true, FE 00000006 is the document being edited, so its own pending entry is
    // not reported as a clash.
    xb::set_var("MODIFICA", Value::logical(c.changing));
    // With PEDIDO true, the same FC 00000005 that is refused as an invoice passes, per the last
    // case.
    xb::set_var("PEDIDO", Value::logical(c.order));
    kit::ScriptedUser user;
    // A warning box is scripted only for a non-empty message: its title, its text and an Enter to
    // close it.
    if (*c.told) user.on_title("Atención.....").see(c.told).keys("{Enter}");
    // The expected result is true exactly when the case's message is empty, that is, when the
    // number is new.
    EXPECT_EQ(sales::CHENUMCONF(), *c.told == '\0');
    // done() checks that every scripted step was used. report() says which step was not.
    EXPECT_TRUE(user.done()) << user.report();
  }
}

// Orders and quotations: their posted headers in the company's ZQPEDVTA
// (order ZQPEVX1 on NUMERO) stand where an invoice's period history does.
class OrderNumberCheck : public PickerTest {
 protected:
  // For orders, the posted history is ZQPEDVTA, holding a lowercase "fc" numbered 00000004. A
  // pending row "fe" 00000007 goes into ZQPDTFAC, and PEDIDO is set before either table is opened.
  void SetUp() override {
    PickerTest::SetUp();
    xb::set_var("PEDIDO", Value::logical(true));
    const std::string history = folder.file("PRUEBA/ZQPEDVTA.DBF");
    dbf::Table::create(history, {{"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0}, {"GES", 'C', 3, 0, 0}});
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& h = W.open(history, "TRAFAC", {true, false, false});
    ASSERT_TRUE(h.append_blank(false));
    h.put(h.field_index("TIPO"), Value::str("fc"));
    h.put(h.field_index("NUMERO"), Value::str("00000004"));
    h.put(h.field_index("GES"), Value::str("PED"));
    h.commit();
    h.order_create(folder.file("PRUEBA/ZQPEVX1.CDX"), "NUMERO", "NUMERO", "", false);
    add_row("ZQPDTFAC.DBF", {{"TIPO", Value::str("fe")}, {"NUMERO", Value::str("00000007")}, {"GES", Value::str("PED")}});
    open_pending();
  }
};

// The kind matches regardless of case: "FC" 00000004 is refused against the stored "fc", while
// "fe" 00000004 passes because its kind differs.
TEST_F(OrderNumberCheck, AnOrderNumberInTheOrderHistoryOrPendingIsRefused) {
  const struct {
    const char* kind;  // as the kind list shows it, upper or lower case
    const char* number;
    const char* told;
  } cases[] = {
      {"fc", "00000004", "Pedido ya existe"},
      {"FC", "00000004", "Pedido ya existe"},
      {"fe", "00000004", ""},
      {"fe", "00000007", "Pedido se encuentra en el Pendiente."},
      {"fc", "00000008", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + c.number);
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("XNUMERO", Value::str(c.number));
    kit::ScriptedUser user;
    if (*c.told) user.on_title("Atención.....").see(c.told).keys("{Enter}");
    EXPECT_EQ(sales::CHENUMCONF(), *c.told == '\0');
    EXPECT_TRUE(user.done()) << user.report();
  }
}

// The work table of the dialog with two lines.
class Annul : public PickerTest {
 protected:
  // BUFFER starts as a copy of the ZQPDTGIN file and then gets two lines, A001 and B002. The
  // variables set afterwards are the document keys and the warehouse that an annulled line is
  // expected to carry.
  void SetUp() override {
    PickerTest::SetUp();
    const std::string work = folder.file("PRUEBA/ZQPDTGIN.DBF");
    // With default options, std::filesystem::copy_file reports an error if BUFFER.DBF already
    // exists.
    std::filesystem::copy_file(work, folder.file("PRUEBA/BUFFER.DBF"));
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& b = W.open(folder.file("PRUEBA/BUFFER.DBF"), "BUFFER", {true, false, false});
    for (const char* item : {"A001", "B002"}) {
      ASSERT_TRUE(b.append_blank(false));
      b.put(b.field_index("NO_PARTE"), Value::str(item));
    }
    b.commit();
    xb::set_var("XTIPO", Value::str("FC"));
    xb::set_var("XNUMERO", Value::str("00000011"));
    xb::set_var("XPROV_CLI", Value::str("00012"));
    xb::set_var("MBODEGA", Value::str("01"));
    // The static "Anulada" starts false so each test can see ANULAFAC set or clear it.
    runner::ESTATICA("Anulada", Value::logical(false));
  }

  // Lists the trimmed NO_PARTE of every record not marked deleted, top to bottom. A removed line
  // therefore drops out even if its record is still in the file.
  std::vector<std::string> items() {
    std::vector<std::string> out;
    dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
    for (b.go_top(); !b.eof(); b.skip(1))
      if (!b.deleted()) out.push_back(xb::alltrim_text(b.get(b.field_index("NO_PARTE")).s()));
    return out;
  }
};

// Answering No keeps both lines and returns false. Answering Si replaces them with one ANULADA
// line and sets "Anulada".
TEST_F(Annul, SiLeavesOneAnnulledLineAndNoKeepsTheLines) {
  {
    kit::ScriptedUser user;
    user.on_title("Atención.....").see("Seguro desea anular Factura ?").press("&No");
    EXPECT_FALSE(sales::ANULAFAC(true));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(items(), (std::vector<std::string>{"A001", "B002"}));
  }
  kit::ScriptedUser user;
  user.on_title("Atención.....").press("&Si");
  EXPECT_TRUE(sales::ANULAFAC(true));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(items(), (std::vector<std::string>{"ANULADA"}));
  EXPECT_TRUE(runner::ESTATICA("Anulada").l());
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_top();
  auto field = [&](const char* name) { return b.get(b.field_index(name)); };
  // The keys are checked joined: "00012" + "FC" + "00000011".
  EXPECT_EQ(field("PROV_CLI").s() + field("TIPO").s() + field("NUMERO").s(), "00012FC00000011");
  EXPECT_EQ(field("CANTIDAD").n(), 1);
  EXPECT_EQ(field("PRECI_TOT").n(), 0);
  EXPECT_EQ(field("BODEGA").s(), "01");
  // FECHA is only checked for its stored length of eight characters, not for a particular date.
  EXPECT_EQ(field("FECHA").s().size(), 8u);
  // Clearing the box empties the work table.
  EXPECT_FALSE(sales::ANULAFAC(false));
  EXPECT_TRUE(items().empty());
  EXPECT_FALSE(runner::ESTATICA("Anulada").l());
}

// The dialog calls it by name with the box's variable: a No clears the box.
TEST_F(Annul, ByNameTheBoxVariableGivesAndTakesTheState) {
  // Called by name, ANULAFAC takes the box's state from the public LANULAFAC.
  xb::declare_public("LANULAFAC", Value::logical(true), true);
  {
    kit::ScriptedUser user;
    user.on_title("Atención.....").press("&No");
    EXPECT_FALSE(xb::call_function("ANULAFAC").l());
    EXPECT_TRUE(user.done()) << user.report();
  }
  // The No answer writes false back into the box variable.
  EXPECT_FALSE(xb::var_flag("LANULAFAC"));
  EXPECT_EQ(items(), (std::vector<std::string>{"A001", "B002"}));
  xb::set_var("LANULAFAC", Value::logical(true));
  kit::ScriptedUser user;
  user.on_title("Atención.....").press("&Si");
  EXPECT_TRUE(xb::call_function("ANULAFAC").l());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::var_flag("LANULAFAC"));
  EXPECT_EQ(items(), (std::vector<std::string>{"ANULADA"}));
}

// At the point of sale, Si asks for supervisor approval under code "04". The approval is refused
// here, so nothing is annulled and both lines stay.
TEST_F(Annul, AtThePointOfSaleSiNeedsTheSupervisor) {
  xb::set_var("LPTOVTA", Value::logical(true));
  approvals().answer = false;
  kit::ScriptedUser user;
  user.on_title("Atención.....").press("&Si");
  EXPECT_FALSE(sales::ANULAFAC(true));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(approvals().codes, (std::vector<std::string>{"04"}));
  EXPECT_EQ(items(), (std::vector<std::string>{"A001", "B002"}));
}

// ARBOL1 returns 1 for the root "Origen Facturas" and 1 plus an item's position for a series. A
// double click chooses without any button, and Cancel returns 0.
TEST_F(PickerTest, TheSeriesTreeAnswersTheRootAnItemOrNothing) {
  const std::vector<std::string> series = {"PRINCIPAL", "SUCURSAL NORTE", "SUCURSAL SUR"};
  const struct {
    const char* row;  // set on the tree
    bool dbl_click;
    const char* button;
    int chosen;
  } cases[] = {
      {"Origen Facturas", false, "&OK", 1}, {"SUCURSAL SUR", true, "", 3},
      {"SUCURSAL NORTE", false, "&OK", 2},  {"SUCURSAL NORTE", false, "&Cancelar", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    kit::ScriptedUser user;
    // A click on a node puts its text in the title.
    auto& tree = user.on("ARBOL1").see("Seleccione Origen Factura").set(101, c.row).call([&](kit::WindowView& w) {
      // After the set, the window title holds the clicked row's text.
      EXPECT_EQ(w.title(), c.row);
    });
    if (c.dbl_click) tree.double_click(101);
    else tree.press(c.button);
    EXPECT_EQ(sales::ARBOL1(series), c.chosen);
    EXPECT_TRUE(user.done()) << user.report();
  }
  // A right click tells the series' next number.
  kit::ScriptedUser user;
  // A right click shows the series' next number in an information box. A following Cancel still
  // returns 0.
  user.on("ARBOL1").set(101, "SUCURSAL NORTE").right_click(101).press("&Cancelar");
  user.on_title("Información.....").see("Siguiente Factura es la No.:").keys("{Enter}");
  EXPECT_EQ(sales::ARBOL1(series), 0);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(sales::series_counter(1), 1);
  EXPECT_EQ(sales::series_counter(2), 23);
}

}  // namespace
