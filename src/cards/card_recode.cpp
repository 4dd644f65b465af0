#include "cards/card_recode.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "accounting/balance_append.h"
#include "accounting/journal_line.h"
#include "accounting/record_file.h"
#include "cards/card_add.h"
#include "cards/lookup_rows.h"
#include "common/card_picker.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/failure_report.h"
#include "common/lock_wait.h"
#include "common/messages.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string resolved(const std::string& path) { return dbf::resolve_file(path, ".dbf"); }
bool exists(const std::string& path) { return std::filesystem::exists(resolved(path)); }

std::string same_file(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

std::string record_path(char kind) {
  return xb::resolve_path(xb::var_text("G_CAMINO") + (kind == 'P' ? "ZQMODPAG.REN" : "ZQMODCOB.REN"));
}

std::string record_text(const CardRecode& c) {
  using accounting::put_hex;
  std::string t = "ZQMODCOB1 ";
  put_hex(t, std::string(1, c.kind));
  t += ' ';
  accounting::put_number(t, c.balance_record, ' ');
  for (const std::string* s : {&c.old_account, &c.old_key, &c.new_account, &c.new_key}) {
    put_hex(t, *s);
    t += ' ';
  }
  return t + "END\n";
}

std::optional<CardRecode> parse(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  CardRecode c;
  r.expect("ZQMODCOB1");
  const std::string kind = r.text();
  c.balance_record = static_cast<uint32_t>(r.number());
  c.old_account = r.text();
  c.old_key = r.text();
  c.new_account = r.text();
  c.new_key = r.text();
  r.expect("END");
  if (!r.ok() || kind.size() != 1 || c.new_account.empty() || c.new_key.empty()) return std::nullopt;
  c.kind = kind[0];
  return c;
}

// How a file holds the card, and so which of its records follow the change.
enum class Holds {
  kDocuments,  // document ledger and pending documents: CODIGO, APU_DIR
  kJournal,    // pending and period journals: sub-ledger lines, CODIGO, CTA_DIR
  kBalance,    // a balance file: the card's record (APU_DAA), CODIGO, CLAVE
  kLookup,     // F4Direc: APLICA + CODCONT + CLAVE
  kCard,       // MAESTRO: the card itself
};

// A file of the change, opened with its bags (so its indexes follow) and
// file-locked until the change ends. An area the program already holds
// open on the file (the card grid's MAESTRO and balances) is used as it is.
struct Target {
  std::string path;
  std::vector<std::string> bags;
  Holds holds;
  int area = 0;
  bool own = false;
  bool locked = false;

  Target(std::string p, std::vector<std::string> b, Holds h) : path(std::move(p)), bags(std::move(b)), holds(h) {}
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    try {
      dbf::WorkArea* w = area ? W().area(area) : nullptr;
      if (w && locked) w->unlock_all();
      if (w && own) W().close(area);
    } catch (...) {
      // Only giving the file back; the change's outcome is told already.
    }
  }
  dbf::WorkArea& w() const { return *W().area(area); }
};

using Targets = std::vector<std::unique_ptr<Target>>;

int area_open_on(const std::string& path) {
  const std::string wanted = same_file(resolved(path));
  for (const int n : W().used_areas())
    if (dbf::WorkArea* w = W().area(n); w && same_file(w->table().path()) == wanted) return n;
  return 0;
}

