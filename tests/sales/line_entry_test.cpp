// The sales document's line routines on the sample company: the item and
// quantity checks against the stock net of other documents' pending lines,
// lines saved, changed and deleted in the work table with the running
// totals, a code outside the item master, the line script's veto, and the
// free-text line with its dialog.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_png.h"
#include "engine_faults.h"
#include "every_right.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "kit/dialog.h"
#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "sales/free_text_line.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/new_card_keys.h"
#include "told_failures.h"
#include "work_lines_fixture.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

using salestest::kWork;
using Line = salestest::WorkLine;

class SalesLines : public salestest::WorkLinesTest {
 protected:
  // Types the quantity and leaves the field forwards.
  static bool quantity(double q) {
    xb::set_var("XCANTIDAD", Value::num(q, 14, 2));
    xb::set_last_key(xb::K_ENTER);
    return sales::TVALCANFAC();
  }

};

TEST_F(SalesLines, TheItemCheckTakesTheStockNetOfOtherDocumentsAndThePriceOfTheLevel) {
  // Another invoice waiting holds 2; this document's own pending lines (it
  // is being changed) are not counted.
  pending({{"A001", 2, 900, 0, "A", 0, false, "FC", "00000090"}, {"A001", 5, 900}});
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  EXPECT_DOUBLE_EQ(num("XEXACT"), 4);
  EXPECT_DOUBLE_EQ(num("XPRECIO"), 450);  // level B
  EXPECT_EQ(text("XIVA_ART"), "a");
  EXPECT_EQ(text("XUNIDAD"), "UND");
  EXPECT_DOUBLE_EQ(num("XCOSTO"), 300);  // 1800 over the 6 on hand
  EXPECT_EQ(xb::var_text("MFECHA").size(), 8u);
  // The barcode of A002 brings its code.
  xb::set_var("XNO_PARTE", Value::str("7701234000028"));
  ASSERT_TRUE(sales::TVALFAC());
  EXPECT_EQ(text("XNO_PARTE"), "A002");
  // Changing a line keeps its price.
  xb::set_var("MENUH", Value::num(2));
  xb::set_var("XPRECIO", Value::num(123, 17, 2));
  ASSERT_TRUE(sales::TVALFAC());
  EXPECT_DOUBLE_EQ(num("XPRECIO"), 123);
  xb::set_var("XNO_PARTE", Value::str(std::string(40, ' ')));
  EXPECT_FALSE(sales::TVALFAC());
}

TEST_F(SalesLines, PendingOrdersAndQuotationsReserveTheirItems) {
  // Of the 6 on hand an order waiting holds 2 and a quotation 1.
  pending({{"A001", 2, 900, 0, "A", 0, false, "fc", "00000090"}, {"A001", 1, 900, 0, "A", 0, false, "ft", "00000091"}});
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  EXPECT_DOUBLE_EQ(num("XEXACT"), 3);
}

