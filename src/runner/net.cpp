#include "runner/net.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "dbf/engine_error.h"
#include "dbf/table_turn.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace runner {

namespace {

using Clock = std::chrono::steady_clock;
using xb::Args;
using xb::Value;
using xb::arg;

struct NetState {
  double wait_seconds = 3;
  std::string last_file;
  bool last_open_held = false;
};

NetState& state() {
  static NetState s;
  return s;
}

dbf::WorkAreas& W() { return dbf::workareas(); }

Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

// Lets window events run for a moment without busy-waiting.
void pause_a_moment(int ms) {
  kit::process_events();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits up to `seconds` for a key in the runtime's keyboard buffer; true
// when one came (it is taken, as INKEY takes it). INKEY pumps events while
// the kit's wait hook is installed; without it INKEY returns at once, so
// the rest of the time is spent polling the buffer. No time left: only a
// key already typed counts (INKEY with no time would wait for ever).
bool key_within(double seconds) {
  if (seconds <= 0) {
    int key = 0;
    return xb::take_key(key);
  }
  auto end = after(seconds);
  if (xb::inkey(true, seconds) != 0) return true;
  int key = 0;
  while (Clock::now() < end) {
    if (xb::take_key(key)) return true;
    pause_a_moment(20);
  }
  return false;
}

bool log_arg(const Args& a, size_t i, bool dflt) { return arg(a, i).is_logical() ? arg(a, i).l() : dflt; }
std::string text_arg(const Args& a, size_t i) { return arg(a, i).is_str() ? arg(a, i).s() : std::string(); }

const char* const kLockWait =
    "\nPor favor espere. Si transcurre demasiado tiempo verifique "
    "\nque la terminal que detiene el proceso no se encuentre en  "
    "\nun estado de espera inoficioso.";

// One try of the lock PROTEGER wants (RLOCK/FLOCK drop the area's other
// locks first, as the xBase functions do).
bool try_lock(dbf::WorkArea& w, bool file) {
  return dbf::engine_call(file ? "FLOCK" : "RLOCK", [&] {
    w.unlock_all();
    return file ? w.lock_file() : w.lock_record();
  });
}

}  // namespace

double WAITRED(double seconds) {
  if (seconds >= 0) state().wait_seconds = seconds;
  return state().wait_seconds;
}

bool neter() { return xb::get_var("NETER").l(); }

void set_neter(bool on) {
  if (xb::var_exists("NETER")) xb::set_var("NETER", Value::logical(on));
  else xb::declare_public("NETER", Value::logical(on));
}

bool NETERROR() {
  bool was = neter();
  set_neter(false);
  return was;
}

const std::string& last_net_file() { return state().last_file; }

bool last_open_held() { return state().last_open_held; }

namespace {

// ACCIONRED's loop; `waiting` is told when a spell of tries starts (true)
// and when it ends, before the user is asked whether to go on (false).
bool retry_loop(const std::function<bool()>& action, const std::string& action_name, bool no_cancel,
                const std::string& file, const std::function<void(bool)>& waiting) {
  std::vector<Value> buttons{Value::str(" Reintentar ")};
  if (!no_cancel) buttons.push_back(Value::str(" Cancelar "));
  for (;;) {
    if (waiting) waiting(true);
    auto deadline = after(WAITRED());
    for (;;) {
      if (action()) return true;
      // A try every half second, none past the wait: the message comes
      // when the wait runs out, at once after one try with WAITRED(0).
      const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
      if (key_within(std::min(0.5, left)) || Clock::now() >= deadline) break;
    }
    if (waiting) waiting(false);
    std::string message =
        "No puede Obtener un " + action_name + " en este Momento.\r\n" + (file.empty() ? state().last_file : file);
    Value answer = xb::call_function("ALERT", {Value::str(message), Value::array(buttons)});
    int pressed = answer.is_num() ? static_cast<int>(answer.n()) : 0;
    if (pressed == 1 || no_cancel) continue;
    if (pressed == 2 || pressed == 0) {
      set_neter(true);
      return false;
    }
  }
}

}  // namespace

bool ACCIONRED(const std::function<bool()>& action, const std::string& action_name, bool no_cancel,
               const std::string& file) {
  return retry_loop(action, action_name, no_cancel, file, {});
}

bool NETUSE(const std::string& file, const std::string& alias, const NetUseOptions& o) {
  state().last_file = file;
  dbf::OpenOptions opt;
  opt.new_area = o.new_area;
  opt.shared = o.shared;
  opt.read_only = o.read_only;
  bool given_up = false;
  auto open = [&] {
    for (;;) {
      try {
        W().open(file, alias, opt);
        W().neterr = false;
        return true;
      } catch (const dbf::DbfError& e) {
        W().neterr = true;
        // Held by another terminal: the loop waits and asks.
        if (e.os_code() == dbf::kSharingViolation) return false;
        // Anything else (missing, damaged) is the error handler's to answer.
        xb::Error err;
        err.gen_code = xb::EG_OPEN;
        err.sub_system = "DBFCDX";
        err.description = e.what();
        err.operation = "NETUSE";
        err.filename = file;
        err.os_code = e.os_code();
        err.can_retry = true;
        err.can_default = true;
        if (xb::raise(err) == xb::ErrorAction::Retry) continue;
        given_up = true;
        return true;  // leaves the loop; reported below
      }
    }
  };
  // An exclusive open asks for the table's turn while it tries (never
  // while the user is asked whether to go on): others' opens then wait
  // behind it, so it is served however busy the table is.
  std::optional<dbf::TableTurn> turn;
  const auto asking = [&](bool on) {
    if (o.shared) return;
    if (on) turn.emplace(dbf::resolve_file(file, ".dbf"));
    else turn.reset();
  };
  bool ok = retry_loop(open, "Archivo Abierto", o.no_cancel, {}, asking);
  turn.reset();
  // The loop gives up only on a table held elsewhere, when the user
  // cancels the wait; every other failure went to the handler.
  state().last_open_held = !ok && !given_up;
  if (given_up) {
    set_neter(true);
    return false;
  }
  return ok;
}

bool APPENDLOCK(bool no_cancel) {
  return ACCIONRED(
      [] {
        dbf::WorkArea* w = W().current();
        if (!w) xb::throw_error(xb::EG_NOTABLE, "Área de trabajo no está en uso", "APPENDLOCK", {}, "DBFCDX");
        return dbf::engine_call("APPENDLOCK", [&] { return w->append_blank(); });
      },
      "Nuevo Registro", no_cancel);
}

bool LOCKR(bool no_cancel) {
  return ACCIONRED(
      [] {
        dbf::WorkArea* w = W().current();
        return w && try_lock(*w, false);
      },
      "Bloqueo de Registro", no_cancel);
}

bool LOCKF(bool no_cancel) {
  return ACCIONRED(
      [] {
        dbf::WorkArea* w = W().current();
        return w && try_lock(*w, true);
      },
      "Bloqueo de Archivo", no_cancel);
}

namespace {

// Tries `attempt` until it succeeds: quietly for one retry period, then
// the message that the record (or the file) is in use, and again.
void wait_for_lock(const std::function<bool()>& attempt, bool file) {
  const std::string message =
      std::string(file ? "El archivo solicitado se encuentra en uso en otra terminal."
                       : "El registro solicitado se encuentra en uso en otra terminal.") +
      kLockWait;
  for (;;) {
    auto deadline = after(WAITRED());
    for (;;) {
      if (attempt()) return;
      if (Clock::now() >= deadline) break;
      pause_a_moment(100);
    }
    kit::msg_stop(message, "Atención....");
  }
}

}  // namespace

bool PROTEGER(int mode) {
  dbf::WorkArea* w = W().current();
  if (mode >= 2) return w && try_lock(*w, true) && !neter();
  if (!w) return true;
  const bool file = mode == 1;
  wait_for_lock([w, file] { return try_lock(*w, file); }, file);
  return true;
}

void lock_record_waiting(dbf::WorkArea& w, uint32_t recno) {
  wait_for_lock([&w, recno] { return dbf::engine_call("RLOCK", [&] { return w.lock_record(recno); }); }, false);
}

void DESPROTEGER() {
  if (dbf::WorkArea* w = W().current()) dbf::engine_call("DESPROTEGER", [&] { w->unlock_all(); });
}

void register_net_functions() {
  xb::register_functions({
      {"NETUSE",
       [](Args& a) {
         NetUseOptions o;
         o.shared = log_arg(a, 2, true);
         o.new_area = log_arg(a, 3, true);
         o.read_only = log_arg(a, 5, false);
         o.no_cancel = log_arg(a, 6, false);
         return Value::logical(NETUSE(xb::alltrim_text(text_arg(a, 0)), xb::alltrim_text(text_arg(a, 1)), o));
       }},
      {"APPENDLOCK", [](Args& a) { return Value::logical(APPENDLOCK(log_arg(a, 0, false))); }},
      {"LOCKR", [](Args& a) { return Value::logical(LOCKR(log_arg(a, 0, false))); }},
      {"LOCKF", [](Args& a) { return Value::logical(LOCKF(log_arg(a, 0, false))); }},
      {"ACCIONRED",
       [](Args& a) {
         xb::BlockPtr block = arg(a, 0).is_block() ? arg(a, 0).b() : nullptr;
         if (!block) xb::throw_error(xb::EG_ARG, "ACCIONRED necesita un bloque de código", "ACCIONRED", a);
         auto action = [block] {
           Args none;
           return block->call(none).l();
         };
         return Value::logical(ACCIONRED(action, text_arg(a, 1), log_arg(a, 2, false), text_arg(a, 3)));
       }},
      {"WAITRED",
       [](Args& a) {
         return Value::num(arg(a, 0).is_num() ? WAITRED(std::max(0.0, arg(a, 0).n())) : WAITRED());
       }},
      {"NETERROR", [](Args&) { return Value::logical(NETERROR()); }},
      {"PROTEGER",
       [](Args& a) {
         // The mode is a private of the routine, as its callers' code sees it.
         xb::declare_private("NMODO", arg(a, 0).is_num() ? arg(a, 0) : Value::integer(0));
         return Value::logical(PROTEGER(static_cast<int>(xb::get_var("NMODO").n())));
       }},
      {"DESPROTEGER",
       [](Args&) {
         DESPROTEGER();
         return Value::nil();
       }},
  });
}

}  // namespace runner
