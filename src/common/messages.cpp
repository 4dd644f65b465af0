#include "common/messages.h"

#include <chrono>
#include <optional>
#include <utility>

#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/timer.h"
#include "ui/alert.h"
#include "ui/boxes.h"
#include "ui/main_window.h"
#include "ui/oem.h"
#include "ui/progress.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;

void set_answer(const char* name, const std::string& answer) {
  if (xb::var_exists(name)) xb::set_var(name, Value::str(answer));
  else xb::declare_public(name, Value::str(answer));
}

// Waits for a key that `accept` takes, keeping window events flowing; keys
// it refuses are dropped, as the old keyboard loops did.
int wait_key(const std::function<bool(int)>& accept) {
  std::optional<int> got;
  auto check = [&] {
    while (auto k = kit::take_key()) {
      if (accept(*k)) {
        got = *k;
        return true;
      }
    }
    return false;
  };
  if (check()) return *got;
  kit::Timer tick(50, [] {});  // wakes the loop to look at the buffer again
  tick.start();
  kit::wait_until(check);
  return got.value_or(kit::K_ESC);
}

MessageClock& message_clock() {
  static MessageClock clock;
  return clock;
}

std::chrono::steady_clock::time_point message_now() {
  const MessageClock& c = message_clock();
  return c ? c() : std::chrono::steady_clock::now();
}

// Which boxes were open when window events last ran: a box opened or
// closed since then must be painted (or taken down) at once.
int open_boxes() { return (ui::maintenance_box_open() ? 1 : 0) | (ui::processing_box_open() ? 2 : 0); }

// Lets window events through for a message unless the last pass was less
// than kMessageEventPace ago: a loop that reports every record spends its
// time on its work, while repaints and key presses still come through
// every kMessageEventPace.
void pace_events(bool now) {
  static std::optional<std::chrono::steady_clock::time_point> last;
  static int boxes = 0;
  const auto t = message_now();
  const int b = open_boxes();
  if (!now && b == boxes && last && t >= *last && t - *last < kMessageEventPace) return;
  kit::process_events();
  last = message_now();
  boxes = open_boxes();
}

void msgbeep() {
  if (xb::function_exists("MSGBEEP")) xb::call_function("MSGBEEP");
  else kit::beep();
}

}  // namespace

namespace {

// The bar's text, and the open maintenance box's line (blank for the idle
// text).
void show_status(const std::string& shown) {
  ui::set_status_text(shown);
  if (ui::maintenance_box_open())
    ui::maintenance_box_set_message(shown.find("Seleccione su opci") != std::string::npos ? std::string() : shown);
}

}  // namespace

void ZQMENSAJ(const std::string& text, bool close, int mode) {
  const std::string shown = ui::OEMTOANSI(std::string_view(text));
  show_status(shown);
  if (close) {
    if (mode == 1) ui::DLGMENGAU();
    else ui::close_processing_box();
  }
  pace_events(close);
}

StatusText::StatusText(const std::string& text) : before_(ui::status_text()) { ZQMENSAJ(text); }

StatusText::~StatusText() {
  try {
    show_status(before_);
    pace_events(true);
  } catch (...) {
    // The bar is only a courtesy: an error leaving the work is the one told.
  }
}

void StatusText::set(const std::string& text) { ZQMENSAJ(text); }

void set_message_clock(MessageClock clock) { message_clock() = std::move(clock); }

void ZQMENSAJ2(const std::string& text) {
  kit::msg_alert(text, ui::OEMTOANSI(std::string_view("Atención.....")));
  kit::process_events();
}

void ZQDECIS(const std::string& question, bool skip) {
  if (skip) {
    set_answer("CONFORME", "S");
    return;
  }
  msgbeep();
  ui::AlertOptions o;
  o.message = question;
  o.buttons = {"&Continuar", "Ca&ncelar"};
  o.title = "Atención.....";
  set_answer("CONFORME", ui::ALERT(o) == 1 ? "S" : "N");
}

int ZQSINO(const std::string& question) {
  ui::AlertOptions o;
  o.message = question;
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención......";
  const int r = ui::ALERT(o);
  if (r == 0) {
    // The caller's own loop sees the Esc that closed the question.
    kit::clear_keys();
    kit::stuff_key(kit::K_ESC);
  }
  return r;
}

