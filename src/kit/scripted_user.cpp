#include "kit/scripted_user.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "kit/clock.h"
#include "kit/frame.h"
#include "kit/internal/fields.h"
#include "kit/internal/kit_window.h"
#include "kit/keyboard.h"
#include "kit/layout_check.h"
#include "xbase/codepage.h"

namespace kit {

using detail::KitWindow;

struct Expectation::Step {
  enum Kind { Set, Press, Key, Focus, Menu, Png, See, ExpectFocus, Call, CheckLayout, Close, Grid, Touch, WaitFile, Clock, SeeStatus } kind;
  int id = 0;
  GridAct act = GridAct::Top;  // Grid steps
  int column = 0;
  std::string text;
  std::function<void(WindowView&)> fn;
  std::string describe() const {
    switch (kind) {
      case Set: return "set " + std::to_string(id) + " \"" + text + "\"";
      case Press: return "press \"" + text + "\"";
      case Key: return "keys " + text;
      case Focus: return "focus " + std::to_string(id);
      case Menu: return "menu \"" + text + "\"";
      case Png: return "png \"" + text + "\"";
      case See: return "see \"" + text + "\"";
      case ExpectFocus: return "expect-focus " + std::to_string(id);
      case Call: return "call";
      case CheckLayout: return "check-layout";
      case Close: return "close";
      case Touch: return "touch \"" + text + "\"";
      case WaitFile: return "wait-file \"" + text + "\"";
      case Clock: return "clock " + std::to_string(id);
      case SeeStatus: return "see-status \"" + text + "\"";
      case Grid: {
        static const char* names[] = {"edit-cell", "click-header", "double-click", "right-click", "top", "end"};
        std::string out = std::string(names[static_cast<int>(act)]) + " " + std::to_string(id);
        if (column) out += " " + std::to_string(column);
        if (act == GridAct::EditCell) out += " \"" + text + "\"";
        return out;
      }
    }
    return {};
  }
};

namespace {
using StepPtr = std::shared_ptr<Expectation::Step>;

StepPtr make_step(Expectation::Step::Kind k, int id = 0, std::string text = {}) {
  auto s = std::make_shared<Expectation::Step>();
  s->kind = k;
  s->id = id;
  s->text = std::move(text);
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string qtext(const std::string& cp1252) {
  std::string out = "\"";
  for (char c : xb::cp1252_to_utf8(cp1252)) {
    if (c == '"') out += "\"\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') continue;
    else out += c;
  }
  return out + "\"";
}
}  // namespace

Expectation& Expectation::set(int id, const std::string& text) {
  steps_.push_back(make_step(Step::Set, id, text));
  return *this;
}
Expectation& Expectation::press(const std::string& button) {
  steps_.push_back(make_step(Step::Press, 0, button));
  return *this;
}
Expectation& Expectation::keys(const std::string& script) {
  auto codes = parse_keys(script);
  if (!codes) {
    // Kept as one step that fails when it runs, naming the bad script.
    steps_.push_back(make_step(Step::Key, 0, script));
    return *this;
  }
  for (int k : *codes) {
    auto s = make_step(Step::Key, k, script);
    steps_.push_back(s);
  }
  return *this;
}
Expectation& Expectation::focus(int id) {
  steps_.push_back(make_step(Step::Focus, id));
  return *this;
}
Expectation& Expectation::menu(const std::string& path) {
  steps_.push_back(make_step(Step::Menu, 0, path));
  return *this;
}
Expectation& Expectation::png(const std::string& file) {
  steps_.push_back(make_step(Step::Png, 0, file));
  return *this;
}
namespace {
StepPtr grid_step(GridAct act, int id, int column = 0, std::string text = {}) {
  StepPtr s = make_step(Expectation::Step::Grid, id, std::move(text));
  s->act = act;
  s->column = column;
  return s;
}
}  // namespace

Expectation& Expectation::edit_cell(int id, int column, const std::string& text) {
  steps_.push_back(grid_step(GridAct::EditCell, id, column, text));
  return *this;
}
Expectation& Expectation::click_header(int id, int column) {
  steps_.push_back(grid_step(GridAct::ClickHeader, id, column));
  return *this;
}
Expectation& Expectation::double_click(int id) {
  steps_.push_back(grid_step(GridAct::DoubleClick, id));
  return *this;
}
Expectation& Expectation::right_click(int id) {
  steps_.push_back(grid_step(GridAct::RightClick, id));
  return *this;
}
Expectation& Expectation::grid_top(int id) {
  steps_.push_back(grid_step(GridAct::Top, id));
  return *this;
}
Expectation& Expectation::grid_end(int id) {
  steps_.push_back(grid_step(GridAct::End, id));
  return *this;
}

Expectation& Expectation::see(const std::string& text) {
  steps_.push_back(make_step(Step::See, 0, text));
  return *this;
}
Expectation& Expectation::expect_focus(int id) {
  steps_.push_back(make_step(Step::ExpectFocus, id));
  return *this;
}
Expectation& Expectation::call(std::function<void(WindowView&)> fn) {
  auto s = make_step(Step::Call);
  s->fn = std::move(fn);
  steps_.push_back(s);
  return *this;
}
Expectation& Expectation::check_layout() {
  steps_.push_back(make_step(Step::CheckLayout));
  return *this;
}
Expectation& Expectation::close() {
  steps_.push_back(make_step(Step::Close));
  return *this;
}

Expectation& Expectation::see_status(const std::string& text) {
  steps_.push_back(make_step(Step::SeeStatus, 0, text));
  return *this;
}

Expectation& Expectation::clock(int seconds) {
  steps_.push_back(make_step(Step::Clock, seconds));
  return *this;
}

// ---- State -------------------------------------------------------------------

struct ScriptedUser::State : detail::WindowWatcher {
  std::deque<std::unique_ptr<Expectation>> queue;
  std::vector<std::string> failures;
  std::string transcript;
  std::string transcript_file;
  std::string base_folder;  // for relative png paths
  std::map<KitWindow*, int> numbers;
  std::map<KitWindow*, bool> answering;
  // Non-modal windows whose block has started and not yet ended. An older
  // non-modal window (the main frame) waits for them, so its block cannot
  // overtake one of a window opened after it; windows that a block's steps
  // open are newer and go on.
  std::set<KitWindow*> unfinished;
  // Held from the first clock step on (kit::clock_now stands still).
  std::optional<TestClock> clock;
  bool waits_for_a_newer_block(KitWindow* w) {
    for (KitWindow* u : unfinished)
      if (u != w && numbers[u] > numbers[w]) return true;
    return false;
  }
  int opened_count = 0;
  bool aborted = false;
  // Queued steps hold a weak reference: a user destroyed before its steps
  // run leaves them doing nothing.
  std::shared_ptr<int> life = std::make_shared<int>(0);

