// The number check of a purchase: the period's posted purchases and the
// pending headers are sought on kind and number, so a document of another
// kind with the same number, standing first, hides nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "purchases/number_check.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class PurchaseNumberCheck : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    for (const char* v : {"XTIPO", "XNUMERO", "VTIPO", "VNUMERO"}) xb::declare_public(v, Value::str(""), true);
    for (const char* v : {"PEDIDO", "MODIFICA"}) xb::declare_public(v, Value::logical(false), true);
    // Posted: a return and a credit purchase of number 5, the return first.
    ASSERT_TRUE(purchases::open_purchase_history());
    add("TRACMP", {{"CD", "00000005"}, {"CC", "00000005"}});
    // Pending: a cash purchase and a return of number 7, the cash one first.
    ASSERT_TRUE(inventory::open_table(folder.file("PRUEBA/ZQPDTCMP.DBF"), "CABEZA",
                                      {folder.file("PRUEBA/ZQPDCPX1.CDX"), folder.file("PRUEBA/ZQPDCPX2.CDX")},
                                      {"NUMERO", "TIPO+NUMERO"}));
    add("CABEZA", {{"CE", "00000007"}, {"CD", "00000007"}});
  }

  void add(const char* alias, const std::vector<std::pair<const char*, const char*>>& rows) {
    dbf::WorkArea& w = *dbf::workareas().area_with_alias(alias);
    for (const auto& [kind, number] : rows) {
      ASSERT_TRUE(w.append_blank());
      w.put(w.field_index("TIPO"), Value::str(kind));
      w.put(w.field_index("NUMERO"), Value::str(number));
      w.commit();
      w.unlock_all();
    }
  }
};

TEST_F(PurchaseNumberCheck, AKindAndNumberTakenInTheHistoryOrThePendingIsRefused) {
  const struct {
    const char* kind;
    const char* number;
    bool changing;
    const char* self_kind;  // the changed document's kind and number as saved
    const char* self_number;
    const char* told;
  } cases[] = {
      {"CC", "00000005", false, "", "", "Factura ya existe"},  // behind the return of the same number
      {"CD", "00000005", false, "", "", "Factura ya existe"},
      {"cc", "00000005", false, "", "", "Factura ya existe"},  // typed in lower case
      {"CE", "00000005", false, "", "", ""},
      {"CD", "00000007", false, "", "", "Factura se encuentra en el Pendiente."},  // behind the cash one
      {"CE", "00000007", false, "", "", "Factura se encuentra en el Pendiente."},
      {"CC", "00000007", false, "", "", ""},
      {"CD", "00000007", true, "CD", "00000007", ""},  // a changed document keeps its own number
      {"CD", "00000007", true, "CC", "00000008", "Factura se encuentra en el Pendiente."},  // not another's
      {"CC", "00000005", true, "CC", "00000005", "Factura ya existe"},
      {"CC", "00000009", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.number);
    messages.clear();
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("XNUMERO", Value::str(c.number));
    xb::set_var("MODIFICA", Value::logical(c.changing));
    xb::set_var("VTIPO", Value::str(c.self_kind));
    xb::set_var("VNUMERO", Value::str(c.self_number));
    EXPECT_EQ(xb::call_function("CHECKNUMCONT").l(), *c.told == '\0');
    if (*c.told) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.told), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages[0];
    }
  }
}

// Orders: their posted headers (ZQPEDCP, on NUMERO) stand for the history.
TEST_F(PurchaseNumberCheck, AnOrderIsCheckedAgainstThePostedOrders) {
  dbf::workareas().close(dbf::workareas().find_alias("TRACMP"));
  xb::set_var("PEDIDO", Value::logical(true));
  ASSERT_TRUE(purchases::open_purchase_history());
  add("TRACMP", {{"cd", "00000003"}, {"cc", "00000003"}});
  const struct {
    const char* kind;
    const char* number;
    const char* told;
  } cases[] = {{"cc", "00000003", "Pedido ya existe"}, {"CC", "00000003", "Pedido ya existe"}, {"ce", "00000003", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.number);
    messages.clear();
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("XNUMERO", Value::str(c.number));
    EXPECT_EQ(purchases::CHECKNUMCONT(), *c.told == '\0');
    EXPECT_EQ(messages.size(), *c.told ? 1u : 0u);
  }
}

}  // namespace
