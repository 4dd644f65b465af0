// A scratch copy of the program folder with PRUEBA entered in period 01
// (the last open one), its core tables open and the item master and the
// current balances open as the item grid leaves them for its actions.
// Messages no ScriptedUser answers are closed and their texts kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/company_folder.h"

namespace inventorytest {

class ItemTest : public companytest::CompanyTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the period and the last open inventory period; copies period
  // 01's balance and stock files for every period up to `period` that
  // lacks them.
  void set_period(const std::string& period, const std::string& last_open);
  // Opens the item tables as the grid does.
  void open_items();
  // The record image of a new item with this code and name (account
  // 1.4.35.05).
  void new_item_image(const std::string& code, const std::string& name);

  uint32_t records_of(const std::string& file);
  // The live rows' codes of a table's NO_PARTE (or `field`), in record order.
  std::vector<std::string> codes_of(const std::string& file, const char* field = "NO_PARTE");
  // Sets a numeric field of a record straight in the file.
  void put_number(const std::string& file, uint32_t record, const char* field, double value);
  void put_text(const std::string& file, uint32_t record, const char* field, const std::string& text);
  // Appends a line with `code` to a movement table.
  void add_line(const std::string& file, const std::string& code, const std::string& kind);

  std::vector<std::string> messages;
};

}  // namespace inventorytest
