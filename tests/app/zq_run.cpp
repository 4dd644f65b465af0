/*
 * Helpers behind the app scenario tests. ProgramCopy copies the built program folder into a fresh
 * temporary folder for each test and removes it when it goes out of scope. run_zq splits into
 * start_zq and collect_zq: the ZQ binary starts in that folder under Qt's offscreen platform with
 * a scenario file, the helper waits for it, then reads back its exit status, transcript, state
 * dump and stderr. Each run's files sit beside the folder under a tag from a process-wide counter
 * and are deleted once read. Other helpers read or change DBF tables through the dbf engine around
 * a run, parse the dump, and can run the program as user nobody when the tests run as root.
 */
#include "app/zq_run.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "table_source.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace app_test {

namespace fs = std::filesystem;

ProgramCopy::ProgramCopy() {
  std::random_device rd;
  // Two random numbers in the name keep folders of tests running at the same time apart.
  dir_ = fs::temp_directory_path() / ("zq_app_" + std::to_string(rd()) + std::to_string(rd()));
  fs::copy(fs::path(ZQ_BINARY_DIR) / "program", dir_, fs::copy_options::recursive);
}

// The error_code overload keeps the destructor from throwing when removal fails.
ProgramCopy::~ProgramCopy() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void ProgramCopy::write_table(const std::string& name, const std::string& source) const {
  xb::init_runtime();
  dbf::init_engine();
  // The table's text description is parsed and written as a DBF named `name` inside the copy.
  zqgen::write_table(zqgen::parse_table_source(source, name), (dir_ / name).string());
}

void ProgramCopy::write(const std::string& name, const std::string& bytes) const {
  // Binary mode keeps "\r\n" line ends in scripts as given. An existing file is overwritten.
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

// Replaces the whole line of ZQINICI.ZQ holding the first match of `from`. The line runs from just
// after the previous "\n" up to, not including, the next "\r\n". Example: in "A\r\nfoo bar\r\nB",
// "bar" is at 7, so begin is 3, end is 10, and "foo bar" becomes `to`. If no match is found the
// file is left as is. On the last line, end is npos and replace clamps to the end of the text.
void ProgramCopy::edit_script(const std::string& from, const std::string& to) const {
  std::string text = read_file(dir_ / "ZQINICI.ZQ");
  size_t at = text.find(from);
  if (at == std::string::npos) return;
  size_t begin = text.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  size_t end = text.find("\r\n", at);
  text.replace(begin, end - begin, to);
  write("ZQINICI.ZQ", text);
}

void ProgramCopy::append_to_startup(const std::string& lines) const {
  // The "\r\n" puts the added lines on a line of their own even when the script has no final line
  // break.
  write("ZQINICI.ZQ", read_file(dir_ / "ZQINICI.ZQ") + "\r\n" + lines);
}

// Test sources write accented scenario text in code page 1252; this turns it into UTF-8.
std::string u8(const std::string& cp1252) { return xb::cp1252_to_utf8(cp1252); }

// Writes a one-screen offscreen configuration of the given size at 96 dpi beside the folder. It
// returns a QT_QPA_PLATFORM setting that, passed in RunOptions::env, replaces start_zq's default.
std::string screen_setting(const ProgramCopy& folder, int width, int height) {
  const fs::path config = folder.path().string() + ".screen.json";
  std::ofstream(config) << "{\"screens\": [{\"name\": \"pantalla\", \"x\": 0, \"y\": 0, \"width\": " << width
                        << ", \"height\": " << height
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
  return "QT_QPA_PLATFORM=offscreen:configfile=" + config.string();
}

namespace {
std::string field_text(const xb::Value& v) {
  // Numbers become whole-number text, with the fraction cut by the cast, so 12.7 gives "12". Other
  // values are trimmed on both sides.
  return v.is_num() ? std::to_string(static_cast<long long>(v.n())) : xb::alltrim_text(v.s());
}
}  // namespace

// Decodes `field` from each record of `file` that is neither unreadable nor flagged deleted with
// '*'. Given `where`, it keeps only records whose `where` field, as field_text, equals `value`. A
// missing file or an unknown field name gives an empty list rather than a failure.
std::vector<xb::Value> field_values(const ProgramCopy& folder, const char* file, const char* field, const char* where,
                                   const std::string& value) {
  std::vector<xb::Value> out;
  if (!fs::exists(folder.file(file))) return out;
  auto t = dbf::Table::open(folder.file(file).string(), true, true);
  const int k = t->header().field_index(field);
  const int w = where ? t->header().field_index(where) : -1;
  if (k < 0 || (where && w < 0)) return out;
  std::string image;
  auto decoded = [&](int i) { return dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr); };
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    if (w >= 0 && field_text(decoded(w)) != value) continue;
    out.push_back(decoded(k));
  }
  return out;
}

