/*
 * Copies a list of files under a modal progress dialog. COPYFILES builds the dialog; its init
 * handler checks that each source exists and has a target, then runs STARTCOPY, which streams
 * every file in blocks and updates the labels and both meters after each block. The handler ends
 * the dialog and leaves the result in a captured flag that COPYFILES returns. By name, sources and
 * targets may each be one name or an array of names.
 */
#include "ui/copy_files.h"

#include <filesystem>
#include <fstream>

#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "ui/meter.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/paths.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

// Non-string array items are skipped, and any value that is neither a string nor an array gives an
// empty list.
std::vector<std::string> names(const xb::Value& v) {
  std::vector<std::string> out;
  if (v.is_str()) out.push_back(v.s());
  if (v.is_array())
    for (const auto& item : v.a()->items)
      if (item.is_str()) out.push_back(item.s());
  return out;
}

struct CopyDialog {
  kit::Say source, target, bytes;
  std::shared_ptr<TVMeter> file_meter, all_meter;
};

// A file that could not be read or written: told through the error
// handler, so it is logged too; its default lets the copy answer false.
void tell_copy_failure(const std::string& text) { xb::raise_failure("COPYFILES", text); }

// STARTCOPY: the copy loop. Returns false after reporting a failure.
bool STARTCOPY(CopyDialog& d, const std::vector<std::string>& sources, const std::vector<std::string>& targets,
               long block) {
  // Sizes are measured before any byte moves so the overall meter has its total from the start;
  // the error_code overload reports a failure without throwing.
  uintmax_t total = 0, done = 0;
  std::vector<uintmax_t> sizes;
  for (const auto& s : sources) {
    std::error_code ec;
    sizes.push_back(fs::file_size(xb::resolve_path(s), ec));
    total += sizes.back();
  }
  d.all_meter->SetTotal(static_cast<double>(total));
  // One buffer of `block` bytes serves every file; COPYFILES has already replaced a zero or
  // negative block with 10000.
  std::vector<char> buffer(static_cast<size_t>(block));
  for (size_t i = 0; i < sources.size(); ++i) {
    d.source.set_text("Origen: " + sources[i]);
    d.target.set_text("Destino: " + targets[i]);
    d.file_meter->SetTotal(static_cast<double>(sizes[i]));
    d.file_meter->Set(0);
    std::ifstream in(xb::resolve_path(sources[i]), std::ios::binary);
    // The target is truncated, so an existing file is overwritten, not appended to.
    std::ofstream out(xb::resolve_path(targets[i]), std::ios::binary | std::ios::trunc);
    if (!in || !out) {
      tell_copy_failure("No se pudo copiar " + sources[i] + " en " + targets[i]);
      return false;
    }
    uintmax_t file_done = 0;
    while (in) {
      in.read(buffer.data(), block);
      const std::streamsize got = in.gcount();
      // With block 10000 and a 25000-byte file the reads give 10000, 10000 and 5000 bytes; the
      // short last read also clears `in`, so the loop ends after writing it.
      if (got <= 0) break;
      out.write(buffer.data(), got);
      if (!out) {
        tell_copy_failure("No se pudo escribir " + targets[i]);
        return false;
      }
      file_done += static_cast<uintmax_t>(got);
      done += static_cast<uintmax_t>(got);
      d.bytes.set_text("Bytes copiados: " + std::to_string(done));
      d.file_meter->Set(static_cast<double>(file_done));
      d.all_meter->Set(static_cast<double>(done));
    }
    // Closing flushes the stream, so a write error that appears only at flush is still reported.
    out.close();
    if (!out) {
      tell_copy_failure("No se pudo escribir " + targets[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

bool COPYFILES(const std::vector<std::string>& sources, const std::vector<std::string>& targets, long block) {
  if (block <= 0) block = 10000;
  kit::Dialog dlg("COPY_FILES", "Copiando archivos");
  dlg.default_size(420, 190);
  dlg.set_closable(false);
  CopyDialog d;
  d.source = dlg.say(101, "Origen: ");
  d.source.place(14, 12, 392, 18);
  d.target = dlg.say(102, "Destino: ");
  d.target.place(14, 34, 392, 18);
  TVMeter::Spec spec;
  spec.x = 14;
  spec.y = 62;
  spec.width = 392;
  spec.height = 20;
  d.file_meter = TVMeter::New(dlg, 104, spec);
  d.bytes = dlg.say(103, "Bytes copiados: 0");
  d.bytes.place(14, 96, 392, 18);
  spec.y = 122;
  d.all_meter = TVMeter::New(dlg, 105, spec);
  bool ok = false;
  dlg.on_init([&] {
    for (const auto& s : sources) {
      std::error_code ec;
      if (!fs::is_regular_file(xb::resolve_path(s), ec)) {
        dlg.end(0);
        kit::msg_stop("Archivo no encontrado: " + s);
        return;
      }
    }
    // Extra targets are ignored; a shorter list is refused before anything is copied, naming the
    // first source without a target (3 sources and 2 targets name sources[2]).
    if (targets.size() < sources.size()) {
      dlg.end(0);
      kit::msg_stop("Falta el destino de " + sources[targets.size()]);
      return;
    }
    ok = STARTCOPY(d, sources, targets, block);
    dlg.end(ok ? 1 : 0);
  });
  dlg.activate();
  return ok;
}

void register_copy_functions() {
  xb::register_functions({
      {"COPYFILES",
       [](xb::Args& a) {
         const xb::Value& b = xb::arg(a, 2);
         return xb::Value::logical(COPYFILES(names(xb::arg(a, 0)), names(xb::arg(a, 1)),
                                             b.is_num() ? static_cast<long>(b.n()) : 10000));
       }},
  });
}

}  // namespace ui