TEST_F(SalesLines, TheQuantityCheckFollowsTheOptionTheKindAndTheOrder) {
  struct Case {
    const char* what;
    const char* kind;
    int option;
    bool may_exceed;
    double typed;
    double remaining;
    bool accepted;
    double kept;
    const char* message;  // a text the user was shown, or ""
  };
  const Case cases[] = {
      {"above stock in the invoice option", "FC", 32, false, 10, sales::kNoOrder, false, 10,
       "Stock en Bodega  [01]:   4.00"},
      {"above stock, the terminal may sell without stock", "FC", 32, true, 10, sales::kNoOrder, true, 10,
       "Cantidad mayor que la existencia actual."},
      {"above stock in an order", "fc", 33, false, 10, sales::kNoOrder, true, 10,
       "Cantidad mayor que la existencia actual."},
      {"within the stock", "FC", 32, false, 4, sales::kNoOrder, true, 4, ""},
      {"a return: no stock check, negative", "FD", 32, false, 10, sales::kNoOrder, true, -10, ""},
      {"above the remaining order", "FC", 32, false, 3, 2, false, 3, "La cantidad sobrepasa el pedido remanente ("},
      {"above the remaining order in a return", "FD", 32, false, 3, 2, true, -3, ""},
      {"zero", "FC", 32, false, 0, sales::kNoOrder, false, 0, ""},
      {"above the limit", "FD", 32, false, 10'000'000, sales::kNoOrder, false, 10'000'000, "Cantidad excede límite."},
  };
  pending({{"A001", 2, 900, 0, "A", 0, false, "FC", "00000090"}});
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("CLAVPASS", Value::num(c.option));
    xb::set_var("LPARMINFAC", Value::logical(c.may_exceed));
    xb::set_var("XPEDIDO", Value::num(c.remaining, 12, 2));
    EXPECT_EQ(quantity(c.typed), c.accepted);
    EXPECT_DOUBLE_EQ(num("XCANTIDAD"), c.kept);
    if (*c.message) EXPECT_TRUE(warned(c.message)) << (messages.empty() ? "" : messages[0]);
    else EXPECT_TRUE(messages.empty()) << messages[0];
  }
  // A line that came from a delivery note keeps its quantity.
  xb::set_var("XTIPO", Value::str("FC"));
  xb::set_var("XPEDIDO", Value::num(sales::kNoOrder, 12, 2));
  xb::set_var("MENUH", Value::num(2));
  xb::set_var("XBULTOS", Value::num(3));
  xb::set_var("YCANTIDAD", Value::num(3));
  EXPECT_TRUE(quantity(3));
  EXPECT_FALSE(quantity(2));
  EXPECT_TRUE(warned("No se puede modificar la cantidad remisionada"));
}

