// PowerCut: a model of a machine that loses its power. While it lives it
// notes, for the files it watches, the bytes each write replaces and which
// of those writes a sync then put on the disk (the engine faults' write_fault and
// sync_fault); cut() then puts back what every write no sync
// covered replaced, last first: the disk as the power cut finds it when
// the system had written none of what it still held. A test holds
// KeepDiskSync too, so that the program asks for its syncs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbf/disk_sync.h"
#include "dbf/os_file.h"
#include "engine_faults.h"

class PowerCut {
 public:
  // `watched`: whether a file (its absolute path) is one the cut reaches.
  // `fail_sync`: an errno for a sync of that file to fail with (0: it goes
  // through), asked before each sync of a watched file.
  explicit PowerCut(std::function<bool(const std::string& path)> watched,
                    std::function<int(const std::string& path)> fail_sync = {})
      : watched_(std::move(watched)), fail_sync_(std::move(fail_sync)) {
    engine_faults().write_fault = [this](const std::string& path, uint64_t offset, size_t len) {
      note_write(path, offset, len);
      return 0;
    };
    engine_faults().sync_fault = [this](int fd) { return note_sync(fd); };
  }
  ~PowerCut() {
    engine_faults().write_fault = nullptr;
    engine_faults().sync_fault = nullptr;
  }
  PowerCut(const PowerCut&) = delete;
  PowerCut& operator=(const PowerCut&) = delete;

  // Puts back, in every watched file, what the writes since its last sync
  // replaced.
  void cut() {
    engine_faults().write_fault = nullptr;
    engine_faults().sync_fault = nullptr;
    for (auto& [path, undo] : unsynced_) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) continue;
      for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
        if (!u->old.empty() && ::pwrite(fd, u->old.data(), u->old.size(), static_cast<off_t>(u->offset)) < 0) break;
        if (::ftruncate(fd, static_cast<off_t>(u->size_before)) != 0) break;
      }
      ::close(fd);
    }
    unsynced_.clear();
  }

 private:
  struct Undo {
    uint64_t offset = 0;
    std::string old;  // the bytes the write replaced (those that existed)
    uint64_t size_before = 0;
  };

  static std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
    return ec ? path : p.string();
  }

  void note_write(const std::string& engine_path, uint64_t offset, size_t len) {
    const std::string path = absolute(engine_path);
    if (!watched_(path)) return;
    Undo u;
    u.offset = offset;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      const off_t size = ::lseek(fd, 0, SEEK_END);
      u.size_before = size > 0 ? static_cast<uint64_t>(size) : 0;
      if (offset < u.size_before) {
        u.old.resize(static_cast<size_t>(std::min<uint64_t>(len, u.size_before - offset)));
        const ssize_t got = ::pread(fd, u.old.data(), u.old.size(), static_cast<off_t>(offset));
        u.old.resize(got > 0 ? static_cast<size_t>(got) : 0);
      }
      ::close(fd);
    }
    unsynced_[path].push_back(std::move(u));
  }

  int note_sync(int fd) {
    std::error_code ec;
    const auto link = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return 0;
    const std::string path = absolute(link.string());
    if (!watched_(path)) return 0;
    if (fail_sync_)
      if (const int e = fail_sync_(path)) return e;
    unsynced_.erase(path);
    return 0;
  }

  std::function<bool(const std::string&)> watched_;
  std::function<int(const std::string&)> fail_sync_;
  std::map<std::string, std::vector<Undo>> unsynced_;
};
