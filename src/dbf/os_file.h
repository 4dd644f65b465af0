// OsFile: an owned file descriptor with whole-buffer positioned reads and
// writes. Short reads past the end of the file return what exists; I/O
// failures throw DbfError naming the file. Closing happens in the
// destructor; OFD locks taken on the descriptor die with it.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <functional>
#include <string>

namespace dbf {

// Writes all `len` bytes at `offset`, or throws DbfError naming `path`.
// Every write the engine makes to a table, memo or index file goes through
// here.
void write_fully(int fd, const std::string& path, uint64_t offset, const void* data, size_t len);
// Writes the `count` buffers of `iov` back to back from `offset`, in one
// system call when the kernel takes them all (IOV_MAX buffers at most per
// call), or throws DbfError naming `path`. A test's fault injection sees it as
// one write of their total length; a short write goes on where it stopped, as
// write_fully() does.
void write_fully_v(int fd, const std::string& path, uint64_t offset, const iovec* iov, int count);

// Called before a store through a shared mapping of `path`: a test's fault
// injection (fault_injection.h) sees it as a write of `len` bytes at
// `offset` (failing it, which throws DbfError as a failed write does, or
// killing the process there).
void check_write_fault(const std::string& path, uint64_t offset, size_t len);

// Syncs the folder entry of `path` (its name in its folder), so that a file
// just created or renamed there is still found after a power cut; throws
// DbfError naming the folder when the system refuses.
void sync_folder_of(const std::string& path);

class OsFile {
 public:
  OsFile() = default;
  ~OsFile();
  OsFile(OsFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)), written_(o.written_) { o.fd_ = -1; }
  OsFile& operator=(OsFile&& o) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Opens an existing file; returns false (errno kept) when it cannot.
  bool open(const std::string& path, bool read_only);
  // Creates (truncating) a file for reading and writing.
  bool create(const std::string& path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // After a rename of the open file.
  void set_path(std::string p) { path_ = std::move(p); }

  // Reads up to `len` bytes at `offset`; the result is shorter only at the
  // end of the file.
  std::string read_at(uint64_t offset, size_t len) const;
  void write_at(uint64_t offset, const void* data, size_t len);
  void write_at(uint64_t offset, const std::string& s) { write_at(offset, s.data(), s.size()); }
  // Called before a store through a shared mapping of this file: the
  // fault hook sees it as any write (failing it or killing the process
  // there), and the next sync_written() covers it.
  void before_mapped_write(uint64_t offset, size_t len);
  uint64_t size() const;
  // True while `path` still names the file this descriptor has open (not
  // unlinked, not replaced by a rename over it).
  bool same_file_as(const std::string& path) const;
  void truncate(uint64_t size);
  void sync();
  // Syncs only when this descriptor wrote since its last sync: closing a
  // table opened for writing but only read costs no disk flush.
  void sync_written() {
    if (written_) sync();
  }

 private:
  int fd_ = -1;
  std::string path_;
  bool written_ = false;
};

}  // namespace dbf