  void write_transcript(const std::string& block) {
    transcript += block;
    if (transcript_file.empty()) return;
    std::ofstream out(transcript_file, std::ios::app | std::ios::binary);
    out << block;
  }

  static bool matches(const Expectation& e, KitWindow* w) {
    const std::string want = lower(trim(e.match_));
    if (e.by_title_) return lower(trim(w->title())) == want;
    return lower(w->resource()) == want;
  }

  void fail(const std::string& what) { failures.push_back(what); }

  void opened(KitWindow* w) override {
    numbers[w] = ++opened_count;
    if (aborted && w->modal()) {
      QTimer::singleShot(0, w->widget(), [w] {
        if (w->is_open()) w->force_close();
      });
    }
  }

  void closed(KitWindow* w) override {
    std::string block = "window " + std::to_string(numbers[w]) + " " + qtext(w->resource()) +
                        " title " + qtext(w->title()) + "\n";
    for (const auto& c : w->controls()) {
      if (c.kind == "get" || c.kind == "memo" || c.kind == "check" || c.kind == "radio" ||
          c.kind == "combo" || c.kind == "list" || c.kind == "folder" || c.kind == "meter") {
        block += "  value " + std::to_string(c.id) + " " + c.kind + " " + qtext(c.value) + "\n";
      } else if (c.kind == "browse") {
        // The rows in view, one a line; ">" marks the current one.
        block += "  rows " + std::to_string(c.id) + " browse " + qtext(c.text) + "\n";
        std::istringstream rows(c.value);
        for (std::string row; std::getline(rows, row);) block += "   " + qtext(row) + "\n";
      } else if (!c.text.empty() && c.kind != "bitmap" && c.kind != "bmpbutton" &&
                 c.kind != "button") {
        block += "  text " + std::to_string(c.id) + " " + c.kind + " " + qtext(c.text) + "\n";
      }
    }
    if (!w->last_pressed.empty()) block += "  pressed " + qtext(w->last_pressed) + "\n";
    block += "  result " + std::to_string(w->last_result) + "\n";
    write_transcript(block);
    numbers.erase(w);
    answering.erase(w);
    unfinished.erase(w);
    offer_open_windows();
  }

