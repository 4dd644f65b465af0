#include "accounting/voucher_save.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "accounting/cents.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "counters/doc_counters.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

constexpr const char* kTitle = "Atención.....";

// What a pending line is known by in the save record.
struct LineMark {
  std::string key;  // TIPO_COMP+COMPROBA
  std::string code;
  Cents amount = 0;
  bool operator==(const LineMark&) const = default;
};

struct SaveRecord {
  LineFields fields = journal_line_fields();
  std::string key;         // the voucher being saved
  uint32_t first_new = 0;  // the pending journal's count before its lines
  std::vector<LineMark> added;
  std::vector<std::pair<uint32_t, LineMark>> old;
  int counter_kind = 0;  // 0: no number taken
  std::string counter_from, counter_to;
};

LineMark mark_of(dbf::WorkArea& a, const LineFields& f) {
  LineMark m;
  m.key = common::field_value(a, f.kind.c_str()).s() + common::field_value(a, f.number.c_str()).s();
  m.code = xb::rtrim_text(common::field_value(a, f.code.c_str()).s());
  m.amount = to_cents(common::field_value(a, f.amount.c_str())).value_or(0);
  return m;
}

std::string record_path(dbf::WorkArea& pending) { return save_record_path(pending.table().path()); }

void put_mark(std::string& text, const LineMark& m) {
  put_hex(text, m.key);
  text += ' ';
  put_hex(text, m.code);
  text += ' ';
  put_number(text, m.amount, '\n');
}

LineMark read_mark(RecordReader& r) {
  LineMark m;
  m.key = r.text();
  m.code = r.text();
  m.amount = r.number();
  return m;
}

std::string record_text(const SaveRecord& s) {
  std::string t = "ZQSAV2 ";
  for (const std::string* name : {&s.fields.kind, &s.fields.number, &s.fields.code, &s.fields.amount}) {
    put_hex(t, *name);
    t += ' ';
  }
  put_hex(t, s.key);
  t += ' ';
  put_number(t, s.first_new, ' ');
  put_number(t, static_cast<int64_t>(s.added.size()), ' ');
  put_number(t, static_cast<int64_t>(s.old.size()), ' ');
  put_number(t, s.counter_kind, ' ');
  put_hex(t, s.counter_from);
  t += ' ';
  put_hex(t, s.counter_to);
  t += '\n';
  for (const auto& m : s.added) {
    t += "N ";
    put_mark(t, m);
  }
  for (const auto& [r, m] : s.old) {
    t += "O ";
    put_number(t, r, ' ');
    put_mark(t, m);
  }
  t += "END\n";
  return t;
}

std::optional<SaveRecord> read_record(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  RecordReader r(in);
  SaveRecord s;
  // A record of the first form named the pending journal's lines.
  const std::string form = r.word();
  if (form == "ZQSAV2") {
    s.fields.kind = r.text();
    s.fields.number = r.text();
    s.fields.code = r.text();
    s.fields.amount = r.text();
  } else if (form != "ZQSAV1") {
    return std::nullopt;
  }
  s.key = r.text();
  s.first_new = static_cast<uint32_t>(r.number());
  const int64_t added = r.number(), old = r.number();
  s.counter_kind = static_cast<int>(r.number());
  s.counter_from = r.text();
  s.counter_to = r.text();
  if (!r.ok() || added < 0 || old < 0 || added > 1'000'000 || old > 1'000'000) return std::nullopt;
  for (int64_t i = 0; i < added && r.ok(); ++i) {
    r.expect("N");
    s.added.push_back(read_mark(r));
  }
  for (int64_t i = 0; i < old && r.ok(); ++i) {
    r.expect("O");
    const auto recno = static_cast<uint32_t>(r.number());
    s.old.emplace_back(recno, read_mark(r));
  }
  r.expect("END");
  if (!r.ok()) return std::nullopt;
  return s;
}

// The live record `recno` of `p` when it is `m`.
bool holds(dbf::WorkArea& p, uint32_t recno, const LineMark& m, const LineFields& f) {
  if (recno < 1 || recno > p.record_count()) return false;
  p.go_to(recno);
  return !p.deleted() && mark_of(p, f) == m;
}

void delete_record(dbf::WorkArea& p, uint32_t recno) {
  p.go_to(recno);
  p.delete_record();
}

}  // namespace

LineFields journal_line_fields() { return {"TIPO_COMP", "COMPROBA", "CODIGO", "MONTO"}; }

std::string save_record_path(const std::string& pending_journal) {
  std::filesystem::path p(xb::resolve_path(pending_journal));
  p.replace_extension(".SAV");
  return p.string();
}