std::vector<std::string> column(const ProgramCopy& folder, const char* file, const char* field, const char* where,
                                const std::string& value) {
  std::vector<std::string> out;
  // The same selection as field_values, each value turned into comparable text by field_text.
  for (const xb::Value& v : field_values(folder, file, field, where, value)) out.push_back(field_text(v));
  return out;
}

// Creates the build's screenshot folder and returns a ready "png" step to splice after a window's
// steps.
std::string png_step(const char* shots, const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / shots;
  fs::create_directories(dir);
  return "  png \"" + (dir / name).string() + "\"\n";
}

// Reads the whole file as bytes. A missing file yields an empty string, which collect_zq relies on
// when the program wrote no dump or transcript.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// Where a run's files go: beside the folder, so the program folder holds only
// what the program itself writes.
fs::path run_file(const ProgramCopy& folder, const std::string& tag, const char* what) {
  // For example, folder /tmp/zq_app_1, tag "run2" and "err" give /tmp/zq_app_1.run2.err.
  return folder.path().string() + "." + tag + "." + what;
}

// The usual uid and gid of nobody on Linux; it is used for both.
constexpr uid_t kNobody = 65534;

// The other user may not reach the build (a clone in a private folder): he
// runs a copy of the program beside the folder, in the temporary folder.
std::string program_for_other_user(const ProgramCopy& folder, const std::string& tag) {
  const fs::path copy = run_file(folder, tag, "ZQ");
  // The copy is made readable and executable by group and others so nobody can start it.
  fs::copy_file(fs::path(ZQ_BINARY_DIR) / "ZQ", copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy.string();
}

}  // namespace

// Returns an empty string when the switch can work, and always when not root, since start_zq only
// drops root. A child becomes nobody and checks it can read and enter the folder and write and
// enter its parent, where the run files and binary copy go. Exit 1 means the switch failed;
// anything else gets the folder message.
std::string why_other_user_cannot_run(const ProgramCopy& folder) {
  if (geteuid() != 0) return {};
  const std::string dir = folder.path().string(), beside = folder.path().parent_path().string();
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    _exit(access(dir.c_str(), R_OK | X_OK) == 0 && access(beside.c_str(), W_OK | X_OK) == 0 ? 0 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return "this system cannot switch to the user nobody";
  return "the user nobody cannot reach the temporary folder " + beside + " (set TMPDIR to a folder he can write in)";
}

// Starts the program and returns its pid without waiting, so a caller can act while it runs and
// then hand the wait status to collect_zq. The child's environment is built from scratch: only the
// listed settings plus PATH, TMPDIR and LANG from this process. HOME points at the temporary
// folder.
pid_t start_zq(const ProgramCopy& folder, const RunOptions& options, const std::string& tag) {
  const fs::path scenario = run_file(folder, tag, "scn");
  std::ofstream(scenario, std::ios::binary) << options.scenario << "\n";
  std::vector<std::string> env = {
      "QT_QPA_PLATFORM=offscreen",
      "ZQ_SCENARIO=" + scenario.string(),
      "ZQ_TRANSCRIPT=" + run_file(folder, tag, "transcript").string(),
      "ZQ_STATE_DUMP=" + run_file(folder, tag, "dump").string(),
      "ZQ_SCENARIO_BUDGET=30",
      "HOME=" + fs::temp_directory_path().string(),
  };
  // Used by script_runner_present with an empty scenario, where only the dump is read.
  if (options.stop_after_dump) env.push_back("ZQ_STATE_DUMP_EXIT=1");
  for (const char* keep : {"PATH", "TMPDIR", "LANG"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  // A setting given again replaces the usual one (the last one wins).
  for (const auto& extra : options.env) {
    // The name keeps its '=' so "PATH=" does not also remove a setting such as "PATHEXT=". For
    // example, "QT_QPA_PLATFORM=offscreen:configfile=…" removes the default
    // "QT_QPA_PLATFORM=offscreen".
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(extra);
  }
  // Without root the program runs as the current user even when as_other_user is set.
  const bool drop_root = options.as_other_user && geteuid() == 0;
  const std::string program =
      drop_root ? program_for_other_user(folder, tag) : (fs::path(ZQ_BINARY_DIR) / "ZQ").string();
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // argv and envp point into args and env, which stay alive through execve.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Strings are built before fork because allocating in the child is not async-signal-safe.
  const std::string dir = folder.path().string();
  const std::string err = run_file(folder, tag, "err").string();
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* f = freopen(err.c_str(), "w", stderr);
    (void)f;
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

RunResult collect_zq(const ProgramCopy& folder, const std::string& tag, int status) {
  RunResult r;
  // A program ended by a signal, such as a crash, reports -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.transcript = read_file(run_file(folder, tag, "transcript"));
  r.dump = read_file(run_file(folder, tag, "dump"));
  r.err = read_file(run_file(folder, tag, "err"));
  // The binary copy is removed along with the other files; missing ones are ignored.
  for (const char* what : {"scn", "transcript", "dump", "err", "ZQ"}) {
    std::error_code ec;
    fs::remove(run_file(folder, tag, what), ec);
  }
  return r;
}

// Polls every 10 ms, for up to 60 s, for the program to create `file`. If the program ends first,
// the test records a failure and returns. At the time limit it returns with no failure recorded.
void wait_for_sign(const std::string& file, pid_t running) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (waitpid(running, &status, WNOHANG) == running) {
      ADD_FAILURE() << "the program ended before it touched " << file;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void append_record(const ProgramCopy& folder, const char* file,
                   const std::vector<std::pair<const char*, xb::Value>>& fields) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file(file).string(), "AGREGAR", o);
  // If no blank record can be added, the assertion fails the test and leaves this function at
  // once.
  ASSERT_TRUE(w.append_blank(false));
  for (const auto& [f, v] : fields) w.put(w.field_index(f), v);
  w.commit();
  w.unlock_all();
  dbf::workareas().close(w.number());
}

// Opens the table unshared and walks every record from the top. Each record whose key field,
// right-trimmed, equals `key` gets the value, so duplicates are all changed: "00001   " matches
// "00001". No match leaves the table unchanged.
void put_where(const ProgramCopy& folder, const char* file, const char* key_field, const char* key, const char* field,
               const xb::Value& value) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& w = dbf::workareas().open(folder.file(file).string(), "CAMBIAR", o);
  for (w.go_top(); !w.eof(); w.skip(1))
    if (xb::rtrim_text(w.get(w.field_index(key_field)).s()) == key) w.put(w.field_index(field), value);
  w.commit();
  w.unlock_all();
  dbf::workareas().close(w.number());
}

RunResult run_zq(const ProgramCopy& folder, const RunOptions& options) {
  static int runs = 0;
  // The counter gives run1, run2 and so on, so successive runs on one folder never share run
  // files.
  const std::string tag = "run" + std::to_string(++runs);
  pid_t pid = start_zq(folder, options, tag);
  int status = 0;
  waitpid(pid, &status, 0);
  return collect_zq(folder, tag, status);
}

std::string dump_line(const std::string& dump, const std::string& name) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, name.size() + 1, name + " ") == 0) return line;
  return {};
}

