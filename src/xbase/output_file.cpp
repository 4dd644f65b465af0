#include "xbase/output_file.h"

#include <cerrno>

#include "xbase/error.h"
#include "xbase/paths.h"

namespace xb {

namespace {

// The name with `ext` added when its last component has no ".".
std::string with_extension(std::string_view name, std::string_view ext) {
  std::string n(name);
  const size_t slash = n.find_last_of("\\/:");
  const size_t dot = n.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos && !ext.empty()) n += ext;
  return n;
}

// Hands a failure to the handler; true when it answered Retry.
bool retry_after(int gen_code, const std::string& what, const std::string& file, int os_code) {
  Error e;
  e.gen_code = gen_code;
  e.description = what + " " + file;
  e.operation = gen_code == EG_CREATE ? "SET PRINTER/ALTERNATE TO" : "?";
  e.filename = file;
  e.os_code = os_code;
  e.can_retry = true;
  e.can_default = true;
  return raise(e) == ErrorAction::Retry;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(std::string_view name, std::string_view default_ext, bool append) {
  const std::string given = with_extension(name, default_ext);
  for (;;) {
    const std::string path = resolve_path(given);
    if (std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb"))
      return std::unique_ptr<OutputFile>(new OutputFile(f, path));
    if (!retry_after(EG_CREATE, "No se puede crear el archivo", given, errno)) return nullptr;
  }
}

OutputFile::~OutputFile() { std::fclose(file_); }

void OutputFile::write(std::string_view bytes) {
  size_t done = 0;  // a retry writes only what the failed try left
  for (;;) {
    done += std::fwrite(bytes.data() + done, 1, bytes.size() - done, file_);
    if (done == bytes.size() && std::fflush(file_) == 0) return;
    const int os = errno;
    std::clearerr(file_);
    if (!retry_after(EG_WRITE, "No se puede escribir en el archivo", path_, os)) return;
  }
}

}  // namespace xb
