#include "dbf/os_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "dbf/disk_sync.h"
#include "dbf/fault_injection.h"
#include "dbf/index_bag.h"
#include "dbf/os_reason.h"

namespace dbf {

OsFile::~OsFile() { close(); }

OsFile& OsFile::operator=(OsFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    written_ = o.written_;
    o.fd_ = -1;
  }
  return *this;
}

bool OsFile::open(const std::string& path, bool read_only) {
  close();
  fd_ = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  path_ = path;
  return fd_ >= 0;
}

bool OsFile::create(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  path_ = path;
  return fd_ >= 0;
}

void OsFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  written_ = false;
}

std::string OsFile::read_at(uint64_t offset, size_t len) const {
  std::string out(len, '\0');
  size_t done = 0;
  while (done < len) {
    ssize_t n = ::pread(fd_, out.data() + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DbfError("Error de lectura en " + path_ + ": " + os_reason(errno), errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return out;
}

namespace {
[[noreturn]] void write_error(const std::string& path, int e) {
  throw DbfError("Error de escritura en " + path + ": " + os_reason(e), e);
}
}  // namespace

void write_fully(int fd, const std::string& path, uint64_t offset, const void* data, size_t len) {
  check_write_fault(path, offset, len);
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  if (FaultInjection* faults = fault_injection()) {
    const size_t reach = faults->torn_write_reach(path, offset, len);
    if (reach < len) {
      if (reach > 0 && ::pwrite(fd, p, reach, static_cast<off_t>(offset)) < 0) write_error(path, errno);
      ::raise(SIGKILL);
    }
  }
  while (done < len) {
    ssize_t n = ::pwrite(fd, p + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      write_error(path, errno);
    }
    if (n == 0) write_error(path, ENOSPC);
    done += static_cast<size_t>(n);
  }
}

void write_fully_v(int fd, const std::string& path, uint64_t offset, const iovec* iov, int count) {
  size_t len = 0;
  for (int i = 0; i < count; ++i) len += iov[i].iov_len;
  check_write_fault(path, offset, len);
  // Usually the kernel takes the whole list at once, straight from the
  // caller's entries. A short write leaves the first buffers written and
  // one part way: the rest goes out from a copy of the list, advanced past
  // what was written.
  size_t done = 0;
  if (count <= IOV_MAX) {
    ssize_t n;
    do n = ::pwritev(fd, iov, count, static_cast<off_t>(offset));
    while (n < 0 && errno == EINTR);
    if (n < 0) write_error(path, errno);
    if (static_cast<size_t>(n) == len) return;
    if (n == 0) write_error(path, ENOSPC);
    done = static_cast<size_t>(n);
  }
  std::vector<iovec> left(iov, iov + count);
  size_t first = 0;
  auto skip = [&](size_t k) {
    for (; k > 0 && first < left.size();) {
      const size_t step = std::min(k, left[first].iov_len);
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
      left[first].iov_len -= step;
      k -= step;
      if (left[first].iov_len == 0) ++first;
    }
    while (first < left.size() && left[first].iov_len == 0) ++first;
  };
  skip(done);
  while (done < len) {
    const int now = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::pwritev(fd, left.data() + first, now, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      write_error(path, errno);
    }
    if (n == 0) write_error(path, ENOSPC);
    done += static_cast<size_t>(n);
    skip(static_cast<size_t>(n));
  }
}

void check_write_fault(const std::string& path, uint64_t offset, size_t len) {
  if (FaultInjection* faults = fault_injection()) {
    if (int e = faults->write_error(path, offset, len)) write_error(path, e);
  }
}

void OsFile::before_mapped_write(uint64_t offset, size_t len) {
  written_ = true;
  check_write_fault(path_, offset, len);
}

void OsFile::write_at(uint64_t offset, const void* data, size_t len) {
  written_ = true;
  write_fully(fd_, path_, offset, data, len);
}

bool OsFile::same_file_as(const std::string& path) const {
  struct stat mine {}, named {};
  if (::fstat(fd_, &mine) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

uint64_t OsFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw DbfError("No se puede consultar " + path_, errno);
  return static_cast<uint64_t>(st.st_size);
}

void OsFile::truncate(uint64_t size) {
  written_ = true;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw DbfError("No se puede truncar " + path_ + ": " + os_reason(errno), errno);
}

void sync_folder_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    std::string why = "No se puede abrir la carpeta ";
    why += folder;
    throw DbfError(why, e);
  }
  const int synced = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (synced != 0 && e != EINVAL) write_error(folder, e);
}

void OsFile::sync() {
  if (sync_data(fd_) != 0 && errno != EINVAL) write_error(path_, errno);
  written_ = false;
}

}  // namespace dbf
