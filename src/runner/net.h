// The retry layer over the table engine: opens, appends and locks that wait
// while another terminal holds the table, then let the user retry or cancel.
//
// One retry loop (ACCIONRED) serves every action: it tries for WAITRED()
// seconds, half a second between tries (a key press cuts the wait), then
// asks through ALERT with " Reintentar " / " Cancelar ". A cancel sets the
// public failure flag NETER, which NETERROR() reports and clears; callers
// test it after DBUSE and stop. The message names the file last given to
// NETUSE, whatever the action was.
//
// PROTEGER modes 0 and 1 never give up: a record or file lock around one
// write waits, with a message between tries, until the other terminal lets
// go. DESPROTEGER releases every lock of the current area.
//
// Not thread safe: the GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dbf {
class WorkArea;
}

namespace runner {

struct NetUseOptions {
  bool shared = true;
  bool new_area = true;
  bool read_only = false;
  bool no_cancel = false;
};

// Opens a table through the retry loop ("Archivo Abierto"); true when open.
// An exclusive open asks for the table's turn while it tries (not while
// the user is asked whether to go on): other terminals' opens wait behind
// it, so it is served however busy the table is (dbf/table_turn.h).
// A failure other than a table held elsewhere goes to the error handler:
// retry tries again, default ends with false and NETER set.
[[nodiscard]] bool NETUSE(const std::string& file, const std::string& alias, const NetUseOptions& o = {});
// Appends a blank record (left locked) to the current area through the loop.
[[nodiscard]] bool APPENDLOCK(bool no_cancel = false);
// Record lock of the current record / file lock, through the loop.
[[nodiscard]] bool LOCKR(bool no_cancel = false);
[[nodiscard]] bool LOCKF(bool no_cancel = false);

// The retry loop: true as soon as `action` succeeds; false after a cancel
// (NETER is then true). `action_name` completes "No puede Obtener un ...";
// the message names `file`, or when empty the file last given to NETUSE.
[[nodiscard]] bool ACCIONRED(const std::function<bool()>& action, const std::string& action_name, bool no_cancel = false,
                             const std::string& file = {});

// The retry period in seconds (3 at start); a value >= 0 sets it first.
// Returns the period in force.
double WAITRED(double seconds = -1);

// Returns the failure flag and clears it.
bool NETERROR();
// The failure flag without clearing it, and setting it (NETER is created as
// a public when missing).
bool neter();
void set_neter(bool on);

// The name last given to NETUSE.
const std::string& last_net_file();
// Whether the last NETUSE that failed gave up on a table another terminal
// held (the user cancelled the wait) rather than on a failure the error
// handler was told of (missing, damaged); a caller that says what the
// failure meant for its own work reads this right after NETUSE or DBUSE.
bool last_open_held();

// Mode 0 record lock, 1 file lock, both waiting until obtained (true at once
// with no table selected); 2 or more: one file-lock try, true when it holds
// and NETER is clear.
[[nodiscard]] bool PROTEGER(int mode = 0);
void DESPROTEGER();
// Locks record `recno` of `w` beside the locks the area already holds,
// waiting as PROTEGER(0) waits (its message between tries, no cancel).
void lock_record_waiting(dbf::WorkArea& w, uint32_t recno);

void register_net_functions();

}  // namespace runner
