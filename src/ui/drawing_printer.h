// Drawing helpers for print-form scripts: LINEA, CAJARECT and CAJAROUND
// draw a line, a rectangle and a rounded rectangle on a printer page.
//
// The printer is an xBase object over a kit PrintDocument (a PDF file, or
// page images in tests), made by printer_object; scripts hand it to the
// helpers and may send it StartPage, EndPage, End, Cmtr2Pix(row, col),
// nVertRes, nHorzRes, nLogPixelX and nLogPixelY. Mode 1 takes centimetres
// (dots = cm * dpi / 2.54), mode 2 device units. A pen is a width in dots,
// an object answering nWidth (and nColor), or NIL for one dot in black.
// A helper given no printer, or a printer already ended, draws nothing and
// answers .F. (an ended PDF is complete and is not written again).
#pragma once

#include <memory>

#include "kit/print_document.h"
#include "xbase/value.h"

namespace ui {

xb::Value printer_object(std::shared_ptr<kit::PrintDocument> doc);
// The document behind a printer object, or nullptr.
std::shared_ptr<kit::PrintDocument> printer_of(const xb::Value& v);

struct Pen {
  int width = 1;
  kit::Color color = kit::rgb(0, 0, 0);
};
Pen pen_of(const xb::Value& v);

// The box (top, left, bottom, right) in the document's dots.
struct DotBox {
  int top = 0, left = 0, bottom = 0, right = 0;
};
DotBox dots_of(const kit::PrintDocument& doc, double top, double left, double bottom, double right, int mode);

bool LINEA(kit::PrintDocument& doc, const DotBox& b, const Pen& pen);
bool CAJARECT(kit::PrintDocument& doc, const DotBox& b, const Pen& pen);
bool CAJAROUND(kit::PrintDocument& doc, const DotBox& b, const Pen& pen, int corner_w, int corner_h);

}  // namespace ui