// Every file the change rewrites, in the order they are written: the card
// last, so a change not finished still shows the old code in the grid.
Targets targets_of(char kind) {
  Targets t;
  auto add = [&t](const std::string& path, std::vector<std::string> bags, Holds holds) {
    if (path.empty() || !exists(path)) return;
    std::vector<std::string> present;
    for (const std::string& b : bags)
      if (std::filesystem::exists(dbf::resolve_file(b, ".cdx"))) present.push_back(dbf::resolve_file(b, ".cdx"));
    t.push_back(std::make_unique<Target>(path, std::move(present), holds));
  };
  const bool pay = kind == 'P';
  add(common::company_table(pay ? "ZQTRAPAG" : "ZQTRACOB", pay ? "ZQTRAPAG.DBF" : "ZQTRACOB.DBF"),
      {common::company_table(pay ? "ZQTRPAX1" : "ZQTRCBX1", pay ? "ZQTRPAX1.CDX" : "ZQTRCBX1.CDX"),
       common::company_table(pay ? "ZQTRPAX2" : "ZQTRCBX2", pay ? "ZQTRPAX2.CDX" : "ZQTRCBX2.CDX"),
       common::company_table(pay ? "ZQTRPAX3" : "ZQTRCBX3", pay ? "ZQTRPAX3.CDX" : "ZQTRCBX3.CDX")},
      Holds::kDocuments);
  add(common::company_table(pay ? "ZQPDTPAG" : "ZQPDTCOB", pay ? "ZQPDTPAG.DBF" : "ZQPDTCOB.DBF"),
      {common::company_table(pay ? "ZQPDPAX1" : "ZQPDCBX1", pay ? "ZQPDPAX1.CDX" : "ZQPDCBX1.CDX")},
      Holds::kDocuments);
  add(accounting::pending_journal_path(), {accounting::pending_index_path()}, Holds::kJournal);
  for (int p = 0; p <= 13; ++p) {
    const std::string nn = two_digits(p);
    add(accounting::period_file_of(accounting::period_journal_path(), nn),
        {accounting::period_file_of(accounting::period_journal_index_path(1), nn),
         accounting::period_file_of(accounting::period_journal_index_path(2), nn)},
        Holds::kJournal);
  }
  for (int p = 0; p <= 13; ++p) {
    const std::string nn = two_digits(p);
    add(accounting::period_file_of(card_balances_file(kind), nn),
        {accounting::period_file_of(card_balances_bag(kind), nn)}, Holds::kBalance);
  }
  return t;
}

// Opens and file-locks every target; what failed ("" when all are held).
std::string hold(Targets& targets) {
  for (size_t i = 0; i < targets.size(); ++i) {
    Target& t = *targets[i];
    if (!t.area) {
      t.area = area_open_on(t.path);
      if (!t.area) {
        const int previous = W().selected();
        try {
          dbf::OpenOptions o;
          o.new_area = true;
          dbf::WorkArea& w = W().open(resolved(t.path), "RECOD" + std::to_string(i), o);
          t.area = w.number();
          t.own = true;
          for (const std::string& b : t.bags) w.order_list_add(b);
        } catch (const std::exception& e) {
          W().select(previous);
          return t.path + ": no se pudo abrir (" + e.what() + ").";
        }
        W().select(previous);
      }
    }
    // The wait names the file it is for (the last file opened by the
    // table layer is another one).
    dbf::WorkArea& w = t.w();
    const auto try_lock = [&w] {
      return dbf::engine_call("FLOCK", [&] {
        w.unlock_all();
        return w.lock_file();
      });
    };
    if (!common::wait_for_lock(try_lock, t.path, "Bloqueo de Archivo")) return t.path + " está en uso en otra terminal.";
    t.locked = true;
  }
  return "";
}

// The card's row of F4Direc on its new code: the row of the old code
// takes it, or, when there is none, a row is appended (an older fault may
// have lost it), each once: a change finished again finds the row on the
// new code and leaves it. What failed ("" when nothing did).
std::string settle_lookup_row(dbf::WorkArea& f, const CardRecode& c) {
  dbf::AreaSelect here(W(), f.number());
  const uint32_t old_row = find_lookup_row(f, c.kind, c.old_account, c.old_key);
  const uint32_t new_row = find_lookup_row(f, c.kind, c.new_account, c.new_key);
  if (new_row) {
    if (!old_row || old_row == new_row) return "";
    // Both: the old one is left over.
    f.go_to(old_row);
    f.delete_record();
    f.commit();
    return "";
  }
  if (old_row) {
    f.go_to(old_row);
    return rewrite_lookup_row(f, old_row, c.kind, c.new_account, c.new_key, common::field_trimmed(f, "NOMBRE"),
                              common::field_trimmed(f, "NIT"));
  }
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  const auto [name, nit] = d ? directory_party(*d, c.new_key) : std::pair<std::string, std::string>{};
  return append_lookup_row(f, c.kind, c.new_account, c.new_key, name, nit);
}