// The stock figure leaves out the document in hand, so its other lines of
// the item take their share first: two lines may not each take the whole
// stock. The line being changed is not counted twice; a return takes none.
TEST_F(SalesLines, TheDocumentsOtherLinesOfTheItemTakeTheirShareOfTheStock) {
  struct Case {
    const char* what;
    const char* kind;
    std::vector<Line> in_document;
    bool changing_first;  // the first line is the one being changed
    double typed;
    bool accepted;
    const char* message;  // a text the user was shown, or ""
  };
  const Case cases[] = {
      {"2 and 2 of a stock of 4", "FC", {{"A001", 2, 200}}, false, 2, true, ""},
      {"3 and 2 of a stock of 4", "FC", {{"A001", 3, 300}}, false, 2, false, "Stock en Bodega  [01]:   1.00"},
      {"the lines of another item", "FC", {{"A002", 3, 300}}, false, 4, true, ""},
      {"two lines that together pass", "FC", {{"A001", 1, 100}, {"A001", 2, 200}}, false, 2, false,
       "Stock en Bodega  [01]:   1.00"},
      {"the changed line itself is not counted", "FC", {{"A001", 3, 300}}, true, 4, true, ""},
      {"the changed line with another beside it", "FC", {{"A001", 3, 300}, {"A001", 1, 100}}, true, 4, false,
       "Stock en Bodega  [01]:   3.00"},
      {"a return takes no stock", "FD", {{"A001", -4, -400, 0, "A", 0, false, "FD"}}, false, 6, true, ""},
  };
  // Of the 6 on hand another invoice waiting holds 2: a stock of 4.
  pending({{"A001", 2, 900, 0, "A", 0, false, "FC", "00000090"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_table(c.in_document);
    messages.clear();
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("MENUH", Value::num(c.changing_first ? 2 : 1));
    xb::set_var("YCANTIDAD", Value::num(c.typed));
    xb::set_var("XNO_PARTE", Value::str("A001"));
    ASSERT_TRUE(sales::TVALFAC());
    ASSERT_DOUBLE_EQ(num("XEXACT"), 4);
    xb::set_var("XPEDIDO", Value::num(sales::kNoOrder, 12, 2));
    EXPECT_EQ(quantity(c.typed), c.accepted);
    if (*c.message) EXPECT_TRUE(warned(c.message)) << (messages.empty() ? "" : messages[0]);
    else EXPECT_TRUE(messages.empty()) << messages[0];
  }
}

TEST_F(SalesLines, SavedLinesKeepTheRunningTotalsAndAChangedLineKeepsItsAmount) {
  xb::set_var("LPARMINFAC", Value::logical(true));
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("XPRECIO", Value::num(100, 17, 2));
  xb::set_var("XDESC", Value::num(10, 6, 2));
  ASSERT_TRUE(quantity(10));
  ASSERT_TRUE(sales::GRABAITEMFAC());
  xb::set_var("XNO_PARTE", Value::str("A002"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("MIVA", Value::str("b"));
  xb::set_var("XPRECIO", Value::num(33.35, 17, 2));
  ASSERT_TRUE(quantity(1));
  ASSERT_TRUE(sales::GRABAITEMFAC());
  EXPECT_EQ(lines(), (std::vector<std::string>{"A001 10.00 900.00 A", "A002 1.00 33.35 B"}));
  // VAT: 171 on 900 at 19 %, 1.67 on 33.35 at 5 % (1.6675 rounded per line).
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 933.35);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 172.67);
  EXPECT_DOUBLE_EQ(num("NSUMGTOT"), 1106.02);
  // After a save the next line starts clean, from no order.
  EXPECT_EQ(text("XNO_PARTE"), "");
  EXPECT_DOUBLE_EQ(num("XPEDIDO"), sales::kNoOrder);

  // The first line loads with its unit price and discount; saved unchanged
  // it keeps 900, and the totals are what they were.
  dbf::WorkArea& b = *sales::work_lines();
  b.go_top();
  xb::set_var("MENUH", Value::num(2));
  ASSERT_EQ(sales::MODIITEMFAC(), 1u);
  EXPECT_DOUBLE_EQ(num("XPRECIO"), 100);
  EXPECT_DOUBLE_EQ(num("XDESC"), 10);
  EXPECT_DOUBLE_EQ(num("XCANTIDAD"), 10);
  EXPECT_DOUBLE_EQ(num("YCANTIDAD"), 10);
  ASSERT_TRUE(sales::GRABAITEMFAC(1));
  EXPECT_EQ(lines(), (std::vector<std::string>{"A001 10.00 900.00 A", "A002 1.00 33.35 B"}));
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 933.35);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 172.67);
  // The entry stamp is the line's first.
  b.go_top();
  EXPECT_EQ(b.get(b.field_index("FECHA")).s(), xb::day_to_dtos(xb::today()));

  // The whole-table recompute agrees with the running figures.
  const sales::RunningTotals running = sales::running_totals();
  const sales::RunningTotals recomputed = sales::total_work_lines();
  EXPECT_EQ(running.amount, recomputed.amount);
  EXPECT_EQ(running.vat, recomputed.vat);
}

