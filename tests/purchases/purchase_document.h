// A purchase on the sample company as its save sees it: the purchase
// loop's variables of a credit purchase "CC" from supplier 00077, the
// summary's VAT mode and rates, and a work table BUFFER of chosen lines.
// Messages the save tells are kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "purchases/purchase_save.h"
#include "told_failures.h"
#include "work_buffer.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/value.h"

namespace purchasetest {

inline constexpr const char* kSupplier = "00077";

struct Line {
  const char* item;
  const char* vat;  // class
  double quantity;
  double cost;
};

class PurchaseDocumentTest : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    using xb::Value;
    ItemTest::SetUp();
    open_items();
    for (const auto& [name, rate] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 10.0}, {"IVA_C", 0.0}, {"IVA_D", 5.0}})
      xb::declare_public(name, Value::num(rate, 6, 2), true);
    for (const char* s : {"IVA_AS", "IVA_BS", "IVA_CS", "IVA_DS"}) xb::declare_public(s, Value::num(0, 6, 2), true);
    xb::declare_public("G_REDONDEO", Value::num(2), true);
    xb::declare_public("XFNUMDOC", Value::str("PRUEBA\\NUMCMP.MEM"), true);
    for (const char* v : {"PEDIDO", "MODIFICA"}) xb::declare_public(v, Value::logical(false), true);
    for (const char* v : {"VTIPO", "VNUMERO", "LISTA_PEDIDO"}) xb::declare_public(v, Value::str(""), true);
    document("CC", "00000120");
    summary(0, 0);
  }

  void document(const char* kind, const char* number) {
    using xb::Value;
    xb::declare_public("XTIPO", Value::str(kind), true);
    xb::declare_public("XNUMERO", Value::str(number), true);
    xb::declare_public("XEMISION", Value::date(xb::text_to_day("01-03-2026")), true);
    xb::declare_public("XVENCE", Value::date(xb::text_to_day("15-04-2026")), true);
    xb::declare_public("XPROV_CLI", Value::str(kSupplier), true);
    xb::declare_public("XCTA_CXP", Value::str("2.2.05.01"), true);
    xb::declare_public("XCTA_COMPRA", Value::str("5.1.10"), true);
    xb::declare_public("XDP_COMPRA", Value::str("D01"), true);
    xb::declare_public("XTIPO_DOC", Value::str("45"), true);
    xb::declare_public("XNUM_DOC", Value::str("15-04-2026"), true);
    xb::declare_public("XBODEGA", Value::str("01"), true);
  }

  // The summary's VAT mode "1", other charges and income withholding rate.
  void summary(double charges, double income_rate) {
    using xb::Value;
    xb::declare_public("XRECARGO", Value::str("1"), true);
    xb::declare_public("XTOTCARGO", Value::num(charges, 18, 2), true);
    xb::declare_public("XPOR_ENT", Value::num(income_rate, 6, 3), true);
    for (const char* v : {"XPOR_IVA", "XPOR_ICA", "XPOR_CAR", "XRET_CAR"})
      xb::declare_public(v, Value::num(0, 6, 3), true);
  }

  // The work table BUFFER with these lines (record n is line n), the lines
  // in `deleted` marked deleted.
  void buffer(const std::vector<Line>& lines, const std::vector<uint32_t>& deleted = {}) {
    using xb::Value;
    dbf::WorkArea& b = worktest::fresh_work_buffer(folder.file("PRUEBA/ZQPDTGIN.DBF"));
    for (const Line& l : lines) {
      ASSERT_TRUE(b.append_blank(false));
      b.put(b.field_index("PROV_CLI"), Value::str(kSupplier));
      b.put(b.field_index("NO_PARTE"), Value::str(l.item));
      b.put(b.field_index("IVA"), Value::str(l.vat));
      b.put(b.field_index("CANTIDAD"), Value::num(l.quantity, 14, 2));
      b.put(b.field_index("COSTO_TOT"), Value::num(l.cost, 16, 2));
      b.put(b.field_index("CANT_PEDID"), Value::num(9999999.99, 12, 2));
      b.put(b.field_index("BODEGA"), Value::str("01"));
    }
    for (uint32_t r : deleted) {
      b.go_to(r);
      b.delete_record();
    }
    b.commit();
  }

  // Registers the purchase; what it told is in `failures`.
  bool save() {
    ToldFailures told;
    const bool ok = purchases::save_purchase_document();
    failures = told.texts;
    return ok;
  }

  std::vector<std::string> failures;
};

}  // namespace purchasetest
