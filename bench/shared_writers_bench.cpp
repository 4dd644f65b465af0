// Several processes appending into one shared table with two tags (a
// character code and a numeric amount) while one more process seeks codes:
// appends per second in total and seeks per second. ZQ_BENCH_WRITERS
// (default 4) and ZQ_BENCH_APPENDS (records per writer, default 2000) set
// the size. Reports only; never fails.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

int env_or(const char* name, int fallback) {
  const char* e = std::getenv(name);
  return e ? std::atoi(e) : fallback;
}

std::string code_of(int writer, int i) {
  char b[32];
  std::snprintf(b, sizeof b, "%02d%08d", writer % 100, i % 100000000);
  return b;
}

// True when the child ran to its end (not killed by a signal, exit 0).
bool ended_well(pid_t child) {
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

dbf::WorkArea& open_shared(const std::string& dbf, const std::string& cdx) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open(dbf, "", opt);
  a.order_list_add(cdx);
  a.set_order(1);
  return a;
}

void BM_SharedWriters(benchmark::State& state) {
  const int writers = env_or("ZQ_BENCH_WRITERS", 4), appends = env_or("ZQ_BENCH_APPENDS", 2000);
  xb::init_runtime();
  dbf::init_engine();
  const std::string dir = std::filesystem::temp_directory_path() / ("zq-shared-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string dbf = dir + "/mov.dbf", cdx = dir + "/mov.cdx";
  for (auto _ : state) {
    dbf::Table::create(dbf, {{"CODIGO", 'C', 10, 0, 0}, {"MONTO", 'N', 12, 2, 0}});
    std::filesystem::remove(cdx);
    {
      dbf::OpenOptions opt;
      opt.shared = false;
      dbf::WorkArea& a = dbf::workareas().open(dbf, "", opt);
      a.order_create(cdx, "CODIGO", "CODIGO", "", false);
      a.order_create(cdx, "MONTO", "MONTO", "", false);
      dbf::workareas().close_all();
    }
    int seeks_pipe[2];
    if (::pipe(seeks_pipe) != 0) state.SkipWithError("pipe");
    int stop_pipe[2];
    if (::pipe(stop_pipe) != 0) state.SkipWithError("pipe");
    pid_t seeker = ::fork();
    if (seeker == 0) {
      ::close(stop_pipe[1]);
      dbf::WorkArea& a = open_shared(dbf, cdx);
      std::mt19937 rng(7);
      long n = 0;
      char c;
      // Seeks until the writers are done (the stop pipe closes).
      for (;;) {
        for (int i = 0; i < 100; ++i, ++n)
          a.seek(xb::Value::str(code_of(static_cast<int>(rng() % writers), static_cast<int>(rng() % appends))), false);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(stop_pipe[0], &fds);
        timeval zero{};
        if (::select(stop_pipe[0] + 1, &fds, nullptr, nullptr, &zero) > 0 && ::read(stop_pipe[0], &c, 1) <= 0) break;
      }
      if (::write(seeks_pipe[1], &n, sizeof n) != sizeof n) ::_exit(1);
      ::_exit(0);
    }
    // The seeker's count comes through its own end only: should it die, the
    // read below sees the pipe close instead of waiting for ever.
    ::close(seeks_pipe[1]);
    ::close(stop_pipe[0]);
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> kids;
    for (int w = 0; w < writers; ++w) {
      pid_t pid = ::fork();
      if (pid == 0) {
        dbf::WorkArea& a = open_shared(dbf, cdx);
        for (int i = 0; i < appends; ++i) {
          if (!a.append_blank()) continue;
          a.put(0, xb::Value::str(code_of(w, i)));
          a.put(1, xb::Value::num(i * 0.5, 12, 2));
          a.unlock_all();
        }
        dbf::workareas().close_all();
        ::_exit(0);
      }
      kids.push_back(pid);
    }
    // A process that died is a fault to show, not a figure to print.
    const char* died = nullptr;
    for (pid_t k : kids)
      if (!ended_well(k)) died = "a writer";
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(stop_pipe[1]);
    long seeks = 0;
    if (::read(seeks_pipe[0], &seeks, sizeof seeks) != sizeof seeks) seeks = 0;
    if (!ended_well(seeker)) died = "the seeker";
    ::close(seeks_pipe[0]);
    state.counters["appends/s"] = static_cast<double>(writers) * appends / secs;
    state.counters["seeks/s"] = static_cast<double>(seeks) / secs;
    state.counters["writers"] = writers;
    if (died) state.SkipWithError((std::string(died) + " died").c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SharedWriters)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
