// A sales option's loop on the sample company: the publics the loop reads
// (period, inventory kind, the pending filter, the finish's answers), the
// option container OAP99, no network waits, and the texts of the messages
// no ScriptedUser answers kept in `messages`.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/company_folder.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace salestest {

struct PendingRow {
  const char* kind;
  const char* number;
  bool deleted = false;
};

class OptionLoopTest : public companytest::CompanyTest {
 protected:
  // `filter`: the pending filter FILTRO; `bags`: the index bags add_rows
  // drops, so that the option rebuilds them over the rows added.
  OptionLoopTest(std::string filter, std::vector<std::string> bags)
      : filter_(std::move(filter)), bags_(std::move(bags)) {}

  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("G_PERIODO", xb::Value::str("01"), true);
    xb::declare_public("G_ULTPER", xb::Value::str("01"), true);
    xb::declare_public("G_TIPINV", xb::Value::str("P"), true);
    xb::declare_public("FILTRO", xb::Value::str(filter_), true);
    xb::declare_public("PEDIDO", xb::Value::logical(false), true);
    xb::declare_public("LPREGUNTA", xb::Value::logical(false), true);
    xb::declare_public("CONFORME", xb::Value::str("S"), true);
    xb::declare_public("LIMPRIMIO", xb::Value::logical(false), true);
    xb::declare_public("LESFACNOR", xb::Value::logical(false), true);
    auto oap99 = runner::create_public_container("OAP99");
    for (const char* m : {"lPrint", "lNoCrit", "lNoParar"}) oap99->add(m, xb::Value::logical(false));
    oap99->add("cModulo", xb::Value::str(""));
    xb::call_function("WAITRED", {xb::Value::integer(0)});
    kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
  }
  void TearDown() override {
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }

  // Records appended to a company table (deleted where the row says).
  void add_rows(const std::string& file, const std::vector<PendingRow>& rows) {
    dbf::WorkAreas& w = dbf::workareas();
    const int previous = w.selected();
    w.select(0);
    dbf::WorkArea& t = w.open(folder.file("PRUEBA/" + file), "FILL", {true, false, false});
    for (const PendingRow& r : rows) {
      ASSERT_TRUE(t.append_blank(false));
      t.put(t.field_index("TIPO"), xb::Value::str(r.kind));
      t.put(t.field_index("NUMERO"), xb::Value::str(r.number));
      if (r.deleted) t.delete_record();
    }
    t.commit();
    w.close(t.number());
    w.select(previous);
    for (const std::string& bag : bags_) std::filesystem::remove(folder.file("PRUEBA/" + bag));
  }

  std::vector<std::string> messages;

 private:
  std::string filter_;
  std::vector<std::string> bags_;
};

}  // namespace salestest