void write_voucher(dbf::WorkArea& pending, dbf::WorkArea* lines, const std::vector<uint32_t>& old,
                   common::NumberClaim* claim, int kind, const LineFields& fields) {
  dbf::AreaSelect here(dbf::workareas(), pending.number());
  SaveRecord s;
  s.fields = fields;
  s.first_new = pending.record_count();
  for (uint32_t r : old) {
    pending.go_to(r);
    s.old.emplace_back(r, mark_of(pending, fields));
  }
  std::vector<uint32_t> to_copy;
  if (lines) {
    dbf::AreaSelect in_lines(dbf::workareas(), lines->number());
    for (lines->go_top(); !lines->eof(); lines->skip(1)) {
      if (lines->deleted()) continue;
      s.added.push_back(mark_of(*lines, fields));
      to_copy.push_back(lines->recno());
    }
  }
  if (!s.added.empty()) s.key = s.added.front().key;
  else if (!s.old.empty()) s.key = s.old.front().second.key;
  if (claim && claim->advances()) {
    s.counter_kind = kind;
    s.counter_from = claim->counter();
    s.counter_to = claim->next();
  }
  const std::string path = record_path(pending);
  if (!write_record_file(path, record_text(s)))
    throw dbf::DbfError("No se pudo escribir el registro de grabación " + path + ".");
  for (uint32_t r : to_copy) {
    lines->go_to(r);
    if (!pending.append_blank(false)) throw dbf::DbfError("No se pudo agregar una línea a " + pending.table().path() + ".");
    for (const auto& f : pending.fields())
      if (const int i = lines->field_index(f.name); i >= 0) pending.put(pending.field_index(f.name), lines->get(i));
  }
  pending.commit();
  if (claim) claim->advance();
  for (uint32_t r : old) delete_record(pending, r);
  pending.commit();
  remove_record_file(path);
}

SettleResult settle_save(dbf::WorkArea& pending) {
  SettleResult result;
  const std::string path = record_path(pending);
  if (!record_file_exists(path)) return result;
  const auto s = read_record(path);
  if (!s) {
    // A record cut short was never acted upon: its save wrote nothing yet.
    remove_record_file(path);
    return result;
  }
  result.key = s->key;
  result.journal = s->fields.kind == journal_line_fields().kind;
  try {
    dbf::AreaSelect here(dbf::workareas(), pending.number());
    bool whole = true;
    for (size_t i = 0; whole && i < s->added.size(); ++i)
      whole = holds(pending, s->first_new + 1 + static_cast<uint32_t>(i), s->added[i], s->fields);
    if (whole) {
      if (s->counter_kind && !common::advance_counter_from(s->counter_kind, s->counter_from, s->counter_to))
        throw dbf::DbfError("No se pudo bloquear el consecutivo del asiento.");
      // An old line no longer as recorded was never this save's to delete.
      for (const auto& [r, m] : s->old)
        if (holds(pending, r, m, s->fields)) delete_record(pending, r);
      result.what = Settled::Finished;
    } else {
      for (size_t i = 0; i < s->added.size(); ++i) {
        const uint32_t r = s->first_new + 1 + static_cast<uint32_t>(i);
        if (holds(pending, r, s->added[i], s->fields)) delete_record(pending, r);
      }
      result.what = Settled::Undone;
    }
    pending.commit();
  } catch (const std::exception& e) {
    result.what = Settled::Failed;
    result.error = e.what();
    return result;
  }
  remove_record_file(path);
  return result;
}

void tell_settled(const SettleResult& r) {
  const std::string key = (r.journal ? "El asiento " : "El documento ") + xb::rtrim_text(r.key);
  switch (r.what) {
    case Settled::Nothing:
      return;
    case Settled::Finished:
      kit::msg_alert(key + " había quedado a medio guardar; se terminó de guardar.", kTitle);
      return;
    case Settled::Undone:
      kit::msg_alert(
          key + " había quedado a medio guardar; se deshizo y el pendiente quedó como estaba.", kTitle);
      return;
    case Settled::Failed:
      common::report_failure("GRABAASIENTO", key +
                                                 " quedó a medio guardar y no se pudo terminar ni deshacer:\n" +
                                                 r.error + "\nSe intentará de nuevo al abrir el pendiente.");
      return;
  }
}

bool settle_after_failed_write(dbf::WorkArea& pending, const std::string& routine, const std::string& told) {
  const SettleResult r = settle_save(pending);
  if (r.what == Settled::Failed) tell_settled(r);
  if (r.what != Settled::Finished) return false;
  common::report_failure(routine, told);
  return true;
}

bool settle_save_on_open(dbf::WorkArea& pending) {
  if (!record_file_exists(record_path(pending))) return true;
  dbf::AreaSelect here(dbf::workareas(), pending.number());
  const bool was_locked = pending.table().file_locked();
  if (!was_locked && !runner::LOCKF()) return false;
  const SettleResult r = settle_save(pending);
  if (!was_locked) pending.unlock_all();
  tell_settled(r);
  return r.what != Settled::Failed;
}

}  // namespace accounting
