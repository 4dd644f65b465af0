#include "counters/doc_counters.h"

#include "common/company_table.h"
#include "common/variables.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* const kTitle = "Atención......";

// Whether saving a document of this kind takes a number: returns and
// changes of existing documents keep theirs, except for the kinds that
// number every save.
bool kind_advances(int kind, bool modifying, const std::string& tipo) {
  switch (kind) {
    case 1: case 3: case 4: return !modifying && tipo != "FD";
    case 6: case 7: return !modifying && tipo != "CD";
    case 12: case 13: case 15: case 16: case 17: return true;
    default: return !modifying;
  }
}

// The kind's name as the counters dialog writes it, without the filling
// dots and the digits note.
std::string kind_name(dbf::WorkArea& w) {
  std::string t = field_value(w, "TEXTO").s();
  const size_t dots = t.find("..");
  return xb::alltrim_text(dots == std::string::npos ? t : t.substr(0, dots));
}

}  // namespace

std::optional<std::string> next_number(const std::string& text, int step) {
  const std::string t = xb::alltrim_text(text);
  if (t.empty()) return std::string("00000000");
  std::string out;
  if (!is_digit(t.back())) {
    const int code = static_cast<unsigned char>(t.back()) + step;
    if (code < 1 || code > 255) return std::nullopt;
    out = t.substr(0, t.size() - 1) + static_cast<char>(code);
  } else {
    size_t start = t.size();
    while (start > 0 && is_digit(t[start - 1])) --start;
    const size_t width = t.size() - start;
    // Long runs are moved digit by digit, so no width is too wide. A
    // negative step borrows instead of carrying.
    std::string run = t.substr(start);
    long long carry = step < 0 ? -static_cast<long long>(step) : step;
    for (size_t i = width; i-- > 0 && carry;) {
      long long d = run[i] - '0';
      if (step < 0) {
        d -= carry % 10;
        carry /= 10;
        if (d < 0) d += 10, ++carry;
      } else {
        d += carry;
        carry = d / 10;
        d %= 10;
      }
      run[i] = static_cast<char>('0' + d);
    }
    if (carry) return std::nullopt;  // past the run's width, or below zero
    out = t.substr(0, start) + run;
  }
  if (out.size() < text.size()) out.append(text.size() - out.size(), ' ');
  return out;
}

std::string kind_prefix(int kind, bool pos) {
  switch (kind) {
    case 2: return "P";
    case 10: return "I";
    case 11: return "T";
    case 17: return "D";
    case 12: return "OP";
    case 13: return "PR";
    case 14: return "AJP";
    default: return pos ? "P" : "";
  }
}

std::string SIG_DOC(const std::string& text, int step) {
  if (auto n = next_number(text, step)) return *n;
  xb::throw_error(xb::EG_NUMOVERFLOW,
                  "El número " + xb::alltrim_text(text) + (step < 0 ? " no tiene anterior" : " no tiene siguiente") +
                      " en su ancho",
                  "SIG_DOC", {Value::str(text), Value::integer(step)});
}

std::string INICIDOC(int kind, bool pos) {
  OpenedTable t(company_table("ZQDOCUM", "ZQDOCUM.DBF"), "ZQdoc");
  if (!t.ok() || kind < 1 || static_cast<uint32_t>(kind) > t.area().record_count()) return {};
  t.area().go_to(static_cast<uint32_t>(kind));
  const std::string counter = field_value(t.area(), "NUM_INI").s();
  const std::string prefix = kind_prefix(kind, pos);
  if (prefix.empty()) return counter;
  return prefix + counter.substr(0, std::min(counter.size(), 8 - prefix.size()));
}

