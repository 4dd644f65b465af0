/*
 * Opens a table shared in a new work area through retry_with_handler, which decides whether a
 * failed open is tried again; `area` stays nullptr when no open completes.
 */
#include "runner/open_table.h"

#include "dbf/engine_error.h"
#include "dbf/table.h"

namespace runner {

dbf::WorkArea* open_shared(const std::string& file, const std::string& alias, const char* operation) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = true;
  dbf::WorkArea* area = nullptr;
  dbf::retry_with_handler([&] { area = &dbf::workareas().open(file, alias, opt); }, xb::EG_OPEN, operation, file,
                          [&](const dbf::DbfError& e) {
                            // A sharing violation gets a Spanish message naming the file, and any
                            // other engine fault keeps the engine's own text.
                            return e.os_code() == dbf::kSharingViolation ? "Archivo en uso por otra terminal: " + file
                                                                         : std::string(e.what());
                          });
  return area;
}

}  // namespace runner
