#include "accounting/voucher_buffer.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "accounting/voucher_menus.h"
#include "accounting/voucher_save.h"
#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/record_image.h"
#include "common/running_totals.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

// The operation a failure names: the save, or the deletion from the list.
const char* operation_of(const std::string& doing) { return doing == "eliminar" ? "ELIMINAR ASIENTO" : "GRABAASIENTO"; }

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea* area(const char* alias) {
  const int n = W().find_alias(alias);
  return n ? W().area(n) : nullptr;
}

std::string buffer_file() { return terminal_file("BUFFER.DBF"); }
std::string buffer_index() { return terminal_file("a.cdx"); }
std::string copy_file() { return terminal_file("BUFFER2.DBF"); }

// The line fields of the record image.
const char* const kLineFields[] = {"CODIGO", "CTA_DIR", "TIPO", "NUMERO", "DETALLE", "MONTO", "VENCE"};

std::string key_of(dbf::WorkArea& a) {
  return common::field_value(a, "TIPO_COMP").s() + common::field_value(a, "COMPROBA").s();
}

// Keeps a total in whole cents, so float sums never drift.
void round_total(const char* name) {
  const auto c = to_cents(xb::get_var(name));
  common::assign_or_publish(name, c ? cents_value(*c) : Value::num(0, 18, 2));
}

// ZQTSU/ZQTRS on the buffer's current line.
void count_line(bool in) {
  dbf::AreaSelect here(W(), area(kBufferAlias)->number());
  common::assign_or_publish("XAPL", Value::str("CON"));
  if (in) common::ZQTSU();
  else common::ZQTRS();
  round_total("XDEBITO");
  round_total("XCREDITO");
}

void reset_totals() {
  common::assign_or_publish("XDEBITO", Value::num(0, 18, 2));
  common::assign_or_publish("XCREDITO", Value::num(0, 18, 2));
}

void index_by_record(dbf::WorkArea& b) {
  b.order_list_clear();
  std::error_code ec;
  std::filesystem::remove(buffer_index(), ec);
  b.order_create(buffer_index(), "RECNO", "STR(RECNO())", "!DELETED()", false);
  b.go_top();
}

// After a write of a save or a deletion failed, its record beside the
// journal is settled at once. True when that finished the work (every new
// line had reached the journal): the failed write is still told. False
// when the old voucher stands.
bool finish_after_failed_write(dbf::WorkArea& p, const std::string& why, const std::string& doing) {
  return settle_after_failed_write(p, operation_of(doing), "Falló una escritura al " + doing + " el asiento:\n" + why +
                                                             "\nEl asiento se terminó de " + doing + ".");
}

dbf::WorkArea& zapped_buffer() {
  dbf::WorkArea& b = *area(kBufferAlias);
  b.order_list_clear();
  b.zap();
  return b;
}

}  // namespace

void VoucherState::publish() const {
  common::assign_or_publish("ACTUCONT", Value::logical(is_new));
  common::assign_or_publish("LMODIFDOCM", Value::logical(modifying));
  common::assign_or_publish("_XD", Value::str(old_key));
}

bool open_buffer() {
  dbf::WorkArea* p = area(kPendingAlias);
  if (!p) return false;
  const std::vector<dbf::FieldDesc> fields = p->fields();
  close_buffer();
  try {
    dbf::Table::create(buffer_file(), fields);
  } catch (const std::exception& e) {
    common::report_failure("GRABAASIENTO", "No se pudo crear el archivo de trabajo " + buffer_file() + ".\n" + e.what(),
                           xb::EG_CREATE);
    return false;
  }
  const int previous = W().selected();
  W().select(0);
  W().open(buffer_file(), kBufferAlias, {true, false, false});
  W().select(previous);
  reset_totals();
  return true;
}

void close_buffer() {
  if (dbf::WorkArea* b = area(kBufferAlias)) W().close(b->number());
  remove_work_table(buffer_file());
  remove_work_table(copy_file());
  std::error_code ec;
  std::filesystem::remove(buffer_index(), ec);
}

// The voucher order's first visible line of each voucher, one buffer row
// each: a seek past the voucher's last line goes on to the next, so the
// list costs a read per voucher, not per pending line.
bool load_pending_list() {
  dbf::WorkArea& b = zapped_buffer();
  dbf::WorkArea& p = *area(kPendingAlias);
  {
    dbf::AreaSelect here(W(), p.number());
    RowCopier copy(p, b);
    for (p.go_top(); !p.eof();) {
      const std::string key = key_of(p);
      copy.append_current();
      if (!p.seek(Value::str(key), false, true)) p.seek(Value::str(key), true);
      // Past the voucher's last line (or lines another terminal added).
      while (!p.eof() && key_of(p) == key) p.skip(1);
    }
  }
  b.commit();
  b.unlock_all();
  std::error_code ec;
  std::filesystem::remove(buffer_index(), ec);
  b.order_create(buffer_index(), "VOUCHER", "TIPO_COMP+COMPROBA", "!DELETED()", true);
  b.go_top();
  return b.record_count() > 0;
}

