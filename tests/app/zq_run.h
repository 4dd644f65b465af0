// Running the real program in tests: a fresh copy of the generated program
// folder, and ZQ started in it on the offscreen platform with a scenario,
// its transcript and the state dump.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace app_test {

// A temporary copy of build/program, removed at the end.
class ProgramCopy {
 public:
  ProgramCopy();
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  // Writes a table from table-source text (the format of install/*.tbl).
  void write_table(const std::string& name, const std::string& source) const;
  void write(const std::string& name, const std::string& bytes) const;
  // Replaces the first line of ZQINICI.ZQ that contains `from` by `to`.
  void edit_script(const std::string& from, const std::string& to) const;
  // Adds CR LF-ended script lines at the end of ZQINICI.ZQ (run at start-up).
  void append_to_startup(const std::string& lines) const;

 private:
  std::filesystem::path dir_;
};

struct RunResult {
  int status = -1;          // exit status, or -1 when it did not end normally
  std::string transcript;   // UTF-8, as written
  std::string dump;         // the state dump (UTF-8), empty when none was written
  std::string err;          // standard error (UTF-8)
};

struct RunOptions {
  std::string scenario;       // scenario text (UTF-8); empty: a scenario that expects nothing
  std::vector<std::string> args;
  bool stop_after_dump = false;  // end the start once the state is written
  // Run as a user who does not own the program folder (when the test runs
  // as root, whom no permission stops): makes a read-only folder read-only.
  // The program runs then from a copy beside the folder: the other user may
  // not reach the build.
  bool as_other_user = false;
  std::vector<std::string> env = {};  // more "NAME=value" settings, over the usual ones
};

// The setting (for RunOptions::env) of an offscreen screen of the given
// size, written beside the folder.
std::string screen_setting(const ProgramCopy& folder, int width, int height);

// Why a run as_other_user cannot work here (the user nobody cannot read the
// folder or write beside it), or empty when it can.
std::string why_other_user_cannot_run(const ProgramCopy& folder);

// Starts ZQ in `folder` and waits for it to end.
RunResult run_zq(const ProgramCopy& folder, const RunOptions& options = {});

// Starts ZQ in `folder` without waiting; once it ended (waitpid), collect_zq
// reads what it wrote under the same tag.
pid_t start_zq(const ProgramCopy& folder, const RunOptions& options, const std::string& tag);
RunResult collect_zq(const ProgramCopy& folder, const std::string& tag, int status);

// Waits until `file` exists, the sign a program started with start_zq
// (`running`) touches from its scenario; a failure when the program ends
// before, and a deadline that only keeps a broken build from hanging the
// suite.
void wait_for_sign(const std::string& file, pid_t running);

// Appends to the copy's table `file` a record with these fields (the table
// opened shared and closed again).
void append_record(const ProgramCopy& folder, const char* file,
                   const std::vector<std::pair<const char*, xb::Value>>& fields);
// Puts `value` into `field` of every record of the copy's table `file`
// whose `key_field` holds `key` (trailing blanks aside), the table opened
// alone and closed again.
void put_where(const ProgramCopy& folder, const char* file, const char* key_field, const char* key, const char* field,
               const xb::Value& value);

// The terminal identity the scenarios start with.
inline constexpr const char* kTerminalArg = "0ABCDEFGH001";
// That terminal's folder in the sample company, where a report sent "A
// archivo" is written under the name the user gives.
inline constexpr const char* kTerminalFolder = "PRUEBA/ABCDEFGH.001/";
// Scenario steps of a first start: the first-user dialog answered with the
// administrator "admin" and the password "secreto1".
inline const std::string kCreateAdmin =
    "window DLG_PRIMERUSUARIO\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  set 15 \"secreto1\"\n"
    "  press \"Crear\"\n";
// Entering PRUEBA, the catalogue's first row, from the company picker.
inline const std::string kEnterPrueba =
    "window SelecEmpr\n"
    "  set 101 1\n"
    "  press \"Aceptar\"\n";

// The closing question ("¿Desea terminar su sesión?") answered "Sí"; CP1252,
// so it goes inside u8() with the steps before it.
inline const std::string kAnswerClosingQuestion =
    "window ALERT\n"
    "  see \"¿Desea terminar su sesión?\"\n"
    "  press \"Sí\"\n";

// Log in, enter PRUEBA, and leave through the main window's close button.
inline const std::string kLoginAndLeave = kCreateAdmin + kEnterPrueba +
                                          "window MAIN\n"
                                          "  press \"Cerrar la aplicación\"\n"
                                          "window ALERT\n"
                                          "  press \"Sí\"\n";

// CP1252 test literals as the UTF-8 the program's files hold.
std::string u8(const std::string& cp1252);
std::string read_file(const std::filesystem::path& file);
// A report the user sent "A archivo" as `name` (kTerminalFolder).
inline std::filesystem::path report_file(const ProgramCopy& folder, const std::string& name) {
  return folder.file(kTerminalFolder + name);
}
// What a script's MEMOWRIT wrote into `file` of the folder, without its
// end-of-file mark.
inline std::string memowrit_text(const ProgramCopy& folder, const char* file) {
  const std::string s = read_file(folder.file(file));
  return s.substr(0, s.find('\x1A'));
}

// The field `field` of every live record of the copy's table `file` whose
// field `where` reads `value` (every record when `where` is null); none when
// the file or a field is missing. Read as text (column), a field is
// trimmed and a number is whole.
std::vector<xb::Value> field_values(const ProgramCopy& folder, const char* file, const char* field,
                                    const char* where = nullptr, const std::string& value = {});
std::vector<std::string> column(const ProgramCopy& folder, const char* file, const char* field,
                                const char* where = nullptr, const std::string& value = {});

// The step `png` that renders the window in view to `name` in the build's
// folder `shots` ("cards_png"), made when missing.
std::string png_step(const char* shots, const std::string& name);

// The line of `name` in a state dump ("NAME T value"), empty when absent.
std::string dump_line(const std::string& dump, const std::string& name);
// Whether the dump says the routine was registered ("# NAME .T.").
bool dump_has_routine(const std::string& dump, const std::string& name);
// The names listed after the dump's "[Rutinas registradas]" line, in order.
std::vector<std::string> dump_routines(const std::string& dump);

// The rows of PRUEBA's terminal registry as "TERMINAL|ACTIVO" (a failure
// is added unless there is exactly one registry file).
std::vector<std::string> registry_rows(const ProgramCopy& folder);

// Whether this build runs the start-up script (the script runner is there);
// found once with a clean start.
bool script_runner_present();

}  // namespace app_test
