#include "accounting/balance_update.h"

#include <string>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "xbase/error.h"

namespace accounting {

namespace {

using xb::Value;

// Goes to record `r` of `b` and holds its lock, the record read after the
// lock is held; waits while another terminal holds it.
void lock_balance(dbf::WorkArea& b, uint32_t r) {
  if (r == 0 || r > b.record_count())
    xb::throw_error(xb::EG_CORRUPTION,
                    "El archivo de saldos " + b.table().path() + " no tiene el registro " + std::to_string(r) + ".",
                    "SALDOS");
  dbf::AreaSelect here(dbf::workareas(), b.number());
  if (!b.go_to_locked(r) && !runner::PROTEGER(0))
    xb::throw_error(xb::EG_LOCK, "No se pudo bloquear el registro " + std::to_string(r) + " de saldos.", "SALDOS");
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

// Writes the record's sums and gives its lock back; the write is done (or
// has thrown) when this returns.
void write_sums(dbf::WorkArea& b, const BalanceImage& img) {
  common::put_field(b, "DEBITOS", cents_value(img.debits));
  common::put_field(b, "CREDITOS", cents_value(img.credits));
  common::put_field(b, "FECHA_AL", Value::date(img.last_date));
  b.unlock_record(img.recno);
}

}  // namespace

void add_to_balances(dbf::WorkArea& b, const std::vector<BalanceImage>& changes,
                     const std::function<void(const BalanceImage&)>& before_write) {
  for (const BalanceImage& change : changes) {
    lock_balance(b, change.recno);
    const auto debits = add_cents(sum_of(b, "DEBITOS"), change.debits);
    const auto credits = add_cents(sum_of(b, "CREDITOS"), change.credits);
    if (!debits || !credits) {
      b.unlock_record(change.recno);
      xb::throw_error(xb::EG_NUMOVERFLOW,
                      "Los saldos del registro " + std::to_string(change.recno) + " de " + b.table().path() +
                          " exceden la capacidad de sus campos.",
                      "SALDOS");
    }
    const BalanceImage after{change.recno, *debits, *credits, change.last_date};
    if (before_write) before_write(after);
    write_sums(b, after);
  }
}

void write_balance_images(dbf::WorkArea& b, const std::vector<BalanceImage>& images) {
  for (const BalanceImage& img : images) {
    lock_balance(b, img.recno);
    write_sums(b, img);
  }
}

}  // namespace accounting
