// OutputFile: a text file that an output stream (the printer set to a file,
// the alternate file) writes to, created afresh or appended to.
//
// Bytes are written through at once, so a file read while the stream is
// still open (a spool file shown during a report) holds everything written
// so far. A name without an extension takes the stream's default one. A file
// that cannot be created, or a write that fails (full disk), goes to the
// error handler as a Spanish error: Retry tries again, Default drops that
// output. GUI thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace xb {

class OutputFile {
 public:
  // Opens `name` (the DOS-style name the program gave); nullptr when it
  // could not be opened and the handler answered Default.
  static std::unique_ptr<OutputFile> open(std::string_view name, std::string_view default_ext, bool append);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  const std::string& path() const { return path_; }

 private:
  OutputFile(std::FILE* f, std::string path) : file_(f), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
};

}  // namespace xb