NumberClaim::NumberClaim(int kind, bool pos) {
  if (!xb::var_exists("MODIFICA")) xb::declare_public("MODIFICA", Value::logical(false));
  const bool modifying = xb::get_var("MODIFICA").l();
  const std::string tipo = xb::alltrim_text(xb::get_var("XTIPO").s());
  ok_ = true;
  if (!kind_advances(kind, modifying, tipo)) return;
  ok_ = false;
  auto t = std::make_unique<OpenedTable>(company_table("ZQDOCUM", "ZQDOCUM.DBF"), "ZQdoc");
  if (!t->ok()) return;
  dbf::WorkArea& w = t->area();
  if (kind < 1 || static_cast<uint32_t>(kind) > w.record_count()) {
    kit::msg_stop(kInitCounters, kTitle);
    return;
  }
  w.go_to(static_cast<uint32_t>(kind));
  // Read and advance under the lock: what another terminal took before we
  // held it is already in the record we read now.
  if (!runner::LOCKR()) return;
  counter_ = field_value(w, "NUM_INI").s();
  const std::string prefix = kind_prefix(kind, pos);
  std::optional<std::string> next;
  if (!prefix.empty()) {
    number_ = prefix + counter_.substr(0, std::min(counter_.size(), 8 - prefix.size()));
    next = next_number(xb::rtrim_text(number_.substr(prefix.size())));
  } else if (kind == 6) {
    // Purchases keep the supplier's number; the counter follows it. An
    // empty number would send the counter back to zero: it stays instead.
    number_ = xb::get_var("XNUMERO").s();
    if (xb::alltrim_text(number_).empty()) {
      ok_ = true;
      return;
    }
    next = next_number(number_);
  } else {
    number_ = counter_;
    next = next_number(counter_);
  }
  if (kind != 6 && xb::alltrim_text(number_.substr(prefix.size())).empty()) {
    kit::msg_stop(kInitCounters, kTitle);
    return;
  }
  if (!next) {
    kit::msg_stop("El consecutivo de " + kind_name(w) + " llegó a su último número (" + xb::alltrim_text(counter_) +
                      ").\n" + kInitCounters,
                  kTitle);
    return;
  }
  next_ = *next;
  table_ = std::move(t);
  ok_ = true;
}

NumberClaim::~NumberClaim() = default;

void NumberClaim::advance() {
  if (!table_) return;
  dbf::WorkArea& w = table_->area();
  put_field(w, "NUM_INI", Value::str(next_));
  // The record alone: once it is written the number is taken, and a failure
  // of the header's date after it must not be told as a number not taken.
  w.flush_record();
  // On the disk before the document that uses the number is told saved: a
  // power cut must not bring back a number a saved document holds. A close
  // syncs too, but cannot report a sync that fails.
  w.table().sync();
  w.unlock_all();
  table_.reset();
}

bool ACTUALDOC(int kind, bool pos) {
  NumberClaim claim(kind, pos);
  if (!claim.ok()) return false;
  if (!claim.advances()) return true;
  claim.advance();
  assign_or_publish("XNUMERO", Value::str(claim.number()));
  return true;
}

bool advance_counter_from(int kind, const std::string& from, const std::string& to) {
  OpenedTable t(company_table("ZQDOCUM", "ZQDOCUM.DBF"), "ZQdoc");
  if (!t.ok()) return false;
  dbf::WorkArea& w = t.area();
  if (kind < 1 || static_cast<uint32_t>(kind) > w.record_count()) return true;
  w.go_to(static_cast<uint32_t>(kind));
  if (!runner::LOCKR()) return false;
  // A counter already at `to` may be the write of an advance whose sync
  // failed: written again, it is synced from here.
  const std::string now = field_value(w, "NUM_INI").s();
  if (now == from || now == to) {
    put_field(w, "NUM_INI", Value::str(to));
    w.flush_record();
    w.table().sync();
  }
  w.unlock_all();
  return true;
}

bool ALERTDOC() {
  bool set = false;
  {
    OpenedTable t(company_table("ZQDOCUM", "ZQDOCUM.DBF"), "ZQdoc");
    // Held by another terminal and the wait cancelled, or the open failed
    // and the error handler said why: the counters are not known to be
    // missing, so they are not called so.
    if (!t.ok()) return false;
    dbf::WorkArea& w = t.area();
    const uint32_t n = w.record_count();
    set = n > 0;
    for (uint32_t r = 1; set && r <= n; ++r) {
      w.go_to(r);
      set = !xb::alltrim_text(field_value(w, "NUM_INI").s()).empty();
    }
  }
  if (!set) kit::msg_stop(kInitCounters, kTitle);
  return set;
}

}  // namespace common