  // A non-modal window (the main frame, a report window) may already be
  // open when its block comes up, and nothing need activate it again:
  // once a window closes or a block ends, the next block is offered to the
  // open windows, oldest first.
  void offer_open_windows() {
    std::weak_ptr<int> life_ref = life;
    QTimer::singleShot(0, [this, life_ref] {
      if (life_ref.expired() || aborted || queue.empty()) return;
      std::vector<std::pair<int, KitWindow*>> open;
      for (const auto& [win, n] : numbers)
        if (!answering[win] && win->is_open() && !win->modal()) open.emplace_back(n, win);
      std::sort(open.begin(), open.end());
      for (const auto& [n, win] : open)
        if (matches(*queue.front(), win)) {
          answer(win);
          return;
        }
    });
  }

  void answer(KitWindow* w) override {
    if (!numbers.count(w)) opened(w);  // open before this user started (the text screen)
    if (answering[w]) return;
    if (aborted) {
      if (w->modal()) w->force_close();
      return;
    }
    if (!w->modal() && waits_for_a_newer_block(w)) return;  // offered again when that block ends
    if (!queue.empty() && matches(*queue.front(), w)) {
      answering[w] = true;
      if (!w->modal()) unfinished.insert(w);
      std::shared_ptr<Expectation> e(queue.front().release());
      queue.pop_front();
      run_step(w, e, 0);
      return;
    }
    if (!w->modal()) return;
    std::string what = "ventana inesperada: " + w->describe();
    if (!queue.empty())
      what += " (se esperaba " + std::string(queue.front()->by_title_ ? "el título \"" : "la ventana \"") +
              queue.front()->match_ + "\")";
    fail(what);
    w->force_close();
  }

  bool alive(KitWindow* w) const { return numbers.count(w) && w->is_open(); }

  // The key step being typed, while its handler runs.
  struct PendingKeys {
    KitWindow* w;
    std::shared_ptr<Expectation> e;
    size_t next;
    std::shared_ptr<bool> handed_on;
  };
  std::optional<PendingKeys> pending_keys;
  int key_readers = 0;  // key handlers now reading the steps' keys

  void key_wait_started() override {
    if (!pending_keys || *pending_keys->handed_on || !alive(pending_keys->w)) return;
    if (detail::top_window() != pending_keys->w) return;  // a window opened by the key waits on its own
    *pending_keys->handed_on = true;
    ++key_readers;
    const PendingKeys p = *pending_keys;
    pending_keys.reset();
    run_step(p.w, p.e, p.next);
  }

