/*
 * Turns the scanner's serial bytes into item codes. At each tick ScannerReader reads every waiting
 * byte and hands it to ScannerFrames. ScannerFrames joins those bytes to the unfinished line and
 * cuts it at each CR. scanner_code then trims each frame and checks its length. Only start() and a
 * code taken reset the idle clock.
 */
#include "pos/scanner_frames.h"

#include "terminal/serial_handles.h"

namespace pos {

namespace {

// Any byte up to space counts as blank, so CR, LF and tabs trim away too; the unsigned cast keeps
// bytes above 127 from reading as negative and trimming.
bool blank_byte(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::optional<std::string> scanner_code(std::string_view frame) {
  while (!frame.empty() && blank_byte(frame.front())) frame.remove_prefix(1);
  while (!frame.empty() && blank_byte(frame.back())) frame.remove_suffix(1);
  while (!frame.empty() && frame.front() >= 'A' && frame.front() <= 'Z') frame.remove_prefix(1);
  if (frame.size() < kMinScannerCode) return std::nullopt;
  return std::string(frame);
}

std::vector<std::string> ScannerFrames::take(std::string_view received) {
  std::vector<std::string> codes;
  for (;;) {
    const size_t cr = received.find('\r');
    if (cr == std::string_view::npos) break;
    line_.append(received.substr(0, cr));
    if (auto code = scanner_code(line_)) codes.push_back(std::move(*code));
    line_.clear();
    received.remove_prefix(cr + 1);
  }
  line_.append(received);
  if (line_.size() > kMaxScannerLine) line_.erase(0, line_.size() - kMaxScannerLine);
  return codes;
}

void ScannerReader::start() {
  common::flush_serial_input(handle_);
  frames_.clear();
  since_ = kit::clock_now();
}

void ScannerReader::drop_input() {
  common::flush_serial_input(handle_);
  frames_.clear();
}

std::vector<std::string> ScannerReader::tick() {
  const int waiting = common::serial_waiting(handle_);
  if (waiting <= 0) return {};
  std::vector<std::string> codes = frames_.take(common::read_serial(handle_, waiting));
  if (!codes.empty()) since_ = kit::clock_now();
  return codes;
}

int ScannerReader::idle_seconds() const {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kit::clock_now() - since_).count());
}

}  // namespace pos
