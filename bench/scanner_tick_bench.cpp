// One tick of the scanner's 200 ms reader on a pseudo-terminal mapped as
// COM1: with a whole frame waiting, with half a frame, and with nothing;
// the reader alone, and TOMASCANN's whole tick putting the code into a
// ticket's code field. A tick runs on the GUI thread five times a second,
// so it must stay well under a millisecond.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/app.h"
#include "pos/code_entry.h"
#include "pos/scanner_control.h"
#include "pos/scanner_frames.h"
#include "runner/tpublic.h"
#include "terminal/serial_handles.h"
#include "xbase/memvars.h"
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

// A code field that always waits and knows every code.
struct WaitingField : pos::CodeEntry {
  bool code_focused() const override { return true; }
  bool put_code(const std::string&) override { return true; }
  void to_quantity(bool) override {}
  void park() override {}
  bool quantity_focused() const override { return false; }
  void put_quantity(double) override {}
};

// TOMASCANN on the port AbrePto1.zq would have left in OAP99:nHandlS.
void tomascann_with(benchmark::State& state, const std::string& frame) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kit::ensure_app();
  ScannerLine line;
  if (line.handle == 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  runner::create_public_container("OAP99")->add("nHandlS", xb::Value::num(line.handle));
  runner::public_container("OAP99")->add("lVKF11", xb::Value::logical(false));
  xb::declare_public("LPARMLIMLB", xb::Value::num(1), true);
  WaitingField field;
  pos::CodeEntryScope scope(&field);
  pos::start_reading();
  for (auto _ : state) {
    state.PauseTiming();
    if (!frame.empty()) line.send(frame);
    state.ResumeTiming();
    benchmark::DoNotOptimize(pos::scanner_tick());
  }
  pos::stop_reading();
}

}  // namespace

static void BM_TomascannWholeFrame(benchmark::State& state) { tomascann_with(state, "AB7701234567890\r"); }
BENCHMARK(BM_TomascannWholeFrame)->Unit(benchmark::kMicrosecond);

static void BM_TomascannHalfFrame(benchmark::State& state) { tomascann_with(state, "AB7701"); }
BENCHMARK(BM_TomascannHalfFrame)->Unit(benchmark::kMicrosecond);

static void BM_TomascannNothingWaiting(benchmark::State& state) { tomascann_with(state, ""); }
BENCHMARK(BM_TomascannNothingWaiting)->Unit(benchmark::kMicrosecond);

static void BM_ScannerTickWholeFrame(benchmark::State& state) { tick_with(state, "AB7701234567890\r"); }
BENCHMARK(BM_ScannerTickWholeFrame)->Unit(benchmark::kMicrosecond);

static void BM_ScannerTickHalfFrame(benchmark::State& state) { tick_with(state, "AB7701"); }
BENCHMARK(BM_ScannerTickHalfFrame)->Unit(benchmark::kMicrosecond);

static void BM_ScannerTickNothingWaiting(benchmark::State& state) { tick_with(state, ""); }
BENCHMARK(BM_ScannerTickNothingWaiting)->Unit(benchmark::kMicrosecond);
