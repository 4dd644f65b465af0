// F7 on a sales invoice: the customer's open order lines offered from a
// seek on PROV_CLI, the chosen ones taken for what is still open, and the
// invoice's save supplying exactly what its live lines hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "purchases/order_take.h"
#include "sales/sale_document.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

struct OrderLine {
  const char* customer;
  const char* item;
  const char* kind;
  const char* number;
  double ordered;
  double supplied;
  double cost;
  double price;
};

// Record 1 is the customer's open sales order line of 10 with 4 supplied.
const OrderLine kOrders[] = {
    {"00012", "A001", "fc", "00000050", 10, 4, 500, 1000},  // open: 6
    {"00012", "A002", "fc", "00000050", 10, 10, 500, 1000},  // filled
    {"00099", "A001", "fe", "00000051", 5, 0, 100, 200},     // another customer
    {"00012", "A003", "cc", "00000060", 3, 0, 30, 0},       // a purchase order
    {"00012", "A004", "FC", "00000061", 2, 0, 20, 40},      // not an order kind
    {"00012", "A005", "fd", "00000062", 2, 0, 0, 0},        // a return order
    {"00012", "A006", "fc", "00000063", 10, 16, 500, 1000},  // received twice before: nothing open
};

class OrderTakeTest : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    SaleDocumentTest::SetUp();
    for (const auto& [name, v] : {std::pair{"MENUH", Value::integer(1)},
                                  {"XAPL", Value::str("FAC")},
                                  {"YA_HELP", Value::logical(false)},
                                  {"LEN_PEDIDO", Value::integer(0)},
                                  {"G_APL", Value::str("GES")},
                                  {"XPEDIDO", Value::num(0, 12, 2)},
                                  {"XCANTIDAD", Value::num(1, 14, 2)}})
      xb::declare_public(name, v, true);
    const std::string path = folder.file("PRUEBA/ZQTRAPED.DBF");
    std::filesystem::remove(folder.file("PRUEBA/ZQTRPEX2.CDX"));
    dbf::Table::create(path, dbf::Table::open(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/ZQTRAPED.DBF", true, true)
                                 ->fields());
    xb::declare_public("ZQTRAPED", Value::str(path), true);
    xb::declare_public("ZQTRPEX2", Value::str(folder.file("PRUEBA/ZQTRPEX2.CDX")), true);
    dbf::WorkAreas& w = dbf::workareas();
    const int previous = w.selected();
    w.select(0);
    dbf::WorkArea& o = w.open(path, "FILL", {true, false, false});
    for (const OrderLine& l : kOrders) {
      ASSERT_TRUE(o.append_blank(false));
      const std::pair<const char*, Value> fields[] = {
          {"PROV_CLI", Value::str(l.customer)},       {"NO_PARTE", Value::str(l.item)},
          {"TIPO", Value::str(l.kind)},               {"NUMERO", Value::str(l.number)},
          {"CANTIDAD", Value::num(l.ordered, 14, 2)}, {"SUPLIDO", Value::num(l.supplied, 14, 2)},
          {"COSTO_TOT", Value::num(l.cost, 16, 2)},   {"PRECI_TOT", Value::num(l.price, 16, 2)},
          {"IVA", Value::str("A")},                   {"BODEGA", Value::str("02")},
          {"FECHA", Value::str("20260110")},          {"HORA", Value::str("09:30:00")},
          {"FECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, 10))}};
      for (const auto& [f, v] : fields) o.put(o.field_index(f), v);
    }
    o.commit();
    w.close(o.number());
    w.select(previous);
    buffer({});
  }

  // The order lines' SUPLIDO, by record.
  std::vector<std::string> supplied() {
    std::vector<std::string> out;
    for (auto& r : rows_of("ZQTRAPED.DBF")) out.push_back(r["SUPLIDO"]);
    return out;
  }

  static dbf::WorkArea& work() { return *dbf::workareas().area_with_alias("BUFFER"); }

  // F7 with the user ticking the line of `item` and accepting.
  purchases::OrderTake take(const std::string& item, const std::string& png = "") {
    kit::ScriptedUser user;
    kit::Expectation& e = user.on("PACONTABIL").see(" Pedidos Pendientes del Cliente 00012");
    if (!png.empty()) e.png(std::string(ZQ_BINARY_DIR) + "/" + png).check_layout();
    e.set(150, item).double_click(150).press("Aceptar");
    const purchases::OrderTake r = purchases::take_open_orders();
    EXPECT_TRUE(user.done()) << user.report();
    return r;
  }
};

TEST_F(OrderTakeTest, TheOpenLinesOfTheThirdPartyAndTheDialogsKindsAreOffered) {
  ASSERT_TRUE(inventory::open_table(folder.file("PRUEBA/ZQTRAPED.DBF"), "PEDS",
                                    {folder.file("PRUEBA/ZQTRPEX2.CDX")}, {"PROV_CLI"}));
  dbf::WorkArea& orders = *dbf::workareas().area_with_alias("PEDS");
  const struct {
    const char* third_party;
    bool purchase;
    std::vector<uint32_t> held;
    std::vector<uint32_t> offered;
  } cases[] = {
      {"00012", false, {}, {1, 6}},  // filled (or more), purchase and upper-case kinds left out
      {"00012", true, {}, {4}},
      {"00099", false, {}, {3}},
      {"00077", false, {}, {}},
      {"00012", false, {1}, {6}},  // already taken in this document
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.third_party) + (c.purchase ? " purchase" : " sales"));
    EXPECT_EQ(purchases::open_order_lines(orders, c.third_party, c.purchase, c.held), c.offered);
  }
}

