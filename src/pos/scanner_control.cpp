#include "pos/scanner_control.h"

#include <deque>
#include <optional>

#include "common/container_members.h"
#include "common/messages.h"
#include "kit/timer.h"
#include "pos/code_entry.h"
#include "pos/scanner_frames.h"
#include "terminal/serial_handles.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace pos {

namespace {

using xb::Value;

constexpr int kTickMs = 200;
constexpr int kIdleShownAfter = 59;   // seconds
constexpr int kIdleParkedAfter = 179;

struct ScannerState {
  // Made on first use and kept: the timer lives as long as the program.
  kit::Timer* timer = nullptr;
  std::optional<ScannerReader> reader;
  // Codes of a read that held more than one frame: the first went into
  // the field, the rest wait for the field's next turn.
  std::deque<std::string> pending;
  bool idle_shown = false;
  bool ticking = false;
};

ScannerState& state() {
  static ScannerState s;
  return s;
}

// The reader of the scanner's port as it is now (AbrePto1.zq may have
// opened it again since the last tick).
ScannerReader& reader() {
  ScannerState& s = state();
  const int handle = scanner_handle();
  if (!s.reader || s.reader->handle() != handle) s.reader.emplace(handle);
  return *s.reader;
}

kit::Timer& timer() {
  ScannerState& s = state();
  if (!s.timer) s.timer = new kit::Timer(kTickMs, [] { (void)scanner_tick(); });
  return *s.timer;
}

bool send_to_scanner(const char* text) {
  const int handle = scanner_handle();
  if (!common::serial_port_open(handle)) return false;
  return common::send_serial(handle, text).ok;
}

void set_manual(bool on) { (void)common::set_container_member("OAP99", "lVKF11", Value::logical(on)); }

void clear_idle_text() {
  if (!state().idle_shown) return;
  state().idle_shown = false;
  common::ZQMENSAJ(xb::var_text("MEN1"));
}

// Idle too long: the scanner goes off and the cashier takes over.
ScanTick park() {
  stop_reading();
  (void)scanner_off();
  clear_idle_text();
  state().pending.clear();
  reader().start();  // the idle clock starts again
  if (CodeEntry* entry = code_entry()) entry->park();
  return ScanTick::kParked;
}

}  // namespace

bool scanner_configured() { return xb::var_number("LPARMLIMLB") == 1; }

int scanner_handle() {
  const Value h = common::container_member("OAP99", "nHandlS");
  return h.is_num() ? static_cast<int>(h.n()) : 0;
}

bool scanner_on() { return send_to_scanner("E"); }
bool scanner_off() { return send_to_scanner("D"); }

void start_reading() {
  stop_reading();
  reader().start();
  clear_idle_text();
  timer().start();
}

void stop_reading() {
  if (state().timer) state().timer->stop();
}

bool reading() { return state().timer && state().timer->active(); }

ScanTick scanner_tick() {
  ScannerState& s = state();
  // The status bar and the field's validation let events through; a tick
  // falling due meanwhile waits for this one to end.
  if (s.ticking) return ScanTick::kNothing;
  s.ticking = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{s.ticking};
  ScannerReader& r = reader();
  CodeEntry* entry = code_entry();
  if (!entry || !entry->code_focused()) {
    r.drop_input();
    return ScanTick::kNotWaiting;
  }
  std::deque<std::string> codes;
  codes.swap(s.pending);
  for (std::string& c : r.tick()) codes.push_back(std::move(c));
  if (codes.empty()) {
    const int idle = r.idle_seconds();
    if (idle > kIdleParkedAfter) return park();
    if (idle > kIdleShownAfter) {
      common::ZQMENSAJ(idle_text(idle));
      s.idle_shown = true;
      return ScanTick::kIdleShown;
    }
    return ScanTick::kNothing;
  }
  clear_idle_text();
  // The field's validation may open windows (a stock question) while the
  // timer would tick again: it stops first, and starts again only when the
  // code was no item.
  stop_reading();
  while (!codes.empty()) {
    const std::string code = std::move(codes.front());
    codes.pop_front();
    if (entry->put_code(code)) {
      s.pending = std::move(codes);
      entry->to_quantity(!common::container_flag("OAP99", "lVKF11"));
      // A line saved at once leaves the code field waiting for the next.
      if (entry->code_focused() && !reading()) start_reading();
      return ScanTick::kCodeTaken;
    }
  }
  timer().start();
  return ScanTick::kCodeUnknown;
}

void restore_reading() {
  set_manual(false);
  if (scanner_configured()) (void)scanner_on();
}

void manual_capture() { set_manual(true); }

bool typing_allowed() { return !scanner_configured() || common::container_flag("OAP99", "lVKF11"); }

void release_scanner() {
  stop_reading();
  (void)scanner_off();
  clear_idle_text();
  state().pending.clear();
  common::close_serial_port(scanner_handle());
  (void)common::set_container_member("OAP99", "nHandlS", Value::num(0));
  state().reader.reset();
}

std::string idle_text(int seconds) { return "Inactivo por:  " + std::to_string(seconds) + "  Segundos"; }

void register_scanner_functions() {
  xb::register_functions({
      {"PRENDESCANN", [](xb::Args&) { return Value::logical(scanner_on()); }},
      {"APAGASCANN", [](xb::Args&) { return Value::logical(scanner_off()); }},
      {"LEECODIGO", [](xb::Args&) { start_reading(); return Value(); }},
      {"TOMASCANN", [](xb::Args&) { (void)scanner_tick(); return Value(); }},
      {"PARATIMER", [](xb::Args&) { stop_reading(); return Value(); }},
      {"RESTAURALEC", [](xb::Args&) { restore_reading(); return Value(); }},
      {"CORTASCANN", [](xb::Args&) { manual_capture(); return Value(); }},
  });
}

}  // namespace pos
