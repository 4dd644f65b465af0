// Messages, questions and the status line: how options tell the user what
// they are doing (the main window's message bar), ask yes/no questions
// (through ALERT) and beep. Answers come back in public variables:
// CONFORME ("S" yes/continue, "N" no/cancel, "C" escaped in ZQCONFOR) and
// SEGUIR ("S" continue, "N" stop, from ZQPAUSA); an answer is stored in the
// variable of that name visible at that moment, else in a new public.
//
// Keys are taken from the kit's keyboard port, so stuffed keys answer these
// routines and the windows they open exactly as typed keys would.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "xbase/value.h"

namespace common {

// The message bar's idle text.
inline constexpr const char* kIdleText = "Seleccione su opción";

// Sets the status text (and an open maintenance box's line) every call;
// window events run at most once per kMessageEventPace, and always when
// `close` takes a box down or a box was opened or closed since they last
// ran.
void ZQMENSAJ(const std::string& text, bool close = false, int mode = 0);

// The status text of a piece of work, for as long as the work runs: shown
// (as ZQMENSAJ shows it) when made, and the text the bar held before put
// back when the work ends, however it ends, so that no "Por favor espere"
// stays on the bar after the work. `set` changes it on the way (the record
// in hand). Every routine that tells on the bar what it is doing uses one.
class StatusText {
 public:
  explicit StatusText(const std::string& text);
  ~StatusText();
  StatusText(const StatusText&) = delete;
  StatusText& operator=(const StatusText&) = delete;
  void set(const std::string& text);

 private:
  std::string before_;
};
inline constexpr std::chrono::milliseconds kMessageEventPace{40};
// The clock that paces ZQMENSAJ's window events; an empty one puts the
// steady clock back (tests drive their own).
using MessageClock = std::function<std::chrono::steady_clock::time_point()>;
void set_message_clock(MessageClock clock);
void ZQMENSAJ2(const std::string& text);
void ZQDECIS(const std::string& question = kIdleText, bool skip = true);
// 1 Si, 2 No, 0 Esc (the keyboard buffer then holds one Esc only).
int ZQSINO(const std::string& question);
void ZQBELL();
void ZQCONFOR();
void ZQPAUSA();
// "S" or "N"; `default_answer` 0 or 2 preselects No.
std::string DECIS(const std::string& question, int default_answer = 1);
bool ESCAPAR(const xb::Value& v);
void CONFIRMA();
std::string SUFIJO(int option);

// The text ZQPAUSA shows.
std::string pause_text();

void register_message_functions();

}  // namespace common
