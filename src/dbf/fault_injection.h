// The one place where tests reach into the engine: the points at which a
// test makes a write fail as a full disk would, tears it as a power cut
// may, or has the process stop or another process act. The engine asks
// fault_injection() at those points; the program installs nothing, so it
// is always nullptr there and each point costs one load and test of a
// pointer, inline (some points sit in the engine's hottest loops).
//
// Only a subclass can install itself (a test's, tests/engine_faults.h),
// so no production path can set or call one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbf {

class FaultInjection {
 public:
  virtual ~FaultInjection() = default;

  // A write of `len` bytes at `offset` of `path` (or a store through a
  // shared mapping of it) is about to happen: an errno such as ENOSPC fails
  // it; 0 lets it through.
  virtual int write_error(const std::string& path, uint64_t offset, size_t len) = 0;
  // How many of those `len` bytes reach the file (`len` or more: the whole
  // write); with fewer, the process is killed once those are written.
  virtual size_t torn_write_reach(const std::string& path, uint64_t offset, size_t len) = 0;
  // A sync is about to be asked of descriptor `fd`: an errno such as EIO
  // fails it, as a failing disk would; 0 lets it go on (a power cut model
  // learns from it which writes reached the disk).
  virtual int sync_error(int fd) = 0;
  // A table's file is open and not yet locked (another process may pack
  // it in that gap).
  virtual void table_opened(const std::string& path) = 0;
  // A record reached the table and its keys are not yet written.
  virtual void record_before_keys() = 0;
  // A seek outside the lock is about to settle the appended records it met.
  virtual void seek_settling() = 0;
  // A read outside an index's lock loaded a page through its read mapping.
  virtual void index_page_viewed() = 0;

 protected:
  FaultInjection() = default;
  // Makes `f` the injection in force (nullptr: none); returns the one before.
  static FaultInjection* install(FaultInjection* f);

 private:
  static inline FaultInjection* installed_ = nullptr;
  friend FaultInjection* fault_injection();
};

// The injection in force; nullptr in the program.
inline FaultInjection* fault_injection() { return FaultInjection::installed_; }

}  // namespace dbf
