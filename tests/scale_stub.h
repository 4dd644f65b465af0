// A scale on a pseudo-terminal for the tests: once asked ("W"), it answers
// with the pieces given, a little apart, then stays silent; it counts every
// enquiry it got.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pty_device.h"

namespace testsupport {

class ScaleStub {
 public:
  ScaleStub(testsupport::PtyDevice& device, std::vector<std::string> answer)
      : device_(device), answer_(std::move(answer)), thread_([this] { run(); }) {}
  ~ScaleStub() {
    stop_ = true;
    thread_.join();
  }
  int enquiries() const { return enquiries_; }

 private:
  void run() {
    bool answered = false;
    while (!stop_) {
      const std::string got = device_.received(1, 0);
      for (char c : got)
        if (c == 'W') ++enquiries_;
      if (enquiries_ > 0 && !answered) {
        answered = true;
        for (const std::string& piece : answer_) {
          device_.send(piece);
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  testsupport::PtyDevice& device_;
  std::vector<std::string> answer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> enquiries_{0};
  std::thread thread_;
};

}  // namespace testsupport