void load_voucher(const std::string& key) {
  dbf::WorkArea& b = zapped_buffer();
  dbf::WorkArea& p = *area(kPendingAlias);
  if (!key.empty()) {
    dbf::AreaSelect here(W(), p.number());
    if (p.seek(Value::str(key), false))
      for (RowCopier copy(p, b); !p.eof() && key_of(p) == key; p.skip(1)) copy.append_current();
  }
  b.commit();
  b.unlock_all();
  index_by_record(b);
  reset_totals();
  for (b.go_top(); !b.eof(); b.skip(1)) count_line(true);
  b.go_top();
}

uint32_t buffer_lines() {
  dbf::WorkArea* b = area(kBufferAlias);
  if (!b) return 0;
  dbf::AreaSelect here(W(), b->number());
  // Counted by the live-lines index once the voucher is loaded.
  if (b->order() != 0) return b->key_count();
  const uint32_t at = b->recno();
  uint32_t n = 0;
  for (b->go_top(); !b->eof(); b->skip(1)) ++n;
  b->go_to(at);
  return n;
}

Cents voucher_difference() {
  const auto d = to_cents(xb::get_var("XDEBITO"));
  const auto c = to_cents(xb::get_var("XCREDITO"));
  return (d ? *d : 0) + (c ? *c : 0);
}

std::string amount_refusal(const xb::Value& amount, uint32_t replacing) {
  const std::string limit = kMaxAmountText;
  const auto c = to_cents(amount);
  if (!c)
    return "El valor de una línea no puede pasar de " + limit + ", ni como débito ni como crédito.";
  Cents debits = to_cents(xb::get_var("XDEBITO")).value_or(0), credits = to_cents(xb::get_var("XCREDITO")).value_or(0);
  if (dbf::WorkArea* b = area(kBufferAlias); b && replacing) {
    dbf::AreaSelect here(W(), b->number());
    b->go_to(replacing);
    const Cents old = b->eof() || b->deleted() ? 0 : to_cents(common::field_value(*b, "MONTO")).value_or(0);
    (old > 0 ? debits : credits) -= old;
  }
  if (*c > 0 && !add_cents(debits, *c))
    return "Con este valor los débitos del asiento pasarían de " + limit + ", el límite de un asiento.";
  if (*c < 0 && !add_cents(credits, *c))
    return "Con este valor los créditos del asiento pasarían de " + limit + ", el límite de un asiento.";
  return {};
}

void clear_line_fields() {
  dbf::WorkArea* b = area(kBufferAlias);
  for (const char* f : kLineFields) {
    const std::string name = std::string("M") + f;
    const int i = b ? b->field_index(f) : -1;
    if (i < 0) continue;
    const dbf::FieldDesc& d = b->fields()[static_cast<size_t>(i)];
    common::assign_or_publish(name, common::empty_field_value(d.type, d.width, d.dec));
  }
}

bool GRABAITEMCON(uint32_t recno) {
  if (xb::alltrim_text(xb::get_var("MCODIGO").s()).empty() || xb::alltrim_text(xb::get_var("MCTA_DIR").s()).empty())
    return false;
  dbf::WorkArea& b = *area(kBufferAlias);
  dbf::AreaSelect here(W(), b.number());
  common::assign_or_publish("MDPTO", Value::str("CON"));
  if (recno) {
    b.go_to(recno);
    count_line(false);
  } else {
    common::append_record(b);
  }
  common::REPL_VAR();
  count_line(true);
  b.unlock_all();
  b.go_bottom();
  return true;
}

void PUTSLDCONTRP() {
  const Cents diff = voucher_difference();
  if (diff == 0) {
    clear_line_fields();
    return;
  }
  common::assign_or_publish("MMONTO", cents_value(-diff));
}

void remove_line(uint32_t recno) {
  dbf::WorkArea& b = *area(kBufferAlias);
  dbf::AreaSelect here(W(), b.number());
  b.go_to(recno);
  if (b.eof() || b.deleted()) return;
  count_line(false);
  b.delete_record();
  b.commit();
  b.unlock_all();
  b.go_top();
}

bool delete_pending_voucher(const std::string& key) {
  if (!ui::may_run(kJournalEntryOption)) return false;
  dbf::WorkArea& p = *area(kPendingAlias);
  dbf::AreaSelect here(W(), p.number());
  if (!runner::LOCKF()) return false;
  const SettleResult before = settle_save(p);
  tell_settled(before);
  if (before.what == Settled::Failed) {
    p.unlock_all();
    return false;
  }
  std::vector<uint32_t> lines;
  if (p.seek(Value::str(key), false))
    for (; !p.eof() && key_of(p) == key; p.skip(1)) lines.push_back(p.recno());
  // All or nothing, as a save with no new lines.
  bool deleted = false;
  std::string why;
  try {
    write_voucher(p, nullptr, lines, nullptr, 0);
    deleted = true;
  } catch (const std::exception& e) {
    why = e.what();
    deleted = finish_after_failed_write(p, why, "eliminar");
  }
  p.unlock_all();
  if (!deleted)
    common::report_failure(operation_of("eliminar"),
                           "No se pudo eliminar el asiento " + xb::rtrim_text(key) + "; queda como estaba.\n" + why);
  return deleted;
}

