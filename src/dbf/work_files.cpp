#include "dbf/work_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "xbase/file_lock.h"

namespace dbf {

namespace {

std::string folder_of(const std::string& path) {
  const size_t sep = path.find_last_of('/');
  if (sep == std::string::npos) return ".";
  return sep == 0 ? "/" : path.substr(0, sep);
}

// The process number of a work file's name (".~<pid>.<name>"), 0 when the
// name is not one.
pid_t writer_of(const char* name) {
  if (name[0] != '.' || name[1] != '~') return 0;
  pid_t pid = 0;
  const char* p = name + 2;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (pid > 99999999) return 0;
    pid = pid * 10 + (*p - '0');
  }
  return p != name + 2 && *p == '.' && p[1] != '\0' ? pid : 0;
}

bool running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::string work_file_name(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  const size_t at = sep == std::string::npos ? 0 : sep + 1;
  return path.substr(0, at) + ".~" + std::to_string(::getpid()) + "." + path.substr(at);
}

void remove_abandoned_work_files(const std::string& path) {
  // The folder's time changes with every name made or removed in it: one
  // unchanged since the last look holds no new work file.
  static std::map<std::string, timespec> looked;
  const std::string folder = folder_of(path);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return;
  auto seen = looked.find(folder);
  if (seen != looked.end() && same_time(seen->second, st.st_mtim)) return;
  looked[folder] = st.st_mtim;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const pid_t pid = writer_of(e->d_name);
    if (pid == 0 || running(pid)) continue;
    const std::string file = folder + "/" + e->d_name;
    struct stat fs {};
    if (::lstat(file.c_str(), &fs) != 0 || !S_ISREG(fs.st_mode) || xb::file_in_use(file)) continue;
    ::unlink(file.c_str());
  }
  ::closedir(d);
}

}  // namespace dbf
