// EngineFaults: the test programs' fault injection for the table engine
// (dbf/fault_injection.h). Each point runs the function a test set for it,
// and does nothing while that is empty; a test empties what it set when it
// is done. The one instance is installed at its first use and stays for
// the program's life, so processes a test forks inherit what was set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "dbf/fault_injection.h"

class EngineFaults final : public dbf::FaultInjection {
 public:
  // Fails chosen writes (an errno such as ENOSPC; 0 lets the write through)
  // or kills the process there.
  std::function<int(const std::string& path, uint64_t offset, size_t len)> write_fault;
  // Tears a write: how many of its `len` bytes reach the file.
  std::function<size_t(const std::string& path, uint64_t offset, size_t len)> torn_write;
  // Sees each sync asked of a descriptor, or fails it (an errno; 0 lets
  // it go on).
  std::function<int(int fd)> sync_fault;
  // Between opening a table's file and locking it.
  std::function<void(const std::string& path)> open_race;
  // Between a record reaching the table and its keys.
  std::function<void()> keys;
  // Before a seek outside the lock settles the appended records it met.
  std::function<void()> seek_settle;
  // After a read outside an index's lock loaded a page.
  std::function<void()> view_page;

  static EngineFaults& instance() {
    static EngineFaults faults;
    return faults;
  }

  int write_error(const std::string& path, uint64_t offset, size_t len) override {
    return write_fault ? write_fault(path, offset, len) : 0;
  }
  size_t torn_write_reach(const std::string& path, uint64_t offset, size_t len) override {
    return torn_write ? torn_write(path, offset, len) : len;
  }
  int sync_error(int fd) override { return sync_fault ? sync_fault(fd) : 0; }
  void table_opened(const std::string& path) override {
    if (open_race) open_race(path);
  }
  void record_before_keys() override {
    if (keys) keys();
  }
  void seek_settling() override {
    if (seek_settle) seek_settle();
  }
  void index_page_viewed() override {
    if (view_page) view_page();
  }

 private:
  EngineFaults() { install(this); }
  ~EngineFaults() override { install(nullptr); }
};

// The test program's engine faults.
inline EngineFaults& engine_faults() { return EngineFaults::instance(); }