// The form's VAT and total are those the summary of the document's VAT
// mode gives before any discount, at whole pesos: 1,000 of class A (19 %)
// with a consumption tax of 10 on 3 units, 500 of class B (5 %) and a
// free-text line.
TEST_F(SalesLines, TheFormsVatAndTotalFollowTheDocumentsVatMode) {
  xb::set_var("G_REDONDEO", Value::num(0));
  xb::set_var("LPARMINFAC", Value::logical(true));
  work_table({{"A001", 3, 1000}, {"A002", 1, 500, 0, "B"}, {"NOTA", 1, 0, 0, " "}});
  dbf::WorkArea& b = *sales::work_lines();
  ASSERT_TRUE(b.lock_record(1));
  b.go_to(1);
  b.put(b.field_index("CONSUMO"), Value::num(10, 12, 2));
  b.commit();
  b.unlock_all();
  const struct {
    const char* mode;
    double vat, total;
  } cases[] = {
      {"1", 215, 1715},  // 190 + 25 added
      {"2", 215, 1745},  // and the consumption tax of 30
      {"3", 184, 1500},  // 1,000 holds 160 over a base of 840, 500 holds 24 over 476
      {"0", 0, 1500},
      {" ", 215, 1715},  // none: VAT added
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    xb::set_var("XRECARGO", Value::str(c.mode));
    sales::total_work_lines("PRECI_TOT", sales::document_vat_mode());
    EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 1500);
    EXPECT_DOUBLE_EQ(num("NSUMIVAT"), c.vat);
    EXPECT_DOUBLE_EQ(num("NSUMGTOT"), c.total);
  }

  // A line typed in mode "3" joins the totals as the recompute counts it:
  // 116 of class B holds 6 over 110; changed unchanged, it leaves them so.
  xb::set_var("XRECARGO", Value::str("3"));
  sales::total_work_lines("PRECI_TOT", sales::document_vat_mode());
  xb::set_var("XNO_PARTE", Value::str("A002"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("MIVA", Value::str("b"));
  xb::set_var("XPRECIO", Value::num(116, 17, 2));
  ASSERT_TRUE(quantity(1));
  ASSERT_TRUE(sales::GRABAITEMFAC());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 1616);
    EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 190);
    EXPECT_DOUBLE_EQ(num("NSUMGTOT"), 1616);
    b.go_to(4);
    xb::set_var("MENUH", Value::num(2));
    ASSERT_EQ(sales::MODIITEMFAC(), 4u);
    ASSERT_TRUE(sales::GRABAITEMFAC(4));
  }
}

TEST_F(SalesLines, TheRunningAmountIsRoundedPerLineToTheCompanysDecimals) {
  xb::set_var("G_REDONDEO", Value::num(0));
  work_table({{"A001", 1, 100.4}, {"A002", 1, 100.4}, {"NOTA", 1, 0, 0, " "}});
  sales::total_work_lines();
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 200);  // not R(200.8) = 201
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 38);   // R(19.076) = 19 each, the same rounding
  EXPECT_DOUBLE_EQ(num("NSUMGTOT"), 238);
}

TEST_F(SalesLines, ZeroQuantityLinesLoadWithoutADivisionByZero) {
  work_table({{"A001", 0, 0}, {"A002", 2, 500, 100}});
  for (uint32_t record : {1u, 2u}) {
    SCOPED_TRACE(record);
    sales::work_lines()->go_to(record);
    ASSERT_EQ(sales::MODIITEMFAC(), record);
    EXPECT_DOUBLE_EQ(num("XPRECIO"), 0);
    EXPECT_DOUBLE_EQ(num("XCOSTO"), 0);
  }
}

// A line F8 brought from a delivery note stays as the note gave it, also
// when the note had no boxes and no tie mark: only its origin tells.
TEST_F(SalesLines, ALineOfADeliveryNoteWithoutBoxesIsNeitherDeletedNorChangedInQuantity) {
  work_table({{"A001", 4, 80, 0, "A", 0, false, "FC", "00000100", "REMISION", "00000007"}});
  sales::total_work_lines();
  EXPECT_FALSE(sales::delete_work_line());
  EXPECT_TRUE(warned("No se puede elimar registros correspondientes a Remisiones"));
  xb::set_var("LPARMINFAC", Value::logical(true));
  xb::set_var("MENUH", Value::num(2));
  ASSERT_EQ(sales::MODIITEMFAC(), 1u);
  messages.clear();
  EXPECT_TRUE(quantity(4));
  EXPECT_FALSE(quantity(3));
  EXPECT_TRUE(warned("No se puede modificar la cantidad remisionada"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"A001 4.00 80.00 A"}));
}

