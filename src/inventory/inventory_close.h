// CIEREINV: the inventory close, run by name by the accounting month close
// with the closed period current. It opens the next period of the
// inventory: its item balances (each record the closed period's, deleted
// ones included so record numbers stay parallel, every cumulative figure
// rolled into its opening twin, the "_ACT" figures kept cumulative), its
// stock per warehouse (the closed period's table whole, with its warehouse
// columns), its movement file with the five bags, and the inventory's last
// period G_ULTINV.
//
// Safe to run again: each new balance and stock file is written whole
// under a work name beside its target and renamed into place, the
// movement file is made only when missing (its lines are kept), and a
// second run from the same closed period makes the same files. A next
// period whose movement file already holds archived lines is being worked:
// its balances and stock are left as they are (the user is told to run the
// recalculation), never replaced by the closed period's.
//
// G_PERIODO and the period's path publics are as they were when it ends.
// What goes wrong is told to the user (a file in use at another terminal
// in a plain message, a failure through the error handler) and its reason
// returned.
#pragma once

#include <string>

#include "common/done.h"
#include "xbase/value.h"

namespace inventory {

// The period's path publics (G_PERIODO and the files the period script
// names) name `period` while it lives, and the period they named before
// after.
class PeriodPublics {
 public:
  explicit PeriodPublics(const std::string& period);
  ~PeriodPublics();
  PeriodPublics(const PeriodPublics&) = delete;
  PeriodPublics& operator=(const PeriodPublics&) = delete;

 private:
  xb::Value was_;
};

// The period's movement file made from its template when missing (brought
// to it, lines kept, otherwise), the script "ZQtask3.1" run over it held
// alone (packed first with `pack`), and its five bags built again. Throws
// dbf::DbfError (with dbf::kSharingViolation when another terminal has it).
void make_movement_file(const std::string& period, bool pack = false);

[[nodiscard]] common::Done close_inventory_period();

// ZQINV63: the balance transfer (ZQCON64) of the inventory's balances
// through every later period.
void ZQINV63();

void register_inventory_close_functions();

}  // namespace inventory
