// KitWindow: the Qt side of a WindowView. Every kit window registers itself
// here while it is open; the window watcher (scripted user, transcript,
// stuffed keys) is told when one opens and closes.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "kit/window_view.h"

namespace kit::detail {

class KitWindow : public WindowView {
 public:
  virtual QWidget* widget() const = 0;
  // True while the window's own code runs (its init action): the scripted
  // user waits until it returns before answering.
  virtual bool busy() const { return false; }
  // Modal windows need an answer; a non-modal one is only recorded unless
  // an expectation names it.
  virtual bool modal() const { return true; }
  // A window shown beside the others (the text screen): it never takes the
  // keyboard or the activation, so the window under it stays the innermost
  // one (top_window()) and stuffed keys wait for that one.
  virtual bool beside() const { return false; }
  // The caption of the last button pressed, for the transcript.
  std::string last_pressed;
  int last_result = 0;
};

// Called by windows: once when shown (the window's event loop is running or
// about to run), once when closed.
void window_opened(KitWindow* w);
void window_closed(KitWindow* w);

// An open window that shows something new (the text screen shown again)
// offers itself once more to the watcher that answers windows, as when it
// opened.
void offer_window(KitWindow* w);

// The innermost open kit window that is not beside the others, or nullptr.
KitWindow* top_window();

// Delivers stuffed keys to `w`, one at a time while it stays open. Returns
// true when any key was delivered.
bool deliver_stuffed_keys(KitWindow* w);

// Runs `fn` guarding the event loop from C++ exceptions: an exception is
// kept and the innermost modal window is closed, so the exception leaves
// from the activate() that opened it (see rethrow_pending()).
void guarded(const std::function<void()>& fn);
void rethrow_pending();
bool has_pending();

}  // namespace kit::detail

namespace kit::detail {

// Who is told about kit windows: the scripted user and the transcript.
class WindowWatcher {
 public:
  virtual ~WindowWatcher() = default;
  virtual void opened(KitWindow* w) = 0;
  virtual void closed(KitWindow* w) = 0;
  // The window is open, its own code idle and the stuffed keys delivered:
  // the watcher that answers windows acts now.
  virtual void answer(KitWindow* w) = 0;
  // A key wait (a text-screen routine reading keys) began inside a window's
  // key handler: the watcher that types keys may go on typing into it.
  virtual void key_wait_started() {}
};

// Tells the watchers that a key wait began.
void notify_key_wait();
// True while a key wait waits for a key and has none yet.
bool key_wait_ready();

// Every key the kit delivers or the window system types in a kit window
// passes here: the runtime hears it (LASTKEY) and a wait_key() may take it.
// True when a wait took it (the key must not go on to the widget).
bool note_typed_key(int key);

// Makes the runtime's INKEY wait by pumping the kit's events (once).
void install_key_wait_hook();

// A scenario run gave up: waits end, windows close as they open.
void set_aborted(bool on);
bool aborted();

void add_watcher(WindowWatcher* w);
void remove_watcher(WindowWatcher* w);

}  // namespace kit::detail