// A note's line may hold more units than the 99,999.99 its CANT_PEDID
// carries: changing it is no order overrun; another line still is.
TEST_F(SalesLines, ALineOfADeliveryNoteAboveTheCopiedRemainingOrderIsKeptOnChange) {
  work_table({{"A001", 150000, 80, 0, "A", 0, false, "FC", "00000100", "REMISION", "00000007"},
              {"A002", 150000, 80, 0, "A", 0, false, "FC", "00000100"}});
  dbf::WorkArea& b = *dbf::workareas().area_with_alias(sales::kBufferAlias);
  for (b.go_top(); !b.eof(); b.skip(1)) {
    ASSERT_TRUE(b.lock_record(b.recno()));
    b.put(b.field_index("CANT_PEDID"), Value::num(99999.99, 12, 2));
  }
  b.commit();
  b.unlock_all();
  sales::total_work_lines();
  xb::set_var("LPARMINFAC", Value::logical(true));
  xb::set_var("MENUH", Value::num(2));
  struct Case {
    int line;
    bool accepted;
    const char* message;
  };
  for (const Case& c : {Case{1, true, ""}, Case{2, false, "La cantidad sobrepasa el pedido remanente ("}}) {
    SCOPED_TRACE(c.line);
    b.go_to(static_cast<uint32_t>(c.line));
    ASSERT_EQ(sales::MODIITEMFAC(), static_cast<uint32_t>(c.line));
    EXPECT_DOUBLE_EQ(num("XPEDIDO"), 99999.99);
    messages.clear();
    EXPECT_EQ(quantity(150000), c.accepted);
    if (*c.message) EXPECT_TRUE(warned(c.message));
    else EXPECT_FALSE(warned("pedido remanente"));
  }
}

TEST_F(SalesLines, DeletingALineAsksAndRefusesLinesOfDeliveryNotesAndProductionOrders) {
  // The special customer whose production orders are invoiced.
  auto extension = runner::create_public_container("OAEXT1");
  extension->add("lHayCliEsp", Value::logical(true));
  extension->add("cDllClie", Value::str("Belumar.DLL"));
  work_table({{"A001", 2, 100, 0, "A", 2},
              {"A002", 1, 50, 0, "A", 0, true},
              {"A001", 1, 200},
              {"A002", 1, 70, 0, "A", 0, false, "FC", "00000100", "Ord_ProI", "OP000001"}});
  sales::total_work_lines();
  dbf::WorkArea& b = *sales::work_lines();
  const std::pair<uint32_t, const char*> refused[] = {
      {1, "No se puede elimar registros correspondientes a Remisiones"},
      {2, "No se puede elimar registros correspondientes a Remisiones"},
      {4, "No se puede elimar registros correspondientes a O.P.'s a facturar"}};
  for (const auto& [record, message] : refused) {
    SCOPED_TRACE(record);
    messages.clear();
    b.go_to(record);
    EXPECT_FALSE(sales::delete_work_line());
    EXPECT_TRUE(warned(message));
  }
  // The production order's quantity stays while the line is changed.
  xb::set_var("LPARMINFAC", Value::logical(true));
  xb::set_var("MENUH", Value::num(2));
  ASSERT_EQ(sales::MODIITEMFAC(), 4u);
  EXPECT_TRUE(quantity(1));
  EXPECT_FALSE(quantity(2));
  EXPECT_TRUE(warned("No se puede modificar la cantidad sobre O.P. a facturar"));
  xb::release_var("OAEXT1");
  b.go_to(3);
  {
    kit::ScriptedUser user;
    user.on("ALERT").see("Desea borrar registro ?").press("No");
    EXPECT_FALSE(sales::delete_work_line());
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    kit::ScriptedUser user;
    user.on("ALERT").press("Si");
    EXPECT_TRUE(sales::delete_work_line());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{"A001 2.00 100.00 A", "A002 1.00 50.00 A", "A002 1.00 70.00 A"}));
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 220);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 41.8);
  EXPECT_DOUBLE_EQ(num("NREGLBX"), 3);
}

