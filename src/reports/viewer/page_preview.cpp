#include "reports/viewer/page_preview.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/output_names.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/msgbox.h"
#include "kit/painter.h"
#include "reports/viewer/report_windows.h"
#include "reports/viewer/spool_copy.h"
#include "reports/viewer/spool_printing.h"

namespace viewer {

namespace {

constexpr int kPage = 101, kPageText = 102, kPrevious = 103, kNext = 104, kPrint = 105, kPdf = 106, kClose = 107;
constexpr int kCanvasW = 760, kCanvasH = 560;
// The controls stand in a column on the left, so a preview tiled narrow
// beside others keeps them in view; the page takes what is left.
constexpr int kColumnX = 8, kColumnW = 126, kCanvasX = kColumnX + kColumnW + 8;

// What the preview shows: the current page rendered to a picture file that
// the canvas paints; the picture goes when the preview goes.
struct PreviewState {
  std::string name, original;
  std::shared_ptr<SpoolCopy> copy;  // what is drawn, printed and saved
  std::string path;
  SpoolLayout layout;
  int pages = 0;
  int page = 1;
  std::string picture;
  int drawn_w = 0, drawn_h = 0;  // the canvas size the picture was drawn for
  ~PreviewState() {
    std::error_code ec;
    if (!picture.empty()) std::filesystem::remove(picture, ec);
  }
  // Draws the current page to fit a canvas of w x h pixels.
  void render(int w, int h) {
    drawn_w = w;
    drawn_h = h;
    const bool wide = layout.page.landscape;
    const double w_in = layout.page.paper == kit::PageSetup::Paper::Legal ? (wide ? 14.0 : 8.5) : (wide ? 11.0 : 8.5);
    const double h_in = layout.page.paper == kit::PageSetup::Paper::Legal ? (wide ? 8.5 : 14.0) : (wide ? 8.5 : 11.0);
    const int dpi = std::max(20, static_cast<int>(std::min(w / w_in, h / h_in)));
    auto doc = kit::PrintDocument::image(layout.page, dpi);
    std::string error;
    draw_spool(*doc, path, layout, page, error);
    if (doc->pages() == 0) doc->line(0, 0, 0, 0, kit::rgb(255, 255, 255));  // an empty report: a blank page
    doc->finish();
    if (picture.empty())
      picture = (std::filesystem::temp_directory_path() /
                 ("zq_preview_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".png"))
                    .string();
    doc->save_png(1, picture);
  }
  std::string caption() const { return "Página " + std::to_string(page) + " de " + std::to_string(pages); }
};

}  // namespace

std::string pdf_name_for(const std::string& path) {
  std::filesystem::path p(path);
  p.replace_extension(".pdf");
  return p.string();
}

bool open_preview(const std::string& name, const std::string& path, const SpoolLayout& layout) {
  auto state = std::make_shared<PreviewState>();
  state->name = name;
  state->original = path;
  state->copy = copy_of_spool(path);
  if (!state->copy) {
    kit::msg_alert("No se puede abrir el archivo " + name, "Atención.....");
    return false;
  }
  state->path = state->copy->path();
  state->layout = layout;
  state->pages = std::max(1, count_spool_pages(path, layout));
  state->render(kCanvasW, kCanvasH);

  auto window = std::make_unique<kit::Dialog>("PREVIEW", name);
  kit::Dialog& dlg = *window;
  dlg.default_size(kCanvasX + kCanvasW + 8, kCanvasH + 16);
  dlg.set_resizable(true);
  kit::Canvas canvas = dlg.canvas(kPage);
  canvas.place(kCanvasX, 8, kCanvasW, kCanvasH);
  canvas.follow_resize(true, true);
  canvas.on_paint([state](kit::Painter& p) {
    // A tiled or resized window: the page is drawn again to fit it whole.
    if (p.width() != state->drawn_w || p.height() != state->drawn_h) state->render(p.width(), p.height());
    p.fill(0, 0, p.width(), p.height(), kit::rgb(128, 128, 128));
    p.image(0, 0, state->picture);
  });
  kit::Say page_text = dlg.say(kPageText, state->caption());
  page_text.place(kColumnX, 8, kColumnW, 22);
  kit::Button previous = dlg.button(kPrevious, "&Anterior");
  previous.place(kColumnX, 40, kColumnW, 26);
  kit::Button next = dlg.button(kNext, "&Siguiente");
  next.place(kColumnX, 72, kColumnW, 26);
  // Shows page `page` (kept within the report) and offers only the moves
  // that lead somewhere.
  auto show = [state, canvas, page_text, previous, next](int page) mutable {
    if (page != state->page) {
      state->page = std::clamp(page, 1, state->pages);
      state->render(state->drawn_w, state->drawn_h);
      canvas.repaint();
    }
    page_text.set_text(state->caption());
    previous.enable(state->page > 1);
    next.enable(state->page < state->pages);
  };
  previous.action([state, show]() mutable { show(state->page - 1); });
  next.action([state, show]() mutable { show(state->page + 1); });
  show(1);
  dlg.button(kPrint, "&Imprimir", [state] { print_on_normal_printer(state->path, state->layout); }).place(kColumnX, 112, kColumnW, 26);
  dlg.button(kPdf, "Guardar &PDF", [state] {
       const std::string pdf = pdf_name_for(state->original);
       // The PDF goes beside its report; one already there is kept unless
       // the user says to replace it.
       if (!common::may_replace(pdf, pdf)) return;
       const std::string problem = write_spool_pdf(state->path, state->layout, pdf);
       if (problem.empty()) kit::msg_info("Informe guardado en " + pdf, "Guardar PDF");
       else kit::msg_alert(problem, "Atención.....");
     }).place(kColumnX, 144, kColumnW, 26);
  kit::Dialog* self = &dlg;
  dlg.button(kClose, "&Cerrar", [self] { self->end(0); }).cancel().place(kColumnX, 184, kColumnW, 26);
  adopt_report_window(std::move(window));
  return true;
}

}  // namespace viewer
