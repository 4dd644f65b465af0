// The sample company as the cards' tests start it: the program's layers
// and the cards' routines registered, period 01 the last, no network wait,
// and what the program tells collected in `messages` instead of shown.
#pragma once

#include <string>
#include <vector>

#include "cards/cards.h"
#include "common/company_folder.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace cardstest {

class CardsCompanyTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    testsupport::start_program_layers();
    CompanyTest::SetUp();
    cards::init_cards();
    xb::declare_public("G_PERIODO", xb::Value::str("01"), true);
    xb::declare_public("G_ULTPER", xb::Value::str("01"), true);
    xb::call_function("WAITRED", {xb::Value::integer(0)});
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
  }
  void TearDown() override {
    EngineFaults::instance().write_fault = nullptr;
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  std::vector<std::string> messages;
};

}  // namespace cardstest
