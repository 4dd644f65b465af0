/*
 * Exposes a kit PrintDocument to scripts as a TPRINTER object and implements the line and box
 * helpers on it. Each by-name helper reads the same layout: top, left, bottom, right, printer,
 * pen, then a mode. It converts the box with dots_of and the pen with pen_of, then draws through
 * the document. A missing printer makes it answer false.
 */
#include "ui/drawing_printer.h"

#include <cmath>

#include "ui/registration.h"
#include "xbase/functions.h"

namespace ui {

namespace {

using xb::Args;
using xb::Value;

class PrinterObject : public xb::Object {
 public:
  explicit PrinterObject(std::shared_ptr<kit::PrintDocument> d) : doc(std::move(d)) {}
  std::string class_name() const override { return "TPRINTER"; }
  bool send(const std::string& msg, Args& a, Value& r) override {
    // StartPage and EndPage both close the current page through end_page.
    if (msg == "STARTPAGE" || msg == "ENDPAGE") {
      doc->end_page();
    } else if (msg == "END") {
      r = Value::logical(doc->finish());
    } else if (msg == "CMTR2PIX") {
      // Cmtr2Pix answers a two-element array, with each centimetre value converted to dots
      // separately.
      r = Value::array(std::vector<Value>{Value::integer(doc->cm_to_dots(xb::arg(a, 0).n())),
                                          Value::integer(doc->cm_to_dots(xb::arg(a, 1).n()))});
    } else if (msg == "NVERTRES") {
      r = Value::integer(doc->page_height());
    } else if (msg == "NHORZRES") {
      r = Value::integer(doc->page_width());
    } else if (msg == "NLOGPIXELX" || msg == "NLOGPIXELY") {
      r = Value::integer(doc->dpi());
    } else {
      return false;
    }
    return true;
  }
  std::shared_ptr<kit::PrintDocument> doc;
};

// The four coordinates, the printer, the pen and the mode of LINEA and
// CAJARECT; nullptr when the printer is missing.
kit::PrintDocument* unpack(const Args& a, DotBox& box, Pen& pen, int mode_arg) {
  std::shared_ptr<kit::PrintDocument> doc = printer_of(xb::arg(a, 4));
  if (!doc) return nullptr;
  // A negative mode_arg, or a non-numeric mode argument, selects mode 1 (centimetres).
  const int mode = mode_arg >= 0 && xb::arg(a, mode_arg).is_num() ? static_cast<int>(xb::arg(a, mode_arg).n()) : 1;
  box = dots_of(*doc, xb::arg(a, 0).n(), xb::arg(a, 1).n(), xb::arg(a, 2).n(), xb::arg(a, 3).n(), mode);
  pen = pen_of(xb::arg(a, 5));
  return doc.get();
}

}  // namespace

xb::Value printer_object(std::shared_ptr<kit::PrintDocument> doc) {
  return Value::object(std::make_shared<PrinterObject>(std::move(doc)));
}

std::shared_ptr<kit::PrintDocument> printer_of(const xb::Value& v) {
  if (!v.is_object()) return nullptr;
  auto* p = dynamic_cast<PrinterObject*>(v.o().get());
  return p ? p->doc : nullptr;
}

Pen pen_of(const xb::Value& v) {
  Pen pen;
  // A number is the width in dots; an object is asked for NWIDTH and NCOLOR, and an unanswered
  // message or a non-numeric reply keeps the default.
  if (v.is_num()) {
    pen.width = static_cast<int>(v.n());
  } else if (v.is_object()) {
    Args none;
    Value w, c;
    if (v.o()->send("NWIDTH", none, w) && w.is_num()) pen.width = static_cast<int>(w.n());
    if (v.o()->send("NCOLOR", none, c) && c.is_num()) pen.color = kit::from_number(static_cast<long>(c.n()));
  }
  // Any width below 1, including 0 or a negative number, becomes 1.
  if (pen.width < 1) pen.width = 1;
  return pen;
}

DotBox dots_of(const kit::PrintDocument& doc, double top, double left, double bottom, double right, int mode) {
  // Mode 2 values are already device units and are only rounded to the nearest dot (2.5 becomes
  // 3); any other mode is converted from centimetres.
  if (mode == 2)
    return {static_cast<int>(std::lround(top)), static_cast<int>(std::lround(left)),
            static_cast<int>(std::lround(bottom)), static_cast<int>(std::lround(right))};
  return {doc.cm_to_dots(top), doc.cm_to_dots(left), doc.cm_to_dots(bottom), doc.cm_to_dots(right)};
}

bool LINEA(kit::PrintDocument& doc, const DotBox& b, const Pen& pen) {
  // The document takes x before y, so left and right pair with the x coordinates.
  return doc.line(b.left, b.top, b.right, b.bottom, pen.color, pen.width);
}

bool CAJARECT(kit::PrintDocument& doc, const DotBox& b, const Pen& pen) {
  // The box becomes an origin plus width and height; a right edge left of the left edge gives a
  // negative width, which is passed on unchanged.
  return doc.rect(b.left, b.top, b.right - b.left, b.bottom - b.top, pen.color, pen.width);
}

bool CAJAROUND(kit::PrintDocument& doc, const DotBox& b, const Pen& pen, int corner_w, int corner_h) {
  return doc.round_rect(b.left, b.top, b.right - b.left, b.bottom - b.top, corner_w, corner_h, pen.color,
                        pen.width);
}

void register_printing_functions() {
  xb::register_functions({
      {"LINEA",
       [](Args& a) {
         DotBox b;
         Pen pen;
         kit::PrintDocument* doc = unpack(a, b, pen, 6);
         return Value::logical(doc && LINEA(*doc, b, pen));
       }},
      {"CAJARECT",
       [](Args& a) {
         DotBox b;
         Pen pen;
         kit::PrintDocument* doc = unpack(a, b, pen, 6);
         return Value::logical(doc && CAJARECT(*doc, b, pen));
       }},
      {"CAJAROUND",
       [](Args& a) {
         DotBox b;
         Pen pen;
         // CAJAROUND has no mode argument, so its box is always in centimetres; arguments 6 and 7
         // are the corner width and height.
         kit::PrintDocument* doc = unpack(a, b, pen, -1);
         return Value::logical(doc && CAJAROUND(*doc, b, pen, static_cast<int>(xb::arg(a, 6).n()),
                                                static_cast<int>(xb::arg(a, 7).n())));
       }},
  });
}

}  // namespace ui