TEST_F(SalesLines, ACodeOutsideTheItemMasterIsSoldOnlyWhenTheUserSaysSi) {
  xb::set_var("XNO_PARTE", Value::str("SERVICIO-7"));
  {
    kit::ScriptedUser user;
    user.on("ALERT").see("Artículo no registrado.").see("Desea continuar ?").press("No");
    EXPECT_FALSE(sales::TVALFAC());
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    kit::ScriptedUser user;
    user.on("ALERT").press("Si");
    EXPECT_TRUE(sales::TVALFAC());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_TRUE(xb::var_flag("NO_IN_INV"));
  // Outside the inventory there is no stock to pass.
  xb::set_var("XPRECIO", Value::num(80, 17, 2));
  ASSERT_TRUE(quantity(3));
  ASSERT_TRUE(sales::GRABAITEMFAC());
  EXPECT_EQ(lines(), (std::vector<std::string>{"SERVICIO-7 3.00 240.00 A"}));
  EXPECT_TRUE(messages.empty()) << messages[0];
}

TEST_F(SalesLines, TheLineScriptMayRefuseTheLineWhenTheTerminalSaysSo) {
  {
    std::ofstream script(folder.file("PRUEBA/zqRenglo"));
    script << "LSLTRNGFAC := XCANTIDAD < 5\r\n";
  }
  work_table({{"A002", 1, 300}});
  sales::total_work_lines();
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("XPRECIO", Value::num(10, 17, 2));
  ASSERT_TRUE(quantity(6));
  xb::set_var("LPARMEXCUP", Value::logical(true));
  EXPECT_FALSE(sales::GRABAITEMFAC());
  EXPECT_EQ(lines(), (std::vector<std::string>{"A002 1.00 300.00 A"}));
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 300);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 57);
  // Without the terminal parameter the script's answer is not asked.
  xb::set_var("LPARMEXCUP", Value::logical(false));
  EXPECT_TRUE(sales::GRABAITEMFAC());
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 360);
}

TEST_F(SalesLines, TheFreeTextLineIsWrittenByNameWithoutClassOrAmount) {
  {
    kit::ScriptedUser user;
    user.on("TEXTOADIC")
        .see("Ingrese hasta 40 caracteres de texto [Reemplaza a Código de Producto]")
        .check_layout()
        .png(commontest::png_path("texto_adicional.png"))
        .set(102, "Entrega en la bodega norte, puerta 3")
        .press("&Aceptar");
    EXPECT_TRUE(sales::REG_BLANCO());
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    kit::ScriptedUser user;
    user.on("TEXTOADIC").set(102, "otra nota").press("&Cancelar");
    EXPECT_FALSE(sales::REG_BLANCO());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{"Entrega en la bodega norte, puerta 3 1.00 0.00  "}));
  dbf::WorkArea& b = *sales::work_lines();
  b.go_top();
  EXPECT_EQ(b.get(b.field_index("PROV_CLI")).s(), "00012");
  EXPECT_EQ(b.get(b.field_index("NUMERO")).s(), "00000100");
  EXPECT_EQ(b.get(b.field_index("BODEGA")).s(), "01");
  EXPECT_DOUBLE_EQ(b.get(b.field_index("COSTO_TOT")).n(), 0);
  EXPECT_EQ(b.get(b.field_index("FECHA")).s(), xb::day_to_dtos(xb::today()));
  EXPECT_FALSE(sales::append_free_text_line("   "));
}

