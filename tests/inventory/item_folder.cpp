/*
 * Provides the ItemTest fixture's setup and the helpers that read and change tables outside the
 * program's own work areas. SetUp enters period 01 through set_period and sends messages that no
 * ScriptedUser answers into `messages`; TearDown removes that handler before the base fixture
 * tears down. Every table helper goes through with_table. It opens the file under alias LEERINV,
 * runs the callback, closes the file and reselects the previously selected area, so the selection
 * that open_items or new_item_image left on DFAINV survives the helper calls.
 */
#include "inventory/item_folder.h"

#include <filesystem>

#include "common/core_tables.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventorytest {

using xb::Value;

namespace {

// If an ASSERT inside `fn` fails, it returns only from the lambda, so the close and the
// reselection below still run.
template <class Fn>
void with_table(const std::string& file, Fn fn) {
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  dbf::WorkArea& w = W.open(file, "LEERINV", {true});
  fn(w);
  W.close(w.number());
  W.select(previous);
}

}  // namespace

void ItemTest::SetUp() {
  CompanyTest::SetUp();
  set_period("01", "01");
  xb::call_function("WAITRED", {Value::integer(0)});
  // The handler captures `this`, which is why TearDown clears it before the fixture goes away.
  kit::set_unattended_handler([this](const std::string& d) { messages.push_back(d); });
}

void ItemTest::TearDown() {
  kit::set_unattended_handler(nullptr);
  CompanyTest::TearDown();
}

void ItemTest::set_period(const std::string& period, const std::string& last_open) {
  xb::declare_public("G_PERIODO", Value::str(period), true);
  xb::declare_public("G_ULTINV", Value::str(last_open), true);
  xb::declare_public("G_ULTPER", Value::str(last_open), true);
  // This copies only into periods 02 and up; for example, period "03" gives p = 2 and 3. Files
  // that already exist are left as they are.
  for (int p = 2; p <= std::atoi(period.c_str()); ++p) {
    // The two digits come from p/10 and p%10, so p = 2 gives "02" and p = 12 gives "12".
    const std::string nn = std::string(1, static_cast<char>('0' + p / 10)) + static_cast<char>('0' + p % 10);
    for (const char* base : {"ZQDAAINV", "ZQDAAINX", "ZQDAABOD", "ZQDABOX1"}) {
      const std::string to = folder.file(std::string("PRUEBA/") + base + "." + nn);
      if (!std::filesystem::exists(to))
        std::filesystem::copy_file(folder.file(std::string("PRUEBA/") + base + ".01"), to);
    }
  }
}

void ItemTest::open_items() {
  ASSERT_TRUE(common::ZQABRE());
  inventory::bring_item_tables_up_to_date();
  ASSERT_TRUE(inventory::open_item_balances());
  ASSERT_TRUE(inventory::open_item_master());
  dbf::WorkAreas& W = dbf::workareas();
  // This leaves the item master selected, as the grid has it when its actions run.
  W.select(W.find_alias("DFAINV"));
  xb::declare_public("_ME", Value(), true);
}

void ItemTest::new_item_image(const std::string& code, const std::string& name) {
  dbf::WorkAreas& W = dbf::workareas();
  W.select(W.find_alias("DFAINV"));
  xb::declare_public("_ME", Value(), true);
  common::INIC_VAR();
  xb::set_var("MNO_PARTE", Value::str(code));
  xb::set_var("MNOMBRE", Value::str(name));
  xb::set_var("MCODIGO", Value::str("1.4.35.05"));
  xb::set_var("MIVA", Value::str("A"));
}

uint32_t ItemTest::records_of(const std::string& file) {
  uint32_t n = 0;
  with_table(folder.file(file), [&](dbf::WorkArea& w) { n = w.record_count(); });
  return n;
}

std::vector<std::string> ItemTest::codes_of(const std::string& file, const char* field) {
  std::vector<std::string> codes;
  with_table(folder.file(file), [&](dbf::WorkArea& w) {
    // Records are numbered from 1, and deleted rows are skipped.
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (!w.deleted()) codes.push_back(xb::rtrim_text(w.get(w.field_index(field)).s()));
    }
  });
  return codes;
}

void ItemTest::put_number(const std::string& file, uint32_t record, const char* field, double value) {
  with_table(folder.file(file), [&](dbf::WorkArea& w) {
    w.go_to(record);
    // The record is locked before it is written. On failure the lambda returns early, but
    // with_table still closes the table.
    ASSERT_TRUE(w.lock_record(record));
    w.put(w.field_index(field), Value::num(value, -1, 3));
    w.commit();
    w.unlock_all();
  });
}

void ItemTest::put_text(const std::string& file, uint32_t record, const char* field, const std::string& text) {
  with_table(folder.file(file), [&](dbf::WorkArea& w) {
    w.go_to(record);
    ASSERT_TRUE(w.lock_record(record));
    w.put(w.field_index(field), Value::str(text));
    w.commit();
    w.unlock_all();
  });
}

void ItemTest::add_line(const std::string& file, const std::string& code, const std::string& kind) {
  with_table(folder.file(file), [&](dbf::WorkArea& w) {
    // A new row always gets NUMERO 00000007 and CANTIDAD 5, so only the code and the kind differ
    // between rows.
    ASSERT_TRUE(w.append_blank());
    w.put(w.field_index("NO_PARTE"), Value::str(code));
    w.put(w.field_index("TIPO"), Value::str(kind));
    w.put(w.field_index("NUMERO"), Value::str("00000007"));
    w.put(w.field_index("CANTIDAD"), Value::num(5, -1, 2));
    w.commit();
    w.unlock_all();
  });
}

}  // namespace inventorytest
