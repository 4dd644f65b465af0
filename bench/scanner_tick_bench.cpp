// One tick of the scanner's 200 ms reader on a pseudo-terminal mapped as
// COM1: with a whole frame waiting, with half a frame, and with nothing. A
// tick runs on the GUI thread five times a second, so it must stay well
// under a millisecond.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pos/scanner_frames.h"
#include "terminal/serial_handles.h"
#include "xbase/runtime.h"

namespace {

// A scratch folder holding the port map, COM1 leading to a pseudo-terminal.
struct ScannerLine {
  int master = -1, side = -1, handle = 0;
  std::filesystem::path folder, old;
  ScannerLine() {
    xb::init_runtime();
    char tmpl[] = "/tmp/zqscanner-XXXXXX";
    folder = ::mkdtemp(tmpl);
    old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (::openpty(&master, &side, nullptr, nullptr, nullptr) == 0)
      std::ofstream("Puertos.map") << "COM1 = device " << ::ttyname(side) << "\n";
    handle = common::open_serial_port("COM1", {9600, 7, 3, 1}).handle;
  }
  ~ScannerLine() {
    common::close_serial_port(handle);
    ::close(side);
    ::close(master);
    std::filesystem::current_path(old);
    std::filesystem::remove_all(folder);
  }
  // Writes `bytes` as the scanner and waits until they can be read.
  void send(const std::string& bytes) const {
    if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
    while (common::serial_waiting(handle) < static_cast<int>(bytes.size())) ::poll(nullptr, 0, 0);
  }
};

void tick_with(benchmark::State& state, const std::string& frame) {
  ScannerLine line;
  if (line.handle == 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  pos::ScannerReader reader(line.handle);
  reader.start();
  for (auto _ : state) {
    state.PauseTiming();
    if (!frame.empty()) line.send(frame);
    state.ResumeTiming();
    benchmark::DoNotOptimize(reader.tick());
  }
}

}  // namespace

static void BM_ScannerTickWholeFrame(benchmark::State& state) { tick_with(state, "AB7701234567890\r"); }
BENCHMARK(BM_ScannerTickWholeFrame)->Unit(benchmark::kMicrosecond);

static void BM_ScannerTickHalfFrame(benchmark::State& state) { tick_with(state, "AB7701"); }
BENCHMARK(BM_ScannerTickHalfFrame)->Unit(benchmark::kMicrosecond);

static void BM_ScannerTickNothingWaiting(benchmark::State& state) { tick_with(state, ""); }
BENCHMARK(BM_ScannerTickNothingWaiting)->Unit(benchmark::kMicrosecond);
