/*
 * Builds and writes the accounting voucher of an archived inventory document. Scripts call IRCONT
 * while a document is archived, and it adds each cost into the single VoucherSums that
 * document_sums returns. After every change that object republishes its slots as memvars.
 * voucher_lines turns the sums and a header into journal lines, with one negative counter line per
 * kind. open_voucher_journal must have opened PENCON before append_voucher or take_back_voucher
 * work on it. take_back_voucher deletes the lines a cut run left after a known record count.
 */
#include "inventory/archive_voucher.h"

#include <cstdio>
#include <set>

#include "accounting/journal_line.h"
#include "accounting/voucher_save.h"
#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using accounting::Cents;
using xb::Value;

// Accounts are padded to 20 characters so that slot lookup and the LIC_ list are fixed width. The
// detail is padded or cut to 35.
constexpr size_t kAccountWidth = 20;
constexpr size_t kDetailWidth = 35;

// An exact, case-sensitive match against kKinds. It returns -1 for any other text, so callers trim
// the kind first, as IRCONT does.
int kind_index(const std::string& kind) {
  for (size_t i = 0; i < VoucherSums::kKinds.size(); ++i)
    if (kind == VoucherSums::kKinds[i]) return static_cast<int>(i);
  return -1;
}

// resize pads with spaces or cuts, so the result always has exactly `width` characters.
std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// Kind 1, slot 7 gives "TOTSA007". The slot is taken modulo 1000 so that it always prints as three
// digits.
std::string slot_name(size_t kind, size_t slot) {
  char n[8];
  std::snprintf(n, sizeof n, "%03zu", slot % 1000);
  return std::string("TOT") + VoucherSums::kKinds[kind] + n;
}

}  // namespace

// Publishing each emptied kind sets its LIC_ to "" and its CON_ to 0.
void VoucherSums::clear() {
  for (size_t k = 0; k < slots_.size(); ++k) {
    slots_[k].clear();
    publish(k);
  }
}

// An unknown kind or an amount that is not whole cents gives false. A zero amount succeeds without
// creating a slot. Slots are appended at their first appearance, so TOT numbering follows that
// order.
bool VoucherSums::add(const std::string& account, const std::string& kind, double amount) {
  const int k = kind_index(kind);
  const auto cents = accounting::to_cents(amount);
  if (k < 0 || !cents) return false;
  if (*cents == 0) return true;
  const std::string code = padded(account, kAccountWidth);
  auto& list = slots_[static_cast<size_t>(k)];
  size_t i = 0;
  while (i < list.size() && list[i].account != code) ++i;
  if (i == list.size()) list.push_back({code, 0});
  const auto sum = accounting::add_cents(list[i].total, *cents);
  // When the sum overflows, a slot that still holds 0 (the one just pushed) is dropped again, and
  // an existing slot keeps its previous total.
  if (!sum) {
    if (list[i].total == 0) list.pop_back();
    return false;
  }
  list[i].total = *sum;
  publish(static_cast<size_t>(k));
  return true;
}

// An unknown kind gets the static empty list, so callers can iterate without checking.
const std::vector<VoucherSums::Slot>& VoucherSums::slots(const std::string& kind) const {
  static const std::vector<Slot> none;
  const int k = kind_index(kind);
  return k < 0 ? none : slots_[static_cast<size_t>(k)];
}

bool VoucherSums::empty() const {
  for (const auto& s : slots_)
    if (!s.empty()) return false;
  return true;
}

// Two EN slots give LIC_EN as two 20-character accounts, each followed by ",", which is 42
// characters, with CON_EN = 2, TOTEN001 and TOTEN002.
void VoucherSums::publish(size_t k) const {
  std::string list;
  for (const Slot& s : slots_[k]) list += s.account + ",";
  common::assign_or_publish(std::string("LIC_") + kKinds[k], Value::str(list));
  common::assign_or_publish(std::string("CON_") + kKinds[k], Value::integer(static_cast<long long>(slots_[k].size())));
  for (size_t i = 0; i < slots_[k].size(); ++i)
    xb::declare_public(slot_name(k, i + 1), accounting::cents_value(slots_[k][i].total), true);
}

// The one shared instance, created on first use, that IRCONT fills and the archive reads.
VoucherSums& document_sums() {
  static VoucherSums sums;
  return sums;
}

// Each kind's slots with a nonzero total become one line each, followed by a counter line for
// minus their sum. For example, EN slots of 150 and 250 cents give +150, +250 and -400 on
// counter_en. Slots that summed back to 0 produce no line, and doc_kind is left empty so TIPO
// takes the kind.
std::vector<VoucherLine> voucher_lines(const VoucherSums& sums, const VoucherHeader& h) {
  std::vector<VoucherLine> lines;
  auto line = [&](const std::string& code, const std::string& kind, Cents amount) {
    lines.push_back({code, kind, h.voucher, h.date, h.number, h.third, h.detail, amount, ""});
  };
  for (const char* kind : VoucherSums::kKinds) {
    Cents total = 0;
    for (const auto& s : sums.slots(kind)) {
      if (s.total == 0) continue;
      line(s.account, kind, s.total);
      total += s.total;
    }
    // The kind is compared through std::string because it is a const char*. Any kind other than EN
    // or SA takes the AJ counter.
    const std::string& counter =
        kind == std::string("EN") ? h.counter_en : kind == std::string("SA") ? h.counter_sa : h.counter_aj;
    if (total != 0) line(counter, kind, -total);
  }
  return lines;
}

