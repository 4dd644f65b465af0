#include "posting/posting_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/failure_report.h"
#include "dbf/engine_error.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/file_lock.h"
#include "xbase/paths.h"

namespace posting {

namespace {

constexpr const char* kTable = "Usuarios.dbf";
constexpr const char* kBag = "Usuarx1.cdx";

std::string bag_path() { return xb::resolve_path(kBag); }

// The lock table made whole under `work` (with its bag at `work_bag`),
// holding the terminal's row.
void make_lock_table(const std::string& work, const std::string& work_bag, const std::string& row) {
  dbf::Table::create(work, {{"USUARIO", 'C', 12, 0}});
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  dbf::WorkArea& t = W.open(work, "USUARIOSCTB", {true, false, false});
  try {
    if (!t.append_blank()) throw dbf::DbfError("No se pudo escribir " + work);
    t.put(t.field_index("USUARIO"), xb::Value::str(row));
    t.flush_record();
    t.order_create(work_bag, "USUARIO", "USUARIO", "", false);
    t.commit();
  } catch (...) {
    W.close(t.number());
    W.select(previous);
    throw;
  }
  W.close(t.number());
  W.select(previous);
}

// The descriptor of an existing lock file, held with its presence lock;
// -1 when another holds it, or when it went meanwhile (`gone`).
int hold_existing(const std::string& path, bool& gone) {
  gone = false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    gone = errno == ENOENT;
    if (!gone) throw dbf::DbfError("No se pudo abrir " + path, errno);
    return -1;
  }
  if (!xb::try_lock_range(fd, xb::kPresenceLockOffset, 1, true)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool same_file(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

}  // namespace

std::string lock_row(const std::string& user) {
  std::string row = user.substr(0, 8);
  if (user.size() > 9) row += user.substr(9, 3);
  return row;
}

std::string PostingLock::path() { return xb::resolve_path(kTable); }

std::optional<PostingLock> PostingLock::take(const std::string& user) {
  const std::string final_path = path();
  const std::string work = final_path + "." + std::to_string(::getpid()) + ".tmp";
  const std::string work_bag = bag_path() + "." + std::to_string(::getpid()) + ".tmp";
  try {
    // A few rounds: a lock found dead is cleared, and another terminal may
    // make its own between two looks.
    for (int round = 0; round < 5; ++round) {
      std::error_code ec;
      if (std::filesystem::exists(final_path, ec)) {
        bool gone = false;
        const int fd = hold_existing(final_path, gone);
        if (fd < 0 && !gone) return std::nullopt;
        if (fd >= 0) {
          // Its holder died: nobody else can hold it now.
          if (same_file(fd, final_path)) ::unlink(final_path.c_str());
          ::close(fd);
        }
      }
      make_lock_table(work, work_bag, lock_row(user));
      const int fd = ::open(work.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) throw dbf::DbfError("No se pudo abrir " + work, errno);
      if (!xb::try_lock_range(fd, xb::kPresenceLockOffset, 1, true)) {
        ::close(fd);
        throw dbf::DbfError("No se pudo bloquear " + work);
      }
      // Held before it has its name: a terminal that starts meanwhile
      // cannot erase it.
      const int linked = ::link(work.c_str(), final_path.c_str());
      const int err = errno;
      ::unlink(work.c_str());
      if (linked == 0) {
        std::filesystem::rename(work_bag, bag_path(), ec);
        if (ec) std::filesystem::remove(work_bag, ec);
        return PostingLock(fd);
      }
      ::close(fd);
      std::filesystem::remove(work_bag, ec);
      if (err != EEXIST) throw dbf::DbfError("No se pudo crear " + final_path, err);
    }
  } catch (const std::exception& e) {
    std::error_code ec;
    std::filesystem::remove(work, ec);
    std::filesystem::remove(work_bag, ec);
    common::report_failure("ZQGES47", std::string("No se pudo tomar el bloqueo de la contabilización: ") + e.what());
  }
  return std::nullopt;
}

PostingLock::PostingLock(PostingLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PostingLock::~PostingLock() { release(); }

void PostingLock::release() {
  if (fd_ < 0) return;
  const std::string p = path();
  // Only the file this lock made: a file of that name is always ours while
  // we hold it, since nobody erases a held lock.
  if (same_file(fd_, p)) {
    std::error_code ec;
    std::filesystem::remove(bag_path(), ec);
    ::unlink(p.c_str());
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace posting
