/*
 * Checks the program folder before the start writes anything, then recreates the empty
 * invoice-definition table and reads the printer codes. check_program_folder first proves that a
 * new file can be created in the current folder, turning an errno into the reason shown to the
 * user. It then tries to open each table of kStartTables that xb::find_file locates, and returns
 * the first fault. recreate_deffac and load_printer_codes report table failures by raising xbase
 * errors to the error handler instead of returning them.
 */
#include "shell/startup_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/engine_error.h"
#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/open_table.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"
#include "xbase/paths.h"

namespace shell {

namespace {

using xb::Value;

// Returns the field's text, or an empty string when the work area has no field of that name
// (field_index below zero), so a table lacking CODCHAR or TYPE gives blank entries instead of an
// error.
std::string field_text(dbf::WorkArea& a, const char* name) {
  int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).s();
}

// The tables of the program folder that the start and the login read, with
// what each holds as the user knows it.
struct StartTable {
  // File name as passed to xb::find_file; a name that is not found is skipped by
  // check_program_folder.
  const char* file;
  // User-facing description of the table, placed in the StartFileFault when the file fails to
  // open.
  const char* what;
};
// Order matters: check_program_folder reports only the first entry that fails, so earlier tables
// are reported ahead of later ones.
constexpr StartTable kStartTables[] = {
    {"Saclaves.org", "La tabla de usuarios"},
    {"ZQCTL.ORG", "El catálogo de empresas"},
    {"zqMenu.ini", "La tabla del menú"},
    {"CODCHAR.DBF", "La tabla de códigos de impresora"},
    {"ZQINS.ORG", "La tabla de impresoras"},
    {"zqTpClie.dbf", "La tabla de clientes especiales"},
};

// Maps the errno left by creating the probe to the reason shown. Read-only, permission and
// full-disk codes get fixed texts; any other code, for example EIO, gets the generic text with
// strerror's message in parentheses.
std::string write_failure(int err) {
  switch (err) {
    case EROFS: return "la carpeta está en un disco de sólo lectura";
    case EACCES:
    case EPERM: return "no hay permiso para escribir en la carpeta";
    case ENOSPC:
    case EDQUOT: return "el disco está lleno";
    default: return std::string("no se puede escribir en la carpeta (") + std::strerror(err) + ")";
  }
}

// Whether a new file can be made in the folder (the probe is removed again).
std::optional<StartFileFault> check_writable(const std::filesystem::path& folder) {
  // The process id in the name keeps simultaneous starts on a shared folder from using the same
  // probe file.
  const std::filesystem::path probe = folder / (".zq-prueba-escritura-" + std::to_string(::getpid()));
  // O_EXCL makes the open fail instead of reusing an existing file, so success shows that a new
  // file was created.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;  // a leftover of a process with our number
    // errno is passed on before any other call can change it; the fault names the folder itself as
    // the file.
    return StartFileFault{folder.string(), "La carpeta del programa", write_failure(errno)};
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return std::nullopt;
}

}  // namespace

std::optional<StartFileFault> check_program_folder() {
  std::error_code ec;
  // The error_code overload keeps a failing current_path from throwing.
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  // Writability is checked first, so a read-only folder is reported even when a table is also
  // damaged.
  if (auto fault = check_writable(folder)) return fault;
  for (const StartTable& t : kStartTables) {
    const auto path = xb::find_file(t.file);
    if (!path) continue;
    try {
      // The opened table is not kept; only whether the open throws matters here.
      dbf::Table::open(*path, true, true);
    } catch (const dbf::DbfError& e) {
      // A sharing violation means another terminal holds the table; it is not a fault, and the
      // loop goes on to the next table.
      if (e.os_code() == dbf::kSharingViolation) continue;
      // Any other open error ends the check, so later tables are not tried.
      return StartFileFault{t.file, t.what, e.what()};
    }
  }
  return std::nullopt;
}

void recreate_deffac() {
  const std::string path = dbf::resolve_file("ZQdeffac.org", ".dbf");
  // Another terminal working with it keeps it: the program folder is shared.
  if (xb::file_in_use(path)) return;
  try {
    // The table is made with a single character field LINEA, 250 wide.
    dbf::Table::create(path, {{"LINEA", 'C', 250, 0}});
  } catch (const dbf::DbfError& e) {
    // The DbfError becomes an xbase creation error that names the routine INICIO and the file, so
    // the handler can show which table failed.
    xb::Error err = dbf::runtime_error(e, xb::EG_CREATE, "INICIO", "ZQdeffac.org");
    // can_default allows the handler to let the start go on past this failure; xb::raise then
    // hands the error over.
    err.can_default = true;
    xb::raise(err);
  }
}

Value load_printer_codes() {
  std::vector<Value> codes;
  dbf::WorkAreas& w = dbf::workareas();
  // keep holds the selection that was current on entry; its destructor runs on every way out,
  // including the early return and a throw.
  dbf::AreaSelect keep(w, w.selected());
  dbf::WorkArea* area = runner::open_shared("CODCHAR.DBF", "CODCHAR", "INICIO");
  if (!area) return Value::array(std::move(codes));
  // The closer is built only after the open succeeded, so only an area that was really opened gets
  // closed, on every way out.
  runner::AreaCloser close(area->number());
  try {
    for (area->go_top(); !area->eof(); area->skip(1))
      codes.push_back(Value::array({Value::str(field_text(*area, "CODCHAR")), Value::str(field_text(*area, "TYPE"))}));
  } catch (const dbf::DbfError& e) {
    // A read failure partway through the scan is reported as a corruption error of INICIO.
    dbf::throw_runtime_error(e, xb::EG_CORRUPTION, "INICIO");
  }
  return Value::array(std::move(codes));
}

}  // namespace shell