// Rewrites the records of the card in one target; what failed ("" when
// nothing did).
std::string rewrite(Target& t, const CardRecode& c) {
  dbf::WorkArea& w = t.w();
  dbf::AreaSelect here(W(), t.area);
  const std::string kind(1, c.kind);
  const std::string old_code = xb::alltrim_text(card_code(c.old_account, c.old_key));
  const Value new_code = Value::str(card_code(c.new_account, c.new_key));
  const Value new_key = Value::str(c.new_key);
  try {
    // A change cut short may have died between a record and its keys: a
    // record already on the new code is not written again, so its keys
    // are set right here, before the records are read in their order.
    w.settle_marked_keys();
    if (t.holds == Holds::kLookup) {
      const std::string failed = settle_lookup_row(w, c);
      if (!failed.empty()) return "\n" + t.path + ": " + failed;
    } else if (t.holds == Holds::kBalance) {
      if (c.balance_record >= 1 && c.balance_record <= w.record_count()) {
        w.go_to(c.balance_record);
        common::put_field(w, "CODIGO", Value::str(c.new_account));
        common::put_field(w, "CLAVE", new_key);
      }
    } else {
      for (uint32_t r = 1; r <= w.record_count(); ++r) {
        w.go_to(r);
        if (w.deleted()) continue;
        switch (t.holds) {
          case Holds::kDocuments:
            if (common::field_trimmed(w, "CODIGO") != old_code) continue;
            common::put_field(w, "CODIGO", new_code);
            common::put_field(w, "APU_DIR", new_key);
            break;
          case Holds::kJournal:
            if (common::field_trimmed(w, "APLICA") != kind || common::field_trimmed(w, "CODIGO") != old_code) continue;
            common::put_field(w, "CODIGO", new_code);
            common::put_field(w, "CTA_DIR", new_key);
            break;
          case Holds::kCard:
            if (common::field_trimmed(w, "APLICA") != kind || common::field_trimmed(w, "CODIGO") != old_code) continue;
            common::put_field(w, "CODIGO", new_code);
            common::put_field(w, "APU_DIR", new_key);
            break;
          case Holds::kBalance:
          case Holds::kLookup:
            break;
        }
      }
    }
    w.commit();
  } catch (const std::exception& e) {
    return "\n" + t.path + ": " + e.what();
  }
  return "";
}

// Whether another live card of the kind has the new code.
bool code_taken(dbf::WorkArea& m, const CardRecode& c) {
  const std::string code = xb::alltrim_text(card_code(c.new_account, c.new_key));
  dbf::AreaSelect here(W(), m.number());
  const uint32_t at = m.recno();
  bool taken = false;
  for (uint32_t r = 1; r <= m.record_count() && !taken; ++r) {
    m.go_to(r);
    taken = !m.deleted() && common::field_trimmed(m, "APLICA") == std::string(1, c.kind) && common::field_trimmed(m, "CODIGO") == code;
  }
  m.go_to(at);
  return taken;
}

// The lookup table and the card table join the files of the kind: F4Direc
// opened here (created when missing), MAESTRO the program's own area.
bool add_lookup_and_cards(Targets& t, dbf::WorkArea* m) {
  if (!m) return false;
  const int lookup_area = common::open_card_lookup_table();
  auto lookup = std::make_unique<Target>(W().area(lookup_area)->table().path(), std::vector<std::string>{}, Holds::kLookup);
  lookup->area = lookup_area;
  lookup->own = true;
  t.push_back(std::move(lookup));
  auto card = std::make_unique<Target>(m->table().path(), std::vector<std::string>{}, Holds::kCard);
  card->area = m->number();
  t.push_back(std::move(card));
  return true;
}

