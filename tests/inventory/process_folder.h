// The sample company for the inventory processes (recalculation, close,
// recosting, repricing, reversal): archived movement lines written straight
// into a period's movement file (its bags kept), and what the processes
// leave read back from the files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inventory/cost_engine.h"
#include "inventory/item_folder.h"

namespace inventorytest {

// An archived line as a period's movement file holds it.
struct Moved {
  std::string kind{}, number{}, item{}, warehouse = "01";
  double quantity = 0, cost = 0, price = 0;
  int day = 15;                 // of the period's month, 2026
  std::string stamp = "10:00";  // HORA, ordering lines of one day
  bool transfer = false, accounted = true;
  std::string prod_fin{}, no_itm_prd{}, art_ajust{}, orden_prod{}, npedido{};
  double csti_prd = 0, bultos = 0;
};

class ProcessTest : public ItemTest {
 protected:
  void SetUp() override;

  // The sample company as the program folder ships it.
  void fresh_files();
  // Appends `lines` to ZQTRAINV.<period> with its five bags; makes the
  // file (and the period's balances from period 01's) when missing.
  void add_moved(const std::string& period, const std::vector<Moved>& lines);
  // Every live line of a period's movement file, in record order.
  void each_line(const std::string& period, const std::function<void(dbf::WorkArea&)>& fn);
  // The cost of each live line of `item` in record order.
  std::vector<double> costs_of(const std::string& period, const std::string& item);
  // The item's balance record of `period`.
  inventory::ItemBalance balance_of(const std::string& period, const std::string& item);
  // A field of the item's balance record.
  double balance_field(const std::string& period, const std::string& item, const char* field);
  // The master's record number of an item.
  uint32_t record_of(const std::string& item);
  // The stock column BOD<warehouse> of the item's row in ZQDAABOD.<period>.
  double stock_cell(const std::string& period, const std::string& item, const std::string& warehouse);
  // Sets the company's inventory kind (ZQCTL.ORG and G_TIPINV).
  void set_kind(const std::string& kind);
  // Sets a figure of the item's balance record in `period`.
  void set_balance(const std::string& period, const std::string& item, const char* field, double value);
  // The names of the files in the company folder.
  std::vector<std::string> company_files();
};

}  // namespace inventorytest