bool dump_has_routine(const std::string& dump, const std::string& name) {
  // Includes the trailing newline, so a routine whose name only starts with `name` does not match.
  return dump.find("# " + name + " .T.\n") != std::string::npos;
}

std::vector<std::string> dump_routines(const std::string& dump) {
  const std::string heading = "[Rutinas registradas]\n";
  std::vector<std::string> names;
  const size_t at = dump.find(heading);
  if (at == std::string::npos) return names;
  std::istringstream in(dump.substr(at + heading.size()));
  std::string line;
  // Every non-empty line after the heading, up to the end of the dump, is taken as a routine name.
  while (std::getline(in, line))
    if (!line.empty()) names.push_back(line);
  return names;
}

// The rows of PRUEBA's terminal registry as "TERMINAL|ACTIVO"; its name's
// case is the program's business, and there must be one such file.
std::vector<std::string> registry_rows(const ProgramCopy& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::directory_iterator(folder.file("PRUEBA"))) {
    std::string name = e.path().filename().string();
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "zqusers.dbf") found.push_back(e.path());
  }
  if (found.size() != 1) {
    ADD_FAILURE() << found.size() << " terminal registries in PRUEBA";
    return {};
  }
  auto t = dbf::Table::open(found[0].string(), true, true);
  std::vector<std::string> rows;
  std::string image;
  const int term = t->header().field_index("TERMINAL"), active = t->header().field_index("ACTIVO");
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    auto text = [&](int i) {
      std::string s = dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr).s();
      return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    rows.push_back(text(term) + "|" + text(active));
  }
  return rows;
}

bool script_runner_present() {
  // Worked out once per test process. One run on a throwaway copy, with an empty scenario, no
  // arguments and stop_after_dump, must list EJECUTAR as ".T." in its dump.
  static const bool present = [] {
    ProgramCopy folder;
    return dump_has_routine(run_zq(folder, {"", {}, true}).dump, "EJECUTAR");
  }();
  return present;
}

}  // namespace app_test
