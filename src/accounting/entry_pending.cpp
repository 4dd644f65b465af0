#include "accounting/entry_pending.h"

#include <filesystem>
#include <string>

#include "accounting/journal_line.h"
#include "accounting/voucher_buffer.h"
#include "accounting/voucher_save.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "xbase/eval.h"

namespace accounting {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Packs the pending journal when this terminal can have it to itself and no
// record of a save or a posting run names its lines (the pack guards).
// Another terminal typing vouchers keeps it open, and then the deleted lines
// wait (every order leaves them out) for a later pack: the entry works
// beside that terminal, without asking anything. A journal that cannot be
// opened for another reason is left to the shared open, which reports it.
void pack_pending_when_alone() {
  const std::string path = dbf::resolve_file(pending_journal_path(), ".dbf");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;  // the shared open creates it
  dbf::AreaSelect here(W(), W().selected());
  dbf::WorkArea* p = nullptr;
  try {
    p = &W().open(path, "PDTPACK", {true, false, false});
  } catch (const dbf::DbfError&) {
    return;
  }
  const int number = p->number();
  try {
    dbf::engine_call("PACK", [&] {
      const std::string bag = dbf::resolve_file(pending_index_path(), ".cdx");
      if (std::filesystem::exists(bag, ec)) p->order_list_add(bag);
      if (runner::pack_allowed(*p)) p->pack();
    });
  } catch (...) {
    W().close(number);
    throw;
  }
  W().close(number);
}

}  // namespace

PendingOpen open_entry_pending() {
  pack_pending_when_alone();
  runner::DbUseArgs a;
  a.file = pending_journal_path();
  a.alias = kPendingAlias;
  a.bags = Value::array({Value::str(pending_index_path())});
  a.keys = Value::array({Value::str(kPendingKey)});
  a.structure = journal_structure();
  W().select(0);
  if (!runner::DBUSE(a)) return runner::last_open_held() ? PendingOpen::Held : PendingOpen::Failed;
  dbf::WorkArea& p = *W().area(W().find_alias(kPendingAlias));
  // A save another terminal left cut short is finished or undone before
  // the pending vouchers are listed (a save of ours settles it anyway).
  settle_save_on_open(p);
  W().select(p.number());
  const std::string filter = "SUBSTR(DPTO,1,3)==\"CON\"";
  p.set_filter(xb::compile_block(filter), filter);
  p.go_top();
  return PendingOpen::Open;
}

}  // namespace accounting