std::string voucher_detail() {
  return padded("INTEGRACION INVENTARIO AL" + xb::var_text("G_FECHA"), kDetailWidth);
}

// The journal's area stays selected for the call and is restored on return. Each line is a blank
// record filled field by field and flushed, with an empty VENCE date and empty APLICA and TF.
void append_voucher(const std::vector<VoucherLine>& lines, const char* alias) {
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& j = *W.area(W.find_alias(alias));
  dbf::AreaSelect here(W, j.number());
  if (!runner::LOCKF(true)) throw dbf::DbfError("No se pudo bloquear el pendiente de contabilidad", 0);
  for (const VoucherLine& l : lines) {
    if (!j.append_blank(false)) throw dbf::DbfError("No se pudo agregar al pendiente de contabilidad", 0);
    common::put_field(j, "CODIGO", Value::str(l.code));
    common::put_field(j, "TIPO_COMP", Value::str(l.kind));
    common::put_field(j, "COMPROBA", Value::str(l.voucher));
    common::put_field(j, "FECHA_COM", Value::date(l.date));
    common::put_field(j, "TIPO", Value::str(l.doc_kind.empty() ? l.kind : l.doc_kind));
    common::put_field(j, "NUMERO", Value::str(l.number));
    common::put_field(j, "CTA_DIR", Value::str(l.third));
    common::put_field(j, "DETALLE", Value::str(l.detail));
    common::put_field(j, "MONTO", accounting::cents_value(l.amount));
    common::put_field(j, "VENCE", Value::date(0));
    common::put_field(j, "APLICA", Value::str(""));
    common::put_field(j, "TF", Value::str(""));
    common::put_field(j, "DPTO", Value::str("CON"));
    j.flush_record();
  }
  // The unlock writes the lines; the archive commits the journal once a
  // batch.
  j.unlock_all();
}

// Any open PENCON is closed first, then the journal is opened with area 0 selected. The previous
// selection is restored before the result is checked, so it comes back even when opening fails.
void open_voucher_journal() {
  close_alias("PENCON");
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  W.select(0);
  runner::DbUseArgs a;
  a.file = accounting::pending_journal_path();
  a.alias = "PENCON";
  a.bags = Value::array({Value::str(accounting::pending_index_path())});
  a.keys = Value::array({Value::str(accounting::kPendingKey)});
  a.structure = accounting::journal_structure();
  const bool opened = runner::DBUSE(a);
  W.select(previous);
  if (!opened) throw dbf::DbfError("No se pudo abrir el pendiente de contabilidad");
  // A cut voucher save left in the journal is settled before any line of this run is written.
  if (!accounting::settle_save_on_open(*W.area(W.find_alias("PENCON"))))
    throw dbf::DbfError("El pendiente de contabilidad tiene una grabación sin terminar");
}

// Keys are the kind padded to 2 characters and the voucher to 8, compared with TIPO_COMP followed
// by COMPROBA. Only records after `before` are scanned: with before 120 and count 126, that is
// records 121 to 126. Deleted records are skipped, and records of other vouchers are kept.
void take_back_voucher(const std::vector<VoucherLine>& voucher, uint32_t before, const char* alias) {
  std::set<std::string> keys;
  for (const auto& v : voucher) {
    std::string kind = v.kind, number = v.voucher;
    kind.resize(2, ' ');
    number.resize(8, ' ');
    keys.insert(kind + number);
  }
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& j = *W.area(W.find_alias(alias));
  dbf::AreaSelect here(W, j.number());
  if (!runner::LOCKF(true)) throw dbf::DbfError("No se pudo bloquear el pendiente de contabilidad");
  const uint32_t count = j.record_count();
  for (uint32_t r = before + 1; r <= count; ++r) {
    j.go_to(r);
    if (j.deleted()) continue;
    const std::string key = common::field_value(j, "TIPO_COMP").s() + common::field_value(j, "COMPROBA").s();
    if (keys.count(key)) j.delete_record();
  }
  j.unlock_all();
}

// IRCONT takes account, kind and amount. Arguments of the wrong type are ignored, the kind is
// trimmed, add's result is discarded, and the call always returns an empty value.
void register_voucher_routines() {
  xb::register_functions({
      {"IRCONT",
       [](xb::Args& a) {
         // No voucher number (a transfer without accounting): nothing to sum.
         if (xb::alltrim_text(xb::var_text("XCOMPROBA")).empty()) return Value();
         const Value code = xb::arg(a, 0), kind = xb::arg(a, 1), amount = xb::arg(a, 2);
         if (code.is_str() && kind.is_str() && amount.is_num())
           (void)document_sums().add(code.s(), xb::alltrim_text(kind.s()), amount.n());
         return Value();
       }},
  });
}

}  // namespace inventory