void ZQBELL() {
  kit::beep();
  kit::beep();
}

void ZQCONFOR() {
  const int k = wait_key([](int k) {
    return k == kit::K_ENTER || k == kit::K_ESC || k == kit::K_UP || k == kit::K_DOWN;
  });
  set_answer("CONFORME", k == kit::K_ENTER ? "S" : k == kit::K_ESC ? "C" : "N");
}

std::string pause_text() {
  // An Enter-key arrow ("<" with a corner), drawn from code page 850
  // characters that CP1252 shows through their look-alikes.
  return "Continuar " + ui::oem_to_ansi_bytes("<\xC4\xD9") + ". Salir <Esc>.";
}

void ZQPAUSA() {
  ui::set_status_text(pause_text());
  const bool left_hand = xb::get_var("MSIZQ").l();
  const int k = wait_key([](int k) { return k == kit::K_ENTER || k == kit::K_ESC || k > 254; });
  bool enter = k == kit::K_ENTER;
  if (k > 254) enter = (k == 501 && !left_hand) || (k == 502 && left_hand);
  set_answer("SEGUIR", enter ? "S" : "N");
}

std::string DECIS(const std::string& question, int default_answer) {
  ui::AlertOptions o;
  o.message = question;
  o.buttons = {"  &Si  ", "  &No  "};
  o.default_button = default_answer == 0 || default_answer == 2 ? 2 : 1;
  return ui::ALERT(o) == 1 ? "S" : "N";
}

bool ESCAPAR(const xb::Value& v) { return v.empty() || xb::next_key() == kit::K_ESC; }

void CONFIRMA() { ui::set_status_text("¿ CONFORME ?"); }

std::string SUFIJO(int n) {
  if (n >= 0 && n <= 9) return std::string(1, static_cast<char>('0' + n));
  if (n >= 10 && n <= 200) return std::string(1, static_cast<char>(55 + n));
  return {};
}

void register_message_functions() {
  auto text = [](const Value& v, const char* def) { return v.is_str() ? v.s() : std::string(def); };
  auto nothing = [](Args&) { return Value(); };
  xb::register_functions({
      {"ZQMENSAJ",
       [](Args& a) {
         ZQMENSAJ(xb::arg(a, 0).s(), xb::arg(a, 1).l(), static_cast<int>(xb::arg(a, 2).n()));
         return Value();
       }},
      {"ZQMENSAJ2", [](Args& a) { ZQMENSAJ2(xb::arg(a, 0).s()); return Value(); }},
      {"ZQDECIS",
       [text](Args& a) {
         const Value& skip = xb::arg(a, 1);
         ZQDECIS(text(xb::arg(a, 0), kIdleText), skip.is_logical() ? skip.l() : true);
         return Value();
       }},
      {"ZQSINO", [](Args& a) { return Value::integer(ZQSINO(xb::arg(a, 2).s())); }},
      {"ZQBELL", [](Args&) { ZQBELL(); return Value(); }},
      {"ZQCONFOR", [](Args&) { ZQCONFOR(); return Value(); }},
      {"ZQPAUSA", [](Args&) { ZQPAUSA(); return Value(); }},
      {"DECIS",
       [](Args& a) {
         const Value& d = xb::arg(a, 1);
         return Value::str(DECIS(xb::arg(a, 0).s(), d.is_num() ? static_cast<int>(d.n()) : 1));
       }},
      {"ESCAPAR", [](Args& a) { return Value::logical(ESCAPAR(xb::arg(a, 0))); }},
      {"CONFIRMA", [](Args&) { CONFIRMA(); return Value(); }},
      {"SUFIJO", [](Args& a) { return Value::str(SUFIJO(static_cast<int>(xb::arg(a, 0).n()))); }},
      // Kept for their callers; they do nothing (ZQPARE never waits).
      {"ZQPARE", nothing},
      {"ZQLIMPIA", nothing},
      {"SOMBRA", [](Args&) { return Value::integer(0); }},
      {"TERMOH", nothing},
      {"GAUGE", nothing},
      {"ZQTFL", nothing},
      {"ZQNFL", nothing},
      {"ZQEDCTRA", nothing},
      {"HELP", nothing},
  });
}

}  // namespace common
