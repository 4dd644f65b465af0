// The drawing helpers by name: PAINTDEGRADE on a dialog and on a device
// context, DRAWALPHA blending an image with its own transparency, and the
// print-form helpers LINEA, CAJARECT and CAJAROUND on printer pages.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/painter.h"
#include "kit/print_document.h"
#include "ui/drawing.h"
#include "ui/drawing_printer.h"
#include "ui_pixels.h"
#include "ui_test_support.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

Value ev(const std::string& text) { return xb::eval(text); }

TEST(DrawingByName, PaintDegradeOnADialogTurnsBackAtTheMiddle) {
  auto dlg = std::make_shared<kit::Dialog>("DEGRADE", "Degradado");
  dlg->set_size(120, 100);
  xb::declare_public("ODLG", kit::dialog_value(dlg), true);
  // From (100,100,110) one step a pixel row, lighter down to the middle.
  ASSERT_TRUE(ev("PAINTDEGRADE(ODLG, 7234660, 1, .F., .T., .T.)").l());
  const std::string file = uitest::png_path("degradado.png");
  ASSERT_TRUE(dlg->save_png(file));
  const QImage im = uitest::load_png(file);
  ASSERT_FALSE(im.isNull());
  const int h = im.height();  // the client area the bands cover
  const int n = h % 2 == 0 ? h : h - 1;
  EXPECT_EQ(uitest::pixel(im, 60, 0), kit::rgb(100, 100, 110));
  EXPECT_EQ(uitest::pixel(im, 60, n / 2 - 1), kit::rgb(100 + n / 2 - 1, 100 + n / 2 - 1, 110 + n / 2 - 1));
  // Back towards the start colour over the lower half.
  const kit::Color low = uitest::pixel(im, 60, n - 1);
  EXPECT_LT(low.r, 100 + 3);
  EXPECT_EQ(uitest::pixel(im, 5, 10), uitest::pixel(im, 115, 10));  // bands run the whole width

  // Solid fills the area with the colour; no target paints nothing.
  ASSERT_TRUE(ev("PAINTDEGRADE(ODLG, 13287616, 1, .T.)").l());
  ASSERT_TRUE(dlg->save_png(file));
  const QImage solid = uitest::load_png(file);
  EXPECT_EQ(uitest::pixel(solid, 60, 0), kit::rgb(192, 192, 202));
  EXPECT_EQ(uitest::pixel(solid, 60, solid.height() - 1), kit::rgb(192, 192, 202));
  EXPECT_FALSE(ev("PAINTDEGRADE(NIL, 0, 1)").l());
  xb::set_var("ODLG", Value());
}

TEST(DrawingByName, DrawAlphaBlendsByTheImagesOwnAlpha) {
  // A 4x4 image: opaque red on the left half, half-transparent blue on the right.
  QImage logo(4, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) logo.setPixelColor(x, y, x < 2 ? QColor(255, 0, 0, 255) : QColor(0, 0, 255, 128));
  const std::string image = uitest::png_path("logo_alfa.png");
  ASSERT_TRUE(logo.save(QString::fromStdString(image)));
  xb::declare_public("CLOGO", Value::str(image), true);
  xb::declare_public("NDC", Value(), true);

  kit::Dialog dlg("ALFA", "Alfa");
  dlg.set_size(40, 30);
  bool drew = false;
  dlg.on_paint([&](kit::Painter& p) {
    p.fill(0, 0, p.width(), p.height(), kit::rgb(255, 255, 255));
    ui::DeviceContext dc(p);
    xb::set_var("NDC", Value::num(static_cast<double>(dc.handle())));
    drew = ev("DRAWALPHA(NDC, CLOGO, 10, 20)").l();  // row 10, column 20
  });
  const std::string file = uitest::png_path("alfa.png");
  ASSERT_TRUE(dlg.save_png(file));
  EXPECT_TRUE(drew);
  const QImage im = uitest::load_png(file);
  EXPECT_EQ(uitest::pixel(im, 20, 10), kit::rgb(255, 0, 0));
  const kit::Color half = uitest::pixel(im, 23, 13);
  EXPECT_NEAR(half.r, 127, 2);
  EXPECT_NEAR(half.b, 255, 1);
  EXPECT_EQ(uitest::pixel(im, 19, 10), kit::rgb(255, 255, 255));
  // Outside a paint the handle is stale: nothing to draw on.
  EXPECT_FALSE(ev("DRAWALPHA(NDC, CLOGO, 10, 20)").l());
}

