#include "shell/running_frame.h"

namespace shell {

namespace {

kit::Frame*& running_frame() {
  static kit::Frame* frame = nullptr;
  return frame;
}

}  // namespace

kit::Frame* main_window() { return running_frame(); }

void set_main_window(kit::Frame* frame) { running_frame() = frame; }

}  // namespace shell