TEST_F(SalesLines, AFullDiskAtTheLineWriteIsToldAndLeavesTheLinesAndTotalsAsTheyWere) {
  work_table({{"A002", 1, 300}});
  sales::total_work_lines();
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("XPRECIO", Value::num(10, 17, 2));
  ASSERT_TRUE(quantity(2));
  struct Case {
    const char* what;
    int menuh;
    bool (*run)();
  };
  const Case cases[] = {
      {"a new line", 1, [] { return sales::GRABAITEMFAC(); }},
      {"a changed line", 2, [] { return sales::GRABAITEMFAC(1); }},
      {"a free-text line", 1, [] { return sales::append_free_text_line("nota"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xb::set_var("MENUH", Value::num(c.menuh));
    bool done = true;
    {
      ToldFailures told;
      engine_faults().write_fault = [](const std::string& path, uint64_t, size_t) {
        return path.find("ZQWO1GES") != std::string::npos ? ENOSPC : 0;
      };
      done = c.run();
      engine_faults().write_fault = nullptr;
      ASSERT_EQ(told.texts.size(), 1u);
      EXPECT_NE(told.texts[0].find("No se pudo grabar"), std::string::npos) << told.texts[0];
    }
    EXPECT_FALSE(done);
    EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 300);
    EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 57);
    // What the file holds, read afresh.
    dbf::WorkAreas& W = dbf::workareas();
    W.close(W.find_alias(sales::kBufferAlias));
    dbf::OpenOptions opt;
    opt.new_area = true;
    W.open(folder.file(kWork), sales::kBufferAlias, opt);
    EXPECT_EQ(lines(), (std::vector<std::string>{"A002 1.00 300.00 A"}));
  }
}

TEST_F(SalesLines, ANewCardOrItemFromTheDocumentGivesBackItsKeysVariablesAndArea) {
  testsupport::log_in_with_every_right();
  xb::declare_public("CTA_APLICA", Value::str("C"), true);
  xb::declare_public("MTIPO", Value::str(""), true);
  xb::set_var("MTIPO", Value::str("FC Crédito"));
  xb::set_var("XNO_PARTE", Value::str("A002"));
  xb::set_var("MBODEGA", Value::str("02"));
  xb::set_var("MENUH", Value::num(2));
  // Image variables both forms fill with their own tables' empty fields.
  xb::set_var("MIVA", Value::str("b"));
  xb::declare_public("MNOMBRE", Value::str("NOMBRE DEL DOCUMENTO"), true);
  const Value f9 = Value::str("REG_BLANCO");
  const Value was_f9 = xb::set_key(xb::K_F9, f9);
  dbf::WorkAreas& W = dbf::workareas();
  W.select(sales::work_lines()->number());
  struct Case {
    const char* form;
    bool (*run)();
  };
  const Case cases[] = {
      {"ZQGETCOB", [] { return !sales::NEW_PROVCLI().empty(); }},
      {"ZQGETINV", [] { return sales::NEW_PRODUCT(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    kit::ScriptedUser user;
    user.on(c.form).press("&Cancelar");
    EXPECT_FALSE(c.run());
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::var_text("MTIPO"), "FC Crédito");
    EXPECT_EQ(text("XNO_PARTE"), "A002");
    EXPECT_EQ(text("MBODEGA"), "02");
    EXPECT_DOUBLE_EQ(num("MENUH"), 2);
    EXPECT_EQ(text("MIVA"), "b");
    EXPECT_EQ(text("MNOMBRE"), "NOMBRE DEL DOCUMENTO");
    EXPECT_TRUE(xb::get_set_key(xb::K_F9).is_str());
    EXPECT_EQ(W.selected(), sales::work_lines()->number());
  }
  xb::set_key(xb::K_F9, was_f9);
}

TEST_F(SalesLines, TheDocumentsFieldHasTheFocusBackAfterANewItem) {
  testsupport::log_in_with_every_right();
  Value item = Value::str(std::string(15, ' ')), quantity = Value::str(std::string(10, ' '));
  const Value was_f12 = xb::set_key(xb::K_F12, Value::block(xb::compile_block("NEW_PRODUCT()")));
  kit::Dialog dlg("DOCUMENTO", "Documento");
  dlg.get(101, kit::bind_value(item));
  dlg.get(102, kit::bind_value(quantity));
  dlg.button(1, "&Salir", [&] { dlg.end(1); });
  kit::ScriptedUser user;
  user.on("DOCUMENTO").focus(102).keys("{F12}").expect_focus(102).press("&Salir");
  user.on("ZQGETINV").press("&Cancelar");
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  xb::set_key(xb::K_F12, was_f12);
}

}  // namespace
