// The text-printer form printer over the work table of the sample company,
// printed to LPT1 mapped to a file: pages that fill carry their sum to the
// next, the totals block prints only lines with an amount, a "NOR" form is
// filled, and a layout file cannot set anything but its own F_ names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/core_tables.h"
#include "sale_document.h"
#include "sales/form_printer.h"
#include "terminal/port_map.h"
#include "xbase/std_files.h"
#include "xbase/std_set.h"
#include "xbase/output_streams.h"

namespace {

using salestest::Line;
using xb::Value;

const std::string kReset = "\x1B@", kCompress = "\x0F", kCancel = "\x12";

struct Layout {
  std::string file, item, total;
};

class FormPrinter : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    SaleDocumentTest::SetUp();
    ASSERT_TRUE(common::ZQABRE());
    common::install_port_printing();
    xb::write_whole_file("Puertos.map", "LPT1 = device " + folder.file("lpt1.out") + "\n");
    xb::declare_public("CONTROL1", Value::str(kReset), true);
    xb::declare_public("COMPRIME", Value::str(kCompress), true);
    xb::declare_public("CONTROL2", Value::str(kCancel), true);
    xb::declare_public("WFORMA", Value::str("FAC"), true);
    // No surcharge, and the mode of the document itself rather than a chooser's.
    for (const char* rate : {"IVA_AS", "IVA_BS", "IVA_CS", "IVA_DS"}) xb::declare_public(rate, Value::num(0), true);
    xb::declare_public("XXRECARGO", Value::str(""), true);
    document("FC", "00000123");
  }

  // Two header rows, detail rows 2 to 5, the footer at row 6.
  void layout(const Layout& l, std::vector<xb::MemVar> more = {}) {
    std::vector<xb::MemVar> vars = {
        {"F_NH", Value::num(2)},
        {"F_NF", Value::num(3)},
        {"F_LC", Value::num(2)},
        {"F_NC", Value::num(4)},
        {"F_NOM_LONG", Value::num(12)},
        {"F_L01", Value::str("\"DOC \" + XTIPO + \" \" + XNUMERO")},
        {"F_P01", Value::num(0)},
        {"F_L02", Value::str("TRIM(XNOM_EMP) + \" NIT \" + TRIM(XRIF)")},
        {"F_P02", Value::num(1)},
        {"F_L03", Value::str("\"FIN\"")},
        {"F_P03", Value::num(6)},
        {"F_L_INV", Value::str(l.item)},
        {"F_L_COM", Value::str("\"  \" + XNOMBRE")},
        {"F_L_RESTO", Value::str(l.total)},
        {"F_FORMATO", Value::str("\"-\"")},
    };
    vars.insert(vars.end(), more.begin(), more.end());
    xb::write_mem_file(folder.file(l.file), vars);
  }

  // Prints and returns the pages, each as its rows (right-trimmed).
  std::vector<std::vector<std::string>> print(const std::string& file) {
    std::filesystem::remove(folder.file("lpt1.out"));
    xb::change_stream_set(xb::_SET_PRINTFILE, Value::str("LPT1"));
    EXPECT_TRUE(sales::IMPRIMIR(file));
    xb::change_stream_set(xb::_SET_PRINTFILE, Value::str(""));
    std::string out;
    EXPECT_TRUE(xb::read_whole_file(folder.file("lpt1.out"), out));
    // The set-up codes open the printing, the cancel code closes it after the last page.
    EXPECT_EQ(out.substr(0, 3), kReset + kCompress);
    EXPECT_EQ(out.substr(out.size() < 2 ? 0 : out.size() - 2), "\x0C" + kCancel);
    out = out.substr(3, out.size() - 5);
    std::vector<std::vector<std::string>> pages(1);
    size_t at = 0;
    std::string row;
    auto end_row = [&] {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      pages.back().push_back(row);
      row.clear();
    };
    while (at < out.size()) {
      if (out.compare(at, 2, "\r\n") == 0) {
        end_row();
        at += 2;
      } else if (out[at] == '\x0C') {
        end_row();
        pages.emplace_back();
        ++at;
      } else {
        row += out[at++];
      }
    }
    end_row();
    return pages;
  }

  const Layout invoice{"FACTURA1.MEM",
                       "PADR(XNO_PARTE,5) + PADR(XNOMBRE,12) + STR(XCANTIDAD,5,1) + STR(XPRECIO,8,2) + STR(XMONTO1,8)",
                       "PADR(XTIT,22) + STR(XMONTO2,9,2)"};
  const std::vector<Line> invoice_lines{{"A001", "A", 2, 1000},
                                        {"A002", "A", 1, 500},
                                        {"ENTREGAR EN BODEGA", "", 0, 0},
                                        {"M001", "B", 1, 300},
                                        {"XYZ9", "A", 1, 200}};
};

using Pages = std::vector<std::vector<std::string>>;

