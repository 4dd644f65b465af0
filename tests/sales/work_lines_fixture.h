// The sample company's items with a sales document in hand: the publics a
// document loop sets, item A001 with 6 on hand at 300 each, the pending
// lines (PENDIENTE) and the terminal's work table (BUFFER) filled from
// small tables of lines. Shared by the tests of the line routines of the
// sales and delivery-note dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/work_files.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace salestest {

inline constexpr const char* kCommercialPending = "PRUEBA/ZQPDTGIN.DBF";
inline constexpr const char* kBalances = "PRUEBA/ZQDAAINV.01";
inline constexpr const char* kWork = "PRUEBA/ZQWO1GES.DBF";

// A line of the work table or of the pending lines.
struct WorkLine {
  const char* item;
  double quantity;
  double amount;
  double desc = 0;
  const char* vat = "A";
  double bultos = 0;
  bool marca = false;
  const char* kind = "FC";
  const char* number = "00000100";
  const char* origin = "";  // NPEDIDO
  const char* order = "";   // ORDEN_PROD
};

class WorkLinesTest : public inventorytest::ItemTest {
 protected:
  using Value = xb::Value;

  void SetUp() override {
    ItemTest::SetUp();
    const std::vector<std::pair<const char*, Value>> publics = {
        {"G_APL", Value::str("GES")},        {"G_REDONDEO", Value::num(2)},
        {"IVA_A", Value::num(19)},           {"IVA_B", Value::num(5)},
        {"IVA_C", Value::num(0)},            {"IVA_D", Value::num(0)},
        {"CLAVPASS", Value::num(32)},        {"MENUH", Value::num(1)},
        {"LPARMINFAC", Value::logical(false)}, {"LPARMINPOS", Value::logical(false)},
        {"LPARMEXCUP", Value::logical(false)}, {"LSLTRNGFAC", Value::logical(true)},
        {"XTIPO", Value::str("FC")},         {"XNUMERO", Value::str("00000100")},
        {"XPROV_CLI", Value::str("00012")},  {"XEMISION", Value::date(xb::text_to_day("15-01-2026"))},
        {"XMODCLI", Value::str("B")},        {"MBODEGA", Value::str("01")},
        {"XORDEN_PROD", Value::str(std::string(8, ' '))},
        {"ZQPDTINV", Value::str(folder.file("PRUEBA/ZQPDTINV.DBF"))},
        {"NSUMDOCI", Value::num(0)},         {"NSUMIVAT", Value::num(0)},
        {"NSUMGTOT", Value::num(0)},         {"YCANTIDAD", Value::num(0)}};
    for (const auto& [name, v] : publics) {
      xb::declare_public(name, v, true);
      declared_.push_back(name);
    }
    // Item A001 (record 1): 6 in and 0 out in the period.
    put_number(kBalances, 1, "ENTRA_ACT", 6);
    put_number(kBalances, 1, "SALID_ACT", 0);
    put_number(kBalances, 1, "COSTO_ACT", 1800);
    open_items();
    work_table({});
    sales::ZQTDFFAC();
  }

  // The document's publics go with the test: a path into its scratch folder
  // must not reach the tests that follow.
  void TearDown() override {
    for (const std::string& name : declared_) xb::release_var(name);
    ItemTest::TearDown();
  }

  // The pending lines made anew with `lines` and open as PENDIENTE.
  void pending(const std::vector<WorkLine>& lines) { fill(kCommercialPending, "PENDIENTE", lines); }
  // The work table made anew with `lines` and open as BUFFER, at its top.
  void work_table(const std::vector<WorkLine>& lines) {
    fill(kWork, sales::kBufferAlias, lines);
    dbf::WorkArea& b = *sales::work_lines();
    b.go_top();
  }

  void fill(const char* file, const char* alias, const std::vector<WorkLine>& lines) {
    dbf::WorkAreas& W = dbf::workareas();
    if (const int n = W.find_alias(alias)) W.close(n);
    if (std::string(file) == kWork) std::filesystem::copy_file(folder.file(kCommercialPending), folder.file(file),
                                                               std::filesystem::copy_options::overwrite_existing);
    const int previous = W.selected();
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    dbf::WorkArea& w = W.open(folder.file(file), "LLENAR", opt);
    W.select(w.number());
    w.zap();
    for (const WorkLine& l : lines) {
      ASSERT_TRUE(w.append_blank());
      auto put = [&](const char* f, const Value& v) { w.put(w.field_index(f), v); };
      put("NO_PARTE", Value::str(l.item));
      put("TIPO", Value::str(l.kind));
      put("NUMERO", Value::str(l.number));
      put("CANTIDAD", Value::num(l.quantity, -1, 2));
      put("PRECI_TOT", Value::num(l.amount, -1, 2));
      put("DESC", Value::num(l.desc, -1, 2));
      put("IVA", Value::str(l.vat));
      put("BULTOS", Value::num(l.bultos, -1, 2));
      put("MARCA", Value::logical(l.marca));
      put("BODEGA", Value::str("01"));
      put("CANT_PEDID", Value::num(sales::kNoOrder, -1, 2));
      put("NPEDIDO", Value::str(l.origin));
      put("ORDEN_PROD", Value::str(l.order));
      put("FECHA", Value::str("20260110"));
      put("HORA", Value::str("09:30:00"));
    }
    w.commit();
    W.close(w.number());
    opt.shared = true;
    W.open(folder.file(file), alias, opt);
    W.select(previous);
  }

  static double num(const char* name) { return xb::var_number(name); }
  static std::string text(const char* name) { return xb::rtrim_text(xb::var_text(name)); }

  // The work table's live lines as "ITEM QUANTITY AMOUNT VAT".
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    dbf::WorkArea& b = *sales::work_lines();
    const uint32_t at = b.recno();
    for (b.go_top(); !b.eof(); b.skip(1)) {
      if (b.deleted()) continue;
      char figures[64];
      std::snprintf(figures, sizeof figures, "%.2f %.2f", b.get(b.field_index("CANTIDAD")).n(),
                    b.get(b.field_index("PRECI_TOT")).n());
      out.push_back(xb::rtrim_text(b.get(b.field_index("NO_PARTE")).s()) + " " + figures + " " +
                    b.get(b.field_index("IVA")).s());
    }
    b.go_to(at);
    return out;
  }

  std::vector<std::string> declared_;

  bool warned(const std::string& what) const {
    for (const std::string& m : messages)
      if (m.find(what) != std::string::npos) return true;
    return false;
  }
};

}  // namespace salestest
