#include "accounting_entry/entry_folder.h"

#include "accounting/journal_line.h"
#include "accounting/voucher_buffer.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "data/dbuse.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace entrytest {

using xb::Value;

void add_counters() {
  dbf::Table::create("EMP/ZQDOCUM.DBF", {{"TEXTO", 'C', 45, 0, 0}, {"NUM_INI", 'C', 8, 0, 0}, {"USO_POS", 'L', 1, 0, 0}});
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& a = w.open("EMP/ZQDOCUM.DBF", "COUNTERS", {true, false, false});
  for (int i = 1; i <= 22; ++i) {
    a.append_blank();
    a.put(a.field_index("TEXTO"), Value::str("CONTADOR " + std::to_string(i)));
    a.put(a.field_index("NUM_INI"), Value::str("00000001"));
    a.commit();
  }
  a.unlock_all();
  w.close(a.number());
}

void open_entry() {
  dbf::workareas().close_all();
  data::DbUseArgs a;
  a.file = accounting::pending_journal_path();
  a.alias = accounting::kPendingAlias;
  a.bags = Value::array({Value::str(accounting::pending_index_path())});
  a.keys = Value::array({Value::str(accounting::kPendingKey)});
  a.structure = accounting::journal_structure();
  dbf::workareas().select(0);
  data::DBUSE(a);
  common::assign_or_publish("_ME", Value());
  common::INIC_VAR();
  accounting::open_buffer();
}

void close_entry() {
  accounting::close_buffer();
  dbf::workareas().close_all();
}

void type_voucher(const std::string& type, const std::vector<TypedLine>& lines) {
  common::assign_or_publish("MTIPO_COMP", Value::str(type));
  common::assign_or_publish("MCOMPROBA", Value::str("00000000"));
  common::assign_or_publish("MFECHA_COM", Value::date(xb::ymd_to_day(2026, 1, 15)));
  for (const auto& l : lines) {
    common::assign_or_publish("MCODIGO", Value::str(l.code));
    common::assign_or_publish("MCTA_DIR", Value::str(l.party));
    common::assign_or_publish("MMONTO", Value::num(l.amount, 18, 2));
    accounting::GRABAITEMCON();
    accounting::PUTSLDCONTRP();
  }
}

int save_as_second_terminal(const std::string& folder) {
  ledgertest::LedgerFolder::enter(folder);
  open_entry();
  type_voucher("NT", {{"1.1.05.05", "00012", 50}, {"1.1.10.05", "00012", -50}});
  accounting::VoucherState st;
  const bool saved = accounting::GRABAASIENTO(st);
  close_entry();
  return saved ? 0 : 1;
}

}  // namespace entrytest