std::string shown(const std::string& account, const std::string& key) {
  return xb::alltrim_text(card_code(account, key));
}

// Holds every file and writes the change through; `failure` gets what went
// wrong. The record is written once every file is held.
enum class Outcome { kDone, kRefused, kFailed };
Outcome apply(const CardRecode& c, bool checking_code, std::string& failure) {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  Targets targets = targets_of(c.kind);
  if (!add_lookup_and_cards(targets, m)) {
    failure = "El archivo de fichas no está abierto.";
    return Outcome::kRefused;
  }
  if (const std::string held = hold(targets); !held.empty()) {
    failure = held;
    return Outcome::kRefused;
  }
  // Checked under MAESTRO's lock: another terminal may have taken the code.
  if (checking_code && code_taken(*m, c)) {
    failure = "La ficha " + shown(c.new_account, c.new_key) + " ya existe.";
    return Outcome::kRefused;
  }
  const std::string path = record_path(c.kind);
  if (checking_code && !accounting::write_record_file(path, record_text(c))) {
    failure = "No se pudo escribir el registro " + path + ".";
    return Outcome::kRefused;
  }
  common::StatusText status(xb::var_text("MEN11").empty() ? "Actualizando movimientos de la ficha ..."
                                                           : xb::var_text("MEN11"));
  for (const auto& t : targets) failure += rewrite(*t, c);
  if (!failure.empty()) return Outcome::kFailed;
  accounting::remove_record_file(path);
  return Outcome::kDone;
}

}  // namespace

bool card_has_lines(char kind, const std::string& account, const std::string& key) {
  const std::string code = shown(account, key);
  const std::string k(1, kind);
  for (const auto& t : targets_of(kind)) {
    if (t->holds == Holds::kBalance) continue;
    common::OpenedTable table(resolved(t->path), "MOVFICHA");
    if (!table.ok()) return true;  // unknown: the card stays
    dbf::WorkArea& w = table.area();
    dbf::AreaSelect here(W(), w.number());
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (w.deleted() || common::field_trimmed(w, "CODIGO") != code) continue;
      if (t->holds == Holds::kJournal && common::field_trimmed(w, "APLICA") != k) continue;
      return true;
    }
  }
  return false;
}

bool recode_card(const CardRecode& change) {
  const std::string from = shown(change.old_account, change.old_key), to = shown(change.new_account, change.new_key);
  std::string failure;
  switch (apply(change, true, failure)) {
    case Outcome::kDone:
      return true;
    case Outcome::kRefused:
      kit::msg_stop(failure + "\nNo se cambió el código de la ficha " + from + ".", kTitle);
      return false;
    case Outcome::kFailed:
      break;
  }
  common::report_failure("ZQMODCOB", "El código de la ficha " + from + " no se pudo cambiar a " + to + " en:" +
                                         failure + "\nSe terminará de cambiar al volver a abrir las fichas.");
  return false;
}

bool settle_card_recode(char kind) {
  const std::string path = record_path(kind);
  if (!accounting::record_file_exists(path)) return true;
  const auto change = parse(accounting::read_record_file(path));
  if (!change || change->kind != kind) {
    accounting::remove_record_file(path);
    return true;
  }
  const std::string from = shown(change->old_account, change->old_key), to = shown(change->new_account, change->new_key);
  std::string failure;
  if (apply(*change, false, failure) != Outcome::kDone) {
    common::report_failure("ZQMODCOB", "El cambio de código de la ficha " + from + " a " + to +
                                           " quedó a medias y no se pudo terminar:\n" + failure);
    return false;
  }
  kit::msg_alert("El cambio de código de la ficha " + from + " a " + to + " había quedado a medias; se terminó.",
                 kTitle);
  return true;
}

}  // namespace cards
