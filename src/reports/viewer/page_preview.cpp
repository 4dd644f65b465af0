#include "reports/viewer/page_preview.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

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
  ~PreviewState() {
    std::error_code ec;
    if (!picture.empty()) std::filesystem::remove(picture, ec);
  }
  void render() {
    const bool wide = layout.page.landscape;
    const double w_in = layout.page.paper == kit::PageSetup::Paper::Legal ? (wide ? 14.0 : 8.5) : (wide ? 11.0 : 8.5);
    const double h_in = layout.page.paper == kit::PageSetup::Paper::Legal ? (wide ? 8.5 : 14.0) : (wide ? 8.5 : 11.0);
    const int dpi = std::max(20, static_cast<int>(std::min(kCanvasW / w_in, kCanvasH / h_in)));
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
  state->render();

  auto window = std::make_unique<kit::Dialog>("PREVIEW", name);
  kit::Dialog& dlg = *window;
  dlg.default_size(kCanvasW + 150, kCanvasH + 16);
  kit::Canvas canvas = dlg.canvas(kPage);
  canvas.place(8, 8, kCanvasW, kCanvasH);
  canvas.on_paint([state](kit::Painter& p) {
    p.fill(0, 0, p.width(), p.height(), kit::rgb(128, 128, 128));
    p.image(0, 0, state->picture);
  });
  kit::Say page_text = dlg.say(kPageText, state->caption());
  page_text.place(kCanvasW + 16, 8, 126, 22);
  kit::Button previous = dlg.button(kPrevious, "&Anterior");
  previous.place(kCanvasW + 16, 40, 126, 26);
  kit::Button next = dlg.button(kNext, "&Siguiente");
  next.place(kCanvasW + 16, 72, 126, 26);
  // Shows page `page` (kept within the report) and offers only the moves
  // that lead somewhere.
  auto show = [state, canvas, page_text, previous, next](int page) mutable {
    if (page != state->page) {
      state->page = std::clamp(page, 1, state->pages);
      state->render();
      canvas.repaint();
    }
    page_text.set_text(state->caption());
    previous.enable(state->page > 1);
    next.enable(state->page < state->pages);
  };
  previous.action([state, show]() mutable { show(state->page - 1); });
  next.action([state, show]() mutable { show(state->page + 1); });
  show(1);
  dlg.button(kPrint, "&Imprimir", [state] { print_on_normal_printer(state->path, state->layout); }).place(kCanvasW + 16, 112, 126, 26);
  dlg.button(kPdf, "Guardar &PDF", [state] {
       const std::string pdf = pdf_name_for(state->original);
       const std::string problem = write_spool_pdf(state->path, state->layout, pdf);
       if (problem.empty()) kit::msg_info("Informe guardado en " + pdf, "Guardar PDF");
       else kit::msg_alert(problem, "Atención.....");
     }).place(kCanvasW + 16, 144, 126, 26);
  kit::Dialog* self = &dlg;
  dlg.button(kClose, "&Cerrar", [self] { self->end(0); }).cancel().place(kCanvasW + 16, 184, 126, 26);
  adopt_report_window(std::move(window));
  return true;
}

}  // namespace viewer
