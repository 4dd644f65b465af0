#include "accounting/balance_update.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "accounting/journal_line.h"
#include "accounting/posting_intent.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "xbase/error.h"

namespace accounting {

namespace {

using xb::Value;

void require_record(dbf::WorkArea& b, uint32_t r) {
  if (r == 0 || r > b.record_count())
    xb::throw_error(xb::EG_CORRUPTION,
                    "El archivo de saldos " + b.table().path() + " no tiene el registro " + std::to_string(r) + ".",
                    "SALDOS");
}

// Goes to record `r` of `b` and holds its lock, the record read after the
// lock is held; waits while another terminal holds it.
void lock_balance(dbf::WorkArea& b, uint32_t r) {
  require_record(b, r);
  dbf::AreaSelect here(dbf::workareas(), b.number());
  if (!b.go_to_locked(r) && !runner::PROTEGER(0))
    xb::throw_error(xb::EG_LOCK, "No se pudo bloquear el registro " + std::to_string(r) + " de saldos.", "SALDOS");
}

// Holds record `r`'s lock beside those the area already holds, waiting as
// every balance write waits while another terminal holds it.
void hold_balance(dbf::WorkArea& b, uint32_t r) {
  require_record(b, r);
  runner::lock_record_waiting(b, r);
}

Cents sum_of(dbf::WorkArea& b, const char* field) {
  const auto c = to_cents(common::field_value(b, field));
  if (!c)
    xb::throw_error(xb::EG_CORRUPTION,
                    "El campo " + std::string(field) + " del registro " + std::to_string(b.recno()) + " de " +
                        b.table().path() + " no se puede leer.",
                    "SALDOS");
  return *c;
}

// Record `r`'s sums as the file holds them (the caller holds its lock).
BalanceImage sums_of(dbf::WorkArea& b, uint32_t r) {
  dbf::AreaSelect here(dbf::workareas(), b.number());
  b.go_to(r);
  return {r, sum_of(b, "DEBITOS"), sum_of(b, "CREDITOS"), common::field_value(b, "FECHA_AL").d()};
}

BalanceImage moved(const BalanceImage& now, const BalanceImage& change, dbf::WorkArea& b) {
  const auto debits = add_cents(now.debits, change.debits);
  const auto credits = add_cents(now.credits, change.credits);
  if (!debits || !credits)
    xb::throw_error(xb::EG_NUMOVERFLOW,
                    "Los saldos del registro " + std::to_string(change.recno) + " de " + b.table().path() +
                        " exceden la capacidad de sus campos.",
                    "SALDOS");
  return {change.recno, *debits, *credits, change.last_date};
}

// Writes the record's sums and gives its lock back; the write is done (or
// has thrown) when this returns.
void write_sums(dbf::WorkArea& b, const BalanceImage& img) {
  dbf::AreaSelect here(dbf::workareas(), b.number());
  b.go_to(img.recno);
  common::put_field(b, "DEBITOS", cents_value(img.debits));
  common::put_field(b, "CREDITOS", cents_value(img.credits));
  common::put_field(b, "FECHA_AL", Value::date(img.last_date));
  b.unlock_record(img.recno);
}

// Gives back what an error leaves locked; the error itself goes on.
void release_all(dbf::WorkArea& b) {
  try {
    b.unlock_all();
  } catch (...) {
  }
}

// A record noted by an interrupted posting that holds neither its sums
// before nor those after: some writer went around the note.
[[noreturn]] void changed_behind_note(dbf::WorkArea& b, uint32_t r) {
  xb::throw_error(xb::EG_CORRUPTION,
                  "El registro " + std::to_string(r) + " de " + b.table().path() +
                      " cambió durante una contabilización interrumpida; los saldos deben reconstruirse.",
                  "SALDOS");
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(dbf::resolve_file(a, ".dbf"), dbf::resolve_file(b, ".dbf"), ec);
}

// Record `r` of `b` (locked, holding `now`) when an interrupted posting of
// this company noted a write to it that nobody settled yet: given the sums
// after that write, made to reach the disk, and noted as settled, so that
// what is added to it next survives the run that finishes the posting.
// Returns the sums the record holds then.
BalanceImage settle_noted(dbf::WorkArea& b, const BalanceImage& now) {
  const std::string marker = intent_path(pending_journal_path());
  if (!record_file_exists(marker)) return now;
  bool damaged = false;
  const auto intent = read_intent(marker, damaged);
  if (!intent || intent->writes.empty() || intent->settled.count(now.recno) ||
      !same_file(intent->where.balances, b.table().path()))
    return now;
  const auto w = std::find_if(intent->writes.begin(), intent->writes.end(),
                              [&now](const BalanceWrite& x) { return x.before.recno == now.recno; });
  if (w == intent->writes.end()) return now;
  if (!(now == w->after) && !(now == w->before)) changed_behind_note(b, now.recno);
  // On the disk before the note says so, or a power cut could leave the
  // note over a record without the posting's change.
  dbf::AreaSelect here(dbf::workareas(), b.number());
  b.go_to(now.recno);
  common::put_field(b, "DEBITOS", cents_value(w->after.debits));
  common::put_field(b, "CREDITOS", cents_value(w->after.credits));
  common::put_field(b, "FECHA_AL", Value::date(w->after.last_date));
  b.commit();
  IntentNotes(marker).note_settled(now.recno);
  return w->after;
}

}  // namespace

void add_to_balances(dbf::WorkArea& b, const std::vector<BalanceImage>& changes, const NoteWrites& before_writes) {
  if (!before_writes) {
    for (const BalanceImage& change : changes) {
      lock_balance(b, change.recno);
      try {
        const BalanceImage now = settle_noted(b, sums_of(b, change.recno));
        write_sums(b, moved(now, change, b));
      } catch (...) {
        release_all(b);
        throw;
      }
    }
    return;
  }
  std::vector<BalanceWrite> writes;
  writes.reserve(changes.size());
  try {
    for (const BalanceImage& change : changes) hold_balance(b, change.recno);
    for (const BalanceImage& change : changes) {
      const BalanceImage now = sums_of(b, change.recno);
      writes.push_back({now, moved(now, change, b)});
    }
    before_writes(writes);
    for (const BalanceWrite& w : writes) write_sums(b, w.after);
  } catch (...) {
    release_all(b);
    throw;
  }
}

void finish_balance_writes(dbf::WorkArea& b, const std::vector<BalanceWrite>& writes,
                           const std::set<uint32_t>& settled) {
  for (const BalanceWrite& w : writes) {
    if (settled.count(w.before.recno)) continue;
    lock_balance(b, w.before.recno);
    try {
      const BalanceImage now = sums_of(b, w.before.recno);
      if (now == w.after) {
        b.unlock_record(now.recno);
        continue;
      }
      if (!(now == w.before)) changed_behind_note(b, now.recno);
      write_sums(b, w.after);
    } catch (...) {
      release_all(b);
      throw;
    }
  }
}

void write_balance_images(dbf::WorkArea& b, const std::vector<BalanceImage>& images) {
  for (const BalanceImage& img : images) {
    lock_balance(b, img.recno);
    write_sums(b, img);
  }
}

}  // namespace accounting