const std::vector<std::string> kHeader = {"DOC FC 00000123", "EMPRESA DE PRUEBA NIT 900000001-1"};

std::vector<std::string> page(std::vector<std::string> detail) {
  std::vector<std::string> p = kHeader;
  p.insert(p.end(), detail.begin(), detail.end());
  p.push_back("FIN");
  return p;
}

// Five lines on four detail rows: the first page carries 1500 on; the
// second fills with the last two lines, so the totals go to a third page.
// An unknown code prints its text as the name and no code; the line without
// a VAT class is a comment; class B (rate 0) and the zero freight print no
// total line.
TEST_F(FormPrinter, PagesCarryTheirSumAndTheTotalsPrintOnlyLinesWithAnAmount) {
  layout(invoice);
  buffer(invoice_lines);
  const Pages expected = {
      page({"A001 TORNILLO HEX  2.0  500.00    1000", "A002 TUERCA HEXAG  1.0  500.00     500", "  ENTREGAR EN",
            "Suma y Sigue            1500.00"}),
      page({"Suma Anterior           1500.00", "M001 CINTA METRIC  1.0  300.00     300",
            "     XYZ9          1.0  200.00     200", "Suma y Sigue            2000.00"}),
      page({"Suma Anterior           2000.00", "SUBTOTAL                2000.00", "BASE IMP.    16.00 %    1700.00",
            "CUOTA I.V.A. 16.00 %     272.00"}),
  };
  EXPECT_EQ(print(invoice.file), expected);
}

// VAT included in prices: no class lines, so the one total line fits
// under the last lines; a document discount adds its two lines.
TEST_F(FormPrinter, VatModeThreePrintsNoClassLinesAndADiscountAddsItsLines) {
  layout(invoice);
  buffer(invoice_lines);
  xb::declare_public("XRECARGO", Value::str("3"), true);
  Pages pages = print(invoice.file);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], page({"Suma Anterior           1500.00", "M001 CINTA METRIC  1.0  300.00     300",
                             "     XYZ9          1.0  200.00     200", "SUBTOTAL                2000.00"}));

  // Without VAT the discount is the amount off the lines.
  buffer({{"A001", "A", 2, 1000}});
  xb::declare_public("XRECARGO", Value::str("0"), true);
  xb::declare_public("XDESCUENTO", Value::num(10, 6, 2), true);
  const Pages one = {page({"A001 TORNILLO HEX  2.0  500.00    1000", "SUBTOTAL                1000.00",
                           "DESCUENTO/TOTAL FACTUR  -100.00", "SUBTOTAL                 900.00"})};
  EXPECT_EQ(print(invoice.file), one);
}

// A delivery note on a "NOR" form: units, units per box and boxes per line
// (a line of units only has none), the free rows filled, the footer told
// the boxes and units.
TEST_F(FormPrinter, ADeliveryNoteOnAFilledFormCarriesBoxesAndUnits) {
  xb::declare_public("WFORMA", Value::str("ALB"), true);
  document("FA", "00000007");
  const Layout note{"REMI_NOR.MEM", "PADR(XNO_PARTE,5) + STR(XCANTIDAD,5) + STR(XCAN_BUL,5) + STR(XMONTO1,4)",
                    "PADR(XTIT,14) + STR(XMONTO1,4) + STR(XMONTO2,6)"};
  layout(note, {{"F_L03", Value::str("\"BULTOS\" + STR(XMONTO1,4) + \" UNIDADES\" + STR(XMONTO2,6)")}});
  buffer({{"A001", "A", 60, 6000}, {"A002", "A", 7, 700}});
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_to(1);
  b.put(b.field_index("BULTOS"), Value::num(5, 6, 0));
  b.go_to(2);
  b.put(b.field_index("BULTOS"), Value::num(-1, 6, 0));
  b.commit();
  const Pages expected = {{"DOC FA 00000007", "EMPRESA DE PRUEBA NIT 900000001-1", "A001    60   12   5",
                           "A002     7    0   0", "-", "-", "BULTOS   5 UNIDADES    67"}};
  EXPECT_EQ(print(note.file), expected);
}

// A layout file holding other names (a path, a public of the program)
// restores none of them.
TEST_F(FormPrinter, TheLayoutRestoresOnlyItsOwnNames) {
  layout(invoice, {{"G_CAMINO", Value::str("/tmp/otra/")}, {"CONTROL2", Value::str("X")}});
  buffer({{"A001", "A", 1, 500}});
  const std::string path = xb::var_text("G_CAMINO");
  print(invoice.file);
  EXPECT_EQ(xb::var_text("G_CAMINO"), path);
  EXPECT_EQ(xb::var_text("CONTROL2"), kCancel);
  EXPECT_FALSE(xb::var_exists("F_NH")) << "the layout's names live only while it prints";
}

}  // namespace