class PrintForms : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = kit::PrintDocument::image(400, 300, 254);  // 100 dots a centimetre
    xb::declare_public("OPRN", ui::printer_object(doc), true);
  }
  void TearDown() override { xb::set_var("OPRN", Value()); }
  std::shared_ptr<kit::PrintDocument> doc;
};

TEST_F(PrintForms, LinesAndBoxesLandWhereTheirCentimetresSay) {
  struct Case {
    const char* call;
    int x, y;  // a dot that must be inked
    int bx, by;  // a dot that must stay white
  } cases[] = {
      {"LINEA(0.5, 0.5, 0.5, 3, OPRN, 3)", 200, 50, 200, 56},          // 3 dots thick at row 50
      {"LINEA(1, 3.5, 2.5, 3.5, OPRN)", 350, 180, 352, 180},             // vertical, one dot
      {"CAJARECT(100, 10, 290, 60, OPRN, 1, 2)", 10, 200, 30, 200},      // device units
      {"CAJARECT(0.1, 0.1, 0.4, 1, OPRN, 2)", 50, 10, 50, 25},           // its top edge
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ev(c.call).l()) << c.call;
    EXPECT_EQ(doc->pixel(1, c.x, c.y), kit::rgb(0, 0, 0)) << c.call;
    EXPECT_EQ(doc->pixel(1, c.bx, c.by), kit::rgb(255, 255, 255)) << c.call;
  }
  EXPECT_TRUE(doc->save_png(1, uitest::png_path("formulario.png")));
}

TEST_F(PrintForms, RoundBoxesCutTheirCornersAndAMissingPrinterDrawsNothing) {
  ASSERT_TRUE(ev("CAJAROUND(0.5, 0.5, 2.5, 3.5, OPRN, 2, 60, 60)").l());
  EXPECT_LT(doc->pixel(1, 200, 50).r, 128);    // top edge, middle
  EXPECT_LT(doc->pixel(1, 50, 150).r, 128);    // left edge, middle
  EXPECT_EQ(doc->pixel(1, 50, 50), kit::rgb(255, 255, 255));  // the rounded-off corner
  EXPECT_EQ(doc->pages(), 1);
  ev("OPRN:EndPage()");
  ev("LINEA(1, 1, 1, 2, OPRN)");
  EXPECT_EQ(doc->pages(), 2);
  EXPECT_EQ(ev("OPRN:Cmtr2Pix(1, 2)[2]").n(), 200);
  for (const char* call : {"LINEA(1, 1, 1, 2, NIL)", "CAJARECT(1, 1, 2, 2, 'impresora')",
                           "CAJAROUND(1, 1, 2, 2)"})
    EXPECT_FALSE(ev(call).l()) << call;
}

TEST(PrintFormsPdf, APdfPrinterWritesADocumentWithItsPages) {
  const std::string file = uitest::png_path("formulario.pdf");
  std::filesystem::remove(file);
  {
    auto doc = std::shared_ptr<kit::PrintDocument>(kit::PrintDocument::pdf(file, 300));
    xb::declare_public("OPRN", ui::printer_object(doc), true);
    EXPECT_TRUE(ev("CAJARECT(1, 1, 5, 10, OPRN, 4)").l());
    ev("OPRN:EndPage()");
    EXPECT_TRUE(ev("CAJAROUND(1, 1, 5, 10, OPRN, 4, 80, 80)").l());
    EXPECT_TRUE(ev("OPRN:End()").l());
    EXPECT_EQ(doc->pages(), 2);
    // An ended document is whole: drawing on it is refused, not a new file.
    EXPECT_FALSE(ev("LINEA(1, 1, 1, 5, OPRN)").l());
    EXPECT_EQ(doc->pages(), 2);
    xb::set_var("OPRN", Value());
  }
  std::ifstream in(file, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // Two page objects, besides the page tree.
  size_t pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, 2u);
}

}  // namespace
