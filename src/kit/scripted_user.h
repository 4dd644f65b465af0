// ScriptedUser: the user that answers kit windows in tests and in scenario
// runs, through the real widgets.
//
// Expectations are met in the order given. When a modal kit window (dialog,
// message box) opens and has no stuffed keys left to answer it, the next
// expectation must match it (by resource name or by title, case ignored):
// its steps run one by one as queued events inside the window's own loop.
// A modal window that matches nothing is a failure: it is recorded with its
// resource, title and texts and closed as Esc would close it, so the code
// under test goes on. A non-modal window is answered only when the next
// expectation names it. A window still open after its steps is a failure too
// (and is closed), so a test never hangs on a forgotten button.
//
//   kit::ScriptedUser user;
//   user.on("ZQCLAVE").set(102, "ADMIN").press("Aceptar");
//   user.on_title("Atención...").keys("{Enter}");
//   run_the_code();
//   EXPECT_TRUE(user.done()) << user.report();
//
// One ScriptedUser is active at a time; the newest one answers. The
// transcript (when a file is set) records every kit window shown, answered
// by this user or not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/window_view.h"

namespace kit {

class ScriptedUser;

// Unattended runs (tests): when a modal kit window opens, no stuffed key
// answers it and no ScriptedUser is alive, the window is closed as Esc
// would close it and `handler` hears its description (resource, title,
// texts). Without a handler such a window waits for a real user. Tests
// install a handler that fails the running test.
void set_unattended_handler(std::function<void(const std::string& description)> handler);

// The steps for one expected window. Builder calls return *this.
class Expectation {
 public:
  Expectation& set(int id, const std::string& text);
  Expectation& press(const std::string& button);  // caption or number
  Expectation& keys(const std::string& key_script);  // "ABC{Enter}", see keyboard.h
  Expectation& focus(int id);
  Expectation& menu(const std::string& path);  // "Archivo/Salir"
  Expectation& png(const std::string& file);
  // Some control a user can see (shown, on the folder page shown) shows
  // this text, or the title does.
  Expectation& see(const std::string& text);
  // Fails the run unless the focused control is `id`.
  Expectation& expect_focus(int id);
  Expectation& call(std::function<void(WindowView&)> fn);
  // Fails the run listing the window's layout faults (layout_check.h).
  Expectation& check_layout();
  // As Esc or the close box: the window's own validation runs and may keep
  // it open; the following steps then act on it still.
  Expectation& close();
  // Moves the program's clock (kit/clock.h) forward; the first move stops
  // it for as long as this scripted user lives.
  Expectation& clock(int seconds);
  // Waits (within the run's budget) until the main window's message bar
  // shows this text (case ignored).
  Expectation& see_status(const std::string& text);
  // Data grids (kit/data_grid.h). set(id, text) chooses a row: digits go
  // to that key position, other text picks the first row in view showing
  // it. Columns count from 1.
  Expectation& edit_cell(int id, int column, const std::string& text);
  Expectation& click_header(int id, int column);
  Expectation& double_click(int id);
  Expectation& right_click(int id);
  Expectation& grid_top(int id);
  Expectation& grid_end(int id);

  struct Step;  // one recorded action (the user's implementation detail)

 private:
  friend class ScriptedUser;
  std::string match_;
  bool by_title_ = false;
  std::vector<std::shared_ptr<Step>> steps_;
};

class ScriptedUser {
 public:
  ScriptedUser();
  ~ScriptedUser();
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  Expectation& on(const std::string& resource);
  Expectation& on_title(const std::string& title);

  // Reads expectations from a scenario file (docs/scenarios.md). False with
  // `error` (Spanish, with the line) when the file is malformed.
  bool load_scenario(const std::string& file, std::string& error);
  bool load_scenario_text(const std::string& utf8_text, std::string& error);

  // Writes the transcript of every window shown to this file (UTF-8).
  // Relative "png" files of the steps land in the same folder (else in
  // the current folder).
  void set_transcript(const std::string& file);
  // The transcript so far (UTF-8), also kept when no file is set.
  const std::string& transcript() const;

  // True when every expectation was met and nothing failed.
  bool done() const;
  // Failures so far plus one line per expectation never met.
  std::vector<std::string> failures() const;
  std::string report() const;
  size_t pending() const;  // expectations not yet met

  // Records a failure and closes every open kit window (a scenario's budget
  // ran out): the code under test unwinds.
  void abort(const std::string& why);

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace kit