  // Each step acts on the window when it is idle and active, as a user
  // would act (a message box that just closed gives the activation back a
  // moment later); `tries` bounds the wait for activation.
  void run_step(KitWindow* w, std::shared_ptr<Expectation> e, size_t i, int tries = 100) {
    QPointer<QWidget> guard = w->widget();
    std::weak_ptr<int> life_ref = life;
    QTimer::singleShot(0, w->widget(), [this, w, e, i, guard, tries, life_ref] {
      if (life_ref.expired() || !guard || !alive(w)) return;
      // While a key's handler reads keys itself, each step waits until it
      // waits for a key again (or has ended): the keys that follow go to it
      // one at a time.
      if (key_readers > 0 && !detail::key_wait_ready()) {
        QTimer::singleShot(1, guard, [this, w, e, i, guard, tries, life_ref] {
          if (!life_ref.expired() && guard && alive(w)) run_step(w, e, i, tries);
        });
        return;
      }
      if (w->busy() || (!w->beside() && !guard->isActiveWindow() && tries > 0)) {
        if (!w->busy()) guard->activateWindow();
        QTimer::singleShot(10, guard, [this, w, e, i, guard, tries, life_ref] {
          if (!life_ref.expired() && guard && alive(w)) run_step(w, e, i, w->busy() ? tries : tries - 1);
        });
        return;
      }
      if (i >= e->steps_.size()) {
        if (w->modal()) {
          fail("la ventana \"" + w->resource() + "\" siguió abierta después de sus pasos: " +
               w->describe());
          w->force_close();
        } else {
          unfinished.erase(w);
          offer_open_windows();
        }
        return;
      }
      const auto& step = *e->steps_[i];
      // Keys typed at the text screen only reach a routine waiting for a
      // key: the step waits (within the budget) until one waits.
      if (w->beside() && step.kind == Expectation::Step::Key && !detail::key_wait_ready()) {
        QTimer::singleShot(1, guard, [this, w, e, i, guard, tries, life_ref] {
          if (!life_ref.expired() && guard && alive(w)) run_step(w, e, i, tries);
        });
        return;
      }
      // Another process's sign: the step waits (the scenario's budget bounds
      // it) until the file is there.
      if (step.kind == Expectation::Step::WaitFile && !std::filesystem::exists(step_file(step.text))) {
        QTimer::singleShot(20, guard, [this, w, e, i, guard, tries, life_ref] {
          if (!life_ref.expired() && guard && alive(w)) run_step(w, e, i, tries);
        });
        return;
      }
      // The message bar changes as the program works (a timer's tick): the
      // step waits, within the budget, until it shows the text.
      if (step.kind == Expectation::Step::SeeStatus && !status_shows(step.text)) {
        QTimer::singleShot(20, guard, [this, w, e, i, guard, tries, life_ref] {
          if (!life_ref.expired() && guard && alive(w)) run_step(w, e, i, tries);
        });
        return;
      }
      std::string error;
      // A key or a button whose handler waits for keys (a text-screen
      // routine) gets the window's next steps from inside that wait.
      const bool key_step = step.kind == Expectation::Step::Key || step.kind == Expectation::Step::Press;
      auto handed_on = std::make_shared<bool>(false);
      const std::optional<PendingKeys> outer = pending_keys;
      if (key_step) pending_keys = PendingKeys{w, e, i + 1, handed_on};
      const bool done = do_step(w, step, error);
      pending_keys = outer;
      if (*handed_on) {
        --key_readers;
        if (!done)
          fail("ventana \"" + w->resource() + "\", paso " + std::to_string(i + 1) + " (" + step.describe() + "): " +
               error);
        return;
      }
      if (!done) {
        fail("ventana \"" + w->resource() + "\", paso " + std::to_string(i + 1) + " (" +
             step.describe() + "): " + error);
        if (alive(w)) w->force_close();
        return;
      }
      if (!guard || !alive(w)) {
        if (i + 1 < e->steps_.size())
          fail("la ventana \"" + e->match_ + "\" se cerró antes del paso " + std::to_string(i + 2) +
               " (" + e->steps_[i + 1]->describe() + ")");
        return;
      }
      run_step(w, e, i + 1);
    });
  }

  // A step's file: relative to the transcript's folder when there is one.
  static bool status_shows(const std::string& text) {
    const Frame* f = main_frame();
    return f && lower(f->message()).find(lower(text)) != std::string::npos;
  }

