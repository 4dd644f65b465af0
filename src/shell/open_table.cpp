/*
 * Opens a table shared in a new work area, and lets the user retry as long as the error handler
 * answers Retry. On a sharing violation the text names the other terminal; any other error uses
 * the engine's message. Any other answer returns nullptr, so callers must check it.
 */
#include "shell/open_table.h"

#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "xbase/error.h"

namespace shell {

dbf::WorkArea* open_shared(const std::string& file, const std::string& alias, const char* operation) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = true;
  for (;;) {
    try {
      return &dbf::workareas().open(file, alias, opt);
    } catch (const dbf::DbfError& e) {
      xb::Error err;
      err.gen_code = xb::EG_OPEN;
      err.sub_system = "DBFCDX";
      err.description = e.os_code() == dbf::kSharingViolation ? "Archivo en uso por otra terminal: " + file
                                                              : std::string(e.what());
      err.operation = operation;
      err.filename = file;
      err.os_code = e.os_code();
      err.can_retry = true;
      err.can_default = true;
      // Each failed attempt raises a fresh error. Only Retry loops back to open again.
      if (xb::raise(err) != xb::ErrorAction::Retry) return nullptr;
    }
  }
}

}  // namespace shell
