// The barcode scanner's frames. The scanner ends every code with a carriage
// return, but the serial line hands the bytes over in whatever pieces it
// likes at each 200 ms tick. So the bytes are gathered in a line buffer
// across ticks and only a frame ended by CR is taken: a tail without its CR
// waits for the next tick, and several frames in one read are all taken. A
// tick that threw the tail away would spoil this scan and the next one.
//
// The code of a frame: blanks and control bytes trimmed, the leading
// capital letters A-Z (the scanner's prefix naming the kind of code)
// dropped; a code shorter than 8 characters is a misread and is discarded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/clock.h"

namespace pos {

constexpr size_t kMinScannerCode = 8;
// A line longer than this without its CR is noise on the line: only its
// last bytes are kept, so the buffer stays bounded.
constexpr size_t kMaxScannerLine = 128;

// The code a frame (without its CR) carries, or nothing for a misread.
std::optional<std::string> scanner_code(std::string_view frame);

class ScannerFrames {
 public:
  // Adds `received` to the line; the codes of the frames it completes, in
  // the order they came.
  std::vector<std::string> take(std::string_view received);
  // Drops the unfinished line (stale input).
  void clear() { line_.clear(); }
  const std::string& tail() const { return line_; }

 private:
  std::string line_;
};

// The reader on a port opened by INIT_PORT (its handle; 0 reads nothing).
// The input is flushed only when it is stale: when the code field starts
// waiting (start), never between ticks while it waits.
class ScannerReader {
 public:
  explicit ScannerReader(int handle) : handle_(handle) {}
  // The code field waits for a code: what came before is dropped, from the
  // port and the line buffer, and the idle clock starts again.
  void start();
  // The code field does not wait: what came is stale and dropped, from the
  // port and the line buffer; the idle clock runs on.
  void drop_input();
  // One tick: reads every byte waiting and answers the codes completed.
  // Taking a code restarts the idle clock.
  std::vector<std::string> tick();
  // Whole seconds since start() or the last code taken (kit::clock_now).
  int idle_seconds() const;
  const ScannerFrames& frames() const { return frames_; }
  int handle() const { return handle_; }

 private:
  int handle_;
  ScannerFrames frames_;
  kit::Clock::time_point since_ = kit::clock_now();
};

}  // namespace pos