bool GRABAASIENTO(VoucherState& state) {
  if (!ui::may_run(kJournalEntryOption)) return false;
  dbf::WorkArea& p = *area(kPendingAlias);
  dbf::WorkArea& b = *area(kBufferAlias);
  const int previous = W().selected();
  // The pending journal's file lock for the whole save: other terminals'
  // saves wait, and a save another process left cut short is settled
  // first.
  W().select(p.number());
  if (!runner::LOCKF()) {
    W().select(previous);
    common::tell_in_use(
        "El pendiente de contabilidad está en uso en otra terminal: el asiento no se guardó y el pendiente quedó "
        "como estaba.\nIntente guardarlo de nuevo.");
    return false;
  }
  const SettleResult before = settle_save(p);
  tell_settled(before);
  if (before.what == Settled::Failed) {
    p.unlock_all();
    W().select(previous);
    return false;
  }
  // 1. The number: a new voucher of a counted type takes the counter's next
  // number, under the counter's lock until the voucher is in.
  const std::string type = xb::get_var("MTIPO_COMP").s();
  const int slot = voucher_counter(type);
  std::unique_ptr<common::NumberClaim> claim;
  const Value typed_number = xb::get_var("MCOMPROBA");
  if (state.is_new && slot) {
    common::assign_or_publish("MODIFICA", Value::logical(false));
    common::assign_or_publish("XNUMERO", Value::str(""));
    claim = std::make_unique<common::NumberClaim>(slot);
    W().select(p.number());
    if (!claim->ok() || !claim->advances() || xb::alltrim_text(claim->number()).empty()) {
      claim.reset();
      p.unlock_all();
      W().select(previous);
      common::report_failure("GRABAASIENTO", "No se pudo tomar el número del consecutivo; el asiento no se guardó.",
                             xb::EG_LOCK);
      return false;
    }
    std::string number = claim->number();
    number.resize(8, ' ');
    common::assign_or_publish("MCOMPROBA", Value::str(number));
  }
  // 2. Lines without an account go; the rest take the header.
  std::vector<uint32_t> live;
  {
    dbf::AreaSelect here(W(), b.number());
    for (b.go_top(); !b.eof(); b.skip(1)) {
      if (xb::alltrim_text(common::field_value(b, "CODIGO").s()).empty()) {
        b.delete_record();
      } else {
        common::put_field(b, "TIPO_COMP", xb::get_var("MTIPO_COMP"));
        common::put_field(b, "COMPROBA", xb::get_var("MCOMPROBA"));
        common::put_field(b, "FECHA_COM", xb::get_var("MFECHA_COM"));
        common::put_field(b, "DPTO", Value::str("CON"));
        live.push_back(b.recno());
      }
      b.flush_record();
    }
    b.commit();
    b.unlock_all();
  }
  // 3. The copy handed over, then into the pending journal as one save
  // (voucher_save.h).
  bool saved = false;
  std::string why;
  try {
    remove_work_table(copy_file());
    dbf::Table::create(copy_file(), b.fields());
    W().select(0);
    dbf::WorkArea& c = W().open(copy_file(), "BUFFER2", {true, false, false});
    RowCopier copy(b, c);
    for (uint32_t r : live) {
      b.go_to(r);
      copy.append_current();
    }
    c.commit();
    c.unlock_all();
    std::vector<uint32_t> old;
    if (state.modifying) {
      dbf::AreaSelect here(W(), p.number());
      if (p.seek(Value::str(state.old_key), false))
        for (; !p.eof() && key_of(p) == state.old_key; p.skip(1)) old.push_back(p.recno());
    }
    try {
      write_voucher(p, &c, old, claim.get(), slot);
      saved = true;
    } catch (const std::exception& e) {
      why = e.what();
      // The lock is given back before the record is settled: the settling
      // moves the counter through a lock of its own.
      claim.reset();
      saved = finish_after_failed_write(p, why, "guardar");
    }
    W().close(c.number());
  } catch (const std::exception& e) {
    why = e.what();
  }
  claim.reset();
  W().select(p.number());
  p.unlock_all();
  remove_work_table(copy_file());
  W().select(previous);
  if (saved) {
    if (live.empty()) state.is_new = false;
    state.modifying = false;
    state.old_key.clear();
  } else {
    common::assign_or_publish("MCOMPROBA", typed_number);
    common::report_failure("GRABAASIENTO", "No se pudo guardar el asiento en el pendiente; queda como estaba." +
                                               (why.empty() ? "" : "\n" + why));
  }
  state.publish();
  return saved;
}

}  // namespace accounting
