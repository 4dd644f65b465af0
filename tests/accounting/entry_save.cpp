#include "accounting/entry_save.h"

#include "accounting/journal_line.h"
#include "accounting/voucher_buffer.h"
#include "accounting/voucher_save.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "runner/dbuse.h"
#include "xbase/dates.h"

namespace ledgertest {

using xb::Value;

bool save_in_journal_entry(const EntryVoucher& v) {
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  runner::DbUseArgs a;
  a.file = accounting::pending_journal_path();
  a.alias = accounting::kPendingAlias;
  a.bags = Value::array({Value::str(accounting::pending_index_path())});
  a.keys = Value::array({Value::str(accounting::kPendingKey)});
  a.structure = accounting::journal_structure();
  a.mode = 0;
  w.select(0);
  if (!runner::DBUSE(a)) return false;
  dbf::WorkArea& p = *w.area(w.find_alias(accounting::kPendingAlias));
  accounting::settle_save_on_open(p);
  w.select(p.number());
  common::assign_or_publish("_ME", Value());
  common::INIC_VAR();
  if (!accounting::open_buffer()) return false;
  accounting::VoucherState st;
  if (!v.changing.empty()) {
    st.is_new = false;
    st.modifying = true;
    st.old_key = v.changing;
    accounting::load_voucher(st.old_key);
    dbf::WorkArea& b = *w.area(w.find_alias(accounting::kBufferAlias));
    std::vector<uint32_t> lines;
    for (b.go_top(); !b.eof(); b.skip(1)) lines.push_back(b.recno());
    for (uint32_t r : lines) accounting::remove_line(r);
  }
  common::assign_or_publish("MTIPO_COMP", Value::str(v.type));
  common::assign_or_publish("MCOMPROBA", Value::str(v.number));
  common::assign_or_publish("MFECHA_COM", Value::date(xb::ymd_to_day(2026, 1, 15)));
  for (const auto& [code, amount] : v.lines) {
    common::assign_or_publish("MCODIGO", Value::str(code));
    common::assign_or_publish("MCTA_DIR", Value::str("00012"));
    common::assign_or_publish("MMONTO", Value::num(amount, 18, 2));
    if (!accounting::GRABAITEMCON()) return false;
  }
  const bool saved = accounting::GRABAASIENTO(st);
  accounting::close_buffer();
  return saved;
}

}  // namespace ledgertest