TEST_F(OrderTakeTest, AnOrderLineOfTenWithFourSuppliedIsTakenForSixAndTheSaveFillsIt) {
  ASSERT_EQ(take("A001", "order_take_list.png"), purchases::OrderTake::Taken);
  dbf::WorkArea& b = work();
  ASSERT_EQ(b.record_count(), 1u);
  b.go_to(1);
  const struct {
    const char* field;
    const char* text;
  } texts[] = {{"PROV_CLI", "00012"}, {"NO_PARTE", "A001"}, {"TIPO", "FC"},       {"ORDEN_PROD", "00000050"},
               {"NPEDIDO", ""},       {"IVA", "A"},        {"BODEGA", "02"},     {"FECHA", "20260110"},
               {"HORA", "09:30:00"}};
  for (const auto& [field, text] : texts) EXPECT_EQ(xb::rtrim_text(b.get(b.field_index(field)).s()), text) << field;
  const struct {
    const char* field;
    double value;
  } numbers[] = {{"CANTIDAD", 6}, {"COSTO_TOT", 300}, {"PRECI_TOT", 600}, {"CANT_PEDID", 6}, {"BULTOS", 0}};
  for (const auto& [field, value] : numbers) EXPECT_EQ(b.get(b.field_index(field)).n(), value) << field;
  EXPECT_FALSE(b.get(b.field_index("MARCA")).l());
  EXPECT_EQ(xb::var_text("LISTA_PEDIDO"), "$0000001@0000001");
  EXPECT_EQ(xb::var_number("LEN_PEDIDO"), 1);
  EXPECT_EQ(xb::var_number("XCANTIDAD"), 0);
  EXPECT_EQ(xb::var_number("XPEDIDO"), 9999999.99);
  EXPECT_FALSE(xb::var_flag("YA_HELP"));
  EXPECT_EQ(xb::var_text("G_APL"), "GES");
  EXPECT_FALSE(std::filesystem::exists(accounting::terminal_file("Tempo2.dbf")));

  // Taken once: a second F7 offers the return order's line alone.
  {
    kit::ScriptedUser user;
    user.on("PACONTABIL").set(150, "A005").see("00000062").press("Cancelar");
    EXPECT_EQ(purchases::take_open_orders(), purchases::OrderTake::Cancelled);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(work().record_count(), 1u);

  dbf::workareas().select(dbf::workareas().find_alias("BUFFER"));
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(supplied(), (std::vector<std::string>{"10.00", "10.00", "0.00", "0.00", "0.00", "0.00", "16.00"}));
}

// In a delivery note a taken line counts its box, and the note is marked as
// having taken sales orders.
TEST_F(OrderTakeTest, ADeliveryNoteTakesTheLineWithOneBoxAndMarksTheSalesOrdersTaken) {
  xb::declare_public("PEDVTA", Value::logical(false), true);
  xb::PrivateFrame option("ZQGES43");
  ASSERT_EQ(take("A001"), purchases::OrderTake::Taken);
  dbf::WorkArea& b = work();
  b.go_to(1);
  EXPECT_EQ(b.get(b.field_index("BULTOS")).n(), 1);
  EXPECT_EQ(b.get(b.field_index("CANTIDAD")).n(), 6);
  EXPECT_TRUE(xb::var_flag("PEDVTA"));
}

TEST_F(OrderTakeTest, ATakenLineDeletedBeforeTheSaveSuppliesNothing) {
  ASSERT_EQ(take("A001"), purchases::OrderTake::Taken);
  // The taken line deleted from the grid, another one typed: the link stays.
  dbf::WorkArea& b = work();
  b.go_to(1);
  b.delete_record();
  b.commit();
  (void)b.append_blank(false);
  b.put(b.field_index("NO_PARTE"), Value::str("A009"));
  b.put(b.field_index("CANTIDAD"), Value::num(1, 14, 2));
  b.put(b.field_index("PRECI_TOT"), Value::num(2160, 16, 2));
  b.commit();
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(supplied()[0], "4.00");
}

TEST_F(OrderTakeTest, F7DoesNothingWhileALineIsChangedInAnOrderOrWithAListOpen) {
  const struct {
    const char* why;
    const char* var;
    Value value;
  } cases[] = {{"a line being changed", "MENUH", Value::integer(2)},
               {"inside an order", "PEDIDO", Value::logical(true)},
               {"a list already open", "YA_HELP", Value::logical(true)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Value was = xb::get_var(c.var);
    xb::declare_public(c.var, c.value, true);
    kit::ScriptedUser user;  // expects no window at all
    EXPECT_EQ(purchases::take_open_orders(), purchases::OrderTake::NotHere);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(work().record_count(), 0u);
    EXPECT_EQ(xb::var_text("LISTA_PEDIDO"), "");
    xb::declare_public(c.var, was, true);
  }
  // Outside the item field the key does nothing either.
  EXPECT_EQ(purchases::REC_PEDIDO(), purchases::OrderTake::NotHere);
}

TEST_F(OrderTakeTest, ACustomerWithoutOpenLinesIsTold) {
  xb::declare_public("XPROV_CLI", Value::str("00077"), true);
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("00077 no tiene pedidos asignados").keys("{Enter}");
  EXPECT_EQ(purchases::take_open_orders(), purchases::OrderTake::NoLines);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(work().record_count(), 0u);
}

TEST_F(OrderTakeTest, ACancelledListTakesNothing) {
  kit::ScriptedUser user;
  user.on("PACONTABIL").set(150, "A001").double_click(150).press("Cancelar");
  EXPECT_EQ(purchases::take_open_orders(), purchases::OrderTake::Cancelled);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(work().record_count(), 0u);
  EXPECT_EQ(xb::var_text("LISTA_PEDIDO"), "");
  EXPECT_EQ(xb::var_number("XCANTIDAD"), 1);
}

}  // namespace
