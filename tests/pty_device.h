// A pseudo-terminal standing in for a serial device (scanner, scale): the
// test writes into its master what the device would send and reads there
// what the program sent; Puertos.map names the other side's path.
//
// A pseudo-terminal hands bytes over to the other side a moment after they
// were written, so a test waits for the condition it expects (wait_for)
// rather than looking at once.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace testsupport {

// True as soon as `ready` holds; false when it still does not after
// `seconds` (then the test fails on what it expected).
inline bool wait_for(const std::function<bool()>& ready, int seconds = 2) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    ::poll(nullptr, 0, 1);
  }
  return true;
}

class PtyDevice {
 public:
  PtyDevice() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    path_ = ::ttyname(slave_);
    // A program the test starts opens the device by its path, never
    // through these.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
  ~PtyDevice() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  // The device's path ("/dev/pts/N"); empty when no pseudo-terminal opened.
  const std::string& path() const { return path_; }
  // The device sends `bytes` to the program.
  bool send(std::string_view bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // What the program sent, once `n` bytes came (or `seconds` passed).
  std::string received(size_t n, int seconds = 2) {
    std::string out;
    wait_for([&] {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        char buf[256];
        const ssize_t r = ::read(master_, buf, sizeof buf);
        if (r > 0) out.append(buf, static_cast<size_t>(r));
      }
      return out.size() >= n;
    }, seconds);
    return out;
  }
  // The device side (its line settings are the program's).
  int side() const { return slave_; }
  // Bytes sent by the device and not yet read by the program.
  int waiting() const {
    int n = 0;
    return ::ioctl(slave_, FIONREAD, &n) == 0 ? n : 0;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace testsupport
