// PRUEBA with pending delivery notes for the delivery-note dialog and its
// picker: the notes' headers, their lines in the pending lines, order
// lines, and the delivery-note option's publics. StandIn puts a
// routine of its own under a name for the length of a test, restoring
// what was there before.
#pragma once

#include <string>

#include "sales/picker_folder.h"
#include "xbase/functions.h"

namespace salestest {

class DeliveryFolder : public PickerTest {
 protected:
  void SetUp() override;

  // A pending note of customer 00012 dated 15-01-2026, due 14-02-2026.
  void add_note(const char* number, const char* level = "A");
  // A line of a pending note: `boxes` -1 for one typed as total units.
  void add_note_line(const char* number, const char* item, double units, double boxes, double amount,
                     const char* order = "");
  void order_line(const char* customer, const char* item, double supplied);
  std::vector<double> supplied();
  // TIPO + NUMERO of a table's live rows.
  std::vector<std::string> documents(const char* file);
};

class StandIn {
 public:
  StandIn(const char* name, xb::Native fn);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  std::string name_;
  xb::Native before_;
  bool had_ = false;
};

}  // namespace salestest