  std::string step_file(const std::string& file) const {
    if (base_folder.empty() || std::filesystem::path(file).is_absolute()) return file;
    return (std::filesystem::path(base_folder) / file).string();
  }

  bool do_step(KitWindow* w, const Expectation::Step& s, std::string& error) {
    using S = Expectation::Step;
    switch (s.kind) {
      case S::Set: return w->set_control(s.id, s.text, error);
      case S::Press: return w->press(s.text, error);
      case S::Key:
        if (s.id == 0) {
          error = "teclas no reconocidas: " + s.text;
          return false;
        }
        w->type_key(s.id);
        return true;
      case S::Focus: return w->focus_control(s.id, error);
      case S::Menu: return w->choose_menu(s.text, error);
      case S::Png: {
        const std::string file = step_file(s.text);
        if (!w->save_png(file)) {
          error = "no se pudo escribir " + file;
          return false;
        }
        return true;
      }
      case S::See: {
        const std::string want = lower(s.text);
        for (const auto& c : w->controls())
          if (c.visible && (lower(c.text).find(want) != std::string::npos ||
              lower(c.value).find(want) != std::string::npos))
            return true;
        if (lower(w->title()).find(want) != std::string::npos) return true;
        error = "no se ve el texto \"" + s.text + "\" en " + w->describe();
        return false;
      }
      case S::ExpectFocus:
        if (w->focused_id() != s.id) {
          error = "el foco está en el control " + std::to_string(w->focused_id()) + ", no en el " +
                  std::to_string(s.id);
          return false;
        }
        return true;
      case S::Call:
        if (s.fn) s.fn(*w);
        return true;
      case S::CheckLayout: {
        const auto faults = layout_faults(*w);
        if (faults.empty()) return true;
        error = "la disposición tiene " + std::to_string(faults.size()) + " defecto(s)";
        for (const auto& f : faults) error += "\n  " + f;
        return false;
      }
      case S::Close:
        // A refusal keeps the window open; what follows goes on.
        w->request_close();
        return true;
      case S::Grid: return w->grid_act(s.id, s.act, s.column, s.text, error);
      case S::Touch: {
        const std::string file = step_file(s.text);
        if (!std::ofstream(file, std::ios::app)) {
          error = "no se pudo crear " + file;
          return false;
        }
        return true;
      }
      case S::WaitFile: return true;  // run_step waited for it
      case S::SeeStatus: return true;  // run_step waited for it
      case S::Clock: {
        // The first move stops the program's clock for the rest of the
        // run: from then on only these steps move it.
        if (!clock) clock.emplace();
        clock->advance(std::chrono::seconds(s.id));
        return true;
      }
    }
    return false;
  }
};

ScriptedUser::ScriptedUser() : s_(std::make_unique<State>()) { detail::add_watcher(s_.get()); }

ScriptedUser::~ScriptedUser() {
  detail::remove_watcher(s_.get());
  if (s_->aborted) detail::set_aborted(false);
}

Expectation& ScriptedUser::on(const std::string& resource) {
  auto e = std::make_unique<Expectation>();
  e->match_ = resource;
  s_->queue.push_back(std::move(e));
  return *s_->queue.back();
}

Expectation& ScriptedUser::on_title(const std::string& title) {
  Expectation& e = on(title);
  e.by_title_ = true;
  return e;
}

void ScriptedUser::set_transcript(const std::string& file) {
  s_->transcript_file = file;
  s_->base_folder = std::filesystem::path(file).parent_path().string();
  std::ofstream out(file, std::ios::trunc | std::ios::binary);
  out << s_->transcript;
}

const std::string& ScriptedUser::transcript() const { return s_->transcript; }

std::vector<std::string> ScriptedUser::failures() const {
  std::vector<std::string> out = s_->failures;
  for (const auto& e : s_->queue)
    out.push_back(std::string(e->by_title_ ? "se esperaba una ventana titulada \""
                                           : "se esperaba la ventana \"") +
                  e->match_ + "\", que no se abrió");
  return out;
}

bool ScriptedUser::done() const { return s_->failures.empty() && s_->queue.empty(); }
size_t ScriptedUser::pending() const { return s_->queue.size(); }

std::string ScriptedUser::report() const {
  std::string out;
  for (const auto& f : failures()) out += xb::cp1252_to_utf8(f) + "\n";
  return out;
}

void ScriptedUser::abort(const std::string& why) {
  s_->fail(why);
  s_->aborted = true;
  detail::set_aborted(true);
  while (KitWindow* w = detail::top_window()) w->force_close();
}

bool ScriptedUser::load_scenario(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "no se puede leer el escenario " + file;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return load_scenario_text(text.str(), error);
}

bool ScriptedUser::load_scenario_text(const std::string& utf8_text, std::string& error) {
  std::istringstream in(utf8_text);
  std::string line;
  std::vector<std::string> f;
  Expectation* current = nullptr;
  int line_no = 0;
  auto fail = [&](const std::string& what) {
    error = "escenario, línea " + std::to_string(line_no) + ": " + what;
    return false;
  };
  auto number = [](const std::string& s, int& v) {
    try {
      size_t pos = 0;
      v = std::stoi(s, &pos);
      return pos == s.size();
    } catch (...) {
      return false;
    }
  };
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!detail::split_fields(xb::utf8_to_cp1252(line), f)) return fail("comillas sin cerrar");
    if (f.empty()) continue;
    const std::string cmd = lower(f[0]);
    if (cmd == "window") {
      if (f.size() == 2) current = &on(f[1]);
      else if (f.size() == 3 && lower(f[1]) == "title") current = &on_title(f[2]);
      else return fail("se esperaba window NOMBRE o window title \"título\"");
      continue;
    }
    if (!current) return fail("un paso antes de la primera línea window");
    int id = 0, col = 0;
    if (cmd == "set" && f.size() == 3 && number(f[1], id)) current->set(id, f[2]);
    else if (cmd == "press" && f.size() == 2) current->press(f[1]);
    else if (cmd == "keys" && f.size() == 2) {
      if (!parse_keys(f[1])) return fail("teclas no reconocidas: " + f[1]);
      current->keys(f[1]);
    } else if (cmd == "focus" && f.size() == 2 && number(f[1], id)) current->focus(id);
    else if (cmd == "expect-focus" && f.size() == 2 && number(f[1], id)) current->expect_focus(id);
    else if (cmd == "menu" && f.size() == 2) current->menu(f[1]);
    else if (cmd == "png" && f.size() == 2) current->png(f[1]);
    else if (cmd == "touch" && f.size() == 2) current->steps_.push_back(make_step(Expectation::Step::Touch, 0, f[1]));
    else if (cmd == "wait-file" && f.size() == 2)
      current->steps_.push_back(make_step(Expectation::Step::WaitFile, 0, f[1]));
    else if (cmd == "clock" && f.size() == 2 && number(f[1], id) && id >= 0)
      current->clock(id);
    else if (cmd == "see" && f.size() == 2) current->see(f[1]);
    else if (cmd == "see-status" && f.size() == 2) current->see_status(f[1]);
    else if (cmd == "check-layout" && f.size() == 1) current->check_layout();
    else if (cmd == "close" && f.size() == 1) current->close();
    else if (cmd == "edit-cell" && f.size() == 4 && number(f[1], id) && number(f[2], col))
      current->edit_cell(id, col, f[3]);
    else if (cmd == "click-header" && f.size() == 3 && number(f[1], id) && number(f[2], col))
      current->click_header(id, col);
    else if (cmd == "double-click" && f.size() == 2 && number(f[1], id)) current->double_click(id);
    else if (cmd == "right-click" && f.size() == 2 && number(f[1], id)) current->right_click(id);
    else if (cmd == "top" && f.size() == 2 && number(f[1], id)) current->grid_top(id);
    else if (cmd == "end" && f.size() == 2 && number(f[1], id)) current->grid_end(id);
    else return fail("paso no reconocido: " + line);
  }
  return true;
}

}  // namespace kit
