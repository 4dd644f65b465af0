// A scratch copy of the program folder with PRUEBA entered, for the start
// of a sales document: the option's publics, rows put straight into the
// pending headers and lines, the order lines and the payment tables, and
// the pending tables opened as the picker opens them. A supervisor's
// approval is a stand-in answering as the test says; windows no
// ScriptedUser answers are closed and their texts kept.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/company_folder.h"
#include "xbase/value.h"

namespace salestest {

using Fields = std::vector<std::pair<const char*, xb::Value>>;

class PickerTest : public companytest::CompanyTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends a record with these fields to a table of PRUEBA.
  void add_row(const std::string& file, const Fields& fields);
  // A pending header and its lines (item, quantity, tied to order `order`).
  void add_header(const char* kind, const char* number, bool printed, double income_withheld = 0);
  void add_line(const char* kind, const char* number, const char* item, double quantity, const char* order = "");
  // Opens PENDIENTE and CABEZA as the invoice option's picker does.
  void open_pending();

  // The live records of a table of PRUEBA, each as its fields' values.
  std::vector<Fields> rows_of(const std::string& file, const std::vector<const char*>& names);
  size_t live_rows(const std::string& file);

  std::vector<std::string> unanswered;
};

// What the supervisor stand-in answers, and how often it was asked with
// which code.
struct Approvals {
  bool answer = true;
  std::vector<std::string> codes;
};
Approvals& approvals();

}  // namespace salestest
